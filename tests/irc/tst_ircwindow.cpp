// The IRC window over a real connection to a real ngircd on 127.0.0.1, with a second client
// standing in for the other stations: chat in its roles and colour codes, the double-click
// that picks the private partner, private chat and macros arriving at the other station,
// the window's place and its visibility with the IRC-enabled setting, a paste and a file sent
// through the keyboard rules, the help page.
#include "cluster/parsing/BandModeTable.h"
#include "cluster/ui/FileChooser.h"
#include "common/DesktopShell.h"
#include "common/ErrorLog.h"
#include "common/LocaleInfo.h"
#include "config/ParameterSet.h"
#include "config/SettingsKeys.h"
#include "config/SettingsStore.h"
#include "irc/IrcConnection.h"
#include "irc/ui/IrcWindow.h"
#include "macros/ExpansionEngine.h"
#include "macros/MacroStore.h"
#include "macros/ui/MacroWindow.h"
#include "support/CollectedExpansionErrors.h"
#include "support/CollectedMessages.h"
#include "support/IrcTestBot.h"
#include "support/ManualClock.h"
#include "support/NgircdServer.h"
#include "support/RecordingOpener.h"
#include "support/TestSupport.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>

#include <memory>

using namespace tallyburn;
using test::IrcTestBot;
using test::NgircdServer;

namespace {

// Upper limit in milliseconds for each wait on network traffic. The waits end as soon as their
// condition holds, so a large value only costs time when a test fails.
constexpr int kWait = 20000;

// Answers the file dialogs with the file the test names (none: cancelled).
class ChosenFiles final : public FileChooser {
public:
    // Both dialogs return this same path, so a test sets it before the action that would open a
    // dialog, and no real dialog blocks the run.
    QString chosen;
    QString saveFileName(QWidget*, const QString&, const QString&, const QString&, const QString&) override
    {
        return chosen;
    }
    QString openFileName(QWidget*, const QString&, const QString&, const QString&, const QString&) override
    {
        return chosen;
    }
};

// The window over a connection to `port` (0: no server), in fresh program folders.
struct WindowRig {
    // Members are built in the order declared and destroyed in reverse. The folders come first
    // because the log, the settings and the macro expansion take paths from them, and the window
    // comes last so that it goes before the connection it was given.
    test::TempFolders folders;
    // A fixed clock makes texts that contain the time predictable, such as "1235Z" in the window
    // title and in the join line.
    ManualClock clock{QDateTime(QDate(2026, 12, 20), QTime(12, 35, 10), Qt::UTC)};
    ErrorLog log{folders.home() + QStringLiteral("/ErrorLog.txt"), clock};
    ParameterSet parameters;
    test::CollectedMessages messages;
    test::CollectedExpansionErrors expansionErrors;
    BandModeTable bands;
    LocaleInfo locale{QLocale(QLocale::English, QLocale::UnitedStates)};
    SettingsStore settings{folders.configRoot()};
    ExpansionEngine expansion{parameters,     clock, expansionErrors,
                              folders.home(), &log,  QLocale(QLocale::English, QLocale::UnitedStates)};
    test::RecordingOpener opener;
    DesktopShell desktop{folders.home(), log, messages, opener};
    ChosenFiles files;
    IrcServices services{
        parameters, log,    messages,       clock,
        bands,      locale, folders.home(), QLocale(QLocale::English, QLocale::UnitedStates)};
    IrcConnection connection{services};
    // Stays null until make() is called, so a test can store settings or change parameters before
    // the window starts. The helpers below that reach into the window need make() first.
    std::unique_ptr<IrcWindow> window;

