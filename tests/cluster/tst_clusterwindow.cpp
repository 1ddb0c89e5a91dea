/*
 * Drives a cluster window from both ends: text is fed in through ClusterIncoming or sent over a
 * live connection to a scripted node, and the checks read the widgets, the bytes the node got and
 * the stored settings. Each test builds its own WindowRig and then calls make(), because no widget
 * exists before that; settings the window should start with are saved earlier. Tests that look for
 * bytes at the node also call connect() and poll with the QTRY macros, since the socket works
 * through the event loop. Widgets are found by object name, so those names are part of what the
 * tests rely on.
 */
#include "cluster/ClusterConnection.h"
#include "cluster/ClusterSubsystem.h"
#include "cluster/ClusterTestRig.h"
#include "cluster/ScriptedNode.h"
#include "cluster/panes/ClickedLineDispatcher.h"
#include "cluster/parsing/BandModeTable.h"
#include "cluster/parsing/ClusterIncoming.h"
#include "cluster/ui/ClusterWindow.h"
#include "cluster/ui/FileChooser.h"
#include "cluster/ui/MessageGeneratorWindow.h"
#include "cluster/ui/ReceivePane.h"
#include "common/DesktopShell.h"
#include "common/LocaleInfo.h"
#include "config/SettingsKeys.h"
#include "config/SettingsStore.h"
#include "links/NoSiblingLinks.h"
#include "macros/MacroStore.h"
#include "macros/ui/MacroWindow.h"
#include "support/RecordingOpener.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>

#include <memory>

using namespace tallyburn;
using test::ScriptedNode;

namespace {

// Upper limit in milliseconds for the connection wait. The wait ends as soon as the signal
// arrives, so a long limit costs time only when a test is failing anyway.
constexpr int kWait = 10000;

using test::RecordingOpener;

// Takes the place of the file dialogs: it returns the prepared answer at once and records what was
// asked, so that no test blocks on a modal window. An empty answer plays the part of a cancelled
// dialog.
class AnsweringChooser final : public FileChooser {
public:
    QString answer;
    QStringList titles;
    QStringList folders;
    QStringList filters;
    // The three lists grow together, so one index describes one request in all of them. The parent
    // and the suffix are ignored, and the answer goes back exactly as it was set.
    QString saveFileName(QWidget*, const QString& title, const QString& folder, const QString& filter,
                         const QString&) override
    {
        titles << title;
        folders << folder;
        filters << filter;
        return answer;
    }
    // Opening shares the lists with saving, in call order; a test that does both tells the
    // requests apart by their titles.
    QString openFileName(QWidget* p, const QString& title, const QString& folder, const QString& filter,
                         const QString& suffix) override
    {
        return saveFileName(p, title, folder, filter, suffix);
    }
};

// One cluster window of slot 0 over a real connection to a scripted node.
struct WindowRig {
    // Members are built from top to bottom and destroyed in reverse. The rig comes first because
    // settings, desktop, clusters and incoming are initialised from it, and the two windows come
    // last so that they go before the services they were given.
    test::ClusterTestRig rig;
    ScriptedNode node;
    SettingsStore settings{rig.folders.configRoot()};
    BandModeTable bands;
    // Pinned, so that results do not depend on the regional settings of the machine running the
    // tests.
    LocaleInfo locale{QLocale(QLocale::English, QLocale::UnitedKingdom)};
    RecordingOpener opener;
    DesktopShell desktop{rig.folders.home(), rig.log, rig.messages, opener};
    NoSiblingLinks siblings;
    ClickedLineDispatcher clickedLines{bands, siblings};
    AnsweringChooser files;
    ClusterSubsystem clusters{rig.services};
    ClusterIncoming incoming{0, rig.parameters, bands, locale, rig.clock, rig.log};
    MacroStore macros{settings, rig.log};
    // Null until make(); find() and the pane helpers dereference it without a check.
    std::unique_ptr<ClusterWindow> window;
    std::unique_ptr<MacroWindow> macroWindow;

