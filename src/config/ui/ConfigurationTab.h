#pragma once

#include <QWidget>

class QLineEdit;
class QPushButton;
class QRegularExpressionValidator;

namespace tallyburn {

class DesktopShell;

// What the tabs of the configuration window have in common: boxes and buttons that carry
// their explanation, boxes that take digits only, and the Help button of each tab.
class ConfigurationTab : public QWidget {
    Q_OBJECT
public:
    explicit ConfigurationTab(QWidget* parent = nullptr);

protected:
    enum class Backspace { Accepted, Discarded };
    // Digits a number box is wide enough for: a port (65535) or a limit in minutes.
    static constexpr int kNumberDigits = 6;

    QLineEdit* addLineEdit(const QString& name, const QString& text, const QString& explanation);
    // A box that takes the digits 0-9 only (typed or pasted), and Backspace where accepted.
    QLineEdit* addNumericEdit(const QString& name, const QString& text, const QString& explanation,
                              Backspace backspace);
    QPushButton* addButton(const QString& name, const QString& caption, const QString& explanation);
    // Opens the tab's own page of the online help.
    QPushButton* addHelpButton(const QString& name, DesktopShell& desktop, const QString& page);

    // Drops Backspace in the boxes that discard it.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QRegularExpressionValidator* m_digits = nullptr;
};

} // namespace tallyburn
