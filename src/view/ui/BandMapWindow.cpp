/*
 * Builds a top-level window of band columns under a tick menu, and keeps menu, view and stored
 * settings in step. Every change of columns goes through showBands: the constructor, a tick
 * (onBandToggled, then tickBands), followBandFilter and an applied grid filter each work out a
 * list and hand it over. m_following decides whether an applied filter may replace the columns.
 * present() restores the position at the first showing, and closing or saveWindowPlace() writes it
 * back.
 */
#include "view/ui/BandMapWindow.h"

#include "config/SettingsKeys.h"
#include "config/SettingsStore.h"
#include "view/BandMapLayout.h"
#include "view/FilterState.h"
#include "view/GridFilter.h"
#include "view/ui/BandMapView.h"
#include "view/ui/WindowPositionStore.h"

#include <QAction>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace tallyburn {

namespace {

// The window's keys in section "Windows" ("BandMapUILeft", ...), whatever the class is called.
QString windowSettingsName()
{
    return QStringLiteral("BandMapUI");
}

} // namespace

BandMapWindow::BandMapWindow(const Services& services, const SiblingLinks& siblings, QWidget* parent)
    : QWidget(parent, Qt::Window), m_services(services)
{
    setObjectName(QStringLiteral("bandMapWindow"));
    setWindowTitle(QStringLiteral("Band Map"));
    m_view = new BandMapView({services.displayModel, services.bandModes, services.spotColors, services.clock,
                              services.locale, siblings},
                             this);
    connect(m_view, &BandMapView::callClicked, this, &BandMapWindow::entryClicked);

    m_bandsButton = new QToolButton;
    m_bandsButton->setObjectName(QStringLiteral("bandsButton"));
    m_bandsButton->setText(QStringLiteral("Bands"));
    m_bandsButton->setToolTip(QStringLiteral("click to choose the bands the band map shows"));
    m_bandsButton->setPopupMode(QToolButton::InstantPopup);
    buildMenu();
    // setMenu does not take ownership, so buildMenu makes the menu a child of the window. It must
    // exist before showBands walks its actions.
    m_bandsButton->setMenu(m_bandMenu);

    auto* top = new QHBoxLayout;
    top->addWidget(m_bandsButton);
    top->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    auto* columns = new QScrollArea;
    columns->setObjectName(QStringLiteral("bandMapScrollArea"));
    columns->setWidgetResizable(true);
    columns->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    columns->setWidget(m_view);
    layout->addWidget(columns, 1);

    const std::optional<int> fade = m_services.settings.integer(settings::bandMapFadeMinutes());
    m_view->setFadeMinutes(fade.value_or(BandMapLayout::DefaultFadeMinutes));
    if (const std::optional<QStringList> ticked =
            BandMapLayout::savedBands(m_services.settings.get(settings::bandMapBands()))) {
        // Cleared before showBands, which sets the follow entry's tick from it.
        m_following = false;
        showBands(*ticked);
    } else {
        showBands(BandMapLayout::checkedBands(m_services.filters.boxes(FilterKind::Band)));
    }
    connect(&m_services.gridFilter, &GridFilter::applied, this, &BandMapWindow::followFilterChange);

    resize(420, 640);
}

BandMapWindow::~BandMapWindow() = default;

void BandMapWindow::buildMenu()
{
    m_bandMenu = new QMenu(this);
    m_bandMenu->setObjectName(QStringLiteral("bandMenu"));
    for (const QString& band : BandMapLayout::bandNames()) {
        QAction* action = m_bandMenu->addAction(band);
        action->setCheckable(true);
        action->setData(band);
        connect(action, &QAction::toggled, this, &BandMapWindow::onBandToggled);
    }
    m_bandMenu->addSeparator();
    QAction* follow = m_bandMenu->addAction(QStringLiteral("Follow Band Filter"));
    follow->setObjectName(QStringLiteral("followBandFilterAction"));
    follow->setCheckable(true);
    // triggered comes from the operator's choice, not from setChecked. Choosing the entry while it
    // is ticked unticks it first; followBandFilter then ends in showBands, which ticks it again.
    connect(follow, &QAction::triggered, this, &BandMapWindow::followBandFilter);
}

void BandMapWindow::showBands(const QStringList& bands)
{
    m_bands = bands;
    m_view->setBands(bands);
    for (QAction* action : m_bandMenu->actions()) {
        // Without the blocker each setChecked that changes a band would run onBandToggled on a
        // half-updated menu, saving those ticks and ending the following.
        const QSignalBlocker quiet(action);
        if (action->objectName() == u"followBandFilterAction")
            action->setChecked(m_following);
        else if (action->isCheckable())
            action->setChecked(bands.contains(action->data().toString()));
    }
}

void BandMapWindow::tickBands(const QStringList& bands)
{
    // The trip through the text form and back reads the list just as a stored setting is read at
    // the start. Unticking the only ticked band brings an empty list here: the old columns are
    // shown again, the tick returns, and neither m_following nor the setting changes.
    const std::optional<QStringList> known = BandMapLayout::savedBands(BandMapLayout::bandsText(bands));
    if (!known) {
        showBands(m_bands); // the last band stays
        return;
    }
    m_following = false;
    m_services.settings.save(settings::bandMapBands(), BandMapLayout::bandsText(*known));
    showBands(*known);
}

void BandMapWindow::followBandFilter()
{
    m_following = true;
    m_services.settings.save(settings::bandMapBands(), QString());
    showBands(BandMapLayout::checkedBands(m_services.filters.boxes(FilterKind::Band)));
}

void BandMapWindow::followFilterChange()
{
    if (m_following)
        showBands(BandMapLayout::checkedBands(m_services.filters.boxes(FilterKind::Band)));
}

void BandMapWindow::onBandToggled()
{
    QStringList ticked;
    // The clicked action already has its new state when toggled arrives, so all ticks are read
    // afresh, in menu order. The follow entry is checkable too, but carries no data and so stays
    // out.
    for (const QAction* action : m_bandMenu->actions())
        if (action->isCheckable() && action->isChecked() && !action->data().toString().isEmpty())
            ticked << action->data().toString();
    tickBands(ticked);
}

void BandMapWindow::present()
{
    // Restored once only; later calls leave the window where the operator moved it.
    if (!m_placed) {
        m_placed = true;
        WindowPositionStore::restore(*this, windowSettingsName(), m_services.settings, QPoint(1000, 0));
    }
    setWindowState(windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
    show();
    raise();
    activateWindow();
    m_services.settings.saveBoolean(settings::bandMapOpen(), true);
}

void BandMapWindow::showIfOpenLastRun()
{
    if (m_services.settings.isTrue(settings::bandMapOpen()))
        present();
}

void BandMapWindow::refreshAges()
{
    m_view->refreshAges();
}

void BandMapWindow::saveWindowPlace()
{
    // closeEvent writes false to the same key, so an open window has to be recorded here before it
    // is closed. A minimised window still counts as visible.
    m_services.settings.saveBoolean(settings::bandMapOpen(), isVisible());
    // A window never presented has no restored position; saving its initial one would overwrite
    // the place kept from an earlier run.
    if (m_placed)
        WindowPositionStore::save(*this, windowSettingsName(), m_services.settings);
}

void BandMapWindow::closeEvent(QCloseEvent* event)
{
    if (m_placed)
        WindowPositionStore::save(*this, windowSettingsName(), m_services.settings);
    m_services.settings.saveBoolean(settings::bandMapOpen(), false);
    event->accept();
}

} // namespace tallyburn
