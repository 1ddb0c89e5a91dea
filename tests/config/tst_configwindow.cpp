// The configuration window over a real session: the parameter fields, the digit-only boxes, the
// cluster rows, the spot database frame and the load/close sequence.
#include "ConfigTestRig.h"

#include "cluster/ClusterConnection.h"
#include "cluster/ClusterSubsystem.h"
#include "cluster/panes/PaneStyle.h"
#include "cluster/parsing/ClusterIncoming.h"
#include "cluster/parsing/Propagation.h"
#include "cluster/ui/MessageGeneratorWindow.h"
#include "common/ui/ColorConversion.h"
#include "common/ui/ExplanationFilter.h"
#include "config/ConfigurationStore.h"
#include "config/ParameterSet.h"
#include "config/SettingsKeys.h"
#include "config/SettingsStore.h"
#include "config/ui/FontNameLabel.h"
#include "knowledge/log/LogDatabaseModule.h"
#include "spots/SpotQueue.h"
#include "spots/SpotStore.h"
#include "support/ExplanationProbe.h"
#include "view/DisplayModel.h"
#include "view/SpotColors.h"
#include "web/WebServer.h"
#include <QLabel>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTcpServer>
#include <QTest>

using namespace tallyburn;
using tallyburn::test::ConfigTestRig;

namespace {

// Builds a moment in December 2026, in UTC and on the full minute. UTC matters because spot times
// and captions are compared as Z times: at(21, 6, 7) has to read as "21-Dec 0607Z" whatever time
// zone the machine runs in.
QDateTime at(int day, int h, int m)
{
    return QDateTime(QDate(2026, 12, day), QTime(h, m), Qt::UTC);
}

} // namespace

// Each test builds its own ConfigTestRig, so typed values, the open spot database and recorded
// messages start afresh and the order of the slots carries no meaning. Widgets are fetched by
// object name, which makes those names part of what is tested: renaming one in the window breaks
// the lookups here. A slot ending in _data supplies the rows for the test of the same name, which
// QtTest then runs once per row.
class TestConfigWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void windowHasItsTabsAndCaption();
    void fieldsShowAndEditTheParameterSet();
    void spotBoxesTakeDigitsAndBackspace_data();
    void spotBoxesTakeDigitsAndBackspace();
    void webBoxesTakeDigitsOnly_data();
    void webBoxesTakeDigitsOnly();
    void numericBoxesHoldNumbers();
    void passwordFollowsTheUserName();
    void doubleClickCopiesTheCallsign();
    void enablingAClusterRowOpensItsSlotAndAutoConnects();
    void outgoingSpotsOptionsAreExclusive();
    void ircBoxesFollowAndSetTheIrcParameters();
    void transceiverBoxesFollowTheSourceAndTakePortsOnly();
    void wcyBoxDecidesWhetherWcyBulletinsAreTaken();
    void openCreateButtonFollowsThePathname();
    void createThenOpen();
    void sizeCaptionCountsABurst();
    void createFailureShowsTheMessage();
    void selectPutsThePathnameAndOpens();
    void pruneDeletesBeforeTheRetentionDate();
    void pruneRefusesAnIllegalDate();
    void pruneTakesAnIsoDateAndSaysWhatItRemoved();
    void clearAsksFirst();
    void digitalDxccBoxCountsDataSpotsAsRtty();
    void closingHidesAndSaves();
    void showConfigPlacesAndPicksTheTab();
    void openButtonRestsWhileItsFileIsOpen();
    void helpBrowserIsSaved();
    void labelsStandOnTheirFieldsAndNumberBoxesFitTheirDigits();
    void testBoxShowsAndHidesTheGenerator();
    void browserSelectFillsThePathname();
    void colorButtonsApplyTheSelectedColor();
    void resetRestoresTheFactoryColors();
    void fontSelectorOpensOneChooserAndApplies();
    void fontSliderSetsTheSize();
    void restartListensOnTheTypedPortAndShowsWhere();
};

// The order of the outer tabs is a contract with showConfig(): its DisplayFonts value has to land
// on index 2 and SpotDatabase on index 3, as showConfigPlacesAndPicksTheTab checks. Moving a tab
// therefore means changing both.
void TestConfigWindow::windowHasItsTabsAndCaption()
{
    ConfigTestRig rig(at(21, 12, 0));
    QVERIFY(rig.config);
    QCOMPARE(rig.config->objectName(), QStringLiteral("configurationWindow"));
    QCOMPARE(rig.config->windowTitle(), QStringLiteral("Tallyburn Configuration"));
    // Building the window must not show it; it appears when showConfig() is called.
    QVERIFY(!rig.config->isVisible());
    auto* tabs = rig.find<QTabWidget>(QStringLiteral("tabWidget"));
    QVERIFY(tabs);
    QCOMPARE(tabs->count(), 4);
    QCOMPARE(tabs->tabText(0), QStringLiteral("General"));
    QCOMPARE(tabs->tabText(1), QStringLiteral("Spot Sources"));
    QCOMPARE(tabs->tabText(2), QStringLiteral("Display Fonts"));
    QCOMPARE(tabs->tabText(3), QStringLiteral("Spot Database"));
    auto* inner = rig.find<QTabWidget>(QStringLiteral("displayTabWidget"));
    QVERIFY(inner);
    QCOMPARE(inner->count(), 3);
    QCOMPARE(inner->tabText(0), QStringLiteral("DX Cluster"));
    QCOMPARE(inner->tabText(1), QStringLiteral("IRC"));
    QCOMPARE(inner->tabText(2), QStringLiteral("Spot Database"));
}

// Takes samples of the field kinds (text, radio button, number, cluster row, IRC, web) and reads
// the parameter set straight after each edit. No close() and no change of focus comes in between,
// so an edit has to reach the parameters the moment the widget changes.
void TestConfigWindow::fieldsShowAndEditTheParameterSet()
{
    ConfigTestRig rig(at(21, 12, 0));
    // A reference to the session's live set, not a copy, so the later comparisons see each edit
    // without fetching the set again.
    ParameterSet& p = rig.session->parameters();
    auto* callsign = rig.find<QLineEdit>(QStringLiteral("callsignEdit"));
    QCOMPARE(callsign->text(), QStringLiteral("W1XYZ"));
    QCOMPARE(callsign->toolTip(), QStringLiteral("operator callsign"));
    callsign->setText(QStringLiteral("K2ABC"));
    QCOMPARE(p.myCallsign, QStringLiteral("K2ABC"));

    // The number in the radio button's object name is the value kept in operatorLocation: radio 5,
    // captioned EU, stores 5.
    QVERIFY(rig.find<QRadioButton>(QStringLiteral("operatorLocationRadio1"))->isChecked());
    auto* eu = rig.find<QRadioButton>(QStringLiteral("operatorLocationRadio5"));
    QCOMPARE(eu->text(), QStringLiteral("EU"));
    QCOMPARE(eu->toolTip(), QStringLiteral("Europe"));
    eu->click();
    QCOMPARE(p.operatorLocation, 5);
    QVERIFY(!rig.find<QRadioButton>(QStringLiteral("operatorLocationRadio1"))->isChecked());

    auto* age = rig.find<QLineEdit>(QStringLiteral("spotAgeConstraintEdit"));
    QCOMPARE(age->text(), QStringLiteral("15"));
    age->setText(QStringLiteral("30"));
    // The parameter is an optional so that an empty box can be told from 0;
    // numericBoxesHoldNumbers covers the empty case.
    QCOMPARE(p.spotAgeConstraint, std::optional<int>(30));
    // Row numbers in the object names count from 0 and equal the index into clusters, so
    // hostNameEdit2 fills clusters[2], the third row.
    rig.find<QLineEdit>(QStringLiteral("hostNameEdit2"))->setText(QStringLiteral("dx.example.net"));
    QCOMPARE(p.clusters[2].hostName, QStringLiteral("dx.example.net"));
    rig.find<QLineEdit>(QStringLiteral("ircChannelEdit"))->setText(QStringLiteral("#CQDX"));
    QCOMPARE(p.irc.channel, QStringLiteral("#CQDX"));
    rig.find<QLineEdit>(QStringLiteral("webSpotCountEdit"))->setText(QStringLiteral("40"));
    QCOMPARE(p.webSpotCount, std::optional<int>(40));

    auto* slash = rig.find<QCheckBox>(QStringLiteral("slashZeroCheck"));
    QCOMPARE(slash->text(), QStringLiteral("Show 0 as \u00D8"));
    slash->click();
    QVERIFY(p.showSlashedZero);

    // The switch as the windowed program sets it up.
    const ExplanationFilter explanations([&p] { return p.showTooltips; });
    auto* tooltips = rig.find<QCheckBox>(QStringLiteral("tooltipsCheck"));
    QVERIFY(tooltips->isChecked());
    // Asks whether the explanation really comes up, not whether the text is set. The filter reads
    // showTooltips through its lambda and the widget keeps its tooltip text, which is why the text
    // is found unchanged after the box has been switched off and on again.
    QVERIFY(test::explanationShown(*callsign));
    tooltips->click();
    QVERIFY(!p.showTooltips);
    QVERIFY(!test::explanationShown(*callsign));
    tooltips->click();
    QCOMPARE(callsign->toolTip(), QStringLiteral("operator callsign"));
    QVERIFY(test::explanationShown(*callsign));
}

