#pragma once

#include <QStringList>
#include <QWidget>

class QMenu;
class QToolButton;

namespace tallyburn {

class BandMapView;
class BandModeTable;
class Clock;
class DisplayModel;
class FilterState;
class GridFilter;
class LocaleInfo;
class SettingsStore;
class SiblingLinks;
class SpotColors;

// The band map: the entries the main window's filter lets through, by band on frequency
// scales (BandMapView), under a Bands menu that picks the columns. Until the operator ticks
// bands there, the columns follow the bands checked in the band filter; the ticks are kept in
// section [BandMap], with the minutes after which a call is drawn faint and whether the window
// was open at the end of the last run. Its place is kept in section "Windows" as "BandMapUI".
class BandMapWindow : public QWidget {
    Q_OBJECT
public:
    // Every object outlives the window.
    struct Services {
        SettingsStore& settings;
        const LocaleInfo& locale;
        const Clock& clock;
        const DisplayModel& displayModel;
        const FilterState& filters;
        const GridFilter& gridFilter;
        const BandModeTable& bandModes;
        const SpotColors& spotColors;
    };

    BandMapWindow(const Services& services, const SiblingLinks& siblings, QWidget* parent = nullptr);
    ~BandMapWindow() override;

    BandMapView* view() const { return m_view; }
    // The bands the columns stand for, and whether they follow the band filter.
    QStringList bands() const { return m_bands; }
    bool followsBandFilter() const { return m_following; }
    // Ticks the bands (at least one) and keeps them; the band filter is no longer followed.
    void tickBands(const QStringList& bands);
    // The columns follow the band filter again.
    void followBandFilter();

    // At shutdown: the place, and whether the window is open.
    void saveWindowPlace();
    // Shows the window when it was open at the end of the last run.
    void showIfOpenLastRun();

public Q_SLOTS:
    // The main window's Band Map button: the window in its normal state, in front.
    void present();
    void refreshAges();

Q_SIGNALS:
    // The operator clicked a call: the entry's rowid.
    void entryClicked(qint64 rowId);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenu();
    void showBands(const QStringList& bands);
    void followFilterChange();
    void onBandToggled();

    Services m_services;
    BandMapView* m_view = nullptr;
    QToolButton* m_bandsButton = nullptr;
    QMenu* m_bandMenu = nullptr;
    QStringList m_bands;
    bool m_following = true;
    bool m_placed = false;
};

} // namespace tallyburn