    // The spots used in the tests fall into these two rows: 14025.0 into 14000 to 14070 and
    // 14195.0 into 14100 to 14350. Slot 0 is pointed at the node's port before the subsystem
    // starts, but the connection itself is left to connect().
    WindowRig()
    {
        bands.loadFromContent("14000,14070,CW,20M\n14100,14350,USB,20M\n", nullptr);
        rig.configureSlot(0, node.port());
        clusters.start();
    }
    // Has to run before anything that touches a widget. Calling it twice on one rig would destroy
    // the first window, and references to it would dangle.
    ClusterWindow& make()
    {
        // The braces fill the services by position, so this list has to follow the order in which
        // ClusterWindow::Services takes them.
        const ClusterWindow::Services services{clusters, rig.parameters, settings,     rig.expansion, desktop,
                                               rig.log,  rig.messages,   clickedLines, files};
        window = std::make_unique<ClusterWindow>(0, services, incoming);
        window->start();
        return *window;
    }
    // The macro window wired to the cluster window as the program wires them.
    MacroWindow& makeMacroWindow()
    {
        macroWindow = std::make_unique<MacroWindow>(
            MacroWindow::Services{macros, settings, desktop, files, rig.folders.home()});
        // The links run both ways: a changed title goes to the cluster window, a request to edit a
        // macro goes to the macro window. make() has to come first, because connecting a null
        // window merely prints a warning and leaves the two unlinked.
        QObject::connect(&macros, &MacroStore::titleChanged, window.get(), &ClusterWindow::showMacroTitle);
        QObject::connect(window.get(), &ClusterWindow::macroEditRequested, macroWindow.get(),
                         &MacroWindow::editMacro);
        return *macroWindow;
    }
    ClusterConnection& connection() { return clusters.connection(0); }
    // Clicks connect on slot 0 and reports whether the connection came up within kWait. Callers
    // wrap it in QVERIFY, so a timeout ends the test there instead of in some later check.
    bool connect()
    {
        // The spy's wait() counts signals that arrive while it is waiting, so this relies on the
        // connection being completed from the event loop and not inside connectClicked().
        QSignalSpy connected(&connection(), &ClusterConnection::connected);
        connection().connectClicked();
        return connected.wait(kWait);
    }
    // Searches the whole widget tree and gives null unless both the object name and the type
    // match. Most callers use the result directly, so a renamed widget has to be renamed here as
    // well.
    template <typename T> T* find(const QString& name) { return window->findChild<T*>(name); }
    QPlainTextEdit* receivePane() { return find<QPlainTextEdit>(QStringLiteral("receivePane")); }
    QPlainTextEdit* transmitPane() { return find<QPlainTextEdit>(QStringLiteral("transmitPane")); }
    // Bytes of the first connection the node accepted. Before there is one the result is empty, so
    // tests that never connect may call it too.
    QByteArray received() const { return node.connectionCount() ? node.received(0) : QByteArray(); }
};

// Gives the text colour of a line's first character. charFormat() describes the character before
// the cursor, hence the step over one character. The line must not be empty, or the step would run
// on into the next block.
QColor colorOfLine(QPlainTextEdit* pane, int line)
{
    const QTextBlock block = pane->document()->findBlockByNumber(line);
    QTextCursor cursor(block);
    cursor.movePosition(QTextCursor::NextCharacter);
    return cursor.charFormat().foreground().color();
}

} // namespace

// Qt Test runs the private slots in the order declared here. Their state lives in the local rigs,
// but the clipboard belongs to the whole process, so the paste test sets it before each use.
class TestClusterWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void controlsCarryTheirNamesCaptionsAndTips();
    void linesAreColouredByRole();
    void chunkOfLinesIsOneEdit();
    void echoShowsSlashedZerosAndHonoursBackspace();
    void enterSendsAndCtrlEnterEmpties();
    void doubleClickOnMessageNumberReadsIt();
    void doubleClickOnSpotSelectsTheCallsign();
    void altRelabelsTheButtons();
    void macroIsSentWithoutControlCharacters();
    void titleTypedInTheMacroWindowRelabelsTheBankShowing();
    void ctrlFunctionKeyOpensTheNormalBankMacro();
    void macroWithFileAndCommandsReachesTheNodeExpanded();
    void pasteIsTypedAndASecondIsIgnored();
    void fileOfTwoLinesSendsTwoLines();
    void unopenableFileIsAMessage();
    void saveRemembersTheSlotFolder();
    void paneMenuVariants();
    void receivePaneIsCapped();
    void receivePaneFollowsNewLinesUnlessScrolledUp();
    void defaultWindowShowsASpotLineInAFixedPitchFont();
    void windowPlaceIsRestoredAndClamped();
    void placeAndTextsKeepTheirSettingsKeys();
    void closeBoxDisablesTheSlot();
    void generatorRowsPersistAndFeedSlotZero();
};

void TestClusterWindow::controlsCarryTheirNamesCaptionsAndTips()
{
    WindowRig w;
    ClusterWindow& ui = w.make();
    // Checked first because a child widget counts as visible only while its window is shown; the
    // button checks below would mean nothing in a hidden window.
    QVERIFY(ui.isVisible());
    QCOMPARE(ui.windowTitle(), w.connection().caption());
    QVERIFY(w.receivePane()->isReadOnly());
    QCOMPARE(w.receivePane()->toolTip(), QStringLiteral("information received"));
    QCOMPARE(w.find<QPushButton>("clearTransmitPaneButton")->text(), QStringLiteral("X"));
    // The two blanks after "to" belong to the expected tip; the comparison is exact.
    QCOMPARE(w.find<QPushButton>("clearTransmitPaneButton")->toolTip(),
             QStringLiteral("click to  clear the transmit pane"));
    // The eight labels numbered 0 to 7 stand for F5 to F12, so label 7 reads F12 (5 + 7).
    QCOMPARE(w.find<QLabel>("macroLabel7")->text(), QStringLiteral("F12"));
    QCOMPARE(w.find<QPushButton>("connectButton")->text(), QStringLiteral("Connect"));
    QVERIFY(w.find<QPushButton>("connectButton")->isVisible());
    QVERIFY(!w.find<QPushButton>("disconnectButton")->isVisible());
    QCOMPARE(w.find<QPushButton>("configButton")->text(), QStringLiteral("Config"));

    QSignalSpy config(&ui, &ClusterWindow::configurationRequested);
    w.find<QPushButton>("configButton")->click();
    QCOMPARE(config.size(), 1);
    QCOMPARE(config.at(0).at(0).toInt(), 2);

    // Connect and Disconnect swap places once the connection is up. The buttons must have switched
    // by the time connect() returns, whereas the title is polled because its mark may follow a
    // little later.
    QVERIFY(w.connect());
    QVERIFY(!w.find<QPushButton>("connectButton")->isVisible());
    QVERIFY(w.find<QPushButton>("disconnectButton")->isVisible());
    QTRY_VERIFY(ui.windowTitle().startsWith(QStringLiteral("@ ")));
}

