#pragma once

#include <QDialog>

class QButtonGroup;
class QLabel;
class QPushButton;
class QRadioButton;

namespace tallyburn {

// First run: asks where the operator is, one of the eight origin areas. The hidden option 0
// is selected at first, so none of the visible ones is; OK without a choice does nothing,
// and closing the dialog leaves the location at 0, to be asked again at the next start.
// The options share one object name and are told apart by their id in a button group, the
// area; each visible one has its name as a label beside it (its buddy).
class OriginDialog final : public QDialog {
    Q_OBJECT
public:
    explicit OriginDialog(QWidget* parent = nullptr);

    // The chosen area 1..8 once OK accepted it, else 0.
    int location() const { return m_location; }
    QRadioButton* option(int area) const;
    QLabel* label(int area) const;
    QPushButton* okButton() const { return m_okButton; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onOk();

    QButtonGroup* m_options; // by area, 0 hidden
    QPushButton* m_okButton;
    int m_location = 0;
};

} // namespace tallyburn