    explicit WindowRig(quint16 port = 0)
    {
        bands.loadFromContent("14000,14070,CW,20M\n14100,14350,USB,20M\n", nullptr);
        parameters.myCallsign = QStringLiteral("N0CALL");
        // The echoes are compared as typed.
        parameters.showSlashedZero = false;
        IrcFields& irc = parameters.irc;
        // Host and port travel in one field. With the default port 0 the address leads to no
        // server, which suits the tests that never connect.
        irc.hostName = QStringLiteral("127.0.0.1:%1").arg(port);
        irc.channel = QStringLiteral("CQDX");
        irc.hostCaption = QStringLiteral("CQDX");
        irc.userName = QStringLiteral("N0CALL");
        irc.firstName = QStringLiteral("Op Name");
        irc.password = QStringLiteral("lanmor");
        irc.enabled = true;
        connection.startSupervision();
    }
    // Creates the window from the rig's current settings and starts it. Macro titles, window
    // geometry and the IRC-enabled flag must be in place before this call if the window is to open
    // with them.
    IrcWindow& make()
    {
        window = std::make_unique<IrcWindow>(
            IrcWindow::Services{connection, parameters, settings, expansion, desktop, log, messages, files});
        window->start();
        return *window;
    }
    template <typename T> T* find(const char* name)
    {
        // Widgets are found by object name, and the result is null if the name or the type does
        // not match. The callers use it unchecked, so renaming a widget in the window means
        // changing these tests too.
        return window->findChild<T*>(QString::fromLatin1(name));
    }
    QPlainTextEdit* receivePane() { return find<QPlainTextEdit>("receivePane"); }
    QPlainTextEdit* transmitPane() { return find<QPlainTextEdit>("transmitPane"); }
    // The pane's line that starts with `start`, or -1.
    int lineStarting(const QString& start)
    {
        // Searches from the top, so with several lines of the same start the oldest one is
        // returned.
        const QTextDocument* document = receivePane()->document();
        for (QTextBlock b = document->begin(); b.isValid(); b = b.next())
            if (b.text().startsWith(start))
                return b.blockNumber();
        return -1;
    }
    // The colour of the character at `column` of pane line `line`.
    QColor colorAt(int line, int column)
    {
        QTextCursor cursor(receivePane()->document()->findBlockByNumber(line));
        // charFormat() describes the character before the cursor, so the cursor goes one place
        // past the wanted column: column 0 needs position 1. The line has to be one that exists in
        // the pane.
        cursor.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, column + 1);
        return cursor.charFormat().foreground().color();
    }
    // Connected and in the channel.
    bool join()
    {
        // Waits for the operator's own join line in the pane, which appears only after connecting,
        // registering and entering the channel. qWaitFor() keeps the event loop running, without
        // which the sockets would make no progress.
        connection.connectClicked();
        return QTest::qWaitFor([this] { return lineStarting(QStringLiteral("N0CALL has joined @")) >= 0; },
                               kWait);
    }
};

// A second station in the channel.
bool joinBot(IrcTestBot& bot, quint16 port)
{
    bot.connectTo(port);
    // A server refuses JOIN from a client that has not finished registering, so the two steps have
    // to be waited for separately.
    if (!QTest::qWaitFor([&bot] { return bot.isRegistered(); }, kWait))
        return false;
    bot.join("#CQDX");
    // The server sends a JOIN back to the client that joined. Seeing it proves that the bot is in
    // the channel and will receive what is said there.
    return QTest::qWaitFor([&bot] { return bot.hasLineContaining("JOIN :#CQDX"); }, kWait);
}

} // namespace

class TestIrcWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void chatShowsInItsRolesAndColourCodes();
    void changedColourAppliesToLaterLines();
    void doubleClickPicksThePartnerAndPrivateChatArrives();
    void macroButtonSendsItsExpandedLine();
    void macroWindowRelabelsAndCtrlOpensIt();
    void windowPlaceRoundTrip();
    void visibilityFollowsIrcEnabled();
    void pasteAndFileGoThroughTheKeyboardRules();
    void helpOpensTheIrcPage();
};

