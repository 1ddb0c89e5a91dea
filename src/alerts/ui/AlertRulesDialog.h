#pragma once

#include "alerts/AlertRule.h"
#include "alerts/ui/AlertRuleDialog.h"

#include <QDialog>

#include <vector>

class QListWidget;
class QPushButton;

namespace tallyburn {

// The list of alert rules: add, edit (a double-click does too) and remove, each rule in an
// AlertRuleDialog. What OK gives back is for the caller to save and apply.
class AlertRulesDialog final : public QDialog {
    Q_OBJECT
public:
    AlertRulesDialog(std::vector<AlertRule> rules, AlertRuleDialog::MatchCount matchCount,
                     QString spotDatePattern = QString(), QWidget* parent = nullptr);

    const std::vector<AlertRule>& rules() const { return m_rules; }

private:
    void addRule();
    void editRule();
    void removeRule();
    // Opens the rule dialog without a nested event loop; `index` -1 adds a rule.
    void openRuleDialog(const AlertRule& rule, int index);
    void showRules(int current);
    void updateButtons();

    std::vector<AlertRule> m_rules;
    AlertRuleDialog::MatchCount m_matchCount;
    QString m_spotDatePattern;
    QListWidget* m_rulesList;
    QPushButton* m_editButton;
    QPushButton* m_removeButton;
};

} // namespace tallyburn
