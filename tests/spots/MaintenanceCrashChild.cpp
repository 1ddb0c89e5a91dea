// Runs one maintenance action on a spot database and kills itself in the middle of it, as a
// power cut or a kill -9 would end the program: either after a number of entries were
// deleted or changed (with a page cache small enough that changed pages already went to the
// write-ahead log), or at the commit, when every change is made and none is durable.
//
//   maintenance_crash_child <database> prune|clear|award rows|commit [entries before the kill]
//
// Prints "started" just before the action. Exit 0 means the kill never came.

#include "common/Clock.h"
#include "common/ErrorLog.h"
#include "common/LocaleInfo.h"
#include "common/UserMessages.h"
#include "spots/SpotMaintenance.h"
#include "spots/SpotStore.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlQuery>

#include <sqlite3.h>

#include <csignal>
#include <cstdio>
#include <unistd.h>

using namespace tallyburn;

namespace {

int g_rows = 0;
int g_killAt = 0;

// Called for every entry deleted or changed, inside the statement.
void killAfterRows(void*, int, const char*, const char*, sqlite3_int64)
{
    if (++g_rows == g_killAt)
        ::kill(::getpid(), SIGKILL);
}

int killAtCommit(void*)
{
    ::kill(::getpid(), SIGKILL);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4 && args.size() != 5)
        return 2;
    if (args.size() == 5)
        g_killAt = args[4].toInt();
    const QString path = args[1];
    const QString action = args[2];
    const QString when = args[3];

    SystemClock clock;
    ErrorLog log(QFileInfo(path).absolutePath() + QStringLiteral("/ChildErrorLog.txt"), clock);
    LocaleInfo locale(QLocale(QLocale::English, QLocale::UnitedStates));
    StderrMessages messages;
    SpotStore store(log);
    store.openSpotdatabase(path);
    if (!store.isSpotDatabaseOpen())
        return 3;
    SpotMaintenance maintenance(store, locale, messages, log);

    QSqlDatabase db = store.database();
    QSqlQuery(db).exec(QStringLiteral("PRAGMA cache_size=64"));
    const QVariant handle = db.driver()->handle();
    sqlite3* raw = *static_cast<sqlite3* const*>(handle.constData());
    if (when == QLatin1String("rows"))
        sqlite3_update_hook(raw, killAfterRows, nullptr);
    else
        sqlite3_commit_hook(raw, killAtCommit, nullptr);

    std::printf("started\n");
    std::fflush(stdout);
    MaintenanceResult result;
    if (action == QLatin1String("prune"))
        result = maintenance.prune(QStringLiteral("01-Jan-2004"));
    else if (action == QLatin1String("clear"))
        result = maintenance.clearDatabase();
    else
        result = maintenance.updateAwardProgress(QStringLiteral("QA1"), QStringLiteral("20M"),
                                                 QStringLiteral("CW"), QStringLiteral("QA"),
                                                 QStringLiteral("||||W|"));
    std::printf("finished %d after %d entries\n", int(result.status), g_rows);
    return 0;
}
