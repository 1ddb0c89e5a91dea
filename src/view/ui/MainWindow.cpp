/*
 * Builds the main spot window, fills it from the shared services and turns its clicks into filter,
 * sort, navigation and radio requests. Displayed state lives in the services: a handler changes a
 * service, the service signals back, and a slot here reads the new state into the widgets. Filter,
 * sort and navigation handlers share one busy flag, so a click that arrives while another is being
 * handled is dropped. Column widths and order go to the settings through a delayed save, while
 * hidden columns are written at once. Grid rows carry the same number in the display model and in
 * the proxy, and the methods that pick an entry depend on that.
 */
#include "view/ui/MainWindow.h"

#include "cluster/ClusterConnection.h"
#include "cluster/ClusterSubsystem.h"
#include "cluster/parsing/BandModeTable.h"
#include "cluster/parsing/Propagation.h"
#include "common/Clock.h"
#include "common/DesktopShell.h"
#include "common/ErrorLog.h"
#include "common/LocaleInfo.h"
#include "common/Version.h"
#include "common/ui/RepaintLimiter.h"
#include "config/ParameterSet.h"
#include "knowledge/log/LogDatabaseModule.h"
#include "links/SiblingLinks.h"
#include "spots/LocalNote.h"
#include "spots/SpotStore.h"
#include "view/DisplayModel.h"
#include "view/GridFilter.h"
#include "view/MainCaption.h"
#include "view/SpotColors.h"
#include "view/SpotGridColumns.h"
#include "view/SpotGridLayout.h"
#include "view/ui/SourceStatusBar.h"
#include "view/ui/SpotGridDelegate.h"
#include "view/ui/SpotGridPositioner.h"
#include "view/ui/SpotGridProxy.h"
#include "view/ui/WindowPositionStore.h"

#include <QAction>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace tallyburn {

namespace {

// These values travel as plain ints from navigationButton() through the click handler to
// navigate(), whose switch ignores a number that is not listed here.
enum Navigation { ToFirst, ToPrevious, ToNext, ToLast };

// Fewer rows than this and the window is grown back to SnapBackRows.
constexpr int MinimumGridRows = 6;
// Kept above MinimumGridRows on purpose: after a snap back there is a row and a half to spare, so
// the next small shrink does not trigger another one. See keepRowsVisible() for the sums.
constexpr double SnapBackRows = 7.5;

// The window's keys in section "Windows" ("SpotDatabaseUILeft", ...), whatever the class is called.
QString windowSettingsName()
{
    // Restoring and saving both use this prefix. Changing it would leave positions already stored
    // in the settings unread.
    return QStringLiteral("SpotDatabaseUI");
}

// The hourglass while a requery runs.
auto waitCursor()
{
    // Qt stacks override cursors, so each set needs exactly one restore. The returned guard does
    // that when it goes out of scope, on early returns too. The caller must keep it in a named
    // variable; a discarded result would restore the cursor at once.
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    return qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
}

QLineEdit* indexBox(const QString& name, const QString& tip)
{
    // Created without a parent. It gets one, and with it an owner, when the caller adds it to a
    // layout that belongs to a widget.
    auto* box = new QLineEdit;
    box->setObjectName(name);
    box->setToolTip(tip);
    box->setReadOnly(true);
    // Shown, not typed into: the keyboard starts in the callsign box, and Tab passes these by.
    box->setFocusPolicy(Qt::ClickFocus);
    box->setAlignment(Qt::AlignRight);
    // Room for five digits in the box's own font plus 12 pixels, so the width follows the font
    // instead of being a fixed pixel count.
    box->setMaximumWidth(box->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 12);
    return box;
}

} // namespace

MainWindow::MainWindow(const Services& services, SiblingLinks& siblings, QWidget* parent)
    : QWidget(parent), m_services(services), m_siblings(siblings)
{
    setObjectName(QStringLiteral("mainWindow"));
    // The main caption replaces this at the first clock tick.
    setWindowTitle(QStringLiteral("Spot Database"));
    // Must come before the connections and the first refreshes below: the slots use the edits,
    // buttons, proxy and positioner created here without checking for null.
    buildControls();

    // The signal reports later changes only, so the slot is also called once by hand to show what
    // is already known. The sibling links below are handled in the same way.
    connect(&m_services.propagation, &Propagation::changed, this, &MainWindow::showPropagation);
    showPropagation();
    // The caption keeps "Spot Database" until the first clock tick, unless a link changes first.
    followSiblingLinks();
    // A link change touches two places: the buttons that need the radio, and the link suffix in
    // the caption.
    connect(&siblings, &SiblingLinks::linkChanged, this, [this] {
        followSiblingLinks();
        updateMainCaption();
    });

    connect(&m_services.errorLog, &ErrorLog::firstLineLogged, this, &MainWindow::updateMainCaption);
    connect(&m_services.log, &LogDatabaseModule::logStateChanged, this, &MainWindow::updateMainCaption);
    connect(&m_services.gridFilter, &GridFilter::applied, this, &MainWindow::showFilterCaption);
    connect(&m_services.displayModel, &DisplayModel::requeried, this, &MainWindow::onRequeried);
    // Goes straight to the proxy, since new colors change how cells look but neither the rows nor
    // the current entry.
    connect(&m_services.spotColors, &SpotColors::changed, m_proxy, &SpotGridProxy::refreshStyles);

    // Each start() begins the 400 ms again, so dragging a column edge, which reports many sizes,
    // ends in one write shortly after the last movement.
    m_layoutSaveTimer.setSingleShot(true);
    m_layoutSaveTimer.setInterval(400);
    connect(&m_layoutSaveTimer, &QTimer::timeout, this, &MainWindow::saveGridLayout);

    // The default size is set before the restore, so that whatever the restore sets has the last
    // word.
    resize(1000, 480);
    WindowPositionStore::restore(*this, windowSettingsName(), m_services.settings, QPoint(0, 0));
    // The filter, sort and requery signals may all have fired before this window existed, so their
    // state is fetched once here.
    showFilterCaption();
    showSortField();
    m_positioner->makeCurrent(m_services.displayModel.currentRowAfterRequery());
}

