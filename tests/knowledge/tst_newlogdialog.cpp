// The window that asks which log to follow when Brinmark switched to another one.
#include "LogTestFiles.h"

#include "common/ErrorLog.h"
#include "config/SettingsKeys.h"
#include "config/SettingsStore.h"
#include "knowledge/log/LogDatabaseModule.h"
#include "knowledge/ui/NewLogDialog.h"
#include "support/ManualClock.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

using namespace tallyburn;
using namespace tallyburn::test;

namespace {

// Gives each test its own folders, two logs and a module already following the first. The members
// build on those above them: errorLog and settings take their paths from folders, and module is
// constructed from settings and errorLog. Since destruction runs in reverse, main goes first, with
// any window still parented under it, while module is still alive. Keep that order when adding
// members.
struct NewLogFixture {
    TempFolders folders;
    ManualClock clock{QDateTime(QDate(2024, 3, 1), QTime(12, 0), Qt::UTC)};
    ErrorLog errorLog{folders.home() + QStringLiteral("/ErrorLog.txt"), clock};
    SettingsStore settings{folders.configRoot()};
    LogDatabaseModule module{settings, errorLog};
    QString current = folders.home() + QStringLiteral("/Log.db");
    QString other = folders.home() + QStringLiteral("/Contest.db");
    QWidget main;

    NewLogFixture()
    {
        // The two logs differ only in the entry for K: empty here, "F" in the other.
        // getBandProgress for K on 160M therefore reads "U" from this log and "F" from the other,
        // which shows which one is really open, whatever pathname is reported.
        writeLog(current, {{QStringLiteral("K"), {}, {}}}, {});
        writeLog(other, {{QStringLiteral("K"), {"F"}, {}}}, {});
        module.openLog(current);
        // Connected only after the first log is open, with main as the parent under which the
        // tests look for the window.
        NewLogDialog::answerChoicesOf(module, &main);
    }

    // Brinmark announces the other log; the window that comes up for it.
    NewLogDialog* announceOther()
    {
        // Announcing and checking are separate steps, and the search follows both. The result is
        // null if no window came up, so callers verify it before use.
        module.announceNewLog(other);
        module.checkNewLog();
        return main.findChild<NewLogDialog*>(QStringLiteral("newLogDialog"));
    }
};

QString labelText(const QWidget& w, const char* name)
{
    // A missing label yields a text naming it, so the comparison fails readably instead of
    // dereferencing null.
    auto* label = w.findChild<QLabel*>(QString::fromLatin1(name));
    return label ? label->text() : QStringLiteral("<missing %1>").arg(QString::fromLatin1(name));
}

} // namespace

class TestNewLogDialog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void showsBothLogsWithItsLabelsAndButtons();
    void currentKeepsTheFollowedLog();
    void brinmarkOpensTheAnnouncedLog();
    void theSameLogIsReopenedWithoutAsking();
    void aSecondAnnouncementUsesTheOpenWindow();
};

void TestNewLogDialog::showsBothLogsWithItsLabelsAndButtons()
{
    NewLogFixture f;
    // QPointer turns null once the window is destroyed, so a test can watch for its end without
    // holding a dangling pointer.
    QPointer<NewLogDialog> w = f.announceOther();
    QVERIFY(w);
    QVERIFY(w->isVisible());
    QVERIFY(!w->isModal());
    QCOMPARE(w->windowTitle(), QStringLiteral("Tallyburn: new log selected in Brinmark"));
    QCOMPARE(labelText(*w, "promptLabel"),
             QStringLiteral("choose the log referenced by Tallyburn to determine award status:"));
    QCOMPARE(labelText(*w, "currentLabel"), QStringLiteral("Current:"));
    QCOMPARE(labelText(*w, "brinmarkLabel"), QStringLiteral("Brinmark:"));
    QCOMPARE(labelText(*w, "currentPathnameLabel"), f.current);
    QCOMPARE(labelText(*w, "brinmarkPathnameLabel"), f.other);
    for (const char* name : {"currentPathnameLabel", "brinmarkPathnameLabel"})
        QCOMPARE(w->findChild<QLabel*>(QString::fromLatin1(name))->palette().color(QPalette::WindowText),
                 QColor(Qt::blue));
    QCOMPARE(w->findChild<QPushButton*>(QStringLiteral("currentLogButton"))->text(),
             QStringLiteral("Current"));
    QCOMPARE(w->findChild<QPushButton*>(QStringLiteral("newLogButton"))->text(), QStringLiteral("Brinmark"));
    // Nothing changes until the operator answers.
    QCOMPARE(f.module.logPathname(), f.current);
}

void TestNewLogDialog::currentKeepsTheFollowedLog()
{
    NewLogFixture f;
    QPointer<NewLogDialog> w = f.announceOther();
    QVERIFY(w);
    w->findChild<QPushButton*>(QStringLiteral("currentLogButton"))->click();
    // Retries while processing events, since the window may be deleted only after click() returns.
    QTRY_VERIFY(!w); // closed and gone
    QVERIFY(f.module.isLogOpen());
    QCOMPARE(f.module.logPathname(), f.current);
    QCOMPARE(f.module.getBandProgress(QStringLiteral("K"), QStringLiteral("160M")), QStringLiteral("U"));
    // The stored setting must agree with the open log.
    QCOMPARE(f.settings.get(settings::logPathname()), f.current);
}

void TestNewLogDialog::brinmarkOpensTheAnnouncedLog()
{
    NewLogFixture f;
    QPointer<NewLogDialog> w = f.announceOther();
    QVERIFY(w);
    w->findChild<QPushButton*>(QStringLiteral("newLogButton"))->click();
    QTRY_VERIFY(!w);
    QVERIFY(f.module.isLogOpen());
    QCOMPARE(f.module.logPathname(), f.other);
    QCOMPARE(f.module.getBandProgress(QStringLiteral("K"), QStringLiteral("160M")), QStringLiteral("F"));
    QCOMPARE(f.settings.get(settings::logPathname()), f.other);
}

void TestNewLogDialog::theSameLogIsReopenedWithoutAsking()
{
    NewLogFixture f;
    f.module.announceNewLog(f.current);
    f.module.checkNewLog();
    // Searched by type without an object name, so a window under another name would also fail
    // this.
    QVERIFY(!f.main.findChild<NewLogDialog*>());
    QCOMPARE(f.module.logPathname(), f.current);
}

void TestNewLogDialog::aSecondAnnouncementUsesTheOpenWindow()
{
    NewLogFixture f;
    QPointer<NewLogDialog> first = f.announceOther();
    QVERIFY(first);
    const QString third = f.folders.home() + QStringLiteral("/Third.db");
    // An empty log is enough here, as only its pathname is compared.
    writeLog(third, {}, {});
    f.module.announceNewLog(third);
    f.module.checkNewLog();
    QCOMPARE(f.main.findChildren<NewLogDialog*>().size(), 1);
    // Read through the first pointer: the window already open must show the new pathname.
    QCOMPARE(labelText(*first, "brinmarkPathnameLabel"), third);
    first->findChild<QPushButton*>(QStringLiteral("newLogButton"))->click();
    // Checked without waiting, so the switch has to be complete when click() returns.
    QCOMPARE(f.module.logPathname(), third);
}

// Widgets need the QApplication this macro creates.
QTEST_MAIN(TestNewLogDialog)
#include "tst_newlogdialog.moc"
