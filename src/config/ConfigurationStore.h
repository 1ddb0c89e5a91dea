#pragma once

#include "config/ParameterSet.h"

#include <QSet>
#include <QString>

namespace tallyburn {

class ErrorLog;
class LocaleInfo;
class PasswordVault;
class SettingsStore;
struct Setting;

// Moves the parameter set to and from the settings store: the load and save sequences of the
// configuration, the cluster and IRC rows, and the first-run factory hosts. The windows and
// prompts are not here: where the first run must ask the operator, needsCallsign() and
// needsLocation() tell the session, which asks and then calls setupDefaultHosts().
//
// A stored location, outgoing row or check state that is not one is reported to the error
// log and the field keeps the value it had. A stored number of the spot, filter, cluster port
// or web fields that is none loads as no number, silently: its reader reports it at its use,
// as it reports an empty box. Spot limits are read in the user's number notation (`locale`).
class ConfigurationStore {
public:
    ConfigurationStore(SettingsStore& store, PasswordVault& vault, ParameterSet& parameters,
                       const LocaleInfo& locale, QString programFolder, ErrorLog* errorLog = nullptr);

    // "General": callsign, operator location, help browser.
    void loadGeneralSettings();
    void saveGeneralSettings();
    bool needsCallsign() const { return m_parameters.myCallsign.isEmpty(); }
    bool needsLocation() const { return m_parameters.operatorLocation == 0; }

    void loadSpotParameters();
    void saveSpotParameters();
    void loadFilterParameters();
    void saveFilterParameters();

    QString defaultSpotDatabasePathname() const;
    void loadSpotDatabasePathname();
    void saveSpotDatabasePathname();

    // "Display"/"ShowTooltips" and "ShowSlashedZero", and the three "WebServer" values.
    void loadDisplayParameters();
    void saveShowSlashedZero();
    void loadWebParameters();

    // The four cluster rows, "ClusterOutgoingSpots" and the IRC keys of section "Cluster".
    void loadClusterSettings();
    void saveClusterSettings();

    // Section "Transceiver": the source, rigctld's host and port. A source that is none of
    // "none", "sibling" and "rigctld" is the sibling; a port that is none falls back to 4532.
    // Both are logged.
    void loadTransceiverSettings();
    void saveTransceiverSettings();

    void setupDefaultHost(int row, const QString& address, int port, const QString& caption,
                          const QString& user, const QString& password, const QString& command);
    void setupDefaultHosts();

    int getOperatorLocationIndex() const { return m_parameters.operatorLocationIndex(); }
    QString operatorLocationName() const { return m_parameters.operatorLocationName(); }

private:
    QString readPassword(const Setting& setting);
    void savePassword(const Setting& setting, const QString& password);
    bool readCheckState(const Setting& setting, bool& field, const char* procedure);
    bool readIndex(const Setting& setting, int low, int high, int& field, const char* procedure);
    void saveCheckState(const Setting& setting, bool checked);
    void logError(int number, const char* procedure, const QString& description);

    SettingsStore& m_store;
    PasswordVault& m_vault;
    ParameterSet& m_parameters;
    const LocaleInfo& m_locale;
    QString m_programFolder;
    ErrorLog* m_errorLog;
    // Passwords stored in protected form that could not be opened at load: an untouched
    // (empty) field must not overwrite them at the next save.
    QSet<QString> m_unopenedPasswords;
};

} // namespace tallyburn