MainWindow::~MainWindow() = default;

// Widgets are made without a parent and handed to layouts. They become children of this window
// when the finished layouts are added to the one installed on it at the end.
void MainWindow::buildControls()
{
    auto* top = new QHBoxLayout;
    top->addWidget(buildPropagationFrame());
    top->addWidget(buildSpotFrame());
    QPushButton* config = button(QStringLiteral("configButton"), QStringLiteral("Config"),
                                 QStringLiteral("click to display the spot database configuration window"));
    // The window does not open its companion windows itself. Config, Band Map, Alerts and the
    // Band, Mode and Origin filter buttons emit a signal and leave the rest to whoever is
    // connected.
    connect(config, &QPushButton::clicked, this, &MainWindow::configRequested);
    top->addWidget(config);
    QPushButton* help = button(QStringLiteral("helpButton"), QStringLiteral("Help"),
                               QStringLiteral("click to view online help"));
    connect(help, &QPushButton::clicked, this,
            [this] { m_services.desktop.invokeHelp(QStringLiteral("index.htm")); });
    top->addWidget(help);
    QPushButton* bandMap = button(QStringLiteral("bandMapButton"), QStringLiteral("Band Map"),
                                  QStringLiteral("click to display the band map"));
    connect(bandMap, &QPushButton::clicked, this, &MainWindow::bandMapRequested);
    top->addWidget(bandMap);
    QPushButton* alerts = button(QStringLiteral("alertsButton"), QStringLiteral("Alerts"),
                                 QStringLiteral("click to display the alert rules (Ctrl+Shift+A)"));
    connect(alerts, &QPushButton::clicked, this, &MainWindow::alertRulesRequested);
    top->addWidget(alerts);
    top->addStretch(1);
    // The Last button's right edge lines up with the grid's, the others to its left.
    top->addWidget(navigationButton(QStringLiteral("firstSpotButton"), ToFirst, QStyle::SP_MediaSkipBackward,
                                    QStringLiteral("click to select the first entry in the spot database")));
    top->addWidget(
        navigationButton(QStringLiteral("previousSpotButton"), ToPrevious, QStyle::SP_ArrowLeft,
                         QStringLiteral("click to select the previous entry in the spot database")));
    top->addWidget(navigationButton(QStringLiteral("nextSpotButton"), ToNext, QStyle::SP_ArrowRight,
                                    QStringLiteral("click to select the next entry in the spot database")));
    top->addWidget(navigationButton(QStringLiteral("lastSpotButton"), ToLast, QStyle::SP_MediaSkipForward,
                                    QStringLiteral("click to select the last entry in the spot database")));

    m_grid = new QTableView;
    m_grid->setObjectName(QStringLiteral("spotGrid"));
    m_proxy = new SpotGridProxy(m_services.spotColors, m_services.locale.locale(), this);
    // Sorting and filtering happen in the display model and its requery, not in the proxy. Code
    // below passes row numbers of one to the other unconverted, so a proxy that reordered or
    // dropped rows would make a click act on the wrong spot.
    m_proxy->setSourceModel(&m_services.displayModel);
    m_proxy->setRowFont(m_grid->font());
    m_grid->setModel(m_proxy);
    m_grid->setItemDelegate(new SpotGridDelegate(*m_proxy, m_grid));
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Whole rows per scroll step: the positioner holds the top row to keep an entry still.
    m_grid->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    m_grid->setWordWrap(false);
    // All rows share one fixed height, which lets keepRowsVisible() work out the number of visible
    // rows with a single division.
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 6);
    m_grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_grid->verticalHeader()->hide();
    QHeaderView* header = m_grid->horizontalHeader();
    header->setSectionsMovable(true);
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setHighlightSections(false);
    // The area flag columns (UN, NAE, ...) are a few letters wide by the width rule.
    header->setMinimumSectionSize(m_grid->fontMetrics().horizontalAdvance(u'A'));
    m_positioner = new SpotGridPositioner(*m_grid, m_services.displayModel, this);
    m_gridRepaints = new RepaintLimiter(*m_grid, RepaintLimiter::DefaultIntervalMs, this);
    connect(&m_services.spotStore, &SpotStore::noticesAboutToBePublished, m_gridRepaints,
            &RepaintLimiter::noteChange);
    // Needs the model to be set, because the header has no sections before that. It also has to
    // precede buildColumnMenu(), which takes its check marks from the columns hidden here.
    formatSpotGrid();
    buildColumnMenu();
    // Header signals do not tell a user's drag from a change made by the program. Code that
    // changes the header itself sets m_applyingLayout around it to keep the save timer from
    // starting.
    const auto layoutChangedByUser = [this] {
        if (!m_applyingLayout)
            m_layoutSaveTimer.start();
    };
    connect(header, &QHeaderView::sectionMoved, this, layoutChangedByUser);
    connect(header, &QHeaderView::sectionResized, this, layoutChangedByUser);
    // Tuning the radio hangs on the click, not on the current row changing. The navigation buttons
    // and a requery therefore move through the list without sending anything to the linked
    // programs.
    connect(m_grid, &QAbstractItemView::clicked, this, &MainWindow::onEntryClicked);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(buildSortFrame());
    bottom->addWidget(buildFilterFrame());
    bottom->addStretch(1);

    m_statusBar = new SourceStatusBar(m_services.sourceStatus, m_siblings, m_services.locale);
    // The status bar merely asks for the log; the path is read at the moment of the click.
    connect(m_statusBar, &SourceStatusBar::errorLogRequested, this, [this] {
        m_services.desktop.runShellExecute(DesktopShell::Operation::OpenDocument,
                                           m_services.errorLog.pathname());
    });

    // Only the grid has a stretch factor, so it takes the height the window gains or loses.
    // keepRowsVisible() counts on this when it grows the window to make the grid taller.
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_grid, 1);
    layout->addLayout(bottom);
    layout->addWidget(m_statusBar);
}

