// The first-run windows on their own, and as the session asks them at start-up.
#include "ModalAnswerer.h"

#include "app/Session.h"
#include "config/ParameterSet.h"
#include "config/SettingsStore.h"
#include "support/CollectedMessages.h"
#include "support/ManualClock.h"
#include "support/TestSupport.h"
#include "view/ui/CallsignDialog.h"
#include "view/ui/FirstRunDialogs.h"
#include "view/ui/OriginDialog.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace tallyburn;

namespace {

using test::CollectedMessages;

// A key missing from the store comes back as the null fallback, so a check against an expected
// value fails instead of meeting a made-up default.
QString generalSetting(Session& session, const QString& key)
{
    return session.settings().get(QStringLiteral("Tallyburn"), QStringLiteral("General"), key, QString());
}

// The controls are looked up by object name, so this serves a window made by a test as well as the
// plain QWidget that ModalAnswerer hands over. A failed QVERIFY leaves only this helper; its
// caller runs on.
void typeCallsignAndOk(QWidget& window, const QString& text)
{
    auto* box = window.findChild<QLineEdit*>(QStringLiteral("callsignEdit"));
    QVERIFY(box);
    QTest::keyClicks(box, text);
    window.findChild<QPushButton*>(QStringLiteral("okButton"))->click();
}

void chooseAreaAndOk(QWidget& window, int area)
{
    auto* origin = qobject_cast<OriginDialog*>(&window);
    QVERIFY(origin);
    QRadioButton* option = origin->option(area);
    QVERIFY(option);
    option->click();
    window.findChild<QPushButton*>(QStringLiteral("okButton"))->click();
}

} // namespace

class TestFirstRun : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void welcomeWindowsAreWideEnoughForTheirTitle();
    void callsignWindowHasItsControlsAndNoCloseBox();
    void callsignOkWithAnEmptyBoxKeepsItOpen();
    void callsignCannotBeDismissed();
    void callsignIsStoredUpperCased();
    void originWindowHasItsControlsAndAHiddenChoice();
    void originOkWithoutAChoiceDoesNothing();
    void originClosedLeavesZero();
    void originChosenByOptionOrByItsName();
    void firstRunAsksCallsignThenFillsHostsThenAsksLocation();
    void knownCallsignWithoutLocationAsksOnlyTheLocation();
};

void TestFirstRun::callsignWindowHasItsControlsAndNoCloseBox()
{
    CallsignDialog window;
    QCOMPARE(window.objectName(), QStringLiteral("callsignDialog"));
    QCOMPARE(window.windowTitle(), QStringLiteral("Welcome to Tallyburn!"));
    QVERIFY(window.isModal());
    const Qt::WindowFlags flags = window.windowFlags();
    // CustomizeWindowHint switches off the default title bar buttons, so a button then exists only
    // where its own hint is set. The three checks below carry weight only together with this one.
    QVERIFY(flags & Qt::CustomizeWindowHint);
    QVERIFY(!(flags & Qt::WindowCloseButtonHint));
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    const auto labels = window.findChildren<QLabel*>();
    QCOMPARE(labels.size(), 1);
    QCOMPARE(labels.first()->text(), QStringLiteral("Please enter your callsign:"));
    auto* box = window.findChild<QLineEdit*>(QStringLiteral("callsignEdit"));
    QVERIFY(box);
    QCOMPARE(box->toolTip(), QStringLiteral("your callsign"));
    auto* ok = window.findChild<QPushButton*>(QStringLiteral("okButton"));
    QVERIFY(ok);
    QCOMPARE(ok->text(), QStringLiteral("OK"));
    QCOMPARE(ok->toolTip(), QStringLiteral("click after you've entered your callsign"));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.minimumSize(), window.maximumSize()); // fixed border
}

void TestFirstRun::callsignOkWithAnEmptyBoxKeepsItOpen()
{
    CallsignDialog window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.okButton()->click();
    QVERIFY(window.isVisible());
    // Blanks alone count as nothing typed: the window stays up and callsign() stays empty, as with
    // the untouched box.
    QTest::keyClicks(window.callsignEdit(), QStringLiteral("   "));
    window.okButton()->click();
    QVERIFY(window.isVisible());
    QVERIFY(window.callsign().isEmpty());
}

void TestFirstRun::callsignCannotBeDismissed()
{
    CallsignDialog window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTest::keyClick(&window, Qt::Key_Escape);
    QVERIFY(window.isVisible());
    // close() returns false when the close event is ignored. It is a second way out besides
    // Escape, which would make a plain QDialog reject and hide itself, so each needs its own
    // check.
    QVERIFY(!window.close());
    QVERIFY(window.isVisible());
}

void TestFirstRun::callsignIsStoredUpperCased()
{
    CallsignDialog window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    typeCallsignAndOk(window, QStringLiteral("qa1bc"));
    // A filled box lets OK end the dialog as accepted, and callsign() already hands out the typed
    // lower case letters as capitals.
    QVERIFY(!window.isVisible());
    QCOMPARE(window.result(), int(QDialog::Accepted));
    QCOMPARE(window.callsign(), QStringLiteral("QA1BC"));
}

