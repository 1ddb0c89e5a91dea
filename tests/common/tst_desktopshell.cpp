/*
 * Opens help pages through DesktopShell with real child processes and checks who receives the page
 * and what is reported when that fails. Small shell scripts play the browser and xdg-open: they
 * write their arguments to a record file, which the test waits for, since a started program runs
 * at its own pace. A missing page becomes a message to the user, a program that fails becomes a
 * log entry, and the tests check that the other channel stays empty. Each test gets new folders,
 * log and shell from init, while PathPrefix decides which xdg-open can be found.
 */
#include "common/DesktopShell.h"
#include "common/ErrorLog.h"
#include "common/XdgDocumentOpener.h"
#include "support/CollectedMessages.h"
#include "support/ManualClock.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QProcess>
#include <QTest>

using namespace tallyburn;

namespace {

using test::CollectedMessages;

// A program that writes its arguments, one a line, to a file and exits with the given code.
// It writes a neighbour first and renames it, so a waiting test never reads half a file.
void writeRecordingProgram(const QString& path, const QString& record, int exitCode)
{
    // The first arg call fills the three places of %1 with the record's path and the second fills
    // %2 with the exit code; "%s" is left alone because no digit follows the percent sign. The
    // path stands in single quotes, so it may hold spaces but no single quote.
    const QString script = QStringLiteral("#!/bin/sh\n"
                                          "printf '%s\\n' \"$@\" > '%1.part'\n"
                                          "mv '%1.part' '%1'\n"
                                          "exit %2\n")
                               .arg(record)
                               .arg(exitCode);
    test::writeFile(path, script.toUtf8());
    // A newly written file is not executable. The call replaces the whole set of permissions, so
    // reading is listed as well: the shell has to read the script to run it.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Puts a folder first on PATH for the life of the object.
class PathPrefix {
public:
    PathPrefix(const QString& folder, bool keepRest) : m_saved(qgetenv("PATH"))
    {
        QByteArray path = folder.toLocal8Bit();
        // The rest of PATH is needed whenever a script is to run, because the script itself looks
        // up mv there. Without it the given folder is the only place searched.
        if (keepRest)
            path += ':' + m_saved;
        qputenv("PATH", path);
    }
    // PATH belongs to the whole process, so the old value must come back before the next test
    // starts a program.
    ~PathPrefix() { qputenv("PATH", m_saved); }

private:
    QByteArray m_saved;
};

} // namespace

class TestDesktopShell : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void missingHelpFileIsAMessage();
    void helpBrowserGetsThePage();
    void helpBrowserThatCannotStartIsLogged();
    void defaultHandlerThroughXdgOpen_data();
    void defaultHandlerThroughXdgOpen();

private:
    QString errorLogText() const { return QString::fromUtf8(test::readFile(m_logPath)); }
    QString writeHelpPage(const QString& name);

    std::unique_ptr<test::TempFolders> m_folders;
    std::unique_ptr<ManualClock> m_clock;
    std::unique_ptr<ErrorLog> m_log;
    std::unique_ptr<XdgDocumentOpener> m_opener;
    std::unique_ptr<CollectedMessages> m_messages;
    std::unique_ptr<DesktopShell> m_shell;
    QString m_logPath;
};

void TestDesktopShell::init()
{
    // Built from the bottom up: the log needs the path and the clock, and the shell takes
    // references to the log, messages and opener made before it.
    m_folders = std::make_unique<test::TempFolders>();
    m_logPath = m_folders->home() + QStringLiteral("/ErrorLog.txt");
    m_clock = std::make_unique<ManualClock>(QDateTime(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC));
    m_log = std::make_unique<ErrorLog>(m_logPath, *m_clock);
    m_opener = std::make_unique<XdgDocumentOpener>();
    m_messages = std::make_unique<CollectedMessages>();
    m_shell = std::make_unique<DesktopShell>(m_folders->home(), *m_log, *m_messages, *m_opener);
}

void TestDesktopShell::cleanup()
{
    // The shell goes first because it refers to the log and the opener, and the folders go last
    // because the log's file lies in them. The clock and the messages stay until the next init
    // replaces them, when nothing refers to them any more.
    m_shell.reset();
    m_opener.reset();
    m_log.reset();
    m_folders.reset();
}

QString TestDesktopShell::writeHelpPage(const QString& name)
{
    // The shell names the path itself, so the page lies exactly where invokeHelp will look.
    const QString page = m_shell->helpPagePathname(name);
    test::writeFile(page, "<html><body>help</body></html>\n");
    return page;
}