QGroupBox* MainWindow::buildPropagationFrame()
{
    m_propagationFrame = new QGroupBox(QStringLiteral("Propagation"));
    m_propagationFrame->setObjectName(QStringLiteral("propagationFrame"));
    m_sfiEdit = indexBox(QStringLiteral("sfiEdit"), QStringLiteral("last reported solar flux"));
    m_aIndexEdit = indexBox(QStringLiteral("aIndexEdit"), QStringLiteral("last report geomagnetic A index"));
    m_kIndexEdit =
        indexBox(QStringLiteral("kIndexEdit"), QStringLiteral("last reported geomagnetic K index"));
    auto* row = new QHBoxLayout(m_propagationFrame);
    for (auto [label, box] :
         {std::pair{"SFI", m_sfiEdit}, std::pair{"A", m_aIndexEdit}, std::pair{"K", m_kIndexEdit}}) {
        auto* caption = new QLabel(QString::fromLatin1(label));
        caption->setBuddy(box);
        row->addWidget(caption);
        row->addWidget(box);
    }
    return m_propagationFrame;
}

QGroupBox* MainWindow::buildSpotFrame()
{
    auto* frame = new QGroupBox(QStringLiteral("Spot callsign and notes"));
    frame->setObjectName(QStringLiteral("spotFrame"));
    m_telnetButton = button(
        QStringLiteral("telnetButton"), QStringLiteral("Telnet"),
        QStringLiteral("click to spot callsign at transceiver's current frequency via designated Telnet "
                       "DX Cluster"));
    connect(m_telnetButton, &QPushButton::clicked, this, &MainWindow::spotViaTelnet);
    m_callsignEdit = new QLineEdit;
    m_callsignEdit->setObjectName(QStringLiteral("callsignEdit"));
    // The bold font is set before the minimum width is measured, so the sixteen letters are
    // counted in the wider face that is really drawn.
    QFont bold = m_callsignEdit->font();
    bold.setBold(true);
    m_callsignEdit->setFont(bold);
    m_callsignEdit->setMinimumWidth(
        m_callsignEdit->fontMetrics().horizontalAdvance(QStringLiteral("WWWWWWWWWWWWWWWW")));
    // The filter sees key presses before the line edit does. That is needed for Ctrl+Delete, which
    // the line edit would otherwise use to delete just the word after the cursor.
    m_callsignEdit->installEventFilter(this);
    m_localButton =
        button(QStringLiteral("localButton"), QStringLiteral("Local"),
               QStringLiteral("click to create a  local spot database entry for Callsign on transceiver's "
                              "current frequency"));
    connect(m_localButton, &QPushButton::clicked, this, &MainWindow::recordLocalNote);
    auto* row = new QHBoxLayout(frame);
    row->addWidget(m_telnetButton);
    row->addWidget(m_callsignEdit, 1);
    row->addWidget(m_localButton);
    return frame;
}

