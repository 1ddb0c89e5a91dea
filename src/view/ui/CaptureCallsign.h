#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace tallyburn {

// First run: asks for the operator's callsign. The program is of no use without one, so
// the window has no close box and neither Escape nor the window manager closes it; only OK
// with a callsign in the box does.
class CaptureCallsign final : public QDialog {
    Q_OBJECT
public:
    explicit CaptureCallsign(QWidget* parent = nullptr);

    // The callsign given, upper-cased; empty until OK accepted one.
    QString callsign() const { return m_callsign; }
    QLineEdit* newCallsign() const { return m_newCallsign; }
    QPushButton* okButton() const { return m_ok; }

public Q_SLOTS:
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void onOk();

    QLineEdit* m_newCallsign;
    QPushButton* m_ok;
    QString m_callsign;
};

} // namespace tallyburn