// The row name is the object name of the box, so a failure report says which box let a wrong key
// through.
void TestConfigWindow::spotBoxesTakeDigitsAndBackspace_data()
{
    QTest::addColumn<QString>("name");
    for (const char* name :
         {"spotAgeConstraintEdit", "freqFilterRangeEdit", "spotCombinationTimeConstraintEdit",
          "spotCombinationFreqConstraintEdit", "hostPortEdit0", "hostPortEdit3"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

// Sends real key presses, because setText() would go past a filter that works on keys. Of "1a2-b
// 3" the keys a, -, b and the space are dropped and 1, 2, 3 stay; Backspace then has to get
// through the same filter and leave "12".
void TestConfigWindow::spotBoxesTakeDigitsAndBackspace()
{
    QFETCH(QString, name);
    ConfigTestRig rig(at(21, 12, 0));
    auto* box = rig.find<QLineEdit>(name);
    QVERIFY(box);
    // The box may start with a saved or default value, such as 15 for the spot age, and the typed
    // digits would be added to it.
    box->clear();
    QTest::keyClicks(box, QStringLiteral("1a2-b 3"));
    QCOMPARE(box->text(), QStringLiteral("123"));
    QTest::keyClick(box, Qt::Key_Backspace);
    QCOMPARE(box->text(), QStringLiteral("12"));
}

void TestConfigWindow::webBoxesTakeDigitsOnly_data()
{
    QTest::addColumn<QString>("name");
    for (const char* name : {"webSpotCountEdit", "webServerPortEdit", "webRefreshIntervalEdit"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

// The web boxes are stricter than the spot boxes: the x in "8x0" is dropped, and so is Backspace,
// which leaves "80" as it stands. A filter shared by both groups would fail one of the two tests.
void TestConfigWindow::webBoxesTakeDigitsOnly()
{
    QFETCH(QString, name);
    ConfigTestRig rig(at(21, 12, 0));
    auto* box = rig.find<QLineEdit>(name);
    QVERIFY(box);
    box->clear();
    QTest::keyClicks(box, QStringLiteral("8x0"));
    QCOMPARE(box->text(), QStringLiteral("80"));
    QTest::keyClick(box, Qt::Key_Backspace);
    QCOMPARE(box->text(), QStringLiteral("80"));
}

// Follows a number from the box through the parameter to the saved setting, including the empty
// box, which has to stay "no value" all the way and must not turn into 0.
void TestConfigWindow::numericBoxesHoldNumbers()
{
    ConfigTestRig rig(at(21, 12, 0));
    ParameterSet& p = rig.session->parameters();
    auto* age = rig.find<QLineEdit>(QStringLiteral("spotAgeConstraintEdit"));
    age->clear();
    QCOMPARE(p.spotAgeConstraint, std::optional<int>());
    // Each key updates the parameter, so it passes through 4 on its way to 45; the check looks at
    // the value after the last key.
    QTest::keyClicks(age, QStringLiteral("45"));
    QCOMPARE(p.spotAgeConstraint, std::optional<int>(45));
    rig.find<QLineEdit>(QStringLiteral("freqFilterRangeEdit"))->setText(QStringLiteral("30"));
    // This parameter is a double although its box takes whole digits, so the typed 30 is compared
    // as 30.0.
    QCOMPARE(p.freqFilterRange, std::optional<double>(30));
    rig.find<QLineEdit>(QStringLiteral("hostPortEdit1"))->setText(QStringLiteral("7300"));
    QCOMPARE(p.clusters[1].hostPort, std::optional<int>(7300));

    // Pasted text is held to digits too.
    QApplication::clipboard()->setText(QStringLiteral("1x"));
    age->paste();
    // The paste is refused as a whole. Had the filter kept just the digit of "1x", the box would
    // now read "451".
    QCOMPARE(age->text(), QStringLiteral("45"));

    // An emptied box is no number, and is saved as it reads: empty.
    rig.find<QLineEdit>(QStringLiteral("spotCombinationTimeConstraintEdit"))->clear();
    QCOMPARE(p.spotCombinationTimeConstraint, std::optional<int>());
    // Closing the window writes the settings, so the two comparisons below have to come after it.
    // The emptied box is saved as an empty string, the age box as "45".
    rig.config->close();
    QCOMPARE(rig.session->settings().get(settings::spotCombinationTimeConstraint()), QString());
    QCOMPARE(rig.session->settings().get(settings::spotAgeConstraint()), QStringLiteral("45"));
}

// The password box of a row can be used only while that row has a user name, and the two change
// together at once. Masking does not depend on this: the echo mode is already Password before a
// name is typed, and the loop at the end checks it for all four rows.
void TestConfigWindow::passwordFollowsTheUserName()
{
    ConfigTestRig rig(at(21, 12, 0));
    auto* user = rig.find<QLineEdit>(QStringLiteral("userNameEdit2"));
    auto* password = rig.find<QLineEdit>(QStringLiteral("passwordEdit2"));
    QVERIFY(user && password);
    QCOMPARE(password->echoMode(), QLineEdit::Password);
    QVERIFY(!password->isEnabled());
    // The name has to come first, since it is what enables the password box.
    user->setText(QStringLiteral("W1XYZ"));
    QVERIFY(password->isEnabled());
    password->setText(QStringLiteral("secret"));
    QCOMPARE(rig.session->parameters().clusters[2].password, QStringLiteral("secret"));
    user->clear();
    QVERIFY(!password->isEnabled());
    for (int i = 0; i < 4; ++i)
        QCOMPARE(rig.find<QLineEdit>(QStringLiteral("passwordEdit%1").arg(i))->echoMode(),
                 QLineEdit::Password);
}

// A double-click in a user name box fills in the operator's callsign, W1XYZ in this rig. The
// parameter is checked as well as the text, so that a filled box cannot hide a value that never
// reached the session.
void TestConfigWindow::doubleClickCopiesTheCallsign()
{
    ConfigTestRig rig(at(21, 12, 0));
    auto* user = rig.find<QLineEdit>(QStringLiteral("userNameEdit1"));
    QTest::mouseDClick(user, Qt::LeftButton);
    QCOMPARE(user->text(), QStringLiteral("W1XYZ"));
    QCOMPARE(rig.session->parameters().clusters[1].userName, QStringLiteral("W1XYZ"));
    auto* irc = rig.find<QLineEdit>(QStringLiteral("ircUserNameEdit"));
    QTest::mouseDClick(irc, Qt::LeftButton);
    QCOMPARE(rig.session->parameters().irc.userName, QStringLiteral("W1XYZ"));
}

// Runs a cluster row against a real listener on the loopback address. No connect button is
// pressed, so a connection arriving at the node shows that enabling the row dialled by itself.
void TestConfigWindow::enablingAClusterRowOpensItsSlotAndAutoConnects()
{
    // Declared before the rig and so destroyed after it: the session and its connection are gone
    // before the listener goes away. listen() without a port lets the system pick a free one,
    // which keeps parallel runs from colliding.
    QTcpServer node;
    QVERIFY(node.listen(QHostAddress::LocalHost));
    ConfigTestRig rig(at(21, 12, 0));
    ClusterConnection& slot = rig.session->clusters().connection(1);
    QVERIFY(!slot.isOpen());
    // Host, port and auto-connect are filled in before the row is enabled, because enabling opens
    // the slot and dials with whatever the row holds at that moment.
    rig.find<QLineEdit>(QStringLiteral("hostNameEdit1"))->setText(QStringLiteral("127.0.0.1"));
    rig.find<QLineEdit>(QStringLiteral("hostPortEdit1"))->setText(QString::number(node.serverPort()));
    rig.find<QCheckBox>(QStringLiteral("clusterAutoConnectCheck1"))->click();
    auto* enabled = rig.find<QCheckBox>(QStringLiteral("clusterEnabledCheck1"));
    QCOMPARE(enabled->toolTip(), QStringLiteral("Check to enable this DX Cluster"));
    enabled->click();
    QVERIFY(rig.session->parameters().clusters[1].enabled);
    QVERIFY(slot.isOpen());
    // Waits up to five seconds for the connection and returns as soon as it is there. The slot
    // counts as open already, so isOpen() alone would not prove that the node was reached.
    QVERIFY(node.waitForNewConnection(5000));
    enabled->click();
    QVERIFY(!rig.session->parameters().clusters[1].enabled);
    QVERIFY(!slot.isOpen());
}

// Checks both directions between the boxes and the IRC parameters: a click changes the parameter,
// and a change made elsewhere shows in the box.
void TestConfigWindow::ircBoxesFollowAndSetTheIrcParameters()
{
    ConfigTestRig rig(at(21, 12, 0));
    ParameterSet& p = rig.session->parameters();
    auto* tls = rig.find<QCheckBox>(QStringLiteral("ircTlsCheck"));
    QVERIFY(!tls->isChecked());
    tls->click();
    QVERIFY(p.irc.useTls);

    // Disabled elsewhere (the IRC window's close box): the box shows it; checked, IRC is on.
    auto* enabled = rig.find<QCheckBox>(QStringLiteral("ircEnabledCheck"));
    QVERIFY(enabled->isChecked());
    p.irc.enabled = false;
    // This call is what announces the new value to the window. The box is checked right after it,
    // without a turn of the event loop, so the window has to follow the notification directly.
    p.notifyChanged();
    QVERIFY(!enabled->isChecked());
    enabled->click();
    QVERIFY(p.irc.enabled);
}

// Starts from settings that name a port but no host, so the port box must show 4533 while the host
// box shows the default, 127.0.0.1. From there on each change is checked in the box, in the
// parameter and in the saved setting, with no close() to force the saving.
void TestConfigWindow::transceiverBoxesFollowTheSourceAndTakePortsOnly()
{
    ConfigTestRig rig(at(21, 12, 0), "[Transceiver]\nSource=none\nRigctldPort=4533\n");
    // A const reference to the live fields: the test can only watch them, so a changed value must
    // have come through the window.
    const TransceiverFields& fields = rig.session->parameters().transceiver;
    SettingsStore& settings = rig.session->settings();
    auto* source = rig.find<QComboBox>(QStringLiteral("transceiverSourceCombo"));
    auto* host = rig.find<QLineEdit>(QStringLiteral("rigctldHostEdit"));
    auto* port = rig.find<QSpinBox>(QStringLiteral("rigctldPortSpin"));
    QVERIFY(source && host && port);
    QCOMPARE(source->currentText(), QStringLiteral("None"));
    QCOMPARE(host->text(), QStringLiteral("127.0.0.1"));
    QCOMPARE(port->value(), 4533);
    QVERIFY(!host->isEnabled() && !port->isEnabled());

    // Chosen, taken and saved at once; the address boxes are for rigctld alone.
    source->setCurrentIndex(source->findText(QStringLiteral("rigctld")));
    QCOMPARE(fields.source, TransceiverFields::Source::Rigctld);
    QCOMPARE(settings.get(settings::transceiverSource()), QStringLiteral("rigctld"));
    QVERIFY(host->isEnabled() && port->isEnabled());

    // Letters never reach the port, nor does a number past the last port.
    port->setFocus();
    // With the old number selected, the typed digits replace 4533 and are not added to it. Of
    // "4a6-0 1" the digits 4, 6, 0 and 1 get through, which makes 4601.
    port->selectAll();
    QTest::keyClicks(port, QStringLiteral("4a6-0 1"));
    // Return ends the edit, and the parameter and the setting are compared after it. The same
    // holds for the host box below.
    QTest::keyClick(port, Qt::Key_Return);
    QCOMPARE(port->value(), 4601);
    QCOMPARE(fields.rigctldPort, 4601);
    QCOMPARE(settings.get(settings::rigctldPort()), QStringLiteral("4601"));
    port->selectAll();
    QTest::keyClicks(port, QStringLiteral("70000"));
    QTest::keyClick(port, Qt::Key_Return);
    // The test leaves open which number results from typing 70000. It asks that the box stays
    // within 1 to 65535 and that the parameter agrees with the box.
    QVERIFY(port->value() >= 1 && port->value() <= 65535);
    QCOMPARE(fields.rigctldPort, port->value());

    host->setFocus();
    host->selectAll();
    // The host box accepts an address with its own port and keeps the text whole: "localhost:4602"
    // is stored as typed and not split into host and port.
    QTest::keyClicks(host, QStringLiteral("localhost:4602"));
    QTest::keyClick(host, Qt::Key_Return);
    QCOMPARE(fields.rigctldHost, QStringLiteral("localhost:4602"));
    QCOMPARE(settings.get(settings::rigctldHost()), QStringLiteral("localhost:4602"));
    // An address whose port is none is kept for the operator to mend, and said why in the log.
    host->selectAll();
    QTest::keyClicks(host, QStringLiteral("localhost:99999"));
    QTest::keyClick(host, Qt::Key_Return);
    QCOMPARE(fields.rigctldHost, QStringLiteral("localhost:99999"));
    // The log is read right after the Return key, so the entry has to be on disk by then. It has
    // to quote the address, since 99999 lies above the last port, 65535, and the operator needs to
    // find what to mend.
    QVERIFY(test::readFile(rig.folders.home() + QStringLiteral("/ErrorLog.txt")).contains("localhost:99999"));

    // The entry is looked up by its caption. findText() gives -1 for a caption it does not know,
    // and the combo box would then have no choice at all, so a reworded entry makes the checks
    // below fail.
    source->setCurrentIndex(source->findText(QStringLiteral("Transceiver program of the suite")));
    QCOMPARE(fields.source, TransceiverFields::Source::Sibling);
    QCOMPARE(settings.get(settings::transceiverSource()), QStringLiteral("sibling"));
    QVERIFY(!host->isEnabled() && !port->isEnabled());
}

// The four radio buttons stand for the cluster rows 0 to 3 and act as one group. The result is
// read once from the cluster subsystem and once from the parameters, because both have to report
// the same row.
void TestConfigWindow::outgoingSpotsOptionsAreExclusive()
{
    ConfigTestRig rig(at(21, 12, 0));
    QVERIFY(rig.find<QRadioButton>(QStringLiteral("outgoingSpotsRadio0"))->isChecked());
    rig.find<QRadioButton>(QStringLiteral("outgoingSpotsRadio2"))->click();
    QCOMPARE(rig.session->clusters().outgoingSpotsCluster(), 2);
    for (int i = 0; i < 4; ++i)
        QCOMPARE(rig.find<QRadioButton>(QStringLiteral("outgoingSpotsRadio%1").arg(i))->isChecked(), i == 2);
    rig.find<QRadioButton>(QStringLiteral("outgoingSpotsRadio3"))->click();
    QCOMPARE(rig.session->parameters().outgoingSpots, 3);
    QVERIFY(!rig.find<QRadioButton>(QStringLiteral("outgoingSpotsRadio2"))->isChecked());
}

// Feeds the same bulletin to the parser twice, with only the box changed in between, so the
// difference in the result can come from nothing but the box.
void TestConfigWindow::wcyBoxDecidesWhetherWcyBulletinsAreTaken()
{
    ConfigTestRig rig(at(21, 6, 7), "[Cluster]\nClusterWCYPropagation=1\n");
    auto* box = rig.find<QCheckBox>(QStringLiteral("wcyPropagationCheck"));
    QVERIFY(box);
    QVERIFY(box->isChecked());
    QVERIFY(rig.session->parameters().wcyPropagation);
    Propagation& propagation = rig.session->propagation();
    // A named array on purpose: QByteArrayView does not copy, so the bytes have to live until both
    // calls are done.
    const QByteArray wcy = "WCY de DK0WCY-1 <06> : K=3 expK=2 A=10 R=58 SFI=112 SA=qui GMF=qui Au=no\r\n";

    box->click();
    QVERIFY(!rig.session->parameters().wcyPropagation);
    // Goes straight into the incoming side of cluster 0, so no connection is needed. With the box
    // off the bulletin must leave no trace, hence the empty sfi().
    rig.session->clusterIncoming(0).processIncoming(QByteArrayView(wcy));
    QCOMPARE(propagation.sfi(), QString());

    box->click();
    rig.session->clusterIncoming(0).processIncoming(QByteArrayView(wcy));
    QCOMPARE(propagation.sfi(), QStringLiteral("112"));
    // The time comes from the rig's clock, set to 06:07 on the 21st. The bulletin itself gives
    // only the hour, <06>.
    QCOMPARE(propagation.caption(), QStringLiteral("WCY @ 21-Dec 0607Z"));

    // Saves the cluster settings directly, without closing the window. The value is "1" again
    // because the second click switched the box back on.
    rig.session->configuration().saveClusterSettings();
    QCOMPARE(rig.session->settings().get(settings::clusterWcyPropagation()), QStringLiteral("1"));
}

// The button's caption and tooltip depend on whether a file exists at the typed pathname: "Open"
// if it does, "Create" if not. They have to follow while the text changes, before a click.
void TestConfigWindow::openCreateButtonFollowsThePathname()
{
    ConfigTestRig rig(at(21, 12, 0));
    auto* pathname = rig.find<QLineEdit>(QStringLiteral("spotDatabasePathnameEdit"));
    auto* open = rig.find<QPushButton>(QStringLiteral("spotDatabaseOpenButton"));
    QVERIFY(QFile::exists(pathname->text()));
    QCOMPARE(open->text(), QStringLiteral("Open"));
    QCOMPARE(open->toolTip(), QStringLiteral("click to open the specified spot database"));
    // The pathname is only typed here and nothing is created, so the button has to stay on
    // "Create".
    const QString other = rig.folders.home() + QStringLiteral("/Other.db");
    pathname->setText(other);
    QCOMPARE(open->text(), QStringLiteral("Create"));
    QCOMPARE(open->toolTip(), QStringLiteral("click to create a spot database at the specified pathname"));
    QVERIFY(open->isEnabled());
    QCOMPARE(rig.session->parameters().spotDatabasePathname, other);
    // The pathname is saved as soon as it is typed, unlike the fields whose saving the tests check
    // after close().
    QCOMPARE(rig.session->settings().get(settings::spotDatabasePathname(rig.folders.home())), other);
}

// Uses one button for both of its jobs, first creating a file and then trying to open one that is
// no database. The pathname is set before each click because the button acts on what the box
// holds.
void TestConfigWindow::createThenOpen()
{
    ConfigTestRig rig(at(21, 12, 0));
    auto* pathname = rig.find<QLineEdit>(QStringLiteral("spotDatabasePathnameEdit"));
    auto* open = rig.find<QPushButton>(QStringLiteral("spotDatabaseOpenButton"));
    const QString other = rig.folders.home() + QStringLiteral("/Other.db");
    pathname->setText(other);
    open->click();
    QVERIFY(QFile::exists(other));
    QVERIFY(rig.session->spotStore().isSpotDatabaseOpen());
    QCOMPARE(rig.session->spotStore().pathname(), other);
    // The file now exists, so the caption has to change without the pathname being touched again.
    QCOMPARE(open->text(), QStringLiteral("Open"));
    QVERIFY(rig.messages.texts.isEmpty());
    QCOMPARE(rig.find<QGroupBox>(QStringLiteral("sizeLimitFrame"))->title(),
             QStringLiteral("Size Limit (current size: 0 entries)"));

    // A file that is no spot database does not open.
    const QString junk = rig.folders.home() + QStringLiteral("/Junk.db");
    // The file is written before its pathname is typed, so that the window finds it there and the
    // click takes the way of opening, not of creating.
    test::writeFile(junk, "not a database at all, just text");
    pathname->setText(junk);
    open->click();
    // A failed open leaves no database open at all: the one created above is closed by then. A
    // failed creation behaves differently, as createFailureShowsTheMessage checks.
    QVERIFY(!rig.session->spotStore().isSpotDatabaseOpen());
    QCOMPARE(rig.messages.texts, QStringList{QStringLiteral("unable to open spot database: ") + junk});
}

// Besides its caption, the button has a resting state: it is disabled while the typed pathname is
// the database already open. Another pathname wakes it, and a successful click puts it to rest
// again.
void TestConfigWindow::openButtonRestsWhileItsFileIsOpen()
{
    ConfigTestRig rig(at(21, 12, 0));
    auto* pathname = rig.find<QLineEdit>(QStringLiteral("spotDatabasePathnameEdit"));
    auto* open = rig.find<QPushButton>(QStringLiteral("spotDatabaseOpenButton"));
    QVERIFY(rig.session->spotStore().isSpotDatabaseOpen());
    QVERIFY(!open->isEnabled()); // opened at start-up
    pathname->setText(rig.folders.home() + QStringLiteral("/Other.db"));
    QVERIFY(open->isEnabled());
    open->click();
    QVERIFY(rig.session->spotStore().isSpotDatabaseOpen());
    QVERIFY(!open->isEnabled());
}

// The pathname is only stored as text; nothing in this test starts the program. As with the other
// general fields, the setting is read after close().
void TestConfigWindow::helpBrowserIsSaved()
{
    ConfigTestRig rig(at(21, 12, 0));
    rig.config->showConfig(ConfigurationWindow::General);
    rig.find<QLineEdit>(QStringLiteral("browserPathnameEdit"))->setText(QStringLiteral("/usr/bin/true"));
    rig.config->close();
    QCOMPARE(rig.session->settings().get(settings::helpBrowser()), QStringLiteral("/usr/bin/true"));
}

// Checks the layout in pixels, so the window has to be shown and exposed first; before that the
// widgets have not been given their final places. The limits are relative or loose enough for
// different fonts and styles.
void TestConfigWindow::labelsStandOnTheirFieldsAndNumberBoxesFitTheirDigits()
{
    ConfigTestRig rig(at(21, 12, 0));
    rig.config->showConfig(ConfigurationWindow::SpotSources);
    QVERIFY(QTest::qWaitForWindowExposed(rig.config.get()));
    auto* telnet = rig.find<QGroupBox>(QStringLiteral("telnetFrame"));
    // The label is searched for by its caption, so a change of that text shows up here as a
    // missing label.
    QLabel* hostLabel = nullptr;
    for (QLabel* label : telnet->findChildren<QLabel*>())
        if (label->text() == u"Host address")
            hostLabel = label;
    QVERIFY(hostLabel);
    auto* host = rig.find<QLineEdit>(QStringLiteral("hostNameEdit0"));
    // The distance from the label's lower edge to the top of the box, both measured in the frame.
    // The box is mapped there with mapTo(), while geometry() is relative to the label's parent, so
    // the two fit together as long as the label sits directly in the frame.
    const int gap = host->mapTo(telnet, QPoint(0, 0)).y() - hostLabel->geometry().bottom();
    QVERIFY2(gap >= 0 && gap <= 12, qPrintable(QString::number(gap)));
    auto* next = rig.find<QLineEdit>(QStringLiteral("hostNameEdit1"));
    // From the top of one row to the top of the next there may be at most two box heights: with
    // boxes 24 pixels high, 48 pixels.
    QVERIFY(next->mapTo(telnet, QPoint(0, 0)).y() - host->mapTo(telnet, QPoint(0, 0)).y()
            <= 2 * host->height());

    // The measure for the number boxes is the width of a 0 in the host box's font. With 8 pixels
    // per digit, a box has to be between 40 and 96 pixels wide: room for a five-digit port, but
    // not a line-wide field.
    const int digit = host->fontMetrics().horizontalAdvance(u'0');
    for (const char* name : {"hostPortEdit0", "spotAgeConstraintEdit", "freqFilterRangeEdit",
                             "spotCombinationTimeConstraintEdit", "webServerPortEdit", "webSpotCountEdit"}) {
        auto* box = rig.find<QLineEdit>(QString::fromLatin1(name));
        QVERIFY2(box->width() <= 12 * digit, name);
        QVERIFY2(box->width() >= 5 * digit, name);
    }
}

// The folder of the pathname does not exist, so no file can be created there. The message has to
// name the full pathname, and the new file must be made before the old database is given up.
void TestConfigWindow::createFailureShowsTheMessage()
{
    ConfigTestRig rig(at(21, 12, 0));
    const QString nowhere = rig.folders.home() + QStringLiteral("/no/such/folder/Spots.db");
    rig.find<QLineEdit>(QStringLiteral("spotDatabasePathnameEdit"))->setText(nowhere);
    rig.find<QPushButton>(QStringLiteral("spotDatabaseOpenButton"))->click();
    QCOMPARE(rig.messages.texts, QStringList{QStringLiteral("unable to create spot database: ") + nowhere});
    // The database that was open stays open.
    QVERIFY(rig.session->spotStore().isSpotDatabaseOpen());
}

// One click on the select button does the whole job: it asks for a pathname, puts it in the box
// and makes that database the open one. As Picked.db does not exist yet, it is created on the way.
void TestConfigWindow::selectPutsThePathnameAndOpens()
{
    ConfigTestRig rig(at(21, 12, 0));
    // The folder has to exist beforehand, because a database cannot be created in a missing one.
    QDir().mkpath(rig.folders.home() + QStringLiteral("/Elsewhere"));
    const QString chosen = rig.folders.home() + QStringLiteral("/Elsewhere/Picked.db");
    auto* select = rig.find<QPushButton>(QStringLiteral("spotDatabaseSelectButton"));
    QCOMPARE(select->toolTip(), QStringLiteral("click to select the database pathname"));
    select->click(); // cancelled: nothing happens
    QCOMPARE(rig.dialogs.lastFolder, rig.folders.home());
    QVERIFY(rig.session->spotStore().pathname() != chosen);
    // Sets what the rig's dialog will answer from now on; the first click ran without an answer,
    // as if cancelled.
    rig.dialogs.spotDatabaseAnswer = chosen;
    select->click();
    QCOMPARE(rig.find<QLineEdit>(QStringLiteral("spotDatabasePathnameEdit"))->text(), chosen);
    QCOMPARE(rig.session->spotStore().pathname(), chosen);
    QVERIFY(rig.session->spotStore().isSpotDatabaseOpen());
    // The folder of the chosen file is remembered, not the file itself.
    QCOMPARE(rig.session->settings().get(settings::spotDatabaseDirectory(rig.folders.home())),
             rig.folders.home() + QStringLiteral("/Elsewhere"));
}

// Places two spots one minute apart on either side of midnight, 23:59 on the 20th and 00:00 on the
// 21st. Pruning with the 21st must remove the first and keep the second: the retention date itself
// is kept, from its very first minute.
void TestConfigWindow::pruneDeletesBeforeTheRetentionDate()
{
    ConfigTestRig rig(at(20, 23, 59));
    Session& session = *rig.session;
    // Turns one moment into the two texts a spot carries, for example "2359Z" and the date in the
    // session's own pattern. Taking the pattern from the session keeps the test right if that
    // pattern changes.
    const auto spot = [&session](const char* call, const QDateTime& when) {
        session.spotQueue().enqueueSpot(
            QString::fromLatin1(call), QStringLiteral("14025.0"),
            when.toString(QStringLiteral("hhmm")) + QLatin1Char('Z'),
            when.date().toString(session.spotDatePattern()), QStringLiteral("K1ABC"), QStringLiteral("NODE"),
            QStringLiteral("20M"), QStringLiteral("CW"), QStringLiteral("NA-E"), QString());
    };
    spot("QA1OLD", at(20, 23, 59));
    // Spots go through a queue and reach the display only after the event loop has run, so the row
    // count is polled. Waiting here also makes sure the first spot is dealt with before the clock
    // moves on.
    QTRY_COMPARE(session.displayModel().rowCount(), 1);
    rig.clock.set(at(21, 0, 0));
    spot("QA1NEW", at(21, 0, 0));
    QTRY_COMPARE(session.displayModel().rowCount(), 2);

    auto* frame = rig.find<QGroupBox>(QStringLiteral("sizeLimitFrame"));
    QCOMPARE(frame->title(), QStringLiteral("Size Limit (current size: 2 entries)"));
    auto* prune = rig.find<QPushButton>(QStringLiteral("pruneButton"));
    QCOMPARE(prune->text(), QStringLiteral("Prune"));
    QCOMPARE(prune->toolTip(), QStringLiteral("click to prune the database"));
    rig.find<QLineEdit>(QStringLiteral("pruneDateEdit"))->setText(QStringLiteral("21-Dec-2026"));
    prune->click();
    // Compared without waiting: unlike queued spots, a prune has to be finished, in the display
    // and in the caption, when the click returns.
    QCOMPARE(session.displayModel().rowCount(), 1);
    QCOMPARE(frame->title(), QStringLiteral("Size Limit (current size: 1 entries)"));
    QVERIFY(rig.messages.texts.isEmpty());
}

// A text that is no date must bring exactly one message.
void TestConfigWindow::pruneRefusesAnIllegalDate()
{
    ConfigTestRig rig(at(21, 12, 0));
    rig.find<QLineEdit>(QStringLiteral("pruneDateEdit"))->setText(QStringLiteral("yesterday"));
    rig.find<QPushButton>(QStringLiteral("pruneButton"))->click();
    QCOMPARE(rig.messages.texts, QStringList{QStringLiteral("illegal prune retention date")});
}

// The date box also takes the form 2026-12-21, besides the 21-Dec-2026 used in the test above. Two
// spots of the 21st are pruned first with their own day, which removes none, and then with the
// next day, which removes both.
void TestConfigWindow::pruneTakesAnIsoDateAndSaysWhatItRemoved()
{
    ConfigTestRig rig(at(21, 12, 0));
    Session& session = *rig.session;
    for (const char* call : {"QA1BC", "QA2BC"})
        session.spotQueue().enqueueSpot(
            QString::fromLatin1(call), QStringLiteral("14025.0"), QStringLiteral("1200Z"),
            rig.clock.utcNow().date().toString(session.spotDatePattern()), QStringLiteral("K1ABC"),
            QStringLiteral("NODE"), QStringLiteral("20M"), QStringLiteral("CW"), QStringLiteral("NA-E"),
            QString());
    QTRY_COMPARE(session.displayModel().rowCount(), 2);
    auto* result = rig.find<QLabel>(QStringLiteral("pruneResultLabel"));
    // Empty before the first prune, so the "0 entries removed" below is a real answer and not a
    // starting text.
    QVERIFY(result->text().isEmpty());
    rig.find<QLineEdit>(QStringLiteral("pruneDateEdit"))->setText(QStringLiteral("2026-12-21"));
    rig.find<QPushButton>(QStringLiteral("pruneButton"))->click();
    QCOMPARE(session.displayModel().rowCount(), 2); // nothing before the day
    QCOMPARE(result->text(), QStringLiteral("0 entries removed"));
    rig.find<QLineEdit>(QStringLiteral("pruneDateEdit"))->setText(QStringLiteral("2026-12-22"));
    rig.find<QPushButton>(QStringLiteral("pruneButton"))->click();
    QCOMPARE(session.displayModel().rowCount(), 0);
    QCOMPARE(result->text(), QStringLiteral("2 entries removed"));
    QVERIFY(rig.messages.texts.isEmpty());
    QCOMPARE(rig.config->cursor().shape(), Qt::ArrowCursor); // the hourglass is gone again
}

// Clicks the same button twice with opposite answers. After No the spot has to be still there;
// after Yes the display and the size caption have to be empty at once, without waiting.
void TestConfigWindow::clearAsksFirst()
{
    ConfigTestRig rig(at(21, 14, 31));
    Session& session = *rig.session;
    session.spotQueue().enqueueSpot(QStringLiteral("QA1BC"), QStringLiteral("14025.0"),
                                    QStringLiteral("1430Z"),
                                    QDate(2026, 12, 21).toString(session.spotDatePattern()),
                                    QStringLiteral("K1ABC"), QStringLiteral("NODE"), QStringLiteral("20M"),
                                    QStringLiteral("CW"), QStringLiteral("NA-E"), QString());
    QTRY_COMPARE(session.displayModel().rowCount(), 1);
    auto* clear = rig.find<QPushButton>(QStringLiteral("clearDatabaseButton"));
    QCOMPARE(clear->toolTip(), QStringLiteral("click to clear the database"));
    clear->click(); // answered No
    // Comparing the whole list also shows that the question came exactly once for the click.
    QCOMPARE(rig.dialogs.questions, QStringList{QStringLiteral("Clear the Spot Database?")});
    QCOMPARE(session.displayModel().rowCount(), 1);
    rig.dialogs.confirmAnswer = true;
    clear->click();
    QCOMPARE(session.displayModel().rowCount(), 0);
    QCOMPARE(rig.find<QGroupBox>(QStringLiteral("sizeLimitFrame"))->title(),
             QStringLiteral("Size Limit (current size: 0 entries)"));
}

// Sends 300 spots, so that the store has to work through them in more than one pass. A caption
// refreshed too early, or only on the first pass, would stop at a smaller number.
void TestConfigWindow::sizeCaptionCountsABurst()
{
    ConfigTestRig rig(at(21, 14, 31));
    Session& session = *rig.session;
    auto* frame = rig.find<QGroupBox>(QStringLiteral("sizeLimitFrame"));
    // Set up before the first spot is queued, since a spy counts only what is sent after it was
    // made.
    QSignalSpy passes(&session.spotStore(), &SpotStore::noticesPublished);
    // More than a pass holds, queued whenever there is room.
    constexpr int Burst = 300;
    for (int i = 0; i < Burst; ++i) {
        // When the queue is full, the polling macro runs the event loop, which gives the store
        // time to take spots out. Without that the loop would keep adding and nothing would be
        // drained.
        if (!session.spotQueue().hasRoom())
            QTRY_VERIFY(session.spotQueue().hasRoom());
        // The callsigns run from QA0BC to QA299BC and are all different, so no spot can be taken
        // for a repeat of another and the row count can reach 300.
        session.spotQueue().enqueueSpot(
            QStringLiteral("QA%1BC").arg(i), QStringLiteral("14025.0"), QStringLiteral("1430Z"),
            QDate(2026, 12, 21).toString(session.spotDatePattern()), QStringLiteral("K1ABC"),
            QStringLiteral("NODE"), QStringLiteral("20M"), QStringLiteral("CW"), QStringLiteral("NA-E"),
            QString());
    }
    QTRY_COMPARE(session.displayModel().rowCount(), Burst);
    // Guards the test itself: had everything fitted into one pass, the caption check below would
    // prove nothing about several.
    QVERIFY(passes.count() >= 2);
    // Right after the last pass the caption counts every entry.
    QCOMPARE(frame->title(), QStringLiteral("Size Limit (current size: 300 entries)"));
}

// Sends three spots that differ only in their callsign, with the box off, on and off again, and
// reads the mode column of each. A different result can then come only from the box at the time
// the spot arrived.
void TestConfigWindow::digitalDxccBoxCountsDataSpotsAsRtty()
{
    ConfigTestRig rig(at(21, 14, 31));
    Session& session = *rig.session;
    auto* digital = rig.find<QCheckBox>(QStringLiteral("digitalDxccCheck"));
    QVERIFY(digital);
    QVERIFY(!digital->isChecked());
    // The explanation says what a change means for an imported log.
    QVERIFY2(digital->toolTip().contains(QLatin1String("from its next import")),
             qPrintable(digital->toolTip()));
    const auto spot = [&session](const char* call) {
        session.spotQueue().enqueueSpot(
            QString::fromLatin1(call), QStringLiteral("14074.0"), QStringLiteral("1430Z"),
            QDate(2026, 12, 21).toString(session.spotDatePattern()), QStringLiteral("K1ABC"),
            QStringLiteral("NODE"), QStringLiteral("20M"), QStringLiteral("MFSK"), QStringLiteral("NA-E"),
            QString());
    };
    // Finds the row by callsign, since the position of a new entry is not what is tested. The
    // "none" for a spot not yet shown matches neither Y nor N, so QTRY_COMPARE keeps polling until
    // the row is there.
    const auto modeSought = [&session](const char* call) {
        for (int row = 0; row < session.displayModel().rowCount(); ++row)
            if (session.displayModel().recordAt(row)->text(SpotField::Callsign) == QLatin1String(call))
                return session.displayModel().recordAt(row)->text(SpotField::ModeSought);
        return QStringLiteral("none");
    };
    // Every award is sought (the logging program's defaults): only the mode's slot differs.
    spot("QA1FT");
    QTRY_COMPARE(modeSought("QA1FT"), QStringLiteral("N"));

    digital->click();
    // The click has to reach the log module and the saved setting at once, before the next spot
    // comes in, because that spot is judged by the new state.
    QVERIFY(session.log().digitalDxcc());
    QCOMPARE(session.settings().get(settings::awardDigital()), QStringLiteral("1"));
    spot("QA2FT");
    QTRY_COMPARE(modeSought("QA2FT"), QStringLiteral("Y"));
    QCOMPARE(modeSought("QA1FT"), QStringLiteral("N")); // stored entries keep theirs

    digital->click();
    QVERIFY(!session.log().digitalDxcc());
    QCOMPARE(session.settings().get(settings::awardDigital()), QStringLiteral("0"));
    // A fresh callsign once more: the earlier entries keep what was worked out for them, so only a
    // new spot can show that the box is off again.
    spot("QA3FT");
    QTRY_COMPARE(modeSought("QA3FT"), QStringLiteral("N"));
    QVERIFY(rig.messages.texts.isEmpty());
}

// The settings are read from the store after close(), so the test covers the way from the widgets
// to the saved text. Numbers are saved in plain digits, "25" for the spot age.
void TestConfigWindow::closingHidesAndSaves()
{
    ConfigTestRig rig(at(21, 12, 0));
    rig.config->showConfig();
    QVERIFY(rig.config->isVisible());
    // Moves the window away from its starting place, so that a saved position is not merely the
    // old value.
    rig.config->move(120, 80);
    rig.find<QLineEdit>(QStringLiteral("callsignEdit"))->setText(QStringLiteral("K2ABC"));
    rig.find<QRadioButton>(QStringLiteral("operatorLocationRadio6"))->click();
    rig.find<QLineEdit>(QStringLiteral("spotAgeConstraintEdit"))->setText(QStringLiteral("25"));
    rig.find<QLineEdit>(QStringLiteral("freqFilterRangeEdit"))->setText(QStringLiteral("30"));
    rig.find<QLineEdit>(QStringLiteral("spotCombinationTimeConstraintEdit"))->setText(QStringLiteral("90"));
    rig.config->close();
    QVERIFY(!rig.config->isVisible());
    QVERIFY(rig.find<QLineEdit>(QStringLiteral("callsignEdit"))); // hidden, not destroyed
    const SettingsStore& store = rig.session->settings();
    QCOMPARE(store.get(settings::callsign()), QStringLiteral("K2ABC"));
    QCOMPARE(store.get(settings::operatorLocation()), QStringLiteral("6"));
    QCOMPARE(store.get(settings::spotAgeConstraint()), QStringLiteral("25"));
    QCOMPARE(store.get(settings::freqFilterRange()), QStringLiteral("30"));
    QCOMPARE(store.get(settings::spotCombinationTimeConstraint()), QStringLiteral("90"));
    // Compared with where the window really is, not with 120 and 80, because a window system may
    // place it a little differently from what was asked.
    QCOMPARE(store.get(settings::configWindowPosition(QStringLiteral("Left"))),
             QString::number(rig.config->x()));
    QCOMPARE(store.get(settings::configWindowPosition(QStringLiteral("Top"))),
             QString::number(rig.config->y()));
}

// Starts with one usable coordinate and one far off the screen. The two are treated separately:
// the left edge stays at 40 while the top becomes 0.
void TestConfigWindow::showConfigPlacesAndPicksTheTab()
{
    ConfigTestRig rig(at(21, 12, 0), "[Spot]\nConfigLeft=40\nConfigTop=999999\n");
    rig.config->showConfig(ConfigurationWindow::DisplayFonts);
    QVERIFY(rig.config->isVisible());
    QCOMPARE(rig.find<QTabWidget>(QStringLiteral("tabWidget"))->currentIndex(), 2);
    QCOMPARE(rig.config->x(), 40);
    QCOMPARE(rig.config->y(), 0); // beyond the screen: clamped
    // A visible window keeps its place; only the tab changes.
    rig.config->move(60, 70);
    // The saved position counts only when the window is brought up from hidden. Applying it on
    // this second call would throw a window the operator has moved back to 40, 0.
    rig.config->showConfig(ConfigurationWindow::SpotDatabase);
    QCOMPARE(rig.config->pos(), QPoint(60, 70));
    QCOMPARE(rig.find<QTabWidget>(QStringLiteral("tabWidget"))->currentIndex(), 3);
}

// The box, the testEnable parameter and the visibility of the generator have to agree whichever of
// them starts the change: the box twice, then the generator's own close box.
void TestConfigWindow::testBoxShowsAndHidesTheGenerator()
{
    ConfigTestRig rig(at(21, 12, 0));
    // The generator belongs to the test; the configuration window only gets its address. Being
    // declared after the rig, it is destroyed first.
    MessageGeneratorWindow generator(rig.session->settings(), rig.session->clusterIncoming(0));
    rig.config->setMessageGenerator(&generator);
    auto* test = rig.find<QCheckBox>(QStringLiteral("testCheck"));
    QCOMPARE(test->toolTip(), QStringLiteral("activate message generator"));
    test->click();
    QVERIFY(rig.session->parameters().testEnable);
    QVERIFY(generator.isVisible());
    test->click();
    QVERIFY(!rig.session->parameters().testEnable);
    QVERIFY(!generator.isVisible());
    // Closed with its own close box, the generator clears the box that showed it.
    test->click();
    QVERIFY(generator.isVisible());
    generator.close();
    QVERIFY(!test->isChecked());
    QVERIFY(!rig.session->parameters().testEnable);
    // Takes the pointer back before the generator goes out of scope, since the configuration
    // window lives longer and would otherwise still hold its address.
    rig.config->setMessageGenerator(nullptr);
}

// The first click runs without a chosen program and must leave the box empty; the second one has
// an answer, which has to arrive in the parameter as well.
void TestConfigWindow::browserSelectFillsThePathname()
{
    ConfigTestRig rig(at(21, 12, 0));
    auto* select = rig.find<QPushButton>(QStringLiteral("browserSelectButton"));
    select->click();
    QCOMPARE(rig.find<QLineEdit>(QStringLiteral("browserPathnameEdit"))->text(), QString());
    rig.dialogs.programAnswer = QStringLiteral("/usr/bin/firefox");
    select->click();
    QCOMPARE(rig.session->parameters().browserPathname, QStringLiteral("/usr/bin/firefox"));
}

namespace {

// Sliders 0, 1 and 2 are red, green and blue. They are set one after the other, so the selected
// color passes through mixtures on the way. That does no harm, because a color reaches a pane only
// when one of the color buttons is pressed.
void selectColor(ConfigTestRig& rig, int red, int green, int blue)
{
    rig.find<QSlider>(QStringLiteral("colorSlider0"))->setValue(red);
    rig.find<QSlider>(QStringLiteral("colorSlider1"))->setValue(green);
    rig.find<QSlider>(QStringLiteral("colorSlider2"))->setValue(blue);
}

} // namespace

// Selecting a color and applying it are two steps. Each button pressed here takes the selected
// color for its own item, and the result is followed to the signal, the swatch, the color table or
// the saved setting.
void TestConfigWindow::colorButtonsApplyTheSelectedColor()
{
    ConfigTestRig rig(at(21, 12, 0));
    QCOMPARE(rig.config->selectedColor(), QColor(Qt::black)); // black at load
    // Three different values, so that two exchanged channels cannot go unnoticed.
    selectColor(rig, 1, 2, 3);
    QCOMPARE(rig.config->selectedColor(), QColor(1, 2, 3));
    QCOMPARE(rig.find<QLabel>(QStringLiteral("colorValueLabel1"))->text(), QStringLiteral("2"));

    QSignalSpy styles(rig.config.get(), &ConfigurationWindow::clusterStyleChanged);
    rig.find<QPushButton>(QStringLiteral("clusterDisplayColorButton3"))->click();
    QCOMPARE(styles.count(), 1);
    // The first argument of the first signal is the complete new style. Button 3 has to change
    // role 3, the same number in both.
    QCOMPARE(toQColor(styles.at(0).at(0).value<PaneStyle>().roleColors[3]), rig.config->selectedColor());
    QCOMPARE(rig.find<QLabel>(QStringLiteral("clusterDisplayColorSwatchLabel3"))
                 ->property("tallyburnColor")
                 .value<QColor>(),
             rig.config->selectedColor());
    // Loads the style afresh from the settings, which shows that it was saved by the click and not
    // just sent out.
    QCOMPARE(toQColor(PaneStyle::load(rig.session->settings()).roleColors[3]), rig.config->selectedColor());
    rig.find<QPushButton>(QStringLiteral("clusterKeyboardTextColorButton"))->click();
    QCOMPARE(toQColor(styles.last().at(0).value<PaneStyle>().keyboardColor), rig.config->selectedColor());

    QSignalSpy gridColors(&rig.session->spotColors(), &SpotColors::changed);
    auto* unworked = rig.find<QPushButton>(QStringLiteral("spotDisplayColorButton2"));
    QCOMPARE(unworked->text(), QStringLiteral("Unworked DX"));
    unworked->click();
    QCOMPARE(toQColor(rig.session->spotColors().spotColor(2)), rig.config->selectedColor());
    // At least one signal is asked for, not exactly one; how often the table reports a single
    // change is left open.
    QVERIFY(gridColors.count() >= 1);

    rig.find<QPushButton>(QStringLiteral("ircDisplayColorButton4"))->click();
    // Stored as red + 256 x green + 65536 x blue, as ever.
    QCOMPARE(rig.session->settings().get(settings::ircPaneColor(3)),
             QString::number(1 + 256 * 2 + 65536 * 3));
}

// Changes one color in each of three places, a cluster role, the spot colors and the keyboard
// background, so that one click on reset has to undo all three.
void TestConfigWindow::resetRestoresTheFactoryColors()
{
    ConfigTestRig rig(at(21, 12, 0));
    selectColor(rig, 10, 20, 30);
    rig.find<QPushButton>(QStringLiteral("clusterDisplayColorButton0"))->click();
    rig.find<QPushButton>(QStringLiteral("spotDisplayColorButton0"))->click();
    rig.find<QPushButton>(QStringLiteral("clusterKeyboardBackgroundColorButton"))->click();
    auto* reset = rig.find<QPushButton>(QStringLiteral("resetDisplayColorButton"));
    QCOMPARE(reset->toolTip(), QStringLiteral("sets colors to their original \"factory-delivered\" values "));
    reset->click();
    // Read back from the settings, so the factory colors have to be saved too and not merely
    // shown.
    const PaneStyle style = PaneStyle::load(rig.session->settings());
    const RgbColor white{255, 255, 255};
    QCOMPARE(style.roleColors[0], white);
    QCOMPARE(style.keyboardBackgroundColor, white);
    QCOMPARE(rig.session->spotColors().spotColor(0), (RgbColor{0, 0, 0}));
    // Spot colors 1 and 2 were not changed above; they check the factory table itself, which has
    // black, blue and red for 0, 1 and 2.
    QCOMPARE(rig.session->spotColors().spotColor(1), (RgbColor{0, 0, 255}));
    QCOMPARE(rig.session->spotColors().spotColor(2), (RgbColor{255, 0, 0}));
    QCOMPARE(rig.find<QLabel>(QStringLiteral("clusterDisplayColorSwatchLabel0"))
                 ->property("tallyburnColor")
                 .value<QColor>(),
             QColor(Qt::white));
}

// Double-clicks the font name three times. The second comes while the first chooser is still open
// and has to be ignored, so after the third the rig has counted two choosers, not three. A
// cancelled chooser must also release the busy state, or the last double-click would do nothing.
void TestConfigWindow::fontSelectorOpensOneChooserAndApplies()
{
    ConfigTestRig rig(at(21, 12, 0));
    auto* label = rig.find<FontNameLabel>(QStringLiteral("clusterDisplayFontNameLabel"));
    QVERIFY(label);
    // A second double-click while the chooser is open opens nothing.
    rig.dialogs.whileFontOpen = [&] {
        // Runs inside the first double-click, while the chooser is open. A failing QVERIFY in a
        // lambda leaves only the lambda; the failure is recorded, but the test function goes on.
        QVERIFY(rig.config->isDialogBusy());
        QTest::mouseDClick(label, Qt::LeftButton);
    };
    QTest::mouseDClick(label, Qt::LeftButton); // cancelled
    QCOMPARE(rig.dialogs.fontCalls, 1);
    QVERIFY(!rig.config->isDialogBusy());

    QFont chosen(QStringLiteral("DejaVu Sans Mono"));
    chosen.setPointSize(14);
    chosen.setBold(true);
    rig.dialogs.fontAnswer = chosen;
    // The callback double-clicks and expects a busy window, which belongs to the first chooser
    // only, so it is removed before the next one.
    rig.dialogs.whileFontOpen = nullptr;
    QSignalSpy styles(rig.config.get(), &ConfigurationWindow::clusterStyleChanged);
    QTest::mouseDClick(label, Qt::LeftButton);
    QCOMPARE(rig.dialogs.fontCalls, 2);
    // family() gives the name that was asked for, so this holds even where that font is not
    // installed.
    QCOMPARE(label->text(), chosen.family());
    QCOMPARE(rig.find<QSlider>(QStringLiteral("clusterDisplayFontSizeSlider"))->value(), 14);
    QCOMPARE(rig.find<QLabel>(QStringLiteral("clusterDisplayFontSizeLabel"))->text(), QStringLiteral("14"));
    // Choosing a font also moves the size slider to 14, and that must not send a second signal:
    // name, size and weight go out together in one style.
    QCOMPARE(styles.count(), 1);
    const PaneStyle style = styles.at(0).at(0).value<PaneStyle>();
    QCOMPARE(style.paneFont.name, chosen.family());
    QCOMPARE(style.paneFont.pointSize, 14);
    QVERIFY(style.paneFont.bold);
    QCOMPARE(PaneStyle::load(rig.session->settings()).paneFont.pointSize, 14);
}

// Moving a slider applies the size at once, without a button. The spot grid gets a plain QFont in
// its signal, while the cluster panes get a whole PaneStyle, so the two are unpacked differently.
void TestConfigWindow::fontSliderSetsTheSize()
{
    ConfigTestRig rig(at(21, 12, 0));
    QSignalSpy grid(rig.config.get(), &ConfigurationWindow::spotGridFontChanged);
    rig.find<QSlider>(QStringLiteral("spotDisplayFontSizeSlider"))->setValue(18);
    QCOMPARE(grid.count(), 1);
    QCOMPARE(grid.at(0).at(0).value<QFont>().pointSize(), 18);
    QCOMPARE(rig.find<QLabel>(QStringLiteral("spotDisplayFontSizeLabel"))->text(), QStringLiteral("18"));
    QSignalSpy styles(rig.config.get(), &ConfigurationWindow::clusterStyleChanged);
    rig.find<QSlider>(QStringLiteral("clusterKeyboardFontSizeSlider"))->setValue(12);
    QCOMPARE(styles.count(), 1);
    QCOMPARE(styles.at(0).at(0).value<PaneStyle>().keyboardFont.pointSize, 12);
}

// Typing a port changes nothing by itself; the restart button makes the server use it. The test
// goes through a failed and a successful restart on the same port and checks that the status label
// follows both.
void TestConfigWindow::restartListensOnTheTypedPortAndShowsWhere()
{
    ConfigTestRig rig(at(21, 12, 0));
    WebServer& server = rig.session->webServer();
    QVERIFY(server.isListening());
    auto* status = rig.find<QLabel>(QStringLiteral("webServerStatusLabel"));
    QVERIFY(status);
    QCOMPARE(status->text(), QStringLiteral("Listening on port %1").arg(server.port()));

    // A port another program holds: the message, and the reason beside the port box.
    QTcpServer occupant;
    // Port 0 lets the system pick a free port, which the occupant then really holds. Listening on
    // Any claims it on all addresses, so the server meets it there.
    QVERIFY(occupant.listen(QHostAddress::Any, 0));
    auto* port = rig.find<QLineEdit>(QStringLiteral("webServerPortEdit"));
    port->setText(QString::number(occupant.serverPort()));
    rig.find<QPushButton>(QStringLiteral("restartWebButton"))->click();
    // After a failed restart the server listens nowhere; it does not fall back to the port it had
    // before.
    QVERIFY(!server.isListening());
    QCOMPARE(rig.messages.texts.size(), 1);
    QVERIFY(rig.messages.texts.first().contains(QString::number(occupant.serverPort())));
    QCOMPARE(status->text(), rig.messages.texts.first());

    // Kept in a variable before close(), because serverPort() gives 0 once the server no longer
    // listens.
    const quint16 free = occupant.serverPort();
    occupant.close();
    // The port box still holds the same number, so freeing the port and pressing the button again
    // is enough. The status must then replace the error text.
    rig.find<QPushButton>(QStringLiteral("restartWebButton"))->click();
    QCOMPARE(server.port(), free);
    QCOMPARE(status->text(), QStringLiteral("Listening on port %1").arg(free));
}

// QTEST_MAIN supplies main() with a QApplication, which the widgets need. The moc file is included
// after it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestConfigWindow)
#include "tst_configwindow.moc"