QGroupBox* MainWindow::buildSortFrame()
{
    auto* frame = new QGroupBox(QStringLiteral("Sort"));
    frame->setObjectName(QStringLiteral("sortFrame"));
    auto* row = new QHBoxLayout(frame);
    // Uses clicked, which comes from the user, and not toggled, which setChecked() also emits.
    // showSortField() can thus set the options without starting another sort. The field is
    // captured by value because the parameter is gone by the time of a click.
    const auto sortRadio = [this, row](const QString& name, const QString& caption, const QString& tip,
                                       SpotField field) {
        auto* option = new QRadioButton(caption);
        option->setObjectName(name);
        option->setToolTip(tip);
        connect(option, &QRadioButton::clicked, this, [this, field] { sortBy(field); });
        row->addWidget(option);
        return option;
    };
    m_sortFirstRadio =
        sortRadio(QStringLiteral("sortFirstRadio"), QStringLiteral("First"),
                  QStringLiteral("click to display the spot database in ascending order of time first "
                                 "spotted"),
                  SpotField::FirstTime);
    m_sortLastRadio = sortRadio(
        QStringLiteral("sortLastRadio"), QStringLiteral("Last"),
        QStringLiteral("click to display the spot database in ascending order of time last spotted"),
        SpotField::LastTime);
    m_sortCallRadio =
        sortRadio(QStringLiteral("sortCallRadio"), QStringLiteral("Call"),
                  QStringLiteral("click to display the spot database in ascending Callsign order"),
                  SpotField::Callsign);
    return frame;
}

QGroupBox* MainWindow::buildFilterFrame()
{
    // Has no title yet; showFilterCaption() puts the description of the active filters there,
    // first from the constructor and then after each applied filter.
    m_filterFrame = new QGroupBox;
    m_filterFrame->setObjectName(QStringLiteral("filterFrame"));
    auto* row = new QHBoxLayout(m_filterFrame);
    m_filterEdit = new QLineEdit;
    m_filterEdit->setObjectName(QStringLiteral("filterEdit"));
    m_filterEdit->setToolTip(QStringLiteral("expression used to filter the spot database display"));
    m_filterEdit->setMinimumWidth(
        m_filterEdit->fontMetrics().horizontalAdvance(QStringLiteral("WWWWWWWWWWWW")));
    row->addWidget(m_filterEdit);

    // Returns the button so that a caller can keep it. Only the Freq button is kept, because it
    // has to be disabled while the radio link is down.
    const auto add = [this, row](const QString& name, const QString& caption, const QString& tip,
                                 auto handler) {
        QPushButton* b = button(name, caption, tip);
        connect(b, &QPushButton::clicked, this, handler);
        row->addWidget(b);
        return b;
    };
    add(QStringLiteral("clearFilterButton"), QStringLiteral("X"),
        QStringLiteral(
            "click to reset spot database Need, Call, DXCC , or Freq filter (does not reset Band or Origin "
            "filters)"),
        [this] { clearMainFilter(); });
    add(QStringLiteral("needFilterButton"), QStringLiteral("Need"),
        QStringLiteral("click to display only spots for unworked DXCC entities"), [this] { filterByNeed(); });
    // Call and DXCC share filterByField() and the same text box; the flag decides whether the text
    // is taken as a callsign (false) or a DXCC entity (true).
    add(QStringLiteral("callFilterButton"), QStringLiteral("Call"),
        QStringLiteral("click to display only spots of the specified callsign"),
        [this] { filterByField(false); });
    add(QStringLiteral("dxccFilterButton"), QStringLiteral("DXCC"),
        QStringLiteral("click to display only spots for stations from the specified DXCC entity"),
        [this] { filterByField(true); });
    m_frequencyFilterButton =
        add(QStringLiteral("frequencyFilterButton"), QStringLiteral("Freq"),
            QStringLiteral("click to display only spots that occurred near the transceiver's current "
                           "frequency (\"near\" is defined by the \"frequency filter range\" parameter)"),
            [this] { filterByFrequency(); });
    add(QStringLiteral("bandFilterButton"), QStringLiteral("Band"),
        QStringLiteral("display the Band Filter settings window"),
        [this] { Q_EMIT filterWindowRequested(FilterKind::Band); });
    add(QStringLiteral("modeFilterButton"), QStringLiteral("Mode"),
        QStringLiteral("display the Mode Filter settings window"),
        [this] { Q_EMIT filterWindowRequested(FilterKind::Mode); });
    add(QStringLiteral("originFilterButton"), QStringLiteral("Origin"),
        QStringLiteral("display the Origin Filter settings window"),
        [this] { Q_EMIT filterWindowRequested(FilterKind::Origin); });
    return m_filterFrame;
}

// Used for every push button of the window. The result has no parent until the caller's layout
// takes it in.
QPushButton* MainWindow::button(const QString& name, const QString& caption, const QString& tip)
{
    auto* b = new QPushButton(caption);
    b->setObjectName(name);
    b->setToolTip(tip);
    b->setAutoDefault(false);
    return b;
}

// The icon comes from the current style, so it matches the platform. The direction is captured by
// value and handed to navigate() on each click.
QToolButton* MainWindow::navigationButton(const QString& name, int how, int standardIcon, const QString& tip)
{
    auto* b = new QToolButton;
    b->setObjectName(name);
    b->setToolTip(tip);
    b->setIcon(style()->standardIcon(static_cast<QStyle::StandardPixmap>(standardIcon)));
    connect(b, &QToolButton::clicked, this, [this, how] { navigate(how); });
    return b;
}

// ---- grid layout ----------------------------------------------------------------------