void TestClusterWindow::linesAreColouredByRole()
{
    WindowRig w;
    w.make();
    // Goes straight into the parser's entry point, so no connection is needed. The plain line has
    // to come out black and the spot line magenta, which shows that colour follows the kind of
    // line.
    w.incoming.processIncoming(QStringLiteral("hello there\r\nDX de W3LPL:  14025.0  JA1XYZ  cq  1234Z\r\n"));
    QCOMPARE(w.receivePane()->document()->findBlockByNumber(0).text(), QStringLiteral("hello there"));
    QCOMPARE(colorOfLine(w.receivePane(), 0), QColor(Qt::black));
    QCOMPARE(colorOfLine(w.receivePane(), 1), QColor(255, 0, 255));
    // The line colours are fixed values, so the background is expected to be white whatever
    // palette the desktop uses.
    QCOMPARE(w.receivePane()->palette().color(QPalette::Base), QColor(Qt::white));
}

void TestClusterWindow::chunkOfLinesIsOneEdit()
{
    WindowRig w;
    w.make();
    // The document emits contentsChange once for a finished edit block, so a count of 1 shows that
    // the 200 lines went in together and not one by one.
    QSignalSpy edits(w.receivePane()->document(), &QTextDocument::contentsChange);
    QString chunk;
    for (int i = 0; i < 200; ++i)
        chunk += i % 2 ? QStringLiteral("DX de W3LPL:  14025.0  JA%1XYZ  cq  1234Z\r\n").arg(i)
                       : QStringLiteral("line %1\r\n").arg(i);
    w.incoming.processIncoming(chunk);
    QCOMPARE(edits.count(), 1);
    // Every line shown, in order and in the colour of its kind.
    QCOMPARE(w.receivePane()->document()->blockCount(), 201); // and the empty line after the last
    for (int i = 0; i < 200; ++i) {
        QCOMPARE(w.receivePane()->document()->findBlockByNumber(i).text().contains(QString::number(i)), true);
        QCOMPARE(colorOfLine(w.receivePane(), i), i % 2 ? QColor(255, 0, 255) : QColor(Qt::black));
    }
    // A line that comes on its own still shows at once.
    w.incoming.processIncoming(QStringLiteral("last\r\n"));
    // The 200 lines fill blocks 0 to 199 and the last line end leaves block 200 empty. The new
    // line has to fill that block, not start block 201.
    QCOMPARE(w.receivePane()->document()->findBlockByNumber(200).text(), QStringLiteral("last"));
}

// Separates what is shown from what is sent. The node must get the plain zero of "Q10AB" while the
// pane shows character 0xD8 in its place, and it must get the backspace itself while the pane
// applies it: "AB", backspace, "C" is shown as "AC".
void TestClusterWindow::echoShowsSlashedZerosAndHonoursBackspace()
{
    WindowRig w;
    w.rig.parameters.showSlashedZero = true;
    w.make();
    QVERIFY(w.connect());
    w.connection().transmit(QStringLiteral("Q10AB"));
    w.connection().transmit(QStringLiteral("AB") + QChar(8) + QStringLiteral("C"));
    QTRY_VERIFY(w.received().endsWith(QByteArray("AB\bC\r\n")));
    // Needs no polling: the stream keeps its order, so once the second text has arrived the first
    // is there as well.
    QVERIFY(w.received().contains("Q10AB\r\n"));
    QCOMPARE(w.receivePane()->document()->findBlockByNumber(0).text(),
             QStringLiteral("Q1") + QChar(0xD8) + "AB");
    QCOMPARE(w.receivePane()->document()->findBlockByNumber(1).text(), QStringLiteral("AC"));
    QCOMPARE(colorOfLine(w.receivePane(), 0), QColor(0, 0, 255));
}