void TestIrcWindow::chatShowsInItsRolesAndColourCodes()
{
    // Declared before the rig and the bot, so the server is destroyed after both of its clients.
    NgircdServer server;
    QVERIFY2(server.start(), qPrintable(server.errorText()));
    WindowRig w(server.port());
    IrcWindow& ui = w.make();
    QVERIFY(w.join());
    const QColor green(0, 128, 0);
    QCOMPARE(w.colorAt(w.lineStarting(QStringLiteral("N0CALL has joined @")), 0), green);
    QVERIFY(ui.windowTitle().startsWith(QStringLiteral("CQDX @ 20 Dec 26  1235Z")));

    IrcTestBot bot("K1CHAT");
    QVERIFY(joinBot(bot, server.port()));
    // The split literals stop the digits of the colour numbers from being read as part of the
    // escape. "12,5" is a foreground and a background number, and neither it nor the control
    // characters may show in the pane.
    bot.say("#CQDX", "hello \x03"
                     "4red\x03 back \x03"
                     "12,5blue");
    // Sent after the channel line over the same connection, so once this one has arrived the
    // channel line is in the pane too and can be checked without another wait.
    bot.say("N0CALL", "psst");
    QTRY_VERIFY_WITH_TIMEOUT(w.lineStarting(QStringLiteral("<K1CHAT:N0CALL> psst")) >= 0, kWait);

    const int chat = w.lineStarting(QStringLiteral("<K1CHAT> "));
    QVERIFY(chat >= 0);
    QCOMPARE(w.receivePane()->document()->findBlockByNumber(chat).text(),
             QStringLiteral("<K1CHAT> hello red back blue"));
    // "<K1CHAT> " fills columns 0 to 8 and "hello " 9 to 14, so "red" starts at 15, "back" at 19
    // and "blue" at 24. The columns checked fall inside those words, and column 1 lies in the
    // nick.
    QCOMPARE(w.colorAt(chat, 1), QColor(Qt::black));
    QCOMPARE(w.colorAt(chat, 15), QColor(255, 0, 0)); // "red"
    QCOMPARE(w.colorAt(chat, 20), QColor(Qt::black)); // "back"
    QCOMPARE(w.colorAt(chat, 25), QColor(0, 0, 255)); // "blue", background number ignored
    QCOMPARE(w.colorAt(w.lineStarting(QStringLiteral("<K1CHAT:N0CALL>")), 2), QColor(255, 0, 255));
    QVERIFY(w.messages.texts.isEmpty());
}

void TestIrcWindow::changedColourAppliesToLaterLines()
{
    NgircdServer server;
    QVERIFY2(server.start(), qPrintable(server.errorText()));
    WindowRig w(server.port());
    IrcWindow& ui = w.make();
    QVERIFY(w.join());
    // Kept as a line number, which stays valid because the later line is added below it.
    const int earlier = w.lineStarting(QStringLiteral("N0CALL has joined @"));

    // Colour 4 is the one join lines are drawn in. Saving it alone changes nothing on screen;
    // reloadStyle() makes the window read it again.
    w.settings.saveColor(settings::ircPaneColor(4), RgbColor{10, 20, 30});
    ui.reloadStyle();
    IrcTestBot bot("K1CHAT");
    QVERIFY(joinBot(bot, server.port()));
    // The bot knowing that it has joined does not mean the window has handled the server's notice
    // yet, hence a wait of its own.
    QTRY_VERIFY_WITH_TIMEOUT(w.lineStarting(QStringLiteral("K1CHAT has joined")) >= 0, kWait);
    QCOMPARE(w.colorAt(w.lineStarting(QStringLiteral("K1CHAT has joined")), 0), QColor(10, 20, 30));
    // Text already in the pane keeps the colour it was written with.
    QCOMPARE(w.colorAt(earlier, 0), QColor(0, 128, 0));
}

