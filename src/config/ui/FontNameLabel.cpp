/*
 * Turns a double-click on the label into a signal.
 */
#include "config/ui/FontNameLabel.h"

namespace tallyburn {

void FontNameLabel::mouseDoubleClickEvent(QMouseEvent* event)
{
    QLabel::mouseDoubleClickEvent(event);
    Q_EMIT doubleClicked();
}

} // namespace tallyburn