int MainWindow::defaultColumnWidth(SpotField field) const
{
    // The widest of the caption and the values, with the cell's and the header's margins.
    const QFontMetrics cells(m_grid->font());
    const QFontMetrics captions(m_grid->horizontalHeader()->font());
    // The first sample must be the column's caption, and the list must not be empty, because
    // first() is called on it unchecked.
    const QStringList samples = SpotGridColumns::widthSamples(field, m_services.locale.locale());
    // The caption is measured in the header's font with the header's margins, the samples in the
    // cell font, and the wider wins. With a caption of 40 pixels, a header margin of 4 and a
    // widest value of 60, that is max(48, 60) = 60, plus the cell margin.
    int widest = captions.horizontalAdvance(samples.first())
                 + 2 * style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, m_grid->horizontalHeader());
    for (const QString& sample : samples)
        widest = std::max(widest, cells.horizontalAdvance(sample));
    return widest + cellMargin();
}

int MainWindow::cellMargin() const
{
    // The text of a cell stands this far in from each side (QCommonStyle's item view margin),
    // plus a pixel for the grid line.
    return 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_grid) + 1) + 1;
}

void MainWindow::formatSpotGrid()
{
    // The resizes, moves and hides below make the header emit the same signals as a user's drag.
    // The flag marks them as the program's own, so a layout just loaded is not written back.
    m_applyingLayout = true;
    const SpotGridLayout layout = SpotGridLayout::load(
        m_services.settings, [this](SpotField field) { return defaultColumnWidth(field); });
    QHeaderView* header = m_grid->horizontalHeader();
    // Widths go in before any column is hidden. The header remembers the size a section had when
    // it was hidden and gives it back when the section is shown again.
    for (int column = 0; column < SpotFieldCount; ++column)
        header->resizeSection(column, layout.widths[size_t(column)]);
    const std::vector<int> order = layout.columnsLeftToRight();
    // Fills the places from left to right; those already filled stay put, because each column
    // comes from its own place or from further right. For the order 2, 0, 1 starting from 0, 1, 2,
    // column 2 moves from place 2 to place 0, which leaves 2, 0, 1, and the remaining moves change
    // nothing.
    for (int position = 0; position < int(order.size()); ++position)
        header->moveSection(header->visualIndex(order[size_t(position)]), position);
    for (int column : SpotGridLayout::loadHidden(m_services.settings))
        header->hideSection(column);
    m_applyingLayout = false;
}

void MainWindow::buildColumnMenu()
{
    m_columnMenu = new QMenu(this);
    m_columnMenu->setObjectName(QStringLiteral("columnMenu"));
    // Columns and SpotField values are the same numbers, and they are the header's logical
    // indexes, which do not change when the user drags a column.
    for (int column = 0; column < SpotFieldCount; ++column) {
        QAction* action = m_columnMenu->addAction(SpotGridColumns::caption(static_cast<SpotField>(column)));
        action->setCheckable(true);
        // The column number is stored in the action because showColumnMenu() reorders the actions,
        // so a place in the menu says nothing about which column is meant.
        action->setData(column);
        connect(action, &QAction::toggled, this,
                [this, column](bool shown) { setColumnShown(column, shown); });
    }
    updateColumnMenu();
    QHeaderView* header = m_grid->horizontalHeader();
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(header, &QWidget::customContextMenuRequested, this, &MainWindow::showColumnMenu);
}

void MainWindow::showColumnMenu(const QPoint& position)
{
    // The menu lists the columns as they stand from left to right at the moment.
    const QHeaderView* header = m_grid->horizontalHeader();
    QList<QAction*> actions = m_columnMenu->actions();
    // Hidden columns keep a visual index too, so they appear in the menu at the place where they
    // would come back.
    std::stable_sort(actions.begin(), actions.end(), [header](const QAction* a, const QAction* b) {
        return header->visualIndex(a->data().toInt()) < header->visualIndex(b->data().toInt());
    });
    // Taking each action out and appending it again in sorted order leaves the whole menu sorted.
    // removeAction() does not delete the action, and the loop runs over a separate list, so
    // changing the menu meanwhile does no harm.
    for (QAction* action : actions) {
        m_columnMenu->removeAction(action);
        m_columnMenu->addAction(action);
    }
    updateColumnMenu();
    // For a header, which is a scroll area, the requested position is relative to the viewport, so
    // the viewport does the mapping to the screen.
    m_columnMenu->popup(header->viewport()->mapToGlobal(position));
}

// Runs when a menu entry is toggled. It applies the change to the header, then brings the menu and
// the stored list of hidden columns into line with it.
void MainWindow::setColumnShown(int column, bool shown)
{
    QHeaderView* header = m_grid->horizontalHeader();
    // True when the header already is as asked: for shown = true and a visible column, hidden is
    // false, which differs from true, so there is nothing to do.
    if (header->isSectionHidden(column) != shown)
        return;
    // With no column left there would be little header to right-click for getting one back. The
    // menu entry is already unchecked at this point, so the refresh has to check it again.
    if (!shown && header->count() - header->hiddenSectionCount() <= 1) {
        updateColumnMenu(); // the last visible column stays
        return;
    }
    if (!shown) {
        // A hidden section reports no width: its last one is written before it goes.
        saveGridLayout();
        // Hiding a section is reported as a resize to zero. The layout was saved just above, so
        // the flag keeps that report from starting another save.
        m_applyingLayout = true;
        header->hideSection(column);
        m_applyingLayout = false;
    } else {
        // Not covered by the flag: showing a section is reported as a resize, so the layout is
        // saved again once the timer runs out, now with this column's width.
        header->showSection(column);
    }
    updateColumnMenu();
    saveHiddenColumns();
}