// Plain Return sends the line and empties the pane, and Ctrl+Return empties it without sending.
// The pane is checked right after the key because it has to be empty at once; the node's bytes are
// polled.
void TestClusterWindow::enterSendsAndCtrlEnterEmpties()
{
    WindowRig w;
    w.make();
    QVERIFY(w.connect());
    QTest::keyClicks(w.transmitPane(), QStringLiteral("sh/dx"));
    QTest::keyClick(w.transmitPane(), Qt::Key_Return);
    QCOMPARE(w.transmitPane()->toPlainText(), QString());
    QTRY_VERIFY(w.received().endsWith("sh/dx\r\n"));
    QTest::keyClicks(w.transmitPane(), QStringLiteral("oops"));
    QTest::keyClick(w.transmitPane(), Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(w.transmitPane()->toPlainText(), QString());
    QTest::keyClick(w.transmitPane(), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(w.transmitPane()->toPlainText(), QString());
    w.find<QPushButton>("clearTransmitPaneButton")->click();
    QTest::keyClicks(w.transmitPane(), QStringLiteral("bye"));
    // Key_Enter is the keypad key, which Qt reports separately from Key_Return; both have to send.
    QTest::keyClick(w.transmitPane(), Qt::Key_Enter);
    QTRY_VERIFY(w.received().endsWith("bye\r\n"));
    // Checked after "bye" has come through. Anything sent earlier would have arrived before it, so
    // the absence of "oops" is conclusive at this point.
    QVERIFY(!w.received().contains("oops"));
}

void TestClusterWindow::doubleClickOnMessageNumberReadsIt()
{
    WindowRig w;
    ClusterWindow& ui = w.make();
    QVERIFY(w.connect());
    w.incoming.processIncoming(QStringLiteral("header\r\n17  1234 ALL  K1TTT  5-Mar 1200Z  meeting\r\n"));
    const int before = w.receivePane()->document()->blockCount();
    // The argument is a position in the document. "header" and its line break take positions 0 to
    // 6, so the second line starts at 7 and position 10 is the blank after "17". The click need
    // not hit the number itself.
    ui.selectClickedLine(10);
    QTRY_VERIFY(w.received().endsWith("r 17\r\n"));
    // The block count is unchanged, so the "r 17" command went to the node without being echoed
    // into the pane.
    QCOMPARE(w.receivePane()->document()->blockCount(), before);

    // A real double-click on the lower-case line does nothing at all.
    w.incoming.processIncoming(QStringLiteral("dx de W3LPL:  14025.0  JA1XYZ  cq\r\n"));
    const QByteArray sent = w.received();
    const QTextBlock dxLine = w.receivePane()->document()->findBlockByNumber(2);
    QTextCursor cursor(dxLine);
    cursor.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, 3);
    // Turns a text position into a point in the viewport, so that the simulated mouse lands on the
    // line whatever the font.
    const QPoint at = w.receivePane()->cursorRect(cursor).center();
    QTest::mouseDClick(w.receivePane()->viewport(), Qt::LeftButton, {}, at);
    // Repeats the click through the direct call, so that both ways in are covered by the check
    // that follows.
    ui.selectClickedLine(dxLine.position() + 3);
    // There is no event to wait for when nothing is sent, so a marker is sent instead. If the
    // clicks had sent anything, it would stand between the earlier bytes and END.
    w.connection().transmit(QStringLiteral("END"));
    QTRY_VERIFY(w.received().endsWith("END\r\n"));
    QCOMPARE(w.received(), sent + "END\r\n");
}

void TestClusterWindow::doubleClickOnSpotSelectsTheCallsign()
{
    WindowRig w;
    ClusterWindow& ui = w.make();
    QSignalSpy callsigns(&w.clickedLines, &ClickedLineDispatcher::callsignSelected);
    w.incoming.processIncoming(QStringLiteral("DX de W3LPL:  14195.0  JA1XYZ  59  1234Z\r\n"));
    QTextCursor cursor(w.receivePane()->document()->findBlockByNumber(0));
    // Five characters in is just behind "DX de", well away from the callsign. The spotted station
    // JA1XYZ must still be the one selected, not the spotter W3LPL.
    cursor.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, 5);
    QTest::mouseDClick(w.receivePane()->viewport(), Qt::LeftButton, {},
                       w.receivePane()->cursorRect(cursor).center());
    QCOMPARE(callsigns.size(), 1);
    QCOMPARE(callsigns.at(0).at(0).toString(), QStringLiteral("JA1XYZ"));
    // After the click the keyboard focus has to be in the transmit pane, so that the user can type
    // on without another click.
    QCOMPARE(ui.focusWidget(), w.transmitPane());
}

void TestClusterWindow::altRelabelsTheButtons()
{
    WindowRig w;
    // Macros are numbered through both banks: 0 to 7 are the normal ones and 8 to 15 the ALT ones.
    // Titles 0 and 8 therefore share button 0.
    w.settings.save(settings::macroTitle(0), QStringLiteral("CQ"));
    w.settings.save(settings::macroTitle(8), QStringLiteral("QRZ?"));
    ClusterWindow& ui = w.make();
    QCOMPARE(w.find<QPushButton>("macroButton0")->text(), QStringLiteral("CQ"));
    // A press without a release keeps Alt held, and the ALT bank has to stay up until keyRelease
    // below brings the normal one back. The check box follows the key in both directions.
    QTest::keyPress(w.transmitPane(), Qt::Key_Alt, Qt::AltModifier);
    QVERIFY(ui.isAltBankShowing());
    QVERIFY(w.find<QCheckBox>("altCheck")->isChecked());
    QCOMPARE(w.find<QLabel>("macroLabel0")->text(), QStringLiteral("ALT F5"));
    QCOMPARE(w.find<QLabel>("macroLabel7")->text(), QStringLiteral("ALT F12"));
    QCOMPARE(w.find<QPushButton>("macroButton0")->text(), QStringLiteral("QRZ?"));
    QTest::keyRelease(w.transmitPane(), Qt::Key_Alt);
    QVERIFY(!ui.isAltBankShowing());
    QVERIFY(!w.find<QCheckBox>("altCheck")->isChecked());
    QCOMPARE(w.find<QLabel>("macroLabel0")->text(), QStringLiteral("F5"));
    QCOMPARE(w.find<QPushButton>("macroButton0")->text(), QStringLiteral("CQ"));
    // The check box alone switches banks as well, with no key held.
    w.find<QCheckBox>("altCheck")->click();
    QVERIFY(ui.isAltBankShowing());
}

