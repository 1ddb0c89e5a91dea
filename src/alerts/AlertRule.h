#pragma once

#include "view/FilterExpression.h"

#include <QString>

#include <vector>

namespace tallyburn {

class SettingsStore;

// One alert rule: an expression in the main window's filter language and what to do when
// an entry starts to match it.
struct AlertRule {
    enum Action : int {
        Notification = 0x1, // a desktop notification (standard output in a headless run)
        Sound = 0x2,        // the short alert sound with each notification
        Mark = 0x4,         // the entry's row marked in the grid while it matches
    };

    QString name;
    bool enabled = true;
    QString expression;
    int actions = Notification;

    bool has(Action action) const { return (actions & action) != 0; }

    friend bool operator==(const AlertRule&, const AlertRule&) = default;
};

// The rules kept in section [Alerts] of the program's settings:
//
//   RuleCount=<n>
//   Rule<i>Name=<text>             i = 0 .. n-1
//   Rule<i>Enabled=Y|N
//   Rule<i>Expression=<filter expression>
//   Rule<i>Actions=<any of "notification", "sound", "mark", comma-separated>
//
// Without the section there are no rules, so a run without alerts is unchanged.
class AlertRuleStore {
public:
    static constexpr int MaxRules = 64;

    explicit AlertRuleStore(SettingsStore& settings) : m_settings(settings) {}

    std::vector<AlertRule> load() const;
    // False when the file could not be written (the error log says why).
    bool save(const std::vector<AlertRule>& rules);

    static QString actionsText(int actions);
    static int actionsOf(const QString& text);

private:
    SettingsStore& m_settings;
};

} // namespace tallyburn