void MainWindow::updateColumnMenu()
{
    const QHeaderView* header = m_grid->horizontalHeader();
    const bool lastOne = header->count() - header->hiddenSectionCount() <= 1;
    for (QAction* action : m_columnMenu->actions()) {
        const bool shown = !header->isSectionHidden(action->data().toInt());
        // Without the blocker, setChecked() would emit toggled and call back into setColumnShown()
        // from within the refresh.
        const QSignalBlocker quiet(action);
        action->setChecked(shown);
        // The entry of the one remaining visible column is greyed out. Once a second column is
        // shown, both can be unchecked again.
        action->setEnabled(!(shown && lastOne));
    }
}

void MainWindow::saveHiddenColumns()
{
    std::vector<int> hidden;
    for (int column = 0; column < SpotFieldCount; ++column)
        if (m_grid->horizontalHeader()->isSectionHidden(column))
            hidden.push_back(column);
    SpotGridLayout::saveHidden(m_services.settings, hidden);
}

void MainWindow::saveGridLayout()
{
    // The method is also called directly, for instance before a column is hidden. Stopping the
    // timer drops a pending save that this one makes needless.
    m_layoutSaveTimer.stop();
    const QHeaderView* header = m_grid->horizontalHeader();
    // A hidden column keeps the width it had when it was last shown.
    SpotGridLayout layout = SpotGridLayout::load(
        m_services.settings, [this](SpotField field) { return defaultColumnWidth(field); });
    for (int column = 0; column < SpotFieldCount; ++column) {
        // Stored per column as its place from the left, for hidden columns as well.
        // formatSpotGrid() turns this round into a list of columns by place. If column 2 stands
        // leftmost, positions[2] is 0.
        layout.positions[size_t(column)] = header->visualIndex(column);
        if (!header->isSectionHidden(column))
            layout.widths[size_t(column)] = header->sectionSize(column);
    }
    layout.save(m_services.settings);
}

void MainWindow::saveWindowPlace()
{
    WindowPositionStore::save(*this, windowSettingsName(), m_services.settings);
}

// ---- caption, propagation, transceiver link -------------------------------------------

void MainWindow::updateMainCaption()
{
    // Put together from scratch on each call, so any of the signals connected to it can trigger it
    // without saying what has changed.
    MainCaption caption;
    caption.version = versionString();
    caption.utcNow = m_services.clock.utcNow();
    caption.linkSuffix = MainCaption::linkSuffixFor(m_siblings.linkedCodes());
    caption.errorsLogged = m_services.errorLog.hasLogged();
    caption.errorLogPathname = m_services.errorLog.pathname();
    caption.logOpen = m_services.log.isLogOpen();
    caption.logSimpleName = m_services.log.logSimpleName();
    setWindowTitle(caption.text(m_services.locale.locale()));
}

void MainWindow::setCallsign(const QString& text)
{
    m_callsignEdit->setText(text);
}

void MainWindow::showPropagation()
{
    const Propagation& propagation = m_services.propagation;
    m_sfiEdit->setText(propagation.sfi());
    m_aIndexEdit->setText(propagation.a());
    m_kIndexEdit->setText(propagation.k());
    m_propagationFrame->setTitle(propagation.caption());
}

void MainWindow::followSiblingLinks()
{
    // The Freq, Telnet and Local buttons read the radio: they only make sense while its link is up.
    const bool up = m_siblings.isLinkUp(SiblingLinks::Sibling::TransceiverControl);
    m_frequencyFilterButton->setEnabled(up);
    m_telnetButton->setEnabled(up);
    m_localButton->setEnabled(up);
}

// ---- filters and sort orders ----------------------------------------------------------

void MainWindow::applyMainFilter(const FilterState::MainFilter& main)
{
    // The state must hold the new filter before apply() runs, because showFilterCaption(), called
    // by the applied signal, reads the caption from that state.
    m_services.filters.applyMain(main);
    m_services.gridFilter.apply(); // the caption and the current entry follow its signals
}

void MainWindow::afterMainFilterButton()
{
    // Selecting the text after a filter button lets the next callsign or entity be typed straight
    // over the old one.
    updateMainCaption();
    m_filterEdit->setFocus();
    m_filterEdit->selectAll();
}

void MainWindow::filterByField(bool dxcc)
{
    // Tests false while another handler holds the flag, and the click is then dropped, not queued.
    // It is declared before the cursor guard, so on the way out the cursor is restored first and
    // the flag released last.
    const BusyFlag::Hold hold(m_busy);
    if (!hold)
        return;
    // Blanks around a typed callsign would match nothing; a box of blanks is an empty box.
    const QString text = m_filterEdit->text().trimmed();
    // Call or DXCC with an empty box removes the main filter. This path returns before the
    // hourglass and before the focus moves to the box.
    if (text.isEmpty()) {
        applyMainFilter(FilterState::noMainFilter());
        return;
    }
    const auto restore = waitCursor();
    applyMainFilter(dxcc ? FilterState::byDxcc(text) : FilterState::byCallsign(text));
    afterMainFilterButton();
}

