#pragma once

#include "cluster/panes/PaneStyle.h"

#include <QColor>
#include <QWidget>

#include <memory>

class QTabWidget;

namespace tallyburn {

class ClusterSubsystem;
class ConfigDialogs;
class ConfigurationStore;
class DesktopShell;
class DisplayFontsTab;
class ExclusiveDialogs;
class GeneralTab;
class LocaleInfo;
class LogDatabaseModule;
class MessageGeneratorWindow;
class ParameterSet;
class SettingsStore;
class SpotColors;
class SpotDatabaseTab;
class SpotMaintenance;
class SpotStore;
class UserMessages;

// The configuration window. Its fields are the live parameter set: every edit lands in the
// ParameterSet at once, so the other subsystems read it at their next use. It is created
// hidden once the configuration is loaded and is only hidden when closed; each hide (and
// the shutdown) saves the spot and filter parameters, the callsign, the location and the
// window's place.
class ConfigurationWindow : public QWidget {
    Q_OBJECT
public:
    // The tabs in their order, as showConfig takes them.
    enum Tab { General = 0, SpotSources = 1, DisplayFonts = 2, SpotDatabase = 3 };

    // What the tabs edit and act on; every object outlives the window.
    struct Services {
        ParameterSet& parameters;
        SettingsStore& settings;
        // How the operator writes numbers: the limits are typed in the user's notation.
        const LocaleInfo& locale;
        ConfigurationStore& configuration;
        DesktopShell& desktop;
        // The program folder, where the file choosers start.
        QString home;
        SpotStore& spotStore;
        SpotMaintenance& maintenance;
        SpotColors& spotColors;
        ClusterSubsystem& clusters;
        // The award settings of the operator's log (digital DXCC).
        LogDatabaseModule& log;
    };

    ConfigurationWindow(const Services& services, UserMessages& messages, ConfigDialogs& dialogs,
                        QWidget* parent = nullptr);
    ~ConfigurationWindow() override;

    // Shows the window in normal state at its saved place (a visible window is only restored
    // from minimised) and, for a tab number 0..3, on that tab.
    void showConfig(int tab = -1);
    // Saves the spot and filter parameters, the window's place, the callsign and the location.
    void saveConfiguration();
    // The program is ending: the close box closes for real.
    void allowClose() { m_closingAllowed = true; }

    // The "Test" box of the General tab shows and hides it.
    void setMessageGenerator(MessageGeneratorWindow* generator);

    // Where the web server listens, or why it cannot, under the web frame's port.
    void showWebServerStatus(const QString& text);

    QColor selectedColor() const;
    // A file or font chooser of one of the tabs is open.
    bool isDialogBusy() const;

Q_SIGNALS:
    // The colours or fonts of the cluster windows changed; they apply the new style.
    void clusterStyleChanged(const tallyburn::PaneStyle& style);
    // The spot grid's font (the need colours go through SpotColors).
    void spotGridFontChanged(const QFont& font);
    // The Restart button of the web frame.
    void webRestartRequested();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void restorePlace();

    SettingsStore& m_settings;
    ConfigurationStore& m_configuration;
    // The tabs' dialogs, one at a time.
    std::unique_ptr<ExclusiveDialogs> m_dialogs;

    QTabWidget* m_tabs = nullptr;
    GeneralTab* m_generalTab = nullptr;
    DisplayFontsTab* m_displayFontsTab = nullptr;
    SpotDatabaseTab* m_databaseTab = nullptr;

    bool m_closingAllowed = false;
    bool m_shown = false;
};

} // namespace tallyburn