void TestClusterWindow::macroIsSentWithoutControlCharacters()
{
    WindowRig w;
    w.rig.parameters.myCallsign = QStringLiteral("Q1AB");
    // The bracketed codes 13, 10 and 9 stand for control characters, which must not reach the
    // node. "CQ<13><10>de<9> <mycall>" therefore arrives as "CQde Q1AB": the ordinary blank stays,
    // and the one line end comes from sending.
    w.settings.save(settings::macroContent(1), QStringLiteral("CQ<13><10>de<9> <mycall>"));
    w.settings.save(settings::macroContent(9), QStringLiteral("ALT one"));
    w.make();
    QVERIFY(w.connect());
    // F6 runs macro 1 (6 - 5). With the ALT box ticked, the same button 1 runs macro 9 (8 + 1).
    QTest::keyClick(w.transmitPane(), Qt::Key_F6);
    QTRY_VERIFY(w.received().endsWith("CQde Q1AB\r\n"));
    w.find<QCheckBox>("altCheck")->click();
    w.find<QPushButton>("macroButton1")->click();
    QTRY_VERIFY(w.received().endsWith("ALT one\r\n"));
}

void TestClusterWindow::titleTypedInTheMacroWindowRelabelsTheBankShowing()
{
    WindowRig w;
    ClusterWindow& ui = w.make();
    MacroWindow& macros = w.makeMacroWindow();
    ui.displayAltMacros();
    // Title 8 is the first of the ALT bank and so belongs to button 0, which has to change as the
    // title is typed.
    QTest::keyClicks(macros.findChild<QLineEdit*>(QStringLiteral("macroTitleEdit8")), QStringLiteral("Bye"));
    QCOMPARE(w.find<QPushButton>("macroButton0")->text(), QStringLiteral("Bye"));
    // The normal bank is not showing: its button keeps the ALT title until it is.
    QTest::keyClicks(macros.findChild<QLineEdit*>(QStringLiteral("macroTitleEdit0")), QStringLiteral("DX"));
    QCOMPARE(w.find<QPushButton>("macroButton0")->text(), QStringLiteral("Bye"));
    ui.displayNormalMacros();
    QCOMPARE(w.find<QPushButton>("macroButton0")->text(), QStringLiteral("DX"));

    // The normal bank saved and loaded into the ALT bank shows at once while ALT is showing.
    const QString file = w.rig.folders.home() + QStringLiteral("/b.txt");
    w.macros.saveBank(0, file);
    ui.displayAltMacros();
    QCOMPARE(w.find<QPushButton>("macroButton0")->text(), QStringLiteral("Bye"));
    // Bank 0 holds the title "DX" at macro 0, so loading its file into bank 1 puts "DX" on macro
    // 8. The label still reads ALT F5 afterwards: the title was replaced, but the bank showing did
    // not change.
    w.macros.loadBank(1, file);
    QCOMPARE(w.find<QPushButton>("macroButton0")->text(), QStringLiteral("DX"));
    QCOMPARE(w.find<QLabel>("macroLabel0")->text(), QStringLiteral("ALT F5"));
}

void TestClusterWindow::ctrlFunctionKeyOpensTheNormalBankMacro()
{
    WindowRig w;
    ClusterWindow& ui = w.make();
    MacroWindow& macros = w.makeMacroWindow();
    QVERIFY(!macros.isVisible());
    ui.displayAltMacros();
    // F7 stands for macro 2 (7 - 5). Although the ALT bank is up, the editor has to open macro 2
    // and not its ALT partner 10 (8 + 2).
    QTest::keyClick(w.transmitPane(), Qt::Key_F7, Qt::ControlModifier);
    QVERIFY(macros.isVisible());
    QCOMPARE(macros.focusWidget(), macros.findChild<QWidget*>(QStringLiteral("macroContentsEdit2")));
    QVERIFY(w.received().isEmpty());
}

void TestClusterWindow::macroWithFileAndCommandsReachesTheNodeExpanded()
{
    WindowRig w;
    w.rig.parameters.myCallsign = QStringLiteral("Q1AB");
    test::writeFile(w.rig.folders.home() + QStringLiteral("/greeting.txt"), "hello\nworld\n");
    // The file is named without a folder and has to be found in the home folder. Its line ends are
    // dropped, so "hello" and "world" join up and the whole macro arrives as one line. The
    // constant 13:07 expected below implies a clock that the rig holds still.
    w.macros.setContents(0, QStringLiteral("CQ <mycall> <file: greeting.txt> <utc><enter>"));
    w.make();
    QVERIFY(w.connect());
    QTest::keyClick(w.transmitPane(), Qt::Key_F5);
    // The received bytes are printed when the check fails, since a wrong expansion is hard to
    // guess from a plain false.
    QTRY_VERIFY2(w.received().endsWith("CQ Q1AB helloworld 13:07\r\n"), w.received().constData());
}

