/*
 * Shows the session's display model in a grid and the UTC time in the title, refreshed on each
 * clock tick of the session, which is shut down when the window closes.
 */
#include "spotdb/ui/SpotDatabaseUI.h"

#include "common/Clock.h"
#include "common/Version.h"
#include "spotdb/DisplayModel.h"
#include "spotdb/Session.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QHeaderView>
#include <QTableView>

namespace tallyburn {

SpotDatabaseUI::SpotDatabaseUI(Session& session, QWidget* parent)
    : QMainWindow(parent), m_session(session), m_grid(new QTableView(this))
{
    setObjectName(QStringLiteral("SpotDatabaseUI"));
    m_grid->setObjectName(QStringLiteral("SpotGrid"));
    // The view does not take ownership, so the session must outlive the grid's use of its model.
    m_grid->setModel(&session.displayModel());
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->horizontalHeader()->setSectionsMovable(true);
    // Row height follows the font: a font height of 16 gives rows of 20 pixels.
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 4);
    setCentralWidget(m_grid);
    resize(1000, 420);
    connect(&session, &Session::clockTicked, this, &SpotDatabaseUI::updateMainCaption);
    // Fills the title before the first tick arrives.
    updateMainCaption();
}

void SpotDatabaseUI::updateMainCaption()
{
    setWindowTitle(QStringLiteral("Tallyburn %1   %2 UTC")
                       .arg(versionString(),
                            m_session.clock().utcNow().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))));
}

void SpotDatabaseUI::closeEvent(QCloseEvent* event)
{
    m_session.shutdown();
    event->accept();
}

} // namespace tallyburn
