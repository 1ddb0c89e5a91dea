/*
 * Edits its own copy of the rules and shows it as a list whose row numbers are the indexes into
 * that copy. Adding and editing both pass through openRuleDialog(), which changes the copy only
 * when the rule dialog is accepted. After a change showRules() rebuilds the whole list, which
 * keeps rows and indexes in step. The caller reads rules() once this dialog is accepted.
 */
#include "alerts/ui/AlertRulesDialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace tallyburn {

AlertRulesDialog::AlertRulesDialog(std::vector<AlertRule> rules, AlertRuleDialog::MatchCount matchCount,
                                   QString spotDatePattern, QWidget* parent)
    : QDialog(parent), m_rules(std::move(rules)), m_matchCount(std::move(matchCount)),
      m_spotDatePattern(std::move(spotDatePattern)), m_rulesList(new QListWidget(this)),
      m_editButton(new QPushButton(QStringLiteral("Edit..."), this)),
      m_removeButton(new QPushButton(QStringLiteral("Remove"), this))
{
    setWindowTitle(QStringLiteral("Alert Rules"));
    m_rulesList->setObjectName(QStringLiteral("rulesList"));
    m_editButton->setObjectName(QStringLiteral("editButton"));
    m_removeButton->setObjectName(QStringLiteral("removeButton"));
    auto* addButton = new QPushButton(QStringLiteral("Add..."), this);
    // No member holds this button: removeRule() and openRuleDialog() look it up by this object
    // name and use the result without a null check, so the name must be the same in all three
    // places.
    addButton->setObjectName(QStringLiteral("addButton"));
    addButton->setEnabled(int(m_rules.size()) < AlertRuleStore::MaxRules);

    connect(addButton, &QPushButton::clicked, this, &AlertRulesDialog::addRule);
    connect(m_editButton, &QPushButton::clicked, this, &AlertRulesDialog::editRule);
    connect(m_removeButton, &QPushButton::clicked, this, &AlertRulesDialog::removeRule);
    connect(m_rulesList, &QListWidget::itemDoubleClicked, this, &AlertRulesDialog::editRule);
    connect(m_rulesList, &QListWidget::currentRowChanged, this, &AlertRulesDialog::updateButtons);

    auto* side = new QVBoxLayout;
    side->addWidget(addButton);
    side->addWidget(m_editButton);
    side->addWidget(m_removeButton);
    side->addStretch(1);
    auto* middle = new QHBoxLayout;
    middle->addWidget(m_rulesList, 1);
    middle->addLayout(side);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("dialogButtonBox"));
    connect(buttons, &QDialogButtonBox::accepted, this, &AlertRulesDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &AlertRulesDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(middle);
    layout->addWidget(buttons);
    showRules(m_rules.empty() ? -1 : 0);
}

void AlertRulesDialog::addRule()
{
    AlertRule rule;
    // With three rules in the list the proposed name is "Rule 4".
    rule.name = QStringLiteral("Rule %1").arg(m_rules.size() + 1);
    openRuleDialog(rule, -1);
}

void AlertRulesDialog::editRule()
{
    // The current row is -1 when nothing is chosen.
    const int row = m_rulesList->currentRow();
    if (row >= 0 && row < int(m_rules.size()))
        openRuleDialog(m_rules[size_t(row)], row);
}

void AlertRulesDialog::removeRule()
{
    const int row = m_rulesList->currentRow();
    if (row < 0 || row >= int(m_rules.size()))
        return;
    m_rules.erase(m_rules.begin() + row);
    // The selection stays at the same place or moves up to the new last row: removing row 2 of
    // three rules gives min(2, 1) = 1, and removing the only rule gives -1, no selection.
    showRules(std::min(row, int(m_rules.size()) - 1));
    findChild<QPushButton*>(QStringLiteral("addButton"))->setEnabled(true);
}

void AlertRulesDialog::openRuleDialog(const AlertRule& rule, int index)
{
    auto* dialog = new AlertRuleDialog(rule, m_matchCount, m_spotDatePattern, this);
    dialog->setObjectName(QStringLiteral("alertRuleDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // open() returns at once and this runs later, so the limit and the index are checked against
    // the rules as they are then. Deletion on close waits for the event loop, so the dialog can
    // still be read here. Cancel does not come this way and changes nothing.
    connect(dialog, &QDialog::accepted, this, [this, dialog, index] {
        if (index < 0) {
            if (int(m_rules.size()) >= AlertRuleStore::MaxRules)
                return;
            m_rules.push_back(dialog->rule());
            showRules(int(m_rules.size()) - 1);
        } else if (index < int(m_rules.size())) {
            m_rules[size_t(index)] = dialog->rule();
            showRules(index);
        }
        findChild<QPushButton*>(QStringLiteral("addButton"))
            ->setEnabled(int(m_rules.size()) < AlertRuleStore::MaxRules);
    });
    dialog->open();
}

void AlertRulesDialog::showRules(int current)
{
    m_rulesList->clear();
    for (const AlertRule& rule : m_rules) {
        QString text = rule.name + QStringLiteral(": ") + rule.expression;
        if (!rule.enabled)
            text += QStringLiteral(" (disabled)");
        m_rulesList->addItem(text);
    }
    m_rulesList->setCurrentRow(current);
    // Needed besides the currentRowChanged connection: with no rules the row is -1 before and
    // after, no signal comes, and Edit and Remove would stay enabled.
    updateButtons();
}

void AlertRulesDialog::updateButtons()
{
    const bool chosen = m_rulesList->currentRow() >= 0;
    m_editButton->setEnabled(chosen);
    m_removeButton->setEnabled(chosen);
}

} // namespace tallyburn