void TestFirstRun::originWindowHasItsControlsAndAHiddenChoice()
{
    OriginDialog window;
    // The window has to be shown before its options are examined: isVisible() is false for every
    // child of a window not on screen, so the check on the hidden option would pass for no reason
    // and the eight others would fail.
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.objectName(), QStringLiteral("originDialog"));
    QCOMPARE(window.windowTitle(), QStringLiteral("Welcome to Tallyburn!"));
    QVERIFY(window.isModal());
    auto* prompt = window.findChild<QLabel*>(QStringLiteral("promptLabel"));
    QVERIFY(prompt);
    QCOMPARE(prompt->text(), QStringLiteral("Designate your location:"));
    QCOMPARE(window.findChildren<QRadioButton*>(QStringLiteral("areaRadio")).size(), 9);
    QRadioButton* hidden = window.option(0);
    // Option 0 carries the state of nothing chosen. The initial check sits on a button the
    // operator cannot see, so the eight areas all start unchecked and location 0 can mean no
    // answer.
    QVERIFY(hidden->isChecked());
    QVERIFY(!hidden->isVisible());
    const QStringList names{"NA-E", "NA-M", "NA-W", "SA", "EU", "AF", "AS", "OC"};
    const QStringList explanations{"North American East",
                                   "North American Midwest",
                                   "North American West",
                                   "South America",
                                   "Europe",
                                   "Africa",
                                   "Asia",
                                   "Oceana"};
    // Areas count from 1 and the lists from 0: area 5 is checked against names[4], EU, and
    // explanations[4], Europe.
    for (int area = 1; area <= 8; ++area) {
        QRadioButton* option = window.option(area);
        QVERIFY(option->isVisible());
        QVERIFY(!option->isChecked());
        QCOMPARE(option->toolTip(), explanations[area - 1]);
        QLabel* label = window.label(area);
        QVERIFY(label);
        QCOMPARE(label->text(), names[area - 1]);
    }
    QCOMPARE(window.okButton()->objectName(), QStringLiteral("okButton"));
    QCOMPARE(window.okButton()->text(), QStringLiteral("OK"));
    QCOMPARE(window.okButton()->toolTip(), QStringLiteral("click after you've specified your location"));
}

void TestFirstRun::originOkWithoutAChoiceDoesNothing()
{
    OriginDialog window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.okButton()->click();
    QVERIFY(window.isVisible());
    QCOMPARE(window.location(), 0);
}

void TestFirstRun::originClosedLeavesZero()
{
    OriginDialog window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.option(5)->click(); // chosen but not confirmed
    // Unlike the callsign window, this one may be closed unanswered. Option 5 is checked by now,
    // yet location() stays 0: only OK turns the checked button into the answer. The session test
    // that closes this prompt relies on that 0.
    QVERIFY(window.close());
    QCOMPARE(window.result(), int(QDialog::Rejected));
    QCOMPARE(window.location(), 0);
}

void TestFirstRun::originChosenByOptionOrByItsName()
{
    {
        OriginDialog window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        chooseAreaAndOk(window, 5);
        QVERIFY(!window.isVisible());
        QCOMPARE(window.location(), 5);
    }
    OriginDialog window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QLabel* name = window.label(7);
    // The label is a widget beside the radio button, so the click has to be carried over to option
    // 7. It only checks the option; OK is still needed to set the location.
    QTest::mouseClick(name, Qt::LeftButton);
    QVERIFY(window.option(7)->isChecked());
    window.okButton()->click();
    QCOMPARE(window.location(), 7);
}

