#pragma once

#include <QMenu>

class QAction;

namespace tallyburn {

// The pop-up menu of a terminal window's panes. The receive pane offers saving and clearing
// what it shows, the transmit pane pasting and sending a file; the window connects the
// actions to what they do.
class PaneMenu : public QMenu {
    Q_OBJECT
public:
    explicit PaneMenu(QWidget* parent = nullptr);

    // The menu as the receive pane (true) or the transmit pane (false) shows it.
    PaneMenu* prepare(bool fromReceivePane);

    QAction* pasteAction() const { return m_pasteAction; }
    QAction* saveAction() const { return m_saveAction; }
    QAction* clearAction() const { return m_clearAction; }
    QAction* transmitFileAction() const { return m_transmitFileAction; }

private:
    QAction* m_pasteAction = nullptr;
    QAction* m_saveAction = nullptr;
    QAction* m_separator = nullptr;
    QAction* m_clearAction = nullptr;
    QAction* m_transmitFileAction = nullptr;
};

} // namespace tallyburn
