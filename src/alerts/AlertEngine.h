#pragma once

#include "alerts/AlertRule.h"
#include "spots/SpotRecord.h"
#include "view/FilterExpression.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>

#include <set>
#include <vector>

namespace tallyburn {

class Clock;

// What one rule has to tell the operator: one entry that started to match, or the sum of
// those that did while the rule was held back by its rate limit.
struct AlertNotice {
    QString ruleName;
    int actions = 0;                 // the rule's AlertRule::Action flags
    bool summary = false;            // several entries summed up after the rate limit
    std::vector<SpotRecord> entries; // one for a single notice; up to MaxListed for a summary
    int entryCount = 0;              // all the entries a summary stands for

    // The notification's title and body.
    QString title() const;
    QString body() const;
    // One line for standard output.
    QString line() const;
};

// Which need an entry answers, in words ("country never worked", "band never worked", ...);
// empty when it answers none.
QString needOfEntry(const SpotRecord& entry);

// Fires the alert rules on the entries the spot store announces. A rule fires once for an
// entry when the entry first matches it, as a new entry or when a combined report changes
// it into a match, and not again for that entry until it has stopped matching. A rule
// notifies at most once per RateLimitSeconds; entries that match meanwhile are summed into
// one notice when that time is over.
class AlertEngine : public QObject {
    Q_OBJECT
public:
    static constexpr int RateLimitSeconds = 10;
    static constexpr int MaxListed = 10; // entries named in a summary
    // Entries remembered as matching per rule; the oldest are forgotten beyond it, so a
    // long run does not grow without bound.
    static constexpr int MaxRemembered = 100000;

    explicit AlertEngine(const Clock& clock, QObject* parent = nullptr);

    // Replaces the rules. Rules that do not parse are kept (and saved) but never fire;
    // ruleError() says why. Entries already matching a rule of the same name and
    // expression stay remembered, so editing another rule fires nothing again.
    void setRules(std::vector<AlertRule> rules);
    // How #date# literals of the rules are written; takes effect with the next setRules().
    void setSpotDatePattern(const QString& pattern) { m_spotDatePattern = pattern; }
    const std::vector<AlertRule>& rules() const { return m_rules; }
    QString ruleError(int index) const;

    // Whether a rule with the Mark action currently matches the entry.
    bool isMarked(qint64 rowId) const { return m_marked.count(rowId) != 0; }

    // Sends the summaries whose rate limit is over at the clock's time. A timer calls it;
    // tests with a standing clock call it after moving the clock.
    void sendDueSummaries();

public Q_SLOTS:
    void onEntryAdded(const tallyburn::SpotRecord& record);
    void onEntryChanged(const tallyburn::SpotRecord& before, const tallyburn::SpotRecord& after);
    // The entries were deleted or replaced: nothing is remembered as matching any more.
    void onEntriesReset();

Q_SIGNALS:
    void alertFired(const tallyburn::AlertNotice& notice);
    void markChanged(qint64 rowId, bool marked);

private:
    struct RuleState {
        AlertRule rule;
        FilterExpression expression;
        std::set<qint64> matching; // rowIds
        QDateTime lastNotice;      // invalid: none yet
        std::vector<SpotRecord> held;
        int heldCount = 0;
    };

    void examine(const SpotRecord& record);
    void fire(RuleState& state, const SpotRecord& record);
    void updateMark(qint64 rowId);
    void scheduleSummaries();

    const Clock& m_clock;
    QString m_spotDatePattern;
    std::vector<AlertRule> m_rules;
    std::vector<RuleState> m_states;
    std::set<qint64> m_marked;
    QTimer m_summaryTimer;
};

} // namespace tallyburn

Q_DECLARE_METATYPE(tallyburn::AlertNotice)
