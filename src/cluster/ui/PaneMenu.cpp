/*
 * Builds one pop-up menu with the actions of both panes and shows the part that belongs to the
 * pane asking. The actions are created once and remain the same objects, so connections made to
 * them last. prepare() has to run before each pop-up, because a new menu shows all entries.
 */
#include "cluster/ui/PaneMenu.h"

#include <QAction>

namespace tallyburn {

PaneMenu::PaneMenu(QWidget* parent) : QMenu(QStringLiteral("Pane actions"), parent)
{
    setObjectName(QStringLiteral("paneMenu"));
    m_pasteAction = addAction(QStringLiteral("Paste (transmit from clipboard)"));
    m_pasteAction->setObjectName(QStringLiteral("pasteAction"));
    m_saveAction = addAction(QStringLiteral("Save to file"));
    m_saveAction->setObjectName(QStringLiteral("saveAction"));
    m_separator = addSeparator();
    m_clearAction = addAction(QStringLiteral("Clear receive pane"));
    m_clearAction->setObjectName(QStringLiteral("clearAction"));
    m_transmitFileAction = addAction(QStringLiteral("Transmit from file"));
    m_transmitFileAction->setObjectName(QStringLiteral("transmitFileAction"));
}

PaneMenu* PaneMenu::prepare(bool fromReceivePane)
{
    // Each call sets the visibility of every entry, so nothing is left over from the other pane's
    // last showing.
    m_pasteAction->setVisible(!fromReceivePane);
    m_transmitFileAction->setVisible(!fromReceivePane);
    m_saveAction->setVisible(fromReceivePane);
    m_clearAction->setVisible(fromReceivePane);
    m_separator->setVisible(fromReceivePane);
    m_saveAction->setText(fromReceivePane ? QStringLiteral("Save receive pane to file")
                                          : QStringLiteral("Save to file"));
    m_clearAction->setText(fromReceivePane ? QStringLiteral("Clear receive pane ")
                                           : QStringLiteral("Clear receive pane"));
    return this;
}

} // namespace tallyburn
