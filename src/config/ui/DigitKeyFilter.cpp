#include "config/ui/DigitKeyFilter.h"

#include <QKeyEvent>

namespace tallyburn {

DigitKeyFilter::DigitKeyFilter(Backspace backspace, QObject* parent) : QObject(parent), m_backspace(backspace) {}

bool DigitKeyFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Backspace)
        return m_backspace == Backspace::Discarded;
    // Shortcuts (Ctrl+V among them) are not typed characters.
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const QString text = key->text();
    if (text.isEmpty())
        return false; // arrows, Home, End and the like move the cursor
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return true;
    return false;
}

} // namespace tallyburn
