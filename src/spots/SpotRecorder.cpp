#include "spots/SpotRecorder.h"

#include "common/Clock.h"
#include "common/DateText.h"
#include "common/ErrorLog.h"
#include "common/LocaleInfo.h"
#include "knowledge/log/SpotAnnotator.h"
#include "links/SiblingLinks.h"
#include "spots/SpotParameters.h"
#include "spots/SpotStore.h"
#include "spots/SpotTextParsing.h"

#include <cmath>
#include <limits>
#include <utility>

namespace tallyburn {

namespace {

const QString RecordProcedure = QStringLiteral("SpotDatabaseModule.RecordSpot");

int fieldSize(SpotField f)
{
    return spotFieldInfo(f).size;
}

// The texts the recorder stores are cut to their field's size; a longer text would make
// the write fail and lose the spot.
QString cut(const QString& text, SpotField f)
{
    return text.left(fieldSize(f));
}

// The field SpotStore::originFlagField names, without a name search for every spot.
SpotField originField(const QString& origin)
{
    static const std::pair<QLatin1String, SpotField> areas[] = {
        {QLatin1String("EU"), SpotField::EU},    {QLatin1String("NA-E"), SpotField::NAE},
        {QLatin1String("NA-M"), SpotField::NAM}, {QLatin1String("NA-W"), SpotField::NAW},
        {QLatin1String("AS"), SpotField::AS},    {QLatin1String("SA"), SpotField::SA},
        {QLatin1String("AF"), SpotField::AF},    {QLatin1String("OC"), SpotField::OC},
    };
    for (const auto& [area, field] : areas)
        if (origin == area)
            return field;
    return SpotField::UN;
}

const QString Yes = QStringLiteral("Y");
const QString No = QStringLiteral("N");

} // namespace

SpotRecorder::SpotRecorder(SpotStore& store, SpotAnnotator& annotator, SiblingLinks& siblings,
                           const SpotParameters& parameters, const Clock& clock, ErrorLog& log,
                           const LocaleInfo& locale)
    : m_store(store), m_annotator(annotator), m_siblings(siblings), m_parameters(parameters), m_clock(clock),
      m_log(log), m_locale(locale)
{
}

void SpotRecorder::logError(const QString& description)
{
    m_log.logError(0, RecordProcedure, description);
}

bool SpotRecorder::canDrain() const
{
    // A pass started inside a maintenance action could not open its transaction and would
    // lose every request it took from the queue; so would one while the database is still
    // locked by another program at start-up.
    return !m_store.inMaintenance() && !m_store.isWaitingForUnlock();
}

void SpotRecorder::beginDrain()
{
    m_store.beginPass();
}

void SpotRecorder::endDrain()
{
    if (m_store.inPass())
        m_store.endPass();
}

QDate SpotRecorder::spotDate(const QString& text)
{
    // A node sends the same date on every spot of a day; reading it through the locale's
    // date parser is costly.
    if (!m_dateTextRead || text != m_dateText) {
        m_dateText = text;
        m_date = parseDateText(text, m_locale);
        m_dateTextRead = true;
    }
    return m_date;
}

const QString& SpotRecorder::recordingTimeText(const QDateTime& now)
{
    // Many spots of a busy feed are recorded within one second.
    const qint64 second = now.toSecsSinceEpoch();
    if (m_timeText.isNull() || second != m_timeTextSecond) {
        m_timeTextSecond = second;
        m_timeText = generalDateTimeText(now, m_locale);
    }
    return m_timeText;
}

void SpotRecorder::recordSpot(const SpotRequest& request)
{
    const QDateTime now = m_clock.utcNow();
    QDateTime spotTime = spotDateTime(spotDate(request.date), request.time);

    // Minutes; the settings layer has truncated a fraction. A limit that was no number must
    // not be taken for 0: each spot is refused and the log says why.
    const std::optional<int> ageLimit = m_parameters.spotAgeConstraint();
    if (!ageLimit) {
        logError(QStringLiteral("the spot age limit is not a number"));
        return;
    }
    if (!spotTime.isValid())
        return;
    if (std::abs(minuteDifference(now, spotTime)) > *ageLimit)
        return;
    if (spotTime > now)
        spotTime = now;

    // Both limits are 16-bit integers (the settings layer has rounded a fraction).
    const auto shortValue = [](std::optional<int> value) {
        return value && *value >= std::numeric_limits<qint16>::min()
               && *value <= std::numeric_limits<qint16>::max();
    };
    const auto shortFailure = [](const char* which, std::optional<int> value) {
        const QString what = QString::fromLatin1(which);
        if (!value)
            return QStringLiteral("the %1 limit is not a 16-bit number").arg(what);
        return QStringLiteral("the %1 limit \"%2\" is not a 16-bit number").arg(what).arg(*value);
    };
    const std::optional<int> timeLimit = m_parameters.spotCombinationTimeConstraint();
    if (!shortValue(timeLimit)) {
        logError(shortFailure("combination time", timeLimit));
        return;
    }
    const std::optional<int> freqLimit = m_parameters.spotCombinationFreqConstraint();
    if (!shortValue(freqLimit)) {
        logError(shortFailure("combination frequency", freqLimit));
        return;
    }

    if (!m_store.isSpotDatabaseOpen()) {
        // One text for every spot, so that a run without its database folds these into one
        // line a minute instead of one line per spot.
        logError(QStringLiteral("no spot database is open; spots are not recorded"));
        return;
    }
    if (const SpotStore::Result begun = m_store.beginChange(); !begun) {
        logError(QStringLiteral("cannot begin recording: ") + begun.error());
        return;
    }

    const std::optional<double> frequency = m_locale.parseUserNumber(request.frequency);
    // What create() stores: a text longer than 12 characters is no frequency of a spot.
    const double storedFrequency = request.frequency.size() <= 12 ? frequency.value_or(0.0) : 0.0;
    QString rememberedPrefix;
    if (m_store.entryCount() > 0) {
        QString searchError;
        auto found = m_store.findCombination(request.callsign, spotTime, *timeLimit, frequency,
                                             static_cast<double>(*freqLimit), &searchError);
        if (!found) {
            // The spot is not lost: it becomes a new entry, as when nothing matched.
            logError(QStringLiteral("the combination search failed, recording a new entry: ") + searchError);
        } else {
            rememberedPrefix = found->rememberedPrefix;
            if (found->entry) {
                switch (combine(request, std::move(*found->entry), spotTime, now, *frequency)) {
                case CombineResult::Duplicate:
                    m_store.rollbackChange();
                    return;
                case CombineResult::Combined:
                    return;
                case CombineResult::Failed:
                    break;
                }
            }
        }
    }
    create(request, rememberedPrefix, spotTime, now, storedFrequency);
}

SpotRecorder::CombineResult SpotRecorder::combine(const SpotRequest& request, SpotRecord&& entry,
                                                  const QDateTime& spotTime, const QDateTime& now,
                                                  double frequency)
{
    const qint64 d = minuteDifference(entry.time(SpotField::LastTime), spotTime);
    const QString notes = cut(request.notes, SpotField::Notes);
    if (d == 0 && entry.text(SpotField::Notes) == notes)
        return CombineResult::Duplicate;

    SpotRecord after = entry;
    if (d < 0) {
        // A report older than the entry's latest, as a node's listing (newest first) hands
        // them on: it can only widen the entry's span back in time and add its area; the
        // latest report's frequency, spotter and comment stay.
        if (spotTime < entry.time(SpotField::FirstTime))
            after.set(SpotField::FirstTime, spotTime);
        after.set(originField(request.origin), Yes);
        if (after == entry)
            return CombineResult::Duplicate;
    } else {
        if (d > 0)
            after.set(SpotField::LastTime, spotTime);
        after.set(SpotField::Frequency, frequency);
        after.set(SpotField::SpotTime, now);
        after.set(SpotField::Notes, notes);
        after.set(SpotField::Source, cut(request.spotter, SpotField::Source));
        after.set(SpotField::Network, cut(request.network, SpotField::Network));
        after.set(SpotField::Origin, cut(request.origin, SpotField::Origin));
        after.set(originField(request.origin), Yes);
    }
    // The records go on into the change's notice; what is said afterwards is kept here.
    const QString callsign = entry.text(SpotField::Callsign);
    const QString prefix = entry.text(SpotField::DXCCPrefix);
    const qint32 index = entry.index();
    if (const SpotStore::Result updated = m_store.updateEntry(std::move(entry), std::move(after)); !updated) {
        logError(QStringLiteral("cannot update the entry of %1, recording a new entry: %2")
                     .arg(callsign, updated.error()));
        return CombineResult::Failed;
    }
    if (const SpotStore::Result committed = m_store.commitChange(); !committed) {
        logError(QStringLiteral("cannot save the entry of %1: %2").arg(callsign, committed.error()));
        return CombineResult::Combined; // nothing to retry: the change is rolled back
    }
    m_siblings.sendPlotFullCall(prefix, request.band, request.mode, request.origin, request.callsign,
                                request.frequency, recordingTimeText(now), QString::number(index));
    return CombineResult::Combined;
}

void SpotRecorder::create(const SpotRequest& request, const QString& rememberedPrefix,
                          const QDateTime& spotTime, const QDateTime& now, double frequency)
{
    SpotRecord record;
    const QString callsign = cut(request.callsign, SpotField::Callsign);
    record.set(SpotField::Callsign, callsign);
    record.set(SpotField::SpotTime, now);
    record.set(SpotField::Frequency, frequency);
    record.set(SpotField::FirstTime, spotTime);
    record.set(SpotField::LastTime, spotTime);
    record.set(SpotField::Source, cut(request.spotter, SpotField::Source));
    const QString notes = cut(request.notes, SpotField::Notes);
    record.set(SpotField::Notes, notes.isEmpty() ? QStringLiteral(" ") : notes);
    record.set(SpotField::Network,
               request.network.isEmpty() ? QStringLiteral(" ") : cut(request.network, SpotField::Network));
    const QString band = request.band.isEmpty() ? QStringLiteral("?") : cut(request.band, SpotField::Band);
    const QString mode = cut(request.mode, SpotField::Mode);
    record.set(SpotField::Band, band);
    record.set(SpotField::Mode, mode);
    record.set(SpotField::Origin, cut(request.origin, SpotField::Origin));
    record.set(originField(request.origin), Yes);

    const SpotAnnotation a = m_annotator.annotate(request.callsign, band, mode, rememberedPrefix);
    record.set(SpotField::DXCCPrefix, a.dxccPrefix);
    record.set(SpotField::BandProgress, a.bandProgress);
    record.set(SpotField::ModeProgress, a.modeProgress);
    record.set(SpotField::CountryProgress, a.countryProgress);
    record.set(SpotField::BandSought, a.bandSought ? Yes : No);
    record.set(SpotField::ModeSought, a.modeSought ? Yes : No);
    record.set(SpotField::BandWorked, a.bandWorked ? Yes : No);
    record.set(SpotField::ModeWorked, a.modeWorked ? Yes : No);
    record.set(SpotField::CountryWorked, a.countryWorked ? Yes : No);

    const auto index = m_store.nextEntryIndex();
    if (!index) {
        m_store.rollbackChange();
        logError(QStringLiteral("the entry counter would pass 2147483647; the spot of %1 is not recorded")
                     .arg(callsign));
        return;
    }
    record.set(SpotField::Index, *index);
    // The record goes on into the change's notice.
    if (const SpotStore::Result added = m_store.addEntry(std::move(record)); !added) {
        m_store.rollbackChange();
        logError(QStringLiteral("cannot add the entry of %1: %2").arg(callsign, added.error()));
        return;
    }
    if (const SpotStore::Result committed = m_store.commitChange(); !committed) {
        logError(QStringLiteral("cannot save the entry of %1: %2").arg(callsign, committed.error()));
        return;
    }
    m_siblings.sendPlotFullCall(a.dxccPrefix, band, request.mode, request.origin, request.callsign,
                                request.frequency, recordingTimeText(now), QString::number(*index));
}

} // namespace tallyburn
