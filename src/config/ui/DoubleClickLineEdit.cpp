/*
 * Forwards a double-click as a signal after normal text-box handling.
 */
#include "config/ui/DoubleClickLineEdit.h"

namespace tallyburn {

// The base class runs first, so listeners find its selection made.
void DoubleClickLineEdit::mouseDoubleClickEvent(QMouseEvent* event)
{
    QLineEdit::mouseDoubleClickEvent(event);
    Q_EMIT doubleClicked();
}

} // namespace tallyburn
