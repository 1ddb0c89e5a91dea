#pragma once

#include "alerts/AlertRule.h"
#include "view/FilterExpression.h"

#include <QDialog>
#include <QTimer>

#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;

namespace tallyburn {

// Edits one alert rule. While the expression is typed it shows how many entries of the spot
// database it matches now; OK refuses an expression that does not parse, showing the
// parser's message.
class AlertRuleDialog final : public QDialog {
    Q_OBJECT
public:
    // How many entries an expression matches; nothing when that cannot be said.
    using MatchCount = std::function<std::optional<qint64>(const FilterExpression&)>;

    AlertRuleDialog(const AlertRule& rule, MatchCount matchCount, QString spotDatePattern = QString(),
                    QWidget* parent = nullptr);

    AlertRule rule() const;

    void accept() override;

private:
    void updateCount();

    MatchCount m_matchCount;
    QString m_spotDatePattern;
    QLineEdit* m_nameEdit;
    QCheckBox* m_enabledCheckBox;
    QLineEdit* m_expressionEdit;
    QCheckBox* m_notificationCheckBox;
    QCheckBox* m_soundCheckBox;
    QCheckBox* m_markCheckBox;
    QLabel* m_matchCountLabel;
    QLabel* m_errorLabel;
    // Counting reads the database: it waits until typing pauses.
    QTimer m_countTimer;
};

} // namespace tallyburn