// The prompts open inside start(), so the answers are queued beforehand and look at the session
// from within. The callsign answer sees the first cluster host still empty and the location answer
// sees it filled, which places the filling of the hosts between the two prompts.
void TestFirstRun::firstRunAsksCallsignThenFillsHostsThenAsksLocation()
{
    test::TempFolders folders;
    // A first run: nothing set but where the web server listens.
    test::writeFile(folders.configRoot() + QStringLiteral("/Corvalet/Tallyburn.ini"),
                    test::kEphemeralWebPortIni);
    ManualClock clock(QDateTime(QDate(2026, 12, 21), QTime(12, 0), Qt::UTC));
    CollectedMessages messages;
    FirstRunDialogs prompts;
    // Locals are destroyed in reverse order, so the session goes before the clock, the messages
    // and the prompts it was given; keep them declared above it.
    Session session({folders.home(), folders.configRoot()}, clock, messages, prompts);
    // The factory hosts are public nodes: this test must never reach the tick that dials them.
    session.setClockInterval(24 * 3600 * 1000);
    Session::StartupStep lastStep{};
    // Sender and receiver live in the same thread, so the lambda runs at once on each signal and
    // lastStep is up to date when a prompt opens.
    QObject::connect(&session, &Session::startupStepReached, &session,
                     [&lastStep](Session::StartupStep step) { lastStep = step; });
    Session::StartupStep stepWhenAskedForCallsign{};
    // The marker tells a prompt that did not come from one that came while the host name was still
    // empty; two checks after start() rule out both.
    QString hostWhenAskedForLocation = QStringLiteral("not asked");
    test::ModalAnswerer answers;
    answers.then([&](QWidget& window) {
        // OK with nothing typed keeps the prompt up; the same window then takes the callsign.
        window.findChild<QPushButton*>(QStringLiteral("okButton"))->click();
        QVERIFY(window.isVisible());
        QVERIFY(session.parameters().clusters[0].hostName.isEmpty());
        stepWhenAskedForCallsign = lastStep;
        typeCallsignAndOk(window, QStringLiteral("qa1bc"));
    });
    answers.then([&](QWidget& window) {
        hostWhenAskedForLocation = session.parameters().clusters[0].hostName;
        chooseAreaAndOk(window, 6);
    });
    QVERIFY(session.start());
    // The windows are listed by object name in the order they came up, so a third prompt or a
    // second callsign window would show here.
    QCOMPARE(answers.met(), (QStringList{QStringLiteral("callsignDialog"), QStringLiteral("originDialog")}));
    // Asked while the configuration loads, long before the start-up ends and a window shows.
    QCOMPARE(stepWhenAskedForCallsign, Session::StartupStep::MainWindowPosition);
    QVERIFY(!hostWhenAskedForLocation.isEmpty());
    QVERIFY(hostWhenAskedForLocation != QLatin1String("not asked"));
    QCOMPARE(session.parameters().myCallsign, QStringLiteral("QA1BC"));
    QCOMPARE(session.parameters().operatorLocation, 6);
    session.shutdown();
    QCOMPARE(generalSetting(session, QStringLiteral("Callsign")), QStringLiteral("QA1BC"));
    QCOMPARE(generalSetting(session, QStringLiteral("OperatorLocation")), QStringLiteral("6"));
    QVERIFY(messages.texts.isEmpty());
}

void TestFirstRun::knownCallsignWithoutLocationAsksOnlyTheLocation()
{
    test::TempFolders folders;
    // A location of 0 counts as not set, so the stored callsign spares its own prompt but the
    // location is still asked for.
    test::writeFile(folders.configRoot() + QStringLiteral("/Corvalet/Tallyburn.ini"),
                    QByteArray("[General]\nCallsign=W1XYZ\nOperatorLocation=0\n")
                        + test::kEphemeralWebPortIni);
    ManualClock clock(QDateTime(QDate(2026, 12, 21), QTime(12, 0), Qt::UTC));
    CollectedMessages messages;
    FirstRunDialogs prompts;
    Session session({folders.home(), folders.configRoot()}, clock, messages, prompts);
    // A day in milliseconds, 86,400,000, which fits an int. It is set before start() so that no
    // tick falls within the test.
    session.setClockInterval(24 * 3600 * 1000);
    test::ModalAnswerer answers;
    answers.then([](QWidget& window) { window.close(); }); // closed without a choice
    // Closing the location prompt does not stop the start-up: start() still returns true, and the
    // location stays 0.
    QVERIFY(session.start());
    QCOMPARE(answers.met(), QStringList{QStringLiteral("originDialog")});
    QCOMPARE(session.parameters().myCallsign, QStringLiteral("W1XYZ"));
    QCOMPARE(session.parameters().operatorLocation, 0);
    // No hosts were set up: that comes with the callsign prompt only.
    QCOMPARE(session.settings().get(QStringLiteral("Tallyburn"), QStringLiteral("Cluster"),
                                    QStringLiteral("ClusterHost0"), QString()),
             QString());
    session.shutdown();
}

void TestFirstRun::welcomeWindowsAreWideEnoughForTheirTitle()
{
    // Fixed in size, they would otherwise have the title cut to "Welc... urn!".
    QFont bold = QApplication::font();
    bold.setBold(true);
    const int title = QFontMetrics(bold).horizontalAdvance(QStringLiteral("Welcome to Tallyburn!"));
    CallsignDialog callsign;
    OriginDialog origin;
    for (QDialog* dialog : {static_cast<QDialog*>(&callsign), static_cast<QDialog*>(&origin)}) {
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        // Besides the text there must be room of three line heights: a title 150 pixels wide in a
        // font 16 pixels high asks for a window of at least 150 + 3 * 16 = 198 pixels.
        QVERIFY2(dialog->width() >= title + 3 * QFontMetrics(bold).height(),
                 qPrintable(dialog->objectName()));
        // Both windows are modal, so one is hidden before the next is shown. close() would not do,
        // since the callsign window refuses it.
        dialog->hide();
    }
}

// Widgets and QApplication::font() need a QApplication, which this main creates before the slots
// run.
QTEST_MAIN(TestFirstRun)
#include "tst_firstrun.moc"
