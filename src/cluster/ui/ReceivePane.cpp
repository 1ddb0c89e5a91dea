#include "cluster/ui/ReceivePane.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>

namespace tallyburn {

ReceivePane::ReceivePane(QWidget* parent) : QPlainTextEdit(parent)
{
    setReadOnly(true);
    setUndoRedoEnabled(false); // an undo stack would keep every dropped line alive
    setMaximumBlockCount(kMaxLines);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setContextMenuPolicy(Qt::DefaultContextMenu);
    m_repaints = new RepaintLimiter(*this, RepaintLimiter::DefaultIntervalMs, this);
    // The range grows after the text is laid out, often later than the insertion (and a
    // hidden pane lays out only when shown): the end is kept in view whenever it moves.
    QScrollBar* bar = verticalScrollBar();
    connect(bar, &QScrollBar::rangeChanged, this, [this] { followIfFollowing(); });
    // The operator's scrolling (wheel, arrows, page steps, the slider) decides whether the pane
    // follows: the position it leads to is known before the view moves there.
    connect(bar, &QScrollBar::actionTriggered, this,
            [this, bar] { m_following = bar->sliderPosition() >= bar->maximum(); });
    connect(bar, &QScrollBar::sliderMoved, this,
            [this, bar](int position) { m_following = position >= bar->maximum(); });
}

QSize ReceivePane::sizeHint() const
{
    const QFontMetrics metrics(font());
    const int margins = 2 * (frameWidth() + int(document()->documentMargin()));
    return QSize(metrics.horizontalAdvance(QString(kLineCharacters, u'0')) + margins
                     + verticalScrollBar()->sizeHint().width(),
                 16 * metrics.lineSpacing() + margins);
}

void ReceivePane::followIfFollowing()
{
    if (!m_following)
        return;
    QScrollBar* bar = verticalScrollBar();
    bar->setValue(bar->maximum());
}

void ReceivePane::insertAtEnd(const QString& text, const QColor& color)
{
    if (text.isEmpty())
        return;
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    QTextCharFormat format;
    format.setForeground(color);
    // The insertion moves the view as it likes (the pane's own cursor at the end drags it
    // along): the operator's reading place is put back, or the end shown when following.
    QScrollBar* bar = verticalScrollBar();
    const int readingAt = bar->value();
    cursor.insertText(text, format);
    if (!m_following)
        bar->setValue(readingAt);
    followIfFollowing();
}

void ReceivePane::appendText(const QString& text, const QColor& color)
{
    QString plain = text;
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    plain.remove(u'\r');
    if (!m_batching) {
        m_repaints->noteChange();
        insertAtEnd(plain, color);
        return;
    }
    if (plain.isEmpty())
        return;
    if (!m_pending.empty() && m_pending.back().color == color)
        m_pending.back().text += plain;
    else
        m_pending.push_back(Run{std::move(plain), color});
}

void ReceivePane::beginBatch()
{
    m_batching = true;
}

void ReceivePane::endBatch()
{
    m_batching = false;
    flushBatch();
}

void ReceivePane::flushBatch()
{
    if (m_pending.empty())
        return;
    m_repaints->noteChange();
    std::vector<Run> runs;
    runs.swap(m_pending);
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    QScrollBar* bar = verticalScrollBar();
    const int readingAt = bar->value();
    // One edit: the document lays out and announces the change once for the whole chunk.
    cursor.beginEditBlock();
    for (const Run& run : runs) {
        QTextCharFormat format;
        format.setForeground(run.color);
        cursor.insertText(run.text, format);
    }
    cursor.endEditBlock();
    if (!m_following)
        bar->setValue(readingAt);
    followIfFollowing();
}

void ReceivePane::appendEcho(const QString& text, const QColor& color)
{
    // What came before is shown before the echo.
    flushBatch();
    m_repaints->noteChange();
    QString run;
    for (const QChar ch : text) {
        if (ch != QChar(8)) {
            run += ch;
            continue;
        }
        insertAtEnd(std::exchange(run, QString()), color);
        if (document()->isEmpty())
            continue;
        QTextCursor cursor(document());
        cursor.movePosition(QTextCursor::End);
        cursor.deletePreviousChar();
    }
    insertAtEnd(run, color);
}

void ReceivePane::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_ignoreClicks = false;
        m_altAtPress = event->modifiers() & Qt::AltModifier;
    }
    if (event->button() == Qt::RightButton)
        return; // the menu comes from the context-menu event
    QPlainTextEdit::mousePressEvent(event);
}

void ReceivePane::mouseReleaseEvent(QMouseEvent* event)
{
    QPlainTextEdit::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton || m_ignoreClicks)
        return;
    const QTextCursor cursor = textCursor();
    if (!cursor.hasSelection()) {
        m_clickedPosition = cursor.position();
    } else if (!m_altAtPress) {
        QString selected = cursor.selectedText();
        selected.replace(QChar::ParagraphSeparator, u'\n');
        QClipboard* clipboard = QGuiApplication::clipboard();
        clipboard->clear();
        clipboard->setText(selected);
    }
    Q_EMIT clickDone();
}

void ReceivePane::mouseDoubleClickEvent(QMouseEvent* event)
{
    // No word selection: a double-click acts on the line, it does not copy a word.
    if (event->button() != Qt::LeftButton || m_ignoreClicks)
        return;
    const int position = cursorForPosition(event->position().toPoint()).position();
    m_clickedPosition = position;
    Q_EMIT lineDoubleClicked(position);
}

void ReceivePane::contextMenuEvent(QContextMenuEvent* event)
{
    if (window()->isMinimized())
        return;
    m_ignoreClicks = true;
    Q_EMIT menuRequested(event->globalPos());
}

} // namespace tallyburn
