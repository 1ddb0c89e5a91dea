/*
 * Fills its fields from a rule and builds a new one from them in rule(), so the rule passed in
 * stays untouched and the caller fetches the result after acceptance. Each edit of the expression
 * restarts a short timer; when it runs out, updateCount() parses the text and shows the count or
 * the parser's message. accept() parses once more by itself, because OK can be pressed before the
 * timer has run out.
 */
#include "alerts/ui/AlertRuleDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace tallyburn {

AlertRuleDialog::AlertRuleDialog(const AlertRule& rule, MatchCount matchCount, QString spotDatePattern,
                                 QWidget* parent)
    : QDialog(parent), m_matchCount(std::move(matchCount)), m_spotDatePattern(std::move(spotDatePattern)),
      m_nameEdit(new QLineEdit(rule.name, this)),
      m_enabledCheckBox(new QCheckBox(QStringLiteral("Enabled"), this)),
      m_expressionEdit(new QLineEdit(rule.expression, this)),
      m_notificationCheckBox(new QCheckBox(QStringLiteral("Desktop notification"), this)),
      m_soundCheckBox(new QCheckBox(QStringLiteral("Sound"), this)),
      m_markCheckBox(new QCheckBox(QStringLiteral("Mark the row"), this)),
      m_matchCountLabel(new QLabel(this)), m_errorLabel(new QLabel(this))
{
    setWindowTitle(QStringLiteral("Alert Rule"));
    m_nameEdit->setObjectName(QStringLiteral("nameEdit"));
    m_enabledCheckBox->setObjectName(QStringLiteral("enabledCheckBox"));
    m_expressionEdit->setObjectName(QStringLiteral("expressionEdit"));
    m_notificationCheckBox->setObjectName(QStringLiteral("notificationCheckBox"));
    m_soundCheckBox->setObjectName(QStringLiteral("soundCheckBox"));
    m_markCheckBox->setObjectName(QStringLiteral("markCheckBox"));
    m_matchCountLabel->setObjectName(QStringLiteral("matchCountLabel"));
    m_errorLabel->setObjectName(QStringLiteral("errorLabel"));
    m_errorLabel->setWordWrap(true);
    m_expressionEdit->setMaxLength(FilterExpression::MaxLength);
    m_expressionEdit->setMinimumWidth(360);

    m_enabledCheckBox->setChecked(rule.enabled);
    m_notificationCheckBox->setChecked(rule.has(AlertRule::Notification));
    m_soundCheckBox->setChecked(rule.has(AlertRule::Sound));
    m_markCheckBox->setChecked(rule.has(AlertRule::Mark));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Name:"), m_nameEdit);
    form->addRow(QString(), m_enabledCheckBox);
    form->addRow(QStringLiteral("Expression:"), m_expressionEdit);
    form->addRow(QString(), m_matchCountLabel);
    form->addRow(QStringLiteral("Actions:"), m_notificationCheckBox);
    form->addRow(QString(), m_soundCheckBox);
    form->addRow(QString(), m_markCheckBox);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("dialogButtonBox"));
    connect(buttons, &QDialogButtonBox::accepted, this, &AlertRuleDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &AlertRuleDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_errorLabel);
    layout->addWidget(buttons);

    // Starting a running timer begins its 250 ms again, so five characters typed 100 ms apart
    // cause one count, 250 ms after the last of them.
    m_countTimer.setSingleShot(true);
    m_countTimer.setInterval(250);
    connect(&m_countTimer, &QTimer::timeout, this, &AlertRuleDialog::updateCount);
    connect(m_expressionEdit, &QLineEdit::textChanged, this, [this] { m_countTimer.start(); });
    // The expression was set before textChanged was connected, so the first count has to be asked
    // for here.
    updateCount();
}

// Surrounding spaces are dropped from the name and the expression. The ticked boxes are combined
// as flags: notification and mark give 0x1 | 0x4 = 5, and no box at all gives 0.
AlertRule AlertRuleDialog::rule() const
{
    AlertRule rule;
    rule.name = m_nameEdit->text().trimmed();
    rule.enabled = m_enabledCheckBox->isChecked();
    rule.expression = m_expressionEdit->text().trimmed();
    rule.actions = (m_notificationCheckBox->isChecked() ? AlertRule::Notification : 0)
                   | (m_soundCheckBox->isChecked() ? AlertRule::Sound : 0)
                   | (m_markCheckBox->isChecked() ? AlertRule::Mark : 0);
    return rule;
}

// Returning without QDialog::accept() keeps the dialog open and sends no accepted signal, so the
// list of rules does not take over an invalid expression. Only the expression is checked; an empty
// name or a rule without actions passes.
void AlertRuleDialog::accept()
{
    const FilterExpression expression = FilterExpression::parse(m_expressionEdit->text(), m_spotDatePattern);
    if (!expression.isValid()) {
        m_errorLabel->setText(expression.errorMessage());
        m_expressionEdit->setFocus();
        return;
    }
    QDialog::accept();
}

void AlertRuleDialog::updateCount()
{
    const FilterExpression expression = FilterExpression::parse(m_expressionEdit->text(), m_spotDatePattern);
    if (!expression.isValid()) {
        // A dash stands for "not known", to keep it apart from a real count of 0.
        m_matchCountLabel->setText(QStringLiteral("matches now: - entries"));
        m_errorLabel->setText(expression.errorMessage());
        return;
    }
    m_errorLabel->clear();
    // Calling an empty std::function would throw, so a dialog made without a counter shows the
    // dash instead. The test below asks whether there is a count, not whether it is above 0.
    const std::optional<qint64> count = m_matchCount ? m_matchCount(expression) : std::nullopt;
    m_matchCountLabel->setText(count ? QStringLiteral("matches now: %1 entries").arg(*count)
                                     : QStringLiteral("matches now: - entries"));
}

} // namespace tallyburn