void TestClusterWindow::pasteIsTypedAndASecondIsIgnored()
{
    WindowRig w;
    ClusterWindow& ui = w.make();
    // A small batch keeps the first paste going after transmitClipboard() returns, which gives the
    // second call a running transfer to run into.
    ui.transferPump().setBatchSize(2);
    QGuiApplication::clipboard()->setText(QStringLiteral("first paste"));
    ui.transmitClipboard();
    QVERIFY(ui.isTransferBusy());
    QGuiApplication::clipboard()->setText(QStringLiteral("second"));
    ui.transmitClipboard();
    QTRY_VERIFY(!ui.isTransferBusy());
    QCOMPARE(w.transmitPane()->toPlainText(), QStringLiteral("first paste"));
    // An empty clipboard must not start a transfer, or the window would report itself busy with
    // nothing to do.
    QGuiApplication::clipboard()->clear();
    ui.transmitClipboard();
    QVERIFY(!ui.isTransferBusy());
    QGuiApplication::clipboard()->setText(QStringLiteral("!"));
    ui.transmitClipboard();
    // A paste adds to what is already in the pane. Without a line end nothing is sent, so the test
    // needs no connection.
    QTRY_COMPARE(w.transmitPane()->toPlainText(), QStringLiteral("first paste!"));
}

// A file is typed into the transmit pane, and each line end in it works like Return. Two complete
// lines leave the pane empty; a last line without a line end stays there unsent, as "left" does in
// the second half.
void TestClusterWindow::fileOfTwoLinesSendsTwoLines()
{
    WindowRig w;
    ClusterWindow& ui = w.make();
    QVERIFY(w.connect());
    const QString path = w.rig.folders.home() + QStringLiteral("/cmds.txt");
    test::writeFile(path, "sh/dx 5\nsh/wwv\n");
    w.files.answer = path;
    ui.transmitFile();
    QVERIFY(ui.isTransferBusy());
    ui.transmitFile(); // ignored while busy: no second dialog
    QCOMPARE(w.files.titles, QStringList{"Transmit contents of selected file"});
    QCOMPARE(w.files.filters, QStringList{"Text (*.txt)"});
    QTRY_VERIFY(!ui.isTransferBusy());
    // Polled separately, because the transfer can be over before the node has read the last bytes.
    QTRY_VERIFY(w.received().endsWith("sh/dx 5\r\nsh/wwv\r\n"));
    QCOMPARE(w.transmitPane()->toPlainText(), QString());

    test::writeFile(path, "sh/dx 5\nleft");
    ui.transmitFile();
    QTRY_VERIFY(!ui.isTransferBusy());
    QCOMPARE(w.transmitPane()->toPlainText(), QStringLiteral("left"));
    // What is remembered is the folder of the chosen file, not its full path, and it is stored
    // under the slot's number.
    QCOMPARE(w.settings.get(settings::clusterTransmitFileDirectory(0)), w.rig.folders.home());
}

void TestClusterWindow::unopenableFileIsAMessage()
{
    WindowRig w;
    ClusterWindow& ui = w.make();
    // This file is never written, so opening it has to fail; the user gets one message and no
    // transfer starts.
    w.files.answer = w.rig.folders.home() + QStringLiteral("/missing.txt");
    ui.transmitFile();
    QCOMPARE(w.rig.messages.texts, QStringList{"unable to open selected file"});
    QVERIFY(!ui.isTransferBusy());
    w.files.answer.clear(); // cancelled: nothing at all
    ui.transmitFile();
    QCOMPARE(w.rig.messages.texts.size(), 1);
}

void TestClusterWindow::saveRemembersTheSlotFolder()
{
    WindowRig w;
    ClusterWindow& ui = w.make();
    w.incoming.processIncoming(QStringLiteral("line one\r\nline two\r\n"));
    const QString path = w.rig.folders.home() + QStringLiteral("/pane.txt");
    w.files.answer = path;
    ui.saveFile();
    QCOMPARE(w.files.titles, QStringList{"Save text to selected file"});
    // The lines arrived with carriage returns but are saved with bare line feeds, and the empty
    // block at the end of the pane adds no further line.
    QCOMPARE(test::readFile(path), QByteArray("line one\nline two\n"));
    ui.saveFile();
    // The second dialog has to start in the folder of the first save. Slot 1 still has none, so
    // the memory is kept per slot.
    QCOMPARE(w.files.folders.last(), w.rig.folders.home());
    QCOMPARE(w.settings.get(settings::clusterSaveFileDirectory(1)), QString());
}

void TestClusterWindow::paneMenuVariants()
{
    WindowRig w;
    ClusterWindow& ui = w.make();
    // The flag picks the variant: true for the receive pane, false for the transmit pane. Hidden
    // actions and separators are left out of the list, so it holds what the user would see. The
    // blank at the end of "Clear receive pane " is part of the caption.
    QMenu* menu = ui.preparePaneMenu(true);
    QCOMPARE(menu->title(), QStringLiteral("Pane actions"));
    QStringList shown;
    for (QAction* a : menu->actions())
        if (a->isVisible() && !a->isSeparator())
            shown << a->text();
    QCOMPARE(shown, (QStringList{"Save receive pane to file", "Clear receive pane "}));
    menu = ui.preparePaneMenu(false);
    shown.clear();
    for (QAction* a : menu->actions())
        if (a->isVisible() && !a->isSeparator())
            shown << a->text();
    QCOMPARE(shown, (QStringList{"Paste (transmit from clipboard)", "Transmit from file"}));
    w.incoming.processIncoming(QStringLiteral("something\r\n"));
    // trigger() runs the action without popping up the menu, which would block the test.
    ui.findChild<QAction*>(QStringLiteral("clearAction"))->trigger();
    QCOMPARE(w.receivePane()->toPlainText(), QString());
}