void TestIrcWindow::doubleClickPicksThePartnerAndPrivateChatArrives()
{
    NgircdServer server;
    QVERIFY2(server.start(), qPrintable(server.errorText()));
    WindowRig w(server.port());
    IrcWindow& ui = w.make();
    QVERIFY(w.join());
    IrcTestBot bot("K1CHAT");
    QVERIFY(joinBot(bot, server.port()));
    bot.say("#CQDX", "anyone on 20?");
    QTRY_VERIFY_WITH_TIMEOUT(w.lineStarting(QStringLiteral("<K1CHAT> anyone")) >= 0, kWait);

    auto* partner = w.find<QLineEdit>("privateDestEdit");
    // A line that names nobody changes nothing.
    QTextCursor joined(w.receivePane()->document()->findBlockByNumber(
        w.lineStarting(QStringLiteral("N0CALL has joined @"))));
    // Any place inside the line will do; the click position is computed from the text cursor, so
    // it does not depend on font or line height. The click goes to the viewport, the widget that
    // receives the mouse events of a text edit.
    joined.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, 3);
    QTest::mouseDClick(w.receivePane()->viewport(), Qt::LeftButton, {},
                       w.receivePane()->cursorRect(joined).center());
    QCOMPARE(partner->text(), QString());

    QTextCursor chat(
        w.receivePane()->document()->findBlockByNumber(w.lineStarting(QStringLiteral("<K1CHAT> "))));
    // Position 12 lies in "anyone", which spans columns 9 to 14. The partner must come from the
    // nick at the start of the line, not from the word under the mouse.
    chat.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, 12);
    QTest::mouseDClick(w.receivePane()->viewport(), Qt::LeftButton, {},
                       w.receivePane()->cursorRect(chat).center());
    QCOMPARE(partner->text(), QStringLiteral("K1CHAT"));
    // After picking a partner the operator can type at once, so the keyboard focus has to be in
    // the transmit pane.
    QCOMPARE(ui.focusWidget(), w.transmitPane());

    w.find<QCheckBox>("privateCheck")->setChecked(true);
    QTest::keyClicks(w.transmitPane(), QStringLiteral("just you and me"));
    QTest::keyClick(w.transmitPane(), Qt::Key_Return);
    // Enter empties the pane immediately, which is why this check does not wait while the one on
    // the bot's side does.
    QCOMPARE(w.transmitPane()->toPlainText(), QString());
    QTRY_VERIFY_WITH_TIMEOUT(bot.hasLineContaining("PRIVMSG K1CHAT :just you and me"), kWait);
    QVERIFY(w.lineStarting(QStringLiteral("<N0CALL:K1CHAT> just you and me")) >= 0);

    // Unchecked, the line goes to the channel.
    w.find<QCheckBox>("privateCheck")->setChecked(false);
    // The partner's name is still filled in, so this shows that the check box alone decides where
    // the line goes.
    QTest::keyClicks(w.transmitPane(), QStringLiteral("hello all"));
    QTest::keyClick(w.transmitPane(), Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(bot.hasLineContaining("PRIVMSG #CQDX :hello all"), kWait);
}

void TestIrcWindow::macroButtonSendsItsExpandedLine()
{
    NgircdServer server;
    QVERIFY2(server.start(), qPrintable(server.errorText()));
    WindowRig w(server.port());
    // Stored before make() because the button has to carry the title as soon as the window starts.
    w.settings.save(settings::macroTitle(0), QStringLiteral("Hello"));
    w.settings.save(settings::macroContent(0), QStringLiteral("PRIVMSG #CQDX :de <mycall><13><10>QUIT"));
    // Macros are numbered through both banks, eight to a bank: 9 is the second macro of the Alt
    // bank, which F6 sends when that bank shows.
    w.settings.save(settings::macroContent(9), QStringLiteral("PRIVMSG K1CHAT :alt two"));
    IrcWindow& ui = w.make();
    QCOMPARE(w.find<QPushButton>("macroButton0")->text(), QStringLiteral("Hello"));
    QVERIFY(w.join());
    IrcTestBot bot("K1CHAT");
    QVERIFY(joinBot(bot, server.port()));

    w.find<QPushButton>("macroButton0")->click();
    // The line end inside the macro is dropped: one line, no QUIT of its own.
    QTRY_VERIFY_WITH_TIMEOUT(bot.hasLineContaining("PRIVMSG #CQDX :de N0CALLQUIT"), kWait);
    // The raw macro line is echoed as it was sent, without the "<N0CALL>" that typed chat gets.
    QVERIFY(w.lineStarting(QStringLiteral("PRIVMSG #CQDX :de N0CALLQUIT")) >= 0);
    // Had the line end been kept, "QUIT" would have reached the server as a command and closed the
    // connection.
    QCOMPARE(w.connection.socketStateName(), QStringLiteral("connected"));

    w.find<QCheckBox>("altCheck")->click();
    QVERIFY(ui.isAltBankShowing());
    QTest::keyClick(w.transmitPane(), Qt::Key_F6);
    QTRY_VERIFY_WITH_TIMEOUT(bot.hasLineContaining("PRIVMSG K1CHAT :alt two"), kWait);
}