void MainWindow::filterByNeed()
{
    const BusyFlag::Hold hold(m_busy);
    if (!hold)
        return;
    const auto restore = waitCursor();
    applyMainFilter(FilterState::byNeed());
    afterMainFilterButton();
}

void MainWindow::filterByFrequency()
{
    const BusyFlag::Hold hold(m_busy);
    // The button is disabled while the link is down, but its state follows a signal, so the link
    // is asked again at the moment of the click.
    if (!hold || !m_siblings.isLinkUp(SiblingLinks::Sibling::TransceiverControl))
        return;
    // A frequency or range that is no number leaves the filter as it is.
    const std::optional<double> kHz =
        m_services.locale.parseUserNumber(m_siblings.transceiverFrequencyText().trimmed());
    const std::optional<double> range = m_services.parameters.freqFilterRange;
    if (!kHz || !range)
        return;
    // Building the filter can still fail for two readable numbers. The present filter then stays
    // in force, and since the hourglass starts only after all checks, a refused click shows none.
    const std::optional<FilterState::MainFilter> main = FilterState::byFrequency(*kHz, *range);
    if (!main)
        return;
    const auto restore = waitCursor();
    applyMainFilter(*main);
    afterMainFilterButton();
}

void MainWindow::clearMainFilter()
{
    const BusyFlag::Hold hold(m_busy);
    if (!hold)
        return;
    // Drops only the main filter. The text in the box is left alone, so Call or DXCC can apply it
    // again.
    applyMainFilter(FilterState::noMainFilter());
    updateMainCaption();
    if (m_filterEdit->isVisible())
        m_filterEdit->setFocus();
}

void MainWindow::showFilterCaption()
{
    m_filterFrame->setTitle(m_services.filters.caption());
}

void MainWindow::sortBy(SpotField field)
{
    const BusyFlag::Hold hold(m_busy);
    // No early return here, unlike in the other handlers: the click has already moved the radio
    // button's mark, so showSortField() must run even when the sort was refused.
    if (hold) {
        const auto restore = waitCursor();
        DisplayModel& model = m_services.displayModel;
        // With an open database the new order is queried at once and onRequeried() picks the
        // current entry. Without one, only the field is set and there is nothing to query.
        if (m_services.spotStore.isSpotDatabaseOpen())
            model.setSortOrder(field); // the current entry follows requeried()
        else
            model.setSortField(field);
    }
    // An ignored click must not leave its option checked.
    showSortField();
}

void MainWindow::showSortField()
{
    const SpotField field = m_services.displayModel.sortField();
    // The three options share a parent, so Qt treats them as one exclusive group and refuses to
    // uncheck the checked one. It is the call with true that moves the mark: going from Last to
    // Call, the third line checks Call and thereby unchecks Last.
    m_sortFirstRadio->setChecked(field == SpotField::FirstTime);
    m_sortLastRadio->setChecked(field == SpotField::LastTime);
    m_sortCallRadio->setChecked(field == SpotField::Callsign);
}

void MainWindow::onRequeried()
{
    // After a filter or sort change the newest entry is current, or the first in Callsign order.
    m_positioner->makeCurrent(m_services.displayModel.currentRowAfterRequery());
}

void MainWindow::navigate(int how)
{
    const BusyFlag::Hold hold(m_busy);
    if (!hold)
        return;
    const int rows = m_services.displayModel.rowCount();
    if (rows == 0)
        return;
    // Negative when no row is current. Previous then gives max(0, -2) = 0 and Next is sent to 0
    // explicitly, so both start at the first entry.
    const int current = m_positioner->currentRow();
    int row = 0;
    switch (how) {
    case ToFirst:
        row = 0;
        break;
    case ToLast:
        row = rows - 1;
        break;
    case ToPrevious:
        row = std::max(0, current - 1);
        break;
    case ToNext:
        // Stops at the end instead of wrapping: with 5 rows and row 4 current, min(4, 5) keeps row
        // 4.
        row = current < 0 ? 0 : std::min(rows - 1, current + 1);
        break;
    default:
        return;
    }
    m_positioner->makeCurrent(row);
}

// ---- spotting and picking an entry ----------------------------------------------------

void MainWindow::spotViaTelnet()
{
    const QString frequencyText = m_siblings.transceiverFrequencyText();
    QString text = m_callsignEdit->text().trimmed();
    // A blank means that notes follow the callsign, and those are sent as typed. CALL becomes
    // "CALL RTTY" in that mode, while "CALL up 2" stays. The result is written back to the box, so
    // a second press finds the blank and does not append the mode again.
    if (!text.contains(u' ') && m_siblings.transceiverModeText() == u"RTTY") {
        text += QStringLiteral(" RTTY");
        m_callsignEdit->setText(text);
    }
    const std::optional<double> kHz = m_services.locale.parseUserNumber(frequencyText.trimmed());
    // The number is read by the user's locale rules. If that works the cluster code composes the
    // spot from it; otherwise the line is put together here from the raw text.
    if (kHz)
        m_services.clusters.sendOutgoingSpot(*kHz, text);
    else // no readable frequency: it goes out as the link gave it
        m_services.clusters.outgoingSpotsConnection().transmit(QStringLiteral("DX ") + frequencyText + u' '
                                                               + text);
}

