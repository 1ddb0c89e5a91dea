#pragma once

#include "common/ErrorLog.h"
#include "common/LocaleInfo.h"
#include "knowledge/log/SpotAnnotator.h"
#include "spots/SpotParameters.h"
#include "spots/SpotQueue.h"
#include "spots/SpotRecorder.h"
#include "spots/SpotSchema.h"
#include "spots/SpotStore.h"
#include "support/ManualClock.h"
#include "support/ManualSiblingLinks.h"
#include "support/TestSupport.h"

#include <QSqlQuery>
#include <QStringList>
#include <QTimeZone>

namespace tallyburn::test {

// An annotator that answers like a small log and writes down every question, in order:
// "annotate <callsign> <band> <mode>", followed by " <prefix>" when the recorder remembered
// the entity's prefix. A remembered prefix is the answer's prefix, as the real one takes it.
class RecordingAnnotator : public SpotAnnotator {
public:
    QStringList calls;
    SpotAnnotation answer{.dxccPrefix = QStringLiteral("QA"),
                          .bandProgress = QStringLiteral("W"),
                          .modeProgress = QStringLiteral("U"),
                          .countryProgress = QStringLiteral("F"),
                          .bandSought = true,
                          .modeSought = true};

    SpotAnnotation annotate(const QString& callsign, const QString& band, const QString& mode,
                            const QString& rememberedPrefix) override
    {
        QString call = QStringLiteral("annotate ") + callsign + u' ' + band + u' ' + mode;
        if (!rememberedPrefix.isEmpty())
            call += u' ' + rememberedPrefix;
        calls << call;
        SpotAnnotation a = answer;
        if (!rememberedPrefix.isEmpty())
            a.dxccPrefix = rememberedPrefix;
        return a;
    }
};

inline QDateTime utc(int y, int mo, int d, int h, int mi, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), QTimeZone::utc());
}

// One program's worth of spot pipeline over a fresh database file in a temporary folder.
struct SpotFixture {
    TempFolders folders;
    ManualClock clock{utc(2004, 3, 5, 15, 0, 30)};
    ErrorLog log{folders.home() + QStringLiteral("/ErrorLog.txt"), clock};
    SpotStore store{log};
    RecordingAnnotator annotator;
    ManualSiblingLinks siblings;
    FixedSpotParameters parameters;
    LocaleInfo locale{QLocale(QLocale::English, QLocale::UnitedStates)};
    SpotRecorder recorder{store, annotator, siblings, parameters, clock, log, locale};
    SpotQueue queue{log};

    QString dbPath() const { return folders.home() + QStringLiteral("/Databases/Spots.db"); }

    explicit SpotFixture(bool open = true)
    {
        queue.setSink(&recorder);
        if (open) {
            QDir().mkpath(folders.home() + QStringLiteral("/Databases"));
            store.createSpotDatabase(dbPath());
            store.openSpotdatabase(dbPath());
        }
    }

    QString errorLog() const { return QString::fromUtf8(readFile(log.pathname())); }

    // A request of the usual shape; Date in the fixture's spot date pattern.
    static SpotRequest spot(const QString& call, const QString& freq, const QString& time,
                            const QString& notes = QString(),
                            const QString& date = QStringLiteral("3/5/2004"))
    {
        return SpotRequest{call,
                           freq,
                           time,
                           date,
                           QStringLiteral("QA9ZZ"),
                           QStringLiteral("Node1"),
                           QStringLiteral("20M"),
                           QStringLiteral("CW"),
                           QStringLiteral("EU"),
                           notes};
    }

    void record(const SpotRequest& r) { recorder.recordSpot(r); }

    QList<SpotRecord> entries()
    {
        QList<SpotRecord> all;
        QSqlQuery q(store.database());
        q.exec(QStringLiteral("SELECT rowid, ") + spotschema::columnList()
               + QStringLiteral(" FROM Spots ORDER BY rowid"));
        while (q.next())
            all << spotschema::recordFromQuery(q);
        return all;
    }
};

} // namespace tallyburn::test