void TestIrcWindow::macroWindowRelabelsAndCtrlOpensIt()
{
    // No server is needed: titles, banks and the macro editor work without a connection.
    WindowRig w;
    MacroStore macros(w.settings, w.log);
    IrcWindow& ui = w.make();
    MacroWindow macroWindow(MacroWindow::Services{macros, w.settings, w.desktop, w.files, w.folders.home()});
    // As the program wires them.
    QObject::connect(&macros, &MacroStore::titleChanged, &ui, &IrcWindow::showMacroTitle);
    QObject::connect(&ui, &IrcWindow::macroEditRequested, &macroWindow, &MacroWindow::editMacro);

    // A title typed in the macro window shows on the button of the bank showing, and the
    // other bank's waits until its bank shows.
    macros.setTitle(0, QStringLiteral("DX"));
    QCOMPARE(w.find<QPushButton>("macroButton0")->text(), QStringLiteral("DX"));
    ui.displayAltMacros();
    // Macro 8 is the first of the Alt bank and appears at once on button 0, while macro 1 belongs
    // to the hidden normal bank and must not appear on button 1.
    macros.setTitle(8, QStringLiteral("Bye"));
    macros.setTitle(1, QStringLiteral("WWV"));
    QCOMPARE(w.find<QPushButton>("macroButton0")->text(), QStringLiteral("Bye"));
    // This button now stands for macro 9, which has no title.
    QCOMPARE(w.find<QPushButton>("macroButton1")->text(), QString());
    QCOMPARE(w.find<QLabel>("macroLabel0")->text(), QStringLiteral("ALT F5"));

    // Ctrl with a key or a button opens the normal bank's macro, whichever bank shows, and
    // sends nothing.
    QVERIFY(!macroWindow.isVisible());
    // Remembered so that the test can show below that opening the editor adds no echo or other
    // line to the pane.
    const QString shown = w.receivePane()->toPlainText();
    // Keys count from F5, so F7 is index 2. The Alt bank is showing, where the same key stands for
    // macro 10, yet field 2 must get the focus.
    QTest::keyClick(w.transmitPane(), Qt::Key_F7, Qt::ControlModifier);
    QVERIFY(macroWindow.isVisible());
    QCOMPARE(macroWindow.focusWidget(),
             macroWindow.findChild<QWidget*>(QStringLiteral("macroContentsEdit2")));
    QTest::mouseClick(w.find<QPushButton>("macroButton3"), Qt::LeftButton, Qt::ControlModifier);
    QCOMPARE(macroWindow.focusWidget(),
             macroWindow.findChild<QWidget*>(QStringLiteral("macroContentsEdit3")));
    QCOMPARE(w.receivePane()->toPlainText(), shown);
    QVERIFY(w.transmitPane()->toPlainText().isEmpty());
    ui.displayNormalMacros();
    QCOMPARE(w.find<QPushButton>("macroButton1")->text(), QStringLiteral("WWV"));
}

