#pragma once

#include <QLabel>

namespace tallyburn {

// The font-name label of a font frame: a double-click opens the font chooser.
class FontNameLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

Q_SIGNALS:
    void doubleClicked();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        QLabel::mouseDoubleClickEvent(event);
        Q_EMIT doubleClicked();
    }
};

} // namespace tallyburn
