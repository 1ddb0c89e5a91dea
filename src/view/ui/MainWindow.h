#pragma once

#include "spots/SpotRecord.h"
#include "view/BusyFlag.h"
#include "view/FilterBoxSet.h"
#include "view/FilterState.h"

#include <QTimer>
#include <QWidget>

class QAbstractButton;
class QGroupBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QTableView;
class QToolButton;

namespace tallyburn {

class BandModeTable;
class Clock;
class ClusterSubsystem;
class DesktopShell;
class DisplayModel;
class ErrorLog;
class GridFilter;
class LocaleInfo;
class LogDatabaseModule;
class ParameterSet;
class Propagation;
class SettingsStore;
class SpotColors;
class SpotParameters;
class SpotQueue;
class SpotStore;
class SiblingLinks;
class SourceStatus;
class SourceStatusBar;
class RepaintLimiter;
class SpotGridPositioner;
class SpotGridProxy;

// The main window: the spot grid coloured by need, the latest propagation report, the
// clock and the program's state in the caption, the filter and sort controls, the
// buttons that spot a station or tune the radio to one, and the status bar of the spot
// sources.
//
// The filter windows, the configuration window and the alert rules belong to others: this
// window asks for them with filterWindowRequested, configRequested and alertRulesRequested.
class MainWindow : public QWidget {
    Q_OBJECT
public:
    // What the window shows and acts on; every object outlives the window.
    struct Services {
        SettingsStore& settings;
        const LocaleInfo& locale;
        const Clock& clock;
        ErrorLog& errorLog;
        const ParameterSet& parameters;
        DesktopShell& desktop;
        const SpotStore& spotStore;
        SpotQueue& spotQueue;
        const SpotParameters& spotParameters;
        FilterState& filters;
        GridFilter& gridFilter;
        DisplayModel& displayModel;
        SpotColors& spotColors;
        const Propagation& propagation;
        const BandModeTable& bandModes;
        ClusterSubsystem& clusters;
        LogDatabaseModule& log;
        const SourceStatus& sourceStatus;
    };

    MainWindow(const Services& services, SiblingLinks& siblings, QWidget* parent = nullptr);
    ~MainWindow() override;

    QTableView* grid() const { return m_grid; }
    // The grid's font, chosen in the configuration window: rows and their heights follow it.
    void setGridFont(const QFont& font);

public Q_SLOTS:
    // The caption: version, UTC clock, linked siblings, and the award or error note.
    void updateMainCaption();
    // Other programs fill the callsign box through the command server.
    void setCallsign(const QString& text);
    // A call clicked in the band map: its entry becomes current in the grid and is acted on
    // as a click on its row is.
    void activateEntry(qint64 rowId);
    // Column positions and widths, after a move or resize and at shutdown.
    void saveGridLayout();
    void saveWindowPlace();

Q_SIGNALS:
    // The Band, Mode or Origin button: show that filter window in its normal state.
    void filterWindowRequested(tallyburn::FilterKind kind);
    // The Config button: the configuration window on its "Spot Database" tab.
    void configRequested();
    // The Band Map button.
    void bandMapRequested();
    // The Alerts button: the alert rules dialog.
    void alertRulesRequested();
    // The operator closed the window: the run ends.
    void closing();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    QGroupBox* buildPropagationFrame();
    QGroupBox* buildSpotFrame();
    QGroupBox* buildSortFrame();
    QGroupBox* buildFilterFrame();
    QToolButton* navigationButton(const QString& name, int how, int standardIcon, const QString& tip);
    QPushButton* button(const QString& name, const QString& caption, const QString& tip);

    void formatSpotGrid();
    int defaultColumnWidth(SpotField field) const;
    int cellMargin() const;
    void buildColumnMenu();
    void showColumnMenu(const QPoint& position);
    void setColumnShown(int column, bool shown);
    void updateColumnMenu();
    void saveHiddenColumns();
    void showPropagation();
    void followSiblingLinks();

    void applyMainFilter(const FilterState::MainFilter& main);
    void afterMainFilterButton();
    void filterByField(bool dxcc);
    void filterByNeed();
    void filterByFrequency();
    void clearMainFilter();
    void showFilterCaption();
    void sortBy(SpotField field);
    void showSortField();
    void onRequeried();
    void navigate(int how);

    void spotViaTelnet();
    void recordLocalNote();
    void onEntryClicked(const QModelIndex& index);
    void actOnEntry(int row);
    void keepRowsVisible();

    Services m_services;
    SiblingLinks& m_siblings;

    QGroupBox* m_propagationFrame = nullptr;
    QLineEdit* m_sfiEdit = nullptr;
    QLineEdit* m_aIndexEdit = nullptr;
    QLineEdit* m_kIndexEdit = nullptr;
    QPushButton* m_telnetButton = nullptr;
    QLineEdit* m_callsignEdit = nullptr;
    QPushButton* m_localButton = nullptr;
    QTableView* m_grid = nullptr;
    // The grid header's context menu: one checkable action per column, its data the column.
    QMenu* m_columnMenu = nullptr;
    SpotGridProxy* m_proxy = nullptr;
    SpotGridPositioner* m_positioner = nullptr;
    // Recording changes the grid at most at a display rate.
    RepaintLimiter* m_gridRepaints = nullptr;
    QRadioButton* m_sortFirstRadio = nullptr;
    QRadioButton* m_sortLastRadio = nullptr;
    QRadioButton* m_sortCallRadio = nullptr;
    QGroupBox* m_filterFrame = nullptr;
    QLineEdit* m_filterEdit = nullptr;
    QPushButton* m_frequencyFilterButton = nullptr;
    SourceStatusBar* m_statusBar = nullptr;

    BusyFlag m_busy;
    // Set while the window changes its own size, so that change is not handled again.
    bool m_ownResize = false;
    // Set while columns are laid out from the settings, so that is not saved back at once.
    bool m_applyingLayout = false;
    // A drag of a column edge reports every pixel: the layout is written once it settles.
    QTimer m_layoutSaveTimer;
};

} // namespace tallyburn
