#pragma once

#include <QLineEdit>

namespace tallyburn {

// A text box that reports a double-click, so that the login boxes can take the operator's
// callsign from one.
class DoubleClickLineEdit : public QLineEdit {
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;

Q_SIGNALS:
    void doubleClicked();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};

} // namespace tallyburn
