#pragma once

#include "config/ui/ConfigurationTab.h"

#include <optional>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tallyburn {

class ConfigDialogs;
class ConfigurationStore;
class DesktopShell;
class LocaleInfo;
class LogDatabaseModule;
class ParameterSet;
class SettingsStore;
class SpotMaintenance;
class SpotStore;
class UserMessages;

// The "Spot Database" tab of the configuration window: the spot parameters, how new spots
// are checked against the log's awards, the database file, its size control and the web
// server.
class SpotDatabaseTab : public ConfigurationTab {
    Q_OBJECT
public:
    // What the tab edits and acts on; every object outlives the tab.
    struct Services {
        ParameterSet& parameters;
        SettingsStore& settings;
        // How the operator writes numbers: the limits are typed in the user's notation.
        const LocaleInfo& locale;
        ConfigurationStore& configuration;
        DesktopShell& desktop;
        // The program folder, where the database chooser starts the first time.
        QString home;
        SpotStore& spotStore;
        SpotMaintenance& maintenance;
        LogDatabaseModule& log;
    };

    SpotDatabaseTab(const Services& services, UserMessages& messages, ConfigDialogs& dialogs,
                    QWidget* parent = nullptr);

    // The Open/Create button of the spot database frame.
    void openOrCreateSpotDatabase();
    // Under the web frame's port: where the server listens, or why it cannot.
    void showWebServerStatus(const QString& text);

Q_SIGNALS:
    // The Restart button of the web frame.
    void webRestartRequested();

private:
    void onPathnameChanged(const QString& text);
    void updateOpenCreateButton();
    void selectSpotDatabase();
    void prune();
    void clearDatabase();

    Services m_services;
    ParameterSet& m_parameters;
    UserMessages& m_messages;
    ConfigDialogs& m_dialogs;

    QLineEdit* m_pathname = nullptr;
    QPushButton* m_openButton = nullptr;
    QGroupBox* m_sizeFrame = nullptr;
    // Inside a drain pass: the newest count announced (-1 for none yet).
    std::optional<qint64> m_countInPass;
    QLineEdit* m_pruneDate = nullptr;
    QLabel* m_pruneResult = nullptr;
    QLabel* m_webStatus = nullptr;
};

} // namespace tallyburn