void TestClusterWindow::receivePaneIsCapped()
{
    WindowRig w;
    w.make();
    QString chunk;
    for (int i = 0; i < ReceivePane::kMaxLines + 500; ++i)
        chunk += QStringLiteral("line %1\r\n").arg(i);
    w.incoming.processIncoming(chunk);
    QVERIFY(w.receivePane()->document()->blockCount() <= ReceivePane::kMaxLines);
    QVERIFY(w.receivePane()->toPlainText().contains(
        QStringLiteral("line %1\n").arg(ReceivePane::kMaxLines + 499)));
    QVERIFY(!w.receivePane()->toPlainText().startsWith(QStringLiteral("line 0\n")));
}

void TestClusterWindow::receivePaneFollowsNewLinesUnlessScrolledUp()
{
    WindowRig w;
    ClusterWindow& ui = w.make();
    QPlainTextEdit* pane = w.receivePane();
    QScrollBar* bar = pane->verticalScrollBar();
    // The first lines of a session arrive before the window is on the screen.
    for (int i = 0; i < 40; ++i)
        w.incoming.processIncoming(QStringLiteral("before %1\r\n").arg(i));
    ui.resize(500, 300);
    ui.show();
    QVERIFY(QTest::qWaitForWindowExposed(&ui));
    // Waits until the layout of the shown window gives the bar a range. Without one, value and
    // maximum would both be 0 and the comparisons would prove nothing.
    QTRY_VERIFY(bar->maximum() > 0);
    QTRY_COMPARE(bar->value(), bar->maximum());
    for (int i = 0; i < 60; ++i) {
        w.incoming.processIncoming(QStringLiteral("DX de W3LPL:  14025.0  JA%1XYZ  cq  1234Z\r\n").arg(i));
        // Lets pending layout and scrolling happen after each line, so that one missed step fails
        // at once and is not hidden by a later one.
        QCoreApplication::processEvents();
        QCOMPARE(bar->value(), bar->maximum());
    }
    // The bar standing at its maximum does not prove that the newest text is in view, so this
    // looks up the block just above the lower edge. With 101 blocks (100 lines and the empty one)
    // its number has to be 98 or more.
    const QTextBlock bottom = pane->cursorForPosition(QPoint(2, pane->viewport()->height() - 4)).block();
    QVERIFY2(bottom.blockNumber() >= pane->document()->blockCount() - 3, qPrintable(bottom.text()));

    // Scrolled up to read: new lines leave the view there.
    bar->triggerAction(QAbstractSlider::SliderPageStepSub);
    const int reading = bar->value();
    // Makes sure the page step really left the end; otherwise the pane would still be following.
    QVERIFY(reading < bar->maximum());
    for (int i = 0; i < 20; ++i) {
        w.incoming.processIncoming(QStringLiteral("later %1\r\n").arg(i));
        QCoreApplication::processEvents();
    }
    // The same value means the same lines in view, although the range has grown by the lines added
    // below.
    QCOMPARE(bar->value(), reading);

    // Back at the end, the pane follows again.
    bar->triggerAction(QAbstractSlider::SliderToMaximum);
    for (int i = 0; i < 20; ++i) {
        w.incoming.processIncoming(QStringLiteral("again %1\r\n").arg(i));
        QCoreApplication::processEvents();
    }
    QCOMPARE(bar->value(), bar->maximum());
}

void TestClusterWindow::defaultWindowShowsASpotLineInAFixedPitchFont()
{
    WindowRig w;
    ClusterWindow& ui = w.make();
    QPlainTextEdit* pane = w.receivePane();
    // QFontInfo describes the font really in use, which can differ from the one requested. Spot
    // lines are aligned with blanks, so their columns need a fixed pitch.
    QVERIFY2(QFontInfo(pane->font()).fixedPitch(), qPrintable(QFontInfo(pane->font()).family()));
    ui.show(); // never placed or sized before
    QVERIFY(QTest::qWaitForWindowExposed(&ui));
    const QString line =
        QStringLiteral("DX de W3LPL:     14025.0  JA1XYZ       cq up 2 worked before             1234Z");
    w.incoming.processIncoming(line + QStringLiteral("\r\n"));
    QTRY_COMPARE(pane->document()->blockCount(), 2);
    // One line, not wrapped, and wholly in view.
    QCOMPARE(pane->document()->findBlockByNumber(0).layout()->lineCount(), 1);
    QVERIFY2(pane->fontMetrics().horizontalAdvance(line) < pane->viewport()->width(),
             qPrintable(QString::number(pane->viewport()->width())));
}

