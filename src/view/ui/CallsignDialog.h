#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace tallyburn {

// First run: asks for the operator's callsign. The program is of no use without one, so
// the dialog has no close box and neither Escape nor the window manager closes it; only OK
// with a callsign in the box does.
class CallsignDialog final : public QDialog {
    Q_OBJECT
public:
    explicit CallsignDialog(QWidget* parent = nullptr);

    // The callsign given, upper-cased; empty until OK accepted one.
    QString callsign() const { return m_callsign; }
    QLineEdit* callsignEdit() const { return m_callsignEdit; }
    QPushButton* okButton() const { return m_okButton; }

public Q_SLOTS:
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void onOk();

    QLineEdit* m_callsignEdit;
    QPushButton* m_okButton;
    QString m_callsign;
};

} // namespace tallyburn
