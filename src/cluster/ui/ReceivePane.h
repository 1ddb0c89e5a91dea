#pragma once

#include "common/ui/RepaintLimiter.h"

#include <QColor>
#include <QPlainTextEdit>

#include <vector>

namespace tallyburn {

// The receive pane of a cluster window: read-only, every line in the colour of its role.
// It keeps the newest kMaxLines lines and drops the oldest beyond them, so a window left
// running for days on a busy node holds a bounded amount of text.
//
// The newest line stays in view unless the operator has scrolled up to read; scrolling back
// to the end follows new text again.
//
// A drag copies the selection to the clipboard unless Alt was held when the button went
// down; a double-click asks for the line under the mouse; the right button asks for the
// pane menu, after which clicks are ignored until the next left press.
class ReceivePane : public QPlainTextEdit {
    Q_OBJECT
public:
    static constexpr int kMaxLines = 10000;

    // Node lines are up to this many characters wide (a spot line with its time is 75).
    static constexpr int kLineCharacters = 80;

    explicit ReceivePane(QWidget* parent = nullptr);

    // Room for one node line in the pane's font, and a screenful of them.
    QSize sizeHint() const override;

    // text may end with CR LF, which becomes the pane's own line end.
    void appendText(const QString& text, const QColor& color);
    // One echoed character: backspace deletes the last character of the pane.
    void appendEcho(const QString& text, const QColor& color);

    int clickedPosition() const { return m_clickedPosition; }

    // Between these, appended text is gathered and goes into the document as one edit when
    // the batch ends, so a chunk of many lines costs one layout, not one a line.
    void beginBatch();
    void endBatch();

Q_SIGNALS:
    void lineDoubleClicked(int position);
    // A click is over (and the selection copied, if any): the focus goes back to the transmit pane.
    void clickDone();
    void menuRequested(const QPoint& globalPos);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void insertAtEnd(const QString& text, const QColor& color);
    void followIfFollowing();
    void flushBatch();

    int m_clickedPosition = 0;
    bool m_altAtPress = false;
    bool m_ignoreClicks = false;
    // The view shows the end; cleared when the operator scrolls up, set again at the end.
    bool m_following = true;
    struct Run {
        QString text;
        QColor color;
    };
    bool m_batching = false;
    std::vector<Run> m_pending;
    // The pane is painted at most at a display rate while text pours in.
    RepaintLimiter* m_repaints = nullptr;
};

} // namespace tallyburn
