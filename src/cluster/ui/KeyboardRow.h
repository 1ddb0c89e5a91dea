#pragma once

#include <QWidget>

class QPushButton;

namespace tallyburn {

class KeyboardPane;
struct PaneStyle;

// The transmit pane with the button beside it that empties it: a square as high as the pane,
// which holds one line of the keyboard font.
class KeyboardRow : public QWidget {
    Q_OBJECT
public:
    explicit KeyboardRow(QWidget* parent = nullptr);

    KeyboardPane* pane() const { return m_pane; }
    // The keyboard colours and font of `style`.
    void applyStyle(const PaneStyle& style);

Q_SIGNALS:
    // The button emptied the pane.
    void cleared();

private:
    KeyboardPane* m_pane = nullptr;
    QPushButton* m_clearButton = nullptr;
};

} // namespace tallyburn