void MainWindow::recordLocalNote()
{
    // Made for this one click and gone when the handler returns; the frequency comes from the
    // sibling links, the callsign from the box.
    LocalNote note(m_services.spotQueue, m_services.spotParameters, m_siblings, m_services.clock,
                   m_services.locale);
    note.recordLocalNote(m_callsignEdit->text());
}

void MainWindow::onEntryClicked(const QModelIndex& index)
{
    if (isMinimized() || !index.isValid())
        return;
    actOnEntry(index.row());
}

void MainWindow::activateEntry(qint64 rowId)
{
    // The band map stays usable while this window is minimised.
    const int row = m_services.displayModel.rowOfRowId(rowId);
    // An id that has no row in the present display is ignored, leaving the callsign box and the
    // radio as they were.
    if (row < 0)
        return;
    m_positioner->makeCurrent(row);
    actOnEntry(row);
}

// Common end of a click in the grid and a pick from outside. It fills the callsign box, tunes the
// radio and then informs the logger or, without one, asks for the lookups itself.
void MainWindow::actOnEntry(int row)
{
    // Reads the text the grid displays, not the stored value, so the frequency arrives formatted
    // for the user's locale.
    const auto shown = [this, row](SpotField field) {
        return m_proxy->index(row, static_cast<int>(field)).data().toString();
    };
    QString frequency = shown(SpotField::Frequency);
    // With a comma as group separator, "14,025.0" becomes "14025.0"; the locale's decimal sign is
    // kept.
    frequency.remove(m_services.locale.locale().groupSeparator()); // the two leading spaces stay
    QString mode = shown(SpotField::Mode);
    const QString callsign = shown(SpotField::Callsign);
    // Filling the box means that Telnet, Local and the next spot action work on the entry just
    // picked.
    m_callsignEdit->setText(callsign);
    if (mode == u"SSB") {
        // The radio needs the sideband the band plan uses there.
        const std::optional<double> kHz = m_services.locale.parseUserNumber(frequency.trimmed());
        // The band table decides from the frequency; one that cannot be read is looked up as 0.
        // Modes other than SSB go to the radio as shown in the grid.
        mode = m_services.bandModes.modeOfFrequency(kHz.value_or(0.0));
    }
    m_siblings.sendTransceiverFreqMode(frequency, mode);
    // A linked logger gets just the callsign. The lookup and the QSL request are sent from here
    // only when no logger is linked.
    if (m_siblings.isLinkUp(SiblingLinks::Sibling::Logger)) {
        m_siblings.sendNewCallsign(callsign);
    } else {
        m_siblings.sendLookup(callsign);
        m_siblings.sendGetQslInfo(callsign);
    }
}

// ---- window events --------------------------------------------------------------------

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_callsignEdit && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Tests for Ctrl among the modifiers, so Ctrl+Shift+Delete clears the box too. Returning
        // true ends the event here; otherwise the line edit would go on to handle the key itself.
        if (key->key() == Qt::Key_Delete && (key->modifiers() & Qt::ControlModifier)) {
            m_callsignEdit->clear();
            m_callsignEdit->setFocus();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void MainWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Minimised and maximised windows keep their layout; the window's own growth is not
    // handled twice.
    if (m_ownResize || (windowState() & (Qt::WindowMinimized | Qt::WindowMaximized)))
        return;
    // May enlarge the window. The resize event this causes returns early because of m_ownResize,
    // and the outer call goes on to scroll and to save the final size.
    keepRowsVisible();
    // A smaller grid must still show the current entry.
    if (m_grid->currentIndex().isValid())
        m_grid->scrollTo(m_grid->currentIndex(), QAbstractItemView::EnsureVisible);
    // Reached only in the normal window state, so a maximised or minimised size is not written
    // from here.
    WindowPositionStore::save(*this, windowSettingsName(), m_services.settings);
}

void MainWindow::keepRowsVisible()
{
    const int rowHeight = m_grid->verticalHeader()->defaultSectionSize();
    const int shown = m_grid->viewport()->height();
    // Counts whole rows by integer division. With rows of 20 pixels, a view of 120 holds 6 and is
    // left alone; one of 110 holds 5 and is grown.
    if (rowHeight <= 0 || shown / rowHeight >= MinimumGridRows)
        return;
    // Continuing with 20 pixel rows and a view of 110: 7.5 * 20 = 150, less 110, gives 40 pixels
    // to add to the window's height. Half a pixel is cut off, so 21 pixel rows aim for 157.
    const int grow = int(SnapBackRows * rowHeight) - shown;
    // A visible window gets its resize event from within resize(), so the flag has to be set
    // before the call and cleared right after it.
    m_ownResize = true;
    resize(width(), height() + grow);
    m_ownResize = false;
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // The run ends with this window; its shutdown saves the grid layout and the window
    // position through saveGridLayout() and saveWindowPlace().
    Q_EMIT closing();
    event->accept();
}

// The font is needed in three places that do not follow one another: the view, the proxy's own row
// font, and the row height that keepRowsVisible() divides by. Column widths are left as they are.
void MainWindow::setGridFont(const QFont& font)
{
    m_grid->setFont(font);
    m_proxy->setRowFont(font);
    m_grid->verticalHeader()->setDefaultSectionSize(QFontMetrics(font).height() + 4);
}

} // namespace tallyburn
