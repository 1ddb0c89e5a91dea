#pragma once

#include <QPlainTextEdit>

namespace tallyburn {

// The one-line transmit pane. Enter asks for the line to be sent; Ctrl+Enter empties the
// pane; Ctrl+V is swallowed, so that a paste goes through the pane menu's typing pump and
// never drops a multi-line block in at once; holding Alt shows the ALT macro bank; F5..F12
// invoke the macro of the bank showing.
class KeyboardPane : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit KeyboardPane(QWidget* parent = nullptr);

    // Characters at the end, the caret kept there.
    void appendAtEnd(const QString& text);

Q_SIGNALS:
    void enterStruck();
    void altHeldChanged(bool held);
    // key 0..7 for F5..F12; withControl when Ctrl was held.
    void macroKeyStruck(int key, bool withControl);
    void menuRequested(const QPoint& globalPos);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    bool m_altHeld = false;
};

} // namespace tallyburn