void TestIrcWindow::windowPlaceRoundTrip()
{
    WindowRig w;
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // Reading the keys through the same helper as the window keeps the setup in step with it; the
    // checks further down spell the stored names out instead.
    const auto key = [](const char* what) {
        return settings::ircWindowGeometry(QString::fromLatin1(what), {});
    };
    // Beyond the right edge: brought back onto the screen.
    w.settings.save(key("Left"), QString::number(int(screen.width() * 0.96)));
    w.settings.save(key("Top"), QStringLiteral("40"));
    w.settings.save(key("Width"), QStringLiteral("900"));
    w.settings.save(key("Height"), QStringLiteral("380"));
    IrcWindow& ui = w.make();
    QVERIFY(ui.isVisible());
    // Only the left edge was out of reach, so it goes to 0 while the stored top and size are kept.
    QCOMPARE(ui.pos(), QPoint(0, 40));
    QCOMPARE(ui.size(), QSize(900, 380));

    ui.move(30, 50);
    ui.resize(700, 300);
    ui.saveWindowPlace();
    const auto stored = [&](const char* name) {
        return w.settings.get(QStringLiteral("Tallyburn"), QStringLiteral("General"),
                              QString::fromLatin1(name), QStringLiteral("<none>"));
    };
    QCOMPARE(stored("IRCUIWindowState"), QStringLiteral("0"));
    QCOMPARE(stored("IRCUILeft"), QStringLiteral("30"));
    QCOMPARE(stored("IRCUITop"), QStringLiteral("50"));
    QCOMPARE(stored("IRCUIWidth"), QStringLiteral("700"));
    QCOMPARE(stored("IRCUIHeight"), QStringLiteral("300"));

    ui.showMaximized();
    QTRY_VERIFY(ui.isMaximized());
    ui.saveWindowPlace();
    QCOMPARE(stored("IRCUIWindowState"), QStringLiteral("2"));
    // Saving while maximised records the state as 2 but keeps the normal position. Storing the
    // maximised geometry would lose the place to return to.
    QCOMPARE(stored("IRCUILeft"), QStringLiteral("30"));

    // A second rig with folders of its own stands for the next start of the program. It shares
    // nothing with the first except the values copied over.
    WindowRig again;
    for (const char* what : {"Left", "Top", "Width", "Height", "WindowState"})
        again.settings.save(key(what), w.settings.get(key(what)));
    IrcWindow& reopened = again.make();
    QTRY_VERIFY(reopened.isMaximized());
    reopened.showNormal();
    // Leaving the maximised state must lead back to the stored normal geometry. The waits are
    // needed because window state changes may take effect only after events are processed.
    QTRY_COMPARE(reopened.pos(), QPoint(30, 50));
    QCOMPARE(reopened.size(), QSize(700, 300));
}

void TestIrcWindow::visibilityFollowsIrcEnabled()
{
    WindowRig w;
    // Cleared before make(), since start() has to respect the setting as well as later changes to
    // it.
    w.parameters.irc.enabled = false;
    IrcWindow& ui = w.make();
    QVERIFY(!ui.isVisible());

    w.parameters.irc.enabled = true;
    // Changing the field alone reaches nobody; notifyChanged() tells the window, and it has
    // reacted by the time the call returns.
    w.parameters.notifyChanged();
    QVERIFY(ui.isVisible());
    w.parameters.irc.enabled = false;
    w.parameters.notifyChanged();
    QVERIFY(!ui.isVisible());

    // The close box disables IRC; enabling it again brings the window back.
    w.parameters.irc.enabled = true;
    w.parameters.notifyChanged();
    // close() returns false because the window refuses to close. It hides and clears the enabled
    // flag instead, so the object lives on and can be shown again.
    QVERIFY(!ui.close());
    QVERIFY(!ui.isVisible());
    QVERIFY(!w.parameters.irc.enabled);
    w.parameters.irc.enabled = true;
    w.parameters.notifyChanged();
    QVERIFY(ui.isVisible());

    // At the end of the run the close box closes for real.
    ui.allowClose();
    QVERIFY(ui.close());
}

