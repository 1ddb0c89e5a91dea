#pragma once

#include "spots/SpotQueue.h"
#include "spots/SpotRecord.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace tallyburn {

class Clock;
class ErrorLog;
class LocaleInfo;
class SiblingLinks;
class SpotAnnotator;
class SpotParameters;
class SpotStore;
struct CombinationMatch;

// Records spot requests into the spot store: drops stale ones, folds a repeated report of
// a station into its entry (the newest entry of that callsign within the time and
// frequency limits), or creates a new entry annotated with its DXCC prefix and award need,
// and tells the prefix-display sibling. A drain pass is one transaction and each request a
// savepoint of it, so a failing request is logged and rolled back alone.
class SpotRecorder : public SpotSink {
public:
    SpotRecorder(SpotStore& store, SpotAnnotator& annotator, SiblingLinks& siblings,
                 const SpotParameters& parameters, const Clock& clock, ErrorLog& log,
                 const LocaleInfo& locale);

    bool canDrain() const override;
    void beginDrain() override;
    void recordSpot(const SpotRequest& request) override;
    void endDrain() override;

private:
    enum class CombineResult { Duplicate, Combined, Failed };

    CombineResult combine(const SpotRequest& request, SpotRecord&& entry, const QDateTime& spotTime,
                          const QDateTime& now, double frequency);
    void create(const SpotRequest& request, const QString& rememberedPrefix, const QDateTime& spotTime,
                const QDateTime& now, double frequency);
    void logError(const QString& description);
    // The date of a spot's date text, read once for each new text.
    QDate spotDate(const QString& text);
    // The recording time as the prefix-display program is told it, made once a second.
    const QString& recordingTimeText(const QDateTime& now);

    SpotStore& m_store;
    SpotAnnotator& m_annotator;
    SiblingLinks& m_siblings;
    const SpotParameters& m_parameters;
    const Clock& m_clock;
    ErrorLog& m_log;
    const LocaleInfo& m_locale;

    bool m_dateTextRead = false;
    QString m_dateText;
    QDate m_date;
    qint64 m_timeTextSecond = 0;
    QString m_timeText;
};

} // namespace tallyburn
