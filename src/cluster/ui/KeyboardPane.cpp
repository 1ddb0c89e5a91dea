/*
 * Turns key strokes in the transmit pane into signals and leaves ordinary editing to
 * QPlainTextEdit. The pane sends nothing itself: Enter, the macro keys and the context menu are
 * only reported to whoever is connected. One flag for Alt is shared by key press, key release and
 * loss of focus, so the held and released signals strictly alternate.
 */
#include "cluster/ui/KeyboardPane.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextCursor>

namespace tallyburn {

KeyboardPane::KeyboardPane(QWidget* parent) : QPlainTextEdit(parent)
{
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTabChangesFocus(true);
}

void KeyboardPane::appendAtEnd(const QString& text)
{
    // A cursor of its own inserts at the end wherever the operator's caret stands; making it the
    // pane's cursor afterwards moves the caret there and drops any selection.
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(text);
    setTextCursor(cursor);
}

void KeyboardPane::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    const bool control = event->modifiers() & Qt::ControlModifier;
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (control)
            clear();
        else
            Q_EMIT enterStruck();
        return;
    }
    if (event->matches(QKeySequence::Paste) || event->text() == QString(QChar(22)))
        return;
    if (key == Qt::Key_Alt) {
        // A held key repeats its press event; only the first one may announce the hold.
        if (!event->isAutoRepeat() && !m_altHeld) {
            m_altHeld = true;
            Q_EMIT altHeldChanged(true);
        }
        return;
    }
    if (key >= Qt::Key_F5 && key <= Qt::Key_F12) {
        Q_EMIT macroKeyStruck(key - Qt::Key_F5, control);
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void KeyboardPane::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Alt && !event->isAutoRepeat()) {
        if (m_altHeld) {
            m_altHeld = false;
            Q_EMIT altHeldChanged(false);
        }
        return;
    }
    QPlainTextEdit::keyReleaseEvent(event);
}

void KeyboardPane::focusOutEvent(QFocusEvent* event)
{
    // The release of an Alt held while the focus left would never arrive here.
    if (m_altHeld) {
        m_altHeld = false;
        Q_EMIT altHeldChanged(false);
    }
    QPlainTextEdit::focusOutEvent(event);
}

void KeyboardPane::contextMenuEvent(QContextMenuEvent* event)
{
    Q_EMIT menuRequested(event->globalPos());
}

void KeyboardPane::insertFromMimeData(const QMimeData* source)
{
    // A dropped text is one line: line ends would split what Enter sends.
    if (!source || !source->hasText())
        return;
    QString text = source->text();
    // The pair is replaced first, so that "a\r\nb" becomes "a b" with one space instead of two.
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    text.replace(u'\r', u' ');
    text.replace(u'\n', u' ');
    insertPlainText(text);
}

} // namespace tallyburn
