#include "view/ui/MessageBoxMessages.h"

#include <QMessageBox>

namespace tallyburn {

void MessageBoxMessages::showMessage(const QString& text)
{
    QMessageBox::information(m_parent, QStringLiteral("Tallyburn"), text, QMessageBox::Ok);
}

} // namespace tallyburn
