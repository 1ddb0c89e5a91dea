/*
 * Translates alert rules to and from flat text settings: one group of numbered keys per rule, and
 * a count that says how many groups to read. Loading and saving build their keys with the same
 * helper and share one table of action words, so a change to either must suit settings already
 * stored.
 */
#include "alerts/AlertRule.h"

#include "config/SettingsKeys.h"
#include "config/SettingsStore.h"

#include <QStringList>

#include <algorithm>

namespace tallyburn {

namespace {

const QString kSection = QStringLiteral("Alerts");

// Index 2 with "Name" gives "Rule2Name". Key numbers start at 0, while the default rule names in
// load() start at 1.
QString ruleKey(int index, const char* what)
{
    return QStringLiteral("Rule%1").arg(index) + QLatin1String(what);
}

struct ActionName {
    AlertRule::Action action;
    const char* name;
};
constexpr ActionName kActionNames[] = {
    {AlertRule::Notification, "notification"},
    {AlertRule::Sound, "sound"},
    {AlertRule::Mark, "mark"},
};

} // namespace

QString AlertRuleStore::actionsText(int actions)
{
    QStringList names;
    for (const ActionName& a : kActionNames) {
        if (actions & a.action)
            names << QLatin1String(a.name);
    }
    return names.join(u',');
}

// Words are trimmed and compared without regard to letter case, and unknown ones are skipped: "
// Sound,beep,mark" gives 0x2 | 0x4 = 6. Empty text gives 0, a rule with no action.
int AlertRuleStore::actionsOf(const QString& text)
{
    int actions = 0;
    const QStringList parts = text.split(u',', Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        const QString word = part.trimmed();
        for (const ActionName& a : kActionNames) {
            if (word.compare(QLatin1String(a.name), Qt::CaseInsensitive) == 0)
                actions |= a.action;
        }
    }
    return actions;
}

std::vector<AlertRule> AlertRuleStore::load() const
{
    const QString& app = settings::kApplication;
    bool ok = false;
    const int stored =
        m_settings.get(app, kSection, QStringLiteral("RuleCount"), QStringLiteral("0")).toInt(&ok);
    // A hand-edited count must not make the program read thousands of empty rules.
    const int count = ok ? std::clamp(stored, 0, MaxRules) : 0;
    std::vector<AlertRule> rules;
    for (int i = 0; i < count; ++i) {
        AlertRule rule;
        rule.name = m_settings.get(app, kSection, ruleKey(i, "Name"), QStringLiteral("Rule %1").arg(i + 1));
        // Only "N" in either letter case disables a rule; other text leaves it enabled.
        rule.enabled = m_settings.get(app, kSection, ruleKey(i, "Enabled"), QStringLiteral("Y"))
                           .compare(u"N", Qt::CaseInsensitive)
                       != 0;
        rule.expression = m_settings.get(app, kSection, ruleKey(i, "Expression"), QString());
        rule.actions = actionsOf(
            m_settings.get(app, kSection, ruleKey(i, "Actions"), actionsText(AlertRule::Notification)));
        rules.push_back(rule);
    }
    return rules;
}

bool AlertRuleStore::save(const std::vector<AlertRule>& rules)
{
    const QString& app = settings::kApplication;
    // Keys of rules beyond the new count are not removed here; load() stops at RuleCount and so
    // does not read them.
    const int count = std::min(int(rules.size()), MaxRules);
    bool ok = m_settings.save(app, kSection, QStringLiteral("RuleCount"), QString::number(count));
    for (int i = 0; i < count; ++i) {
        const AlertRule& rule = rules[size_t(i)];
        // The call stands before "&& ok" so that it runs even after an earlier failure; the other
        // way round, one failed key would skip the rest.
        ok = m_settings.save(app, kSection, ruleKey(i, "Name"), rule.name) && ok;
        ok = m_settings.save(app, kSection, ruleKey(i, "Enabled"),
                             rule.enabled ? QStringLiteral("Y") : QStringLiteral("N"))
             && ok;
        ok = m_settings.save(app, kSection, ruleKey(i, "Expression"), rule.expression) && ok;
        ok = m_settings.save(app, kSection, ruleKey(i, "Actions"), actionsText(rule.actions)) && ok;
    }
    return ok;
}

} // namespace tallyburn