void TestIrcWindow::pasteAndFileGoThroughTheKeyboardRules()
{
    NgircdServer server;
    QVERIFY2(server.start(), qPrintable(server.errorText()));
    WindowRig w(server.port());
    IrcWindow& ui = w.make();
    QVERIFY(w.join());
    IrcTestBot bot("K1CHAT");
    QVERIFY(joinBot(bot, server.port()));

    // A paste only types: nothing goes out until Enter.
    QGuiApplication::clipboard()->setText(QStringLiteral("pasted words"));
    ui.transmitClipboard();
    // The text may arrive in the pane after the call has returned, so it is waited for rather than
    // compared once.
    QTRY_COMPARE(w.transmitPane()->toPlainText(), QStringLiteral("pasted words"));
    QVERIFY(!ui.transferPump().isBusy());
    QTest::keyClick(w.transmitPane(), Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(bot.hasLineContaining("PRIVMSG #CQDX :pasted words"), kWait);

    // Every line of a file as if typed and entered: chat to the channel, a raw "/" line, a
    // private line once Private is checked; text after the last line end stays in the pane.
    w.files.chosen = w.folders.home() + QStringLiteral("/lines.txt");
    // Mixes "\n" and "\r\n" line ends, and both must end a line without leaving a stray character.
    // "not yet" has no line end, so it is typed but never entered.
    test::writeFile(w.files.chosen, QByteArrayLiteral("hello\n/JOIN #test\nfrom the file\r\nnot yet"));
    w.find<QCheckBox>("privateCheck")->setChecked(false);
    ui.transmitFile();
    QTRY_VERIFY_WITH_TIMEOUT(!ui.transferPump().isBusy(), kWait);
    QCOMPARE(w.transmitPane()->toPlainText(), QStringLiteral("not yet"));
    // Waits for the last chat line of the file. The lines leave in file order, so "hello" is known
    // to have arrived by then and the checks after it need no wait.
    QTRY_VERIFY_WITH_TIMEOUT(bot.hasLineContaining("PRIVMSG #CQDX :from the file"), kWait);
    QVERIFY(bot.hasLineContaining("PRIVMSG #CQDX :hello"));
    QVERIFY(w.lineStarting(QStringLiteral("<N0CALL> hello")) >= 0);
    QVERIFY(w.lineStarting(QStringLiteral("JOIN #test")) >= 0);
    // The server took the raw line: we joined a second channel.
    QTRY_COMPARE_WITH_TIMEOUT(w.receivePane()->toPlainText().count(QStringLiteral("N0CALL has joined")), 2,
                              kWait);

    w.find<QLineEdit>("privateDestEdit")->setText(QStringLiteral("K1CHAT"));
    w.find<QCheckBox>("privateCheck")->setChecked(true);
    test::writeFile(w.files.chosen, QByteArrayLiteral("just for you\n"));
    // "not yet" is still in the pane from the first file, and the new line would otherwise be
    // typed behind it.
    w.transmitPane()->clear();
    ui.transmitFile();
    QTRY_VERIFY_WITH_TIMEOUT(bot.hasLineContaining("PRIVMSG K1CHAT :just for you"), kWait);
    QVERIFY(w.lineStarting(QStringLiteral("<N0CALL:K1CHAT> just for you")) >= 0);
    QVERIFY(w.messages.texts.isEmpty());
}

void TestIrcWindow::helpOpensTheIrcPage()
{
    WindowRig w;
    // Puts a page in the program's help folder inside the temporary home, so the button has
    // something to open.
    test::writeFile(w.folders.home() + QStringLiteral("/Help/CQDXInteraction.htm"),
                    QByteArrayLiteral("<html/>"));
    w.make();
    w.find<QPushButton>("helpButton")->click();
    // The opener only records what it is asked to open, so no browser starts and the number of
    // requests can be checked.
    QCOMPARE(w.opener.opened.size(), 1);
    // Only the end of the path is compared, because the folder in front of it is temporary.
    QVERIFY2(w.opener.opened.first().endsWith(QLatin1String("/Help/CQDXInteraction.htm")),
             qPrintable(w.opener.opened.first()));
}

// Widgets need a full QApplication, unlike the parser tests, which run without a GUI.
QTEST_MAIN(TestIrcWindow)
#include "tst_ircwindow.moc"
