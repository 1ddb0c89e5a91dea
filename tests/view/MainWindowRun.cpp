/*
 * Builds one run of the program in two steps: the constructor prepares the settings file and the
 * session, and start() then starts the session and makes the window. Until start() has returned
 * true there is no window, so find() must not be called before it. Entries arrive by two routes:
 * spot() hands a report to the session's queue, while addEntryWithNeed() commits a finished record
 * to the store itself.
 */
#include "MainWindowRun.h"

#include "app/ui/SessionWindows.h"
#include "spots/SpotQueue.h"
#include "spots/SpotStore.h"

#include <QFile>
#include <QTest>

namespace tallyburn::test {

MainWindowRun::MainWindowRun(const TempFolders& folders, const QByteArray& extraIni)
    : clock(QDateTime(QDate(2026, 12, 21), QTime(14, 31), Qt::UTC))
{
    const QString ini = folders.configRoot() + QStringLiteral("/Corvalet/Tallyburn.ini");
    // A file left by an earlier run over the same folders is kept, so a second run sees what the
    // first one saved, and its extraIni has no effect.
    if (!QFile::exists(ini))
        writeFile(ini, QByteArray("[General]\nCallsign=W1XYZ\nOperatorLocation=1\n") + extraIni
                           + kEphemeralWebPortIni);
    session = std::make_unique<Session>(ProgramFolders{folders.home(), folders.configRoot()}, clock, messages,
                                        prompts, &opener);
}

MainWindowRun::~MainWindowRun()
{
    // The window goes first: it holds on to the session's objects.
    window.reset();
    session.reset();
}

bool MainWindowRun::start(int clockIntervalMs)
{
    session->setClockInterval(clockIntervalMs);
    if (!session->start())
        return false;
    SiblingLinks& links = sessionLinks ? session->siblingLinks() : static_cast<SiblingLinks&>(siblings);
    window = std::make_unique<MainWindow>(sessionwindows::mainWindowServices(*session), links);
    sessionwindows::connectMainWindow(*session, *window);
    return true;
}

void MainWindowRun::spot(const QString& callsign, const QString& kHz, const QString& hhmm,
                         const QString& mode, const QString& notes)
{
    const QString date = clock.utcNow().date().toString(session->spotDatePattern());
    // The band text is 20M whatever kHz says, so a report on 7020.0 also carries 20M.
    session->spotQueue().enqueueSpot(callsign, kHz, hhmm + u'Z', date, QStringLiteral("K1ABC"),
                                     QStringLiteral("NODE"), QStringLiteral("20M"), mode,
                                     QStringLiteral("NA-E"), notes);
}

void addEntryWithNeed(Session& session, const QString& callsign, double kHz, const QStringList& need,
                      const QString& notes)
{
    // The order must match that of need: need[4], for example, goes to CountryProgress.
    static const SpotField fields[] = {
        SpotField::BandSought,      SpotField::ModeSought, SpotField::BandProgress, SpotField::ModeProgress,
        SpotField::CountryProgress, SpotField::BandWorked, SpotField::ModeWorked,   SpotField::CountryWorked};
    SpotRecord r;
    const QDateTime now = session.clock().utcNow();
    r.set(SpotField::Callsign, callsign);
    r.set(SpotField::DXCCPrefix, QStringLiteral("QA"));
    r.set(SpotField::Frequency, kHz);
    r.set(SpotField::FirstTime, now);
    r.set(SpotField::LastTime, now);
    r.set(SpotField::SpotTime, now);
    if (!notes.isNull())
        r.set(SpotField::Notes, notes);
    r.set(SpotField::Band, QStringLiteral("20M"));
    r.set(SpotField::Mode, QStringLiteral("CW"));
    r.set(SpotField::Index, qint32(session.spotStore().entryCount() + 1));
    // value(i) gives a null string past the end of a short list, so trailing fields can be left
    // out. An empty but non-null string is still set.
    for (int i = 0; i < 8; ++i)
        if (!need.value(i).isNull())
            r.set(fields[i], need.value(i));
    SpotStore& store = session.spotStore();
    // A failing QVERIFY leaves only this function; the calling test carries on with the failure
    // recorded.
    QVERIFY(store.beginChange());
    QVERIFY(store.addEntry(r));
    QVERIFY(store.commitChange());
}

} // namespace tallyburn::test
