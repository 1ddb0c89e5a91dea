#include "view/ui/MessageBoxMessages.h"

#include <QApplication>
#include <QMessageBox>

namespace tallyburn {

void MessageBoxMessages::showMessage(const QString& text)
{
    // The message answers what the operator just did, in the window it was done in: a box
    // owned by another window would raise that one over it.
    QWidget* owner = QApplication::activeModalWidget();
    if (!owner)
        owner = QApplication::activeWindow();
    if (!owner)
        owner = m_parent;
    QMessageBox::information(owner, QStringLiteral("Tallyburn"), text, QMessageBox::Ok);
}

} // namespace tallyburn