void TestClusterWindow::windowPlaceIsRestoredAndClamped()
{
    WindowRig w;
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const auto key = [](const char* what) {
        return settings::clusterWindowGeometry(QString::fromLatin1(what), 0, {});
    };
    // A left edge at 96% of the screen width, such as 1843 on a screen 1920 wide, leaves hardly
    // any of the window to grab. It has to come back at 0, while the top and the size are kept as
    // stored.
    w.settings.save(key("Left"), QString::number(int(screen.width() * 0.96)));
    w.settings.save(key("Top"), QStringLiteral("40"));
    w.settings.save(key("Width"), QStringLiteral("900"));
    w.settings.save(key("Height"), QStringLiteral("380"));
    ClusterWindow& ui = w.make();
    QCOMPARE(ui.pos(), QPoint(0, 40));
    QCOMPARE(ui.size(), QSize(900, 380));

    // Moved before it is maximised, so that the saved place can be told apart from the maximised
    // one: Left and Width must be those of the normal window.
    ui.move(30, 50);
    ui.showMaximized();
    QTRY_VERIFY(ui.isMaximized());
    ui.saveWindowPlace();
    QCOMPARE(w.settings.get(key("WindowState")), QStringLiteral("2"));
    QCOMPARE(w.settings.get(key("Left")), QStringLiteral("30"));
    QCOMPARE(w.settings.get(key("Width")), QStringLiteral("900"));

    WindowRig again;
    test::writeFile(again.rig.folders.configRoot() + "/dummy", ""); // fresh folders, copy the place over
    for (const char* what : {"Left", "Top", "Width", "Height", "WindowState"})
        again.settings.save(key(what), w.settings.get(key(what)));
    ClusterWindow& reopened = again.make();
    QTRY_VERIFY(reopened.isMaximized());
    // Leaving the maximised state has to bring back the stored normal place, so both must have
    // been restored on opening.
    reopened.showNormal();
    QTRY_COMPARE(reopened.pos(), QPoint(30, 50));
}

// The keys are the settings file's, not the object names: a renamed widget must not move them.
void TestClusterWindow::placeAndTextsKeepTheirSettingsKeys()
{
    WindowRig w;
    ClusterWindow& window = w.make();
    window.move(30, 50);
    window.resize(700, 300);
    window.saveWindowPlace();
    const auto stored = [&](const char* section, const char* key) {
        return w.settings.get(QStringLiteral("Tallyburn"), QString::fromLatin1(section),
                              QString::fromLatin1(key), QStringLiteral("<none>"));
    };
    QCOMPARE(stored("General", "ClusterUIWindowState0"), QStringLiteral("0"));
    // Compared with the window's own position, because the platform may put a window elsewhere
    // than move() asked.
    QCOMPARE(stored("General", "ClusterUILeft0"), QString::number(window.pos().x()));
    QCOMPARE(stored("General", "ClusterUITop0"), QString::number(window.pos().y()));
    QCOMPARE(stored("General", "ClusterUIWidth0"), QStringLiteral("700"));
    QCOMPARE(stored("General", "ClusterUIHeight0"), QStringLiteral("300"));

    MessageGeneratorWindow generator(w.settings, w.incoming);
    generator.findChild<QLineEdit*>(QStringLiteral("messageEdit5"))->setText(QStringLiteral("WWV de test"));
    generator.saveTexts();
    QCOMPARE(stored("MessageGenerator", "Message5"), QStringLiteral("WWV de test"));
}

void TestClusterWindow::closeBoxDisablesTheSlot()
{
    WindowRig w;
    ClusterWindow& ui = w.make();
    QVERIFY(w.connect());
    // close() returns false because the window refuses to close and hides instead. The object
    // stays alive, so enabling the slot again can show the same window.
    QVERIFY(!ui.close());
    QVERIFY(!ui.isVisible());
    QVERIFY(!w.rig.parameters.clusters[0].enabled);
    QVERIFY(!w.connection().isOpen());
    w.clusters.setSlotEnabled(0, true);
    QVERIFY(ui.isVisible());
}

void TestClusterWindow::generatorRowsPersistAndFeedSlotZero()
{
    WindowRig w;
    w.make();
    w.rig.parameters.clusters[0].enabled = false; // fed whether or not the slot is in use
    {
        MessageGeneratorWindow generator(w.settings, w.incoming);
        generator.present();
        QCOMPARE(generator.windowTitle(), QStringLiteral("Message Generator"));
        // Opened wholly on the screen.
        QVERIFY(QTest::qWaitForWindowExposed(&generator));
        // The available area leaves out panels and taskbars. The frame is polled because its
        // borders may be known only after the window system has added them.
        const QRect area = generator.screen()->availableGeometry();
        QTRY_VERIFY(area.contains(generator.frameGeometry()));
        auto* box = generator.findChild<QLineEdit*>(QStringLiteral("messageEdit3"));
        auto* send = generator.findChild<QPushButton*>(QStringLiteral("sendButton3"));
        QCOMPARE(send->text(), QStringLiteral("Send"));
        generator.findChild<QPushButton*>(QStringLiteral("sendButton0"))->click(); // empty: nothing
        QCOMPARE(w.receivePane()->toPlainText(), QString());
        box->setText(QStringLiteral("DX de W3LPL:  14025.0  JA1XYZ  cq  1234Z"));
        // The box holds no line end, so sending has to supply one; that is why the pane's text
        // ends in a line feed.
        send->click();
        QCOMPARE(w.receivePane()->toPlainText(),
                 QStringLiteral("DX de W3LPL:  14025.0  JA1XYZ  cq  1234Z\n"));
        // Nothing calls saveTexts() here, so the text has to be stored by the time the window is
        // closed and destroyed. The second window starts afresh and can get it only from the
        // settings.
        generator.close();
    }
    MessageGeneratorWindow reopened(w.settings, w.incoming);
    QCOMPARE(reopened.findChild<QLineEdit*>(QStringLiteral("messageEdit3"))->text(),
             QStringLiteral("DX de W3LPL:  14025.0  JA1XYZ  cq  1234Z"));
}

// Creates the QApplication that widgets need. The moc include after it is required because the
// Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestClusterWindow)
#include "tst_clusterwindow.moc"