void TestDesktopShell::missingHelpFileIsAMessage()
{
    // A folder of that name is no page either.
    QVERIFY(QDir().mkpath(m_shell->helpPagePathname(QStringLiteral("Macros.htm"))));
    const QString missing = m_folders->home() + QStringLiteral("/Help/index.htm");

    QVERIFY(!m_shell->invokeHelp(QStringLiteral("index.htm")));
    QVERIFY(!m_shell->invokeHelp(QStringLiteral("Macros.htm")));

    // The messages come in the order of the two calls and carry the full path, including for the
    // folder that merely bears a page's name.
    QCOMPARE(m_messages->texts, QStringList({QStringLiteral("missing help file: ") + missing,
                                             QStringLiteral("missing help file: ") + m_folders->home()
                                                 + QStringLiteral("/Help/Macros.htm")}));
    QVERIFY(!QFile::exists(m_logPath));
}

void TestDesktopShell::helpBrowserGetsThePage()
{
    const QString page = writeHelpPage(QStringLiteral("ConfigurationGeneral.htm"));
    // The space in the name shows that the setting is taken as one path and not split like a
    // command line.
    const QString browser = m_folders->dir.path() + QStringLiteral("/my browser");
    const QString record = m_folders->dir.path() + QStringLiteral("/browser-arguments");
    writeRecordingProgram(browser, record, 0);
    m_shell->setHelpBrowser(browser);

    QVERIFY(m_shell->invokeHelp(QStringLiteral("ConfigurationGeneral.htm")));

    QTRY_VERIFY(QFile::exists(record));
    // The script writes one line for each argument, so this comparison also proves that the page
    // was the only one.
    QCOMPARE(QString::fromUtf8(test::readFile(record)), page + u'\n');
    QVERIFY(m_messages->texts.isEmpty());
    QVERIFY(!QFile::exists(m_logPath));
}

void TestDesktopShell::helpBrowserThatCannotStartIsLogged()
{
    writeHelpPage(QStringLiteral("index.htm"));
    const QString browser = m_folders->dir.path() + QStringLiteral("/no-such-browser");
    m_shell->setHelpBrowser(browser);

    // A browser that cannot be started is known at once, so the call returns false and the log can
    // be read without waiting.
    QVERIFY(!m_shell->invokeHelp(QStringLiteral("index.htm")));

    const QString logged = errorLogText();
    QVERIFY2(
        logged.contains(QStringLiteral(" > program error 2 in module Common.RunShellExecute: cannot start ")
                        + browser),
        qPrintable(logged));
    QVERIFY(m_messages->texts.isEmpty());
}

void TestDesktopShell::defaultHandlerThroughXdgOpen_data()
{
    // Each row sets whether a fake xdg-open exists, the code it exits with, and the text expected
    // in the log, where %1 is later replaced by the page's path. Codes 3 and 4 must lead to
    // different explanations.
    QTest::addColumn<bool>("installed");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("logged"); // empty: nothing may be logged
    QTest::newRow("handler found") << true << 0 << QString();
    QTest::newRow("no handler")
        << true << 3
        << "program error 31 in module Common.RunShellExecute: xdg-open could not open %1: "
           "no application is associated with the document";
    QTest::newRow("handler failed")
        << true << 4
        << "program error 31 in module Common.RunShellExecute: xdg-open could not open %1: "
           "the application associated with the document failed";
    // The exit code has no effect in this row, because no script is written.
    QTest::newRow("no xdg-open at all")
        << false << 0
        << "program error 31 in module Common.RunShellExecute: cannot start xdg-open to open %1";
}

void TestDesktopShell::defaultHandlerThroughXdgOpen()
{
    QFETCH(bool, installed);
    QFETCH(int, exitCode);
    QFETCH(QString, logged);
    const QString page = writeHelpPage(QStringLiteral("index.htm"));
    const QString bin = m_folders->dir.path() + QStringLiteral("/bin");
    QVERIFY(QDir().mkpath(bin));
    const QString record = m_folders->dir.path() + QStringLiteral("/xdg-open-arguments");
    if (installed)
        writeRecordingProgram(bin + QStringLiteral("/xdg-open"), record, exitCode);
    // Without the fake, PATH holds only the empty folder, so no real xdg-open is found.
    PathPrefix path(bin, installed);

    // True in the failing rows too: here the result says that the page was found and handed on,
    // while a failure of xdg-open shows up in the log.
    QVERIFY(m_shell->invokeHelp(QStringLiteral("index.htm")));

    if (installed) {
        QTRY_VERIFY(QFile::exists(record));
        QCOMPARE(QString::fromUtf8(test::readFile(record)), page + u'\n');
    }
    // The opener drops each xdg-open run once it has its answer.
    QTRY_VERIFY(m_opener->findChildren<QProcess*>().isEmpty());
    // The log may be judged only after the wait above. Looked at earlier, it could still be empty
    // just because xdg-open had not finished, and the "handler found" row would pass without
    // proving anything.
    if (logged.isEmpty())
        QVERIFY2(!QFile::exists(m_logPath), qPrintable(errorLogText()));
    else
        QVERIFY2(errorLogText().contains(logged.arg(page)), qPrintable(errorLogText()));
    QVERIFY(m_messages->texts.isEmpty());
}

QTEST_GUILESS_MAIN(TestDesktopShell)
#include "tst_desktopshell.moc"
