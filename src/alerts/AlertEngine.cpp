/*
 * Turns added and changed entries into alerts and marks, according to a list of rules. Each rule
 * remembers the ids that match it, and only a change from not matching to matching fires. The
 * first firing goes out at once; those that follow within the rate limit are held in the rule's
 * state and sent together when a single-shot timer runs out. Marks are kept as one set over all
 * marking rules, and a signal is sent only when an entry's membership in it changes.
 */
#include "alerts/AlertEngine.h"

#include "common/Clock.h"

#include <QStringList>

#include <algorithm>

namespace tallyburn {

namespace {

QString frequencyText(const SpotRecord& entry)
{
    // A missing frequency shows as "?" rather than 0.0. QString::number ignores the locale, so the
    // decimal sign is a point for every user.
    const QVariant f = entry.value(SpotField::Frequency);
    return f.isNull() ? QStringLiteral("?") : QString::number(f.toDouble(), 'f', 1);
}

QString entityText(const SpotRecord& entry)
{
    const QString prefix = entry.text(SpotField::DXCCPrefix);
    return prefix.isEmpty() ? QStringLiteral("unknown entity") : prefix;
}

} // namespace

QString needOfEntry(const SpotRecord& entry)
{
    QStringList needs;
    const auto is = [&entry](SpotField f, const char16_t* value) {
        return entry.text(f) == QStringView(value);
    };
    // Only the country has two levels; a "W" for band or mode adds nothing. With "U" for country
    // and band the result is "country never worked, band never worked", and with no need it is
    // empty.
    if (is(SpotField::CountryProgress, u"U"))
        needs << QStringLiteral("country never worked");
    else if (is(SpotField::CountryProgress, u"W"))
        needs << QStringLiteral("country not confirmed");
    if (is(SpotField::BandProgress, u"U"))
        needs << QStringLiteral("band never worked");
    if (is(SpotField::ModeProgress, u"U"))
        needs << QStringLiteral("mode never worked");
    return needs.join(QStringLiteral(", "));
}

QString AlertNotice::title() const
{
    if (summary)
        return QStringLiteral("%1: %2 more entries").arg(ruleName).arg(entryCount);
    return ruleName;
}

QString AlertNotice::body() const
{
    if (summary) {
        QStringList calls;
        for (const SpotRecord& e : entries)
            calls << e.text(SpotField::Callsign);
        // The list of entries is capped while entryCount goes on counting, so the dots tell that
        // more entries matched than are named.
        if (entryCount > int(entries.size()))
            calls << QStringLiteral("...");
        return calls.join(QStringLiteral(", "));
    }
    if (entries.empty())
        return QString();
    const SpotRecord& e = entries.front();
    QString text = e.text(SpotField::Callsign) + QStringLiteral(" on ") + frequencyText(e)
                   + QStringLiteral(" kHz, ") + entityText(e);
    const QString need = needOfEntry(e);
    if (!need.isEmpty())
        text += QStringLiteral(" (") + need + u')';
    return text;
}

QString AlertNotice::line() const
{
    return QStringLiteral("Tallyburn: alert: ") + title() + QStringLiteral(": ") + body();
}

AlertEngine::AlertEngine(const Clock& clock, QObject* parent) : QObject(parent), m_clock(clock)
{
    // Single shot, because the wait differs each time: scheduleSummaries works it out anew from
    // what is held.
    m_summaryTimer.setSingleShot(true);
    connect(&m_summaryTimer, &QTimer::timeout, this, &AlertEngine::sendDueSummaries);
}

// Replaces all rules but keeps the memory of those that stay the same, so that saving the rules
// does not fire again for entries already announced. Stored entries are not searched here: a new
// rule starts with no matches and first sees an entry when that entry is added or changed.
void AlertEngine::setRules(std::vector<AlertRule> rules)
{
    std::vector<RuleState> states;
    states.reserve(rules.size());
    for (const AlertRule& rule : rules) {
        RuleState state;
        state.rule = rule;
        state.expression = FilterExpression::parse(rule.expression, m_spotDatePattern);
        auto same = std::find_if(m_states.begin(), m_states.end(), [&rule](const RuleState& s) {
            return s.rule.name == rule.name && s.rule.expression == rule.expression;
        });
        // Name and expression must both be equal, and the rule enabled before and after. Otherwise
        // it starts afresh, and entries held for its summary are dropped with the old state.
        if (same != m_states.end() && rule.enabled && same->rule.enabled) {
            state.matching = std::move(same->matching);
            state.lastNotice = same->lastNotice;
            state.held = std::move(same->held);
            state.heldCount = same->heldCount;
        }
        states.push_back(std::move(state));
    }
    m_states = std::move(states);
    m_rules = std::move(rules);

    // Marks follow the rules that mark now.
    std::set<qint64> marked;
    for (const RuleState& s : m_states) {
        if (s.rule.enabled && s.rule.has(AlertRule::Mark))
            marked.insert(s.matching.begin(), s.matching.end());
    }
    // The new set is in place before the first signal, so a receiver that asks about marks gets
    // the new answer. Only the differences are signalled: going from {1, 2} to {2, 3} reports 1 as
    // unmarked and 3 as marked.
    const std::set<qint64> before = std::exchange(m_marked, marked);
    for (qint64 id : before) {
        if (!m_marked.count(id))
            Q_EMIT markChanged(id, false);
    }
    for (qint64 id : m_marked) {
        if (!before.count(id))
            Q_EMIT markChanged(id, true);
    }
    scheduleSummaries();
}

QString AlertEngine::ruleError(int index) const
{
    if (index < 0 || index >= int(m_states.size()))
        return QString();
    return m_states[size_t(index)].expression.errorMessage();
}

void AlertEngine::onEntryAdded(const SpotRecord& record)
{
    examine(record);
}

void AlertEngine::onEntryChanged(const SpotRecord&, const SpotRecord& after)
{
    examine(after);
}

void AlertEngine::onEntriesReset()
{
    // Only the matches are forgotten. Held entries and the time of the last notice stay, so a
    // pending summary is still sent and the rate limit still holds.
    for (RuleState& s : m_states)
        s.matching.clear();
    const std::set<qint64> before = std::exchange(m_marked, {});
    for (qint64 id : before)
        Q_EMIT markChanged(id, false);
}

void AlertEngine::examine(const SpotRecord& record)
{
    const qint64 id = record.rowId;
    bool markMayChange = false;
    for (RuleState& s : m_states) {
        if (!s.rule.enabled || !s.expression.isValid())
            continue;
        const bool matches = s.expression.matches(record);
        const bool known = s.matching.count(id) != 0;
        // Only a change counts: an entry that matched before and still matches, however often it
        // is edited, fires nothing.
        if (matches == known)
            continue;
        markMayChange = markMayChange || s.rule.has(AlertRule::Mark);
        if (!matches) {
            s.matching.erase(id); // re-armed: it fires again when it matches again
            continue;
        }
        s.matching.insert(id);
        // This bounds the memory of each rule. The set is ordered by id, so the one dropped is the
        // lowest id, not the one remembered longest.
        if (int(s.matching.size()) > MaxRemembered)
            s.matching.erase(s.matching.begin());
        fire(s, record);
    }
    if (markMayChange)
        updateMark(id);
}

void AlertEngine::fire(RuleState& s, const SpotRecord& record)
{
    const QDateTime now = m_clock.utcNow();
    const bool limited = s.lastNotice.isValid() && s.lastNotice.secsTo(now) < RateLimitSeconds;
    // The check on heldCount keeps the order: once the limit has passed but held entries still
    // wait, a new one must not overtake them.
    if (!limited && s.heldCount == 0) {
        s.lastNotice = now;
        AlertNotice notice;
        notice.ruleName = s.rule.name;
        notice.actions = s.rule.actions;
        notice.entries.push_back(record);
        notice.entryCount = 1;
        Q_EMIT alertFired(notice);
        return;
    }
    if (int(s.held.size()) < MaxListed)
        s.held.push_back(record);
    // Counts past MaxListed as well, so the summary's number stays right when the list is full.
    ++s.heldCount;
    if (!limited) {
        // The summary was due and not yet sent: this entry joins it.
        sendDueSummaries();
        return;
    }
    scheduleSummaries();
}

void AlertEngine::sendDueSummaries()
{
    const QDateTime now = m_clock.utcNow();
    // Signals may reach code that sets the rules again: collect first, then emit.
    std::vector<AlertNotice> due;
    for (RuleState& s : m_states) {
        if (s.heldCount == 0 || (s.lastNotice.isValid() && s.lastNotice.secsTo(now) < RateLimitSeconds))
            continue;
        AlertNotice notice;
        notice.ruleName = s.rule.name;
        notice.actions = s.rule.actions;
        // A single held entry goes out as an ordinary notice with frequency and need; two or more
        // become a summary.
        notice.summary = s.heldCount > 1;
        notice.entries = std::move(s.held);
        notice.entryCount = s.heldCount;
        // A moved-from vector has no guaranteed content, so it is emptied explicitly before the
        // next entries are held.
        s.held.clear();
        s.heldCount = 0;
        s.lastNotice = now;
        due.push_back(std::move(notice));
    }
    for (const AlertNotice& notice : due)
        Q_EMIT alertFired(notice);
    scheduleSummaries();
}

void AlertEngine::scheduleSummaries()
{
    const QDateTime now = m_clock.utcNow();
    // Minus one stands for "nothing held", since 0 is a real result: a summary already due. With
    // 12 and 5 seconds left for two rules, the timer is set for the nearer, 5100 ms.
    qint64 wait = -1;
    for (const RuleState& s : m_states) {
        if (s.heldCount == 0)
            continue;
        const qint64 left =
            s.lastNotice.isValid() ? std::max<qint64>(0, RateLimitSeconds - s.lastNotice.secsTo(now)) : 0;
        wait = wait < 0 ? left : std::min(wait, left);
    }
    if (wait < 0) {
        m_summaryTimer.stop();
        return;
    }
    // The clock counts whole seconds; a little slack keeps the timer from waking early.
    m_summaryTimer.start(int(wait * 1000 + 100));
}

// A mark belongs to the entry, not to one rule. If two marking rules match and one stops matching,
// the other keeps the mark and no signal is sent.
void AlertEngine::updateMark(qint64 rowId)
{
    bool marked = false;
    for (const RuleState& s : m_states) {
        if (s.rule.enabled && s.rule.has(AlertRule::Mark) && s.matching.count(rowId)) {
            marked = true;
            break;
        }
    }
    if (marked == (m_marked.count(rowId) != 0))
        return;
    if (marked)
        m_marked.insert(rowId);
    else
        m_marked.erase(rowId);
    Q_EMIT markChanged(rowId, marked);
}

} // namespace tallyburn
