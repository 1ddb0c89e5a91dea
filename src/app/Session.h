#pragma once

#include "common/ProgramFolders.h"
#include "config/ParameterSet.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <array>

#include <memory>
#include <optional>

namespace tallyburn {

class BandModeTable;
class Clock;
class ClusterIncoming;
class ClusterSubsystem;
class ConfigurationStore;
class DesktopShell;
class DisplayModel;
class DocumentOpener;
class DxccResolver;
class ErrorLog;
class ExpansionEngine;
class FilterState;
class GridFilter;
class IrcConnection;
class FirstRunPrompts;
class LocaleInfo;
class LogDatabaseModule;
class LogSpotAnnotator;
class MacroStore;
class MessageExpansionErrors;
class ParameterSet;
class ParameterSetSpotParameters;
class PasswordVault;
class Propagation;
class SettingsStore;
class SourceStatus;
class AlertEngine;
class CommandServer;
class DBusSiblingLinks;
class RigctldTransceiver;
class SiblingLinks;
class SpotMaintenance;
class SpotColors;
class SpotParameters;
class SpotQueue;
class SpotRecorder;
class SpotStore;
class UserMessages;
class WebServer;
class WebSpotSource;

// Owns the subsystems of one run and brings them up and down in their fixed order. The GUI
// and a headless run both drive the same object; the GUI adds its windows when it is told
// that a step has been reached. Subsystems that do not exist yet have their place in the
// order and nothing in it.
class Session : public QObject {
    Q_OBJECT
public:
    enum class StartupStep {
        WindowState = 1,
        Separators,
        ErrorLog,
        MainWindowPosition,
        ClusterSubsystem,
        SpotDatabaseModule,
        OpenSpotDatabase,
        LoadFilters,
        InitializeLog,
        OpenDxccDatabase,
        WebServer,
        ConfigurationLoaded,
        Tooltips,
        OriginNames,
        TransceiverButtons,
        SiblingLinks,
        CommandServer,
        LastSortOrder,
        ClockStarted,
    };
    Q_ENUM(StartupStep)
    enum class ShutdownStep {
        TestGenerator = 1,
        SaveFilters,
        SiblingLinks,
        ClusterSubsystem,
        CloseSpotDatabase,
        Configuration,
        GridLayout,
        CloseLog,
        MainWindowPosition,
        LogShutdown,
    };
    Q_ENUM(ShutdownStep)

    Session(ProgramFolders folders, const Clock& clock, UserMessages& messages, FirstRunPrompts& prompts,
            DocumentOpener* opener = nullptr, QObject* parent = nullptr);
    ~Session() override;

    // Runs the start-up sequence. False when the program must end; exitCode() says how.
    bool start();
    // Runs the shutdown sequence once; later calls do nothing.
    void shutdown();
    int exitCode() const { return m_exitCode; }
    bool isRunning() const { return m_started && !m_stopped; }

    // The subsystems, for the composition of a run (the windows' services in app/ui, main)
    // and for tests. No subsystem is handed the session: each gets what it uses through its
    // constructor.
    const ProgramFolders& folders() const { return m_folders; }
    const Clock& clock() const { return m_clock; }
    ErrorLog& errorLog() { return *m_errorLog; }
    LocaleInfo& locale() { return *m_locale; }
    SettingsStore& settings() { return *m_settings; }
    ParameterSet& parameters() { return *m_parameters; }
    ConfigurationStore& configuration() { return *m_configuration; }
    SpotStore& spotStore() { return *m_spotStore; }
    SpotQueue& spotQueue() { return *m_queue; }
    // Prune, clear and award updates of the spot database.
    SpotMaintenance& maintenance() { return *m_maintenance; }
    FilterState& filters() { return *m_filters; }
    // The three need colours of the grid: loaded at start-up, saved at shutdown.
    SpotColors& spotColors() { return *m_spotColors; }
    // The live spot parameters (operator callsign and area among them), as the local note reads them.
    const SpotParameters& spotParameters() const;
    DisplayModel& displayModel() { return *m_model; }
    ExpansionEngine& expansion() { return *m_expansion; }
    // The sixteen macros: every edit saved at once, title changes announced to the windows.
    MacroStore& macros() { return *m_macros; }
    DesktopShell& desktop() { return *m_desktop; }
    DxccResolver& dxcc() { return *m_dxcc; }
    LogDatabaseModule& log() { return *m_log; }
    BandModeTable& bandModes() { return *m_bandModes; }
    Propagation& propagation() { return *m_propagation; }
    ClusterSubsystem& clusters() { return *m_clusters; }
    // The links to the sibling programs: the recorder and the resolver use them, and so do
    // the windows.
    SiblingLinks& siblingLinks() { return *m_siblingLinks; }
    // What the siblings may ask of this program.
    CommandServer& commandServer() { return *m_commandServer; }
    // The spot page's HTTP server, listening from the WebServer step to the shutdown.
    WebServer& webServer() { return *m_webServer; }
    // What slot 0..3 receives, as lines for its pane and spots for the queue.
    ClusterIncoming& clusterIncoming(int slot) { return *m_clusterIncoming[size_t(slot)]; }
    // The IRC spotting channel: its spots go to the queue and its WWV bulletins to the
    // propagation display like a cluster's.
    IrcConnection& irc() { return *m_irc; }

    // The spot date pattern read at start-up: how the sources write a spot's date.
    QString spotDatePattern() const { return m_spotDatePattern; }

    // The combined filter (main filter and the three window filters) on the grid.
    GridFilter& gridFilter() { return *m_gridFilter; }
    // The alert rules of section [Alerts], fired on every recorded or changed entry; a run
    // connects what it fires to the desktop's notifications or to standard output.
    AlertEngine& alerts() { return *m_alerts; }
    // Where each spot source stands, the recent and total counts of spots, and the warning
    // of the main window's status bar.
    SourceStatus& sourceStatus() { return *m_sourceStatus; }

    void setClockInterval(int ms) { m_clockTimer.setInterval(ms); }

Q_SIGNALS:
    void startupStepReached(tallyburn::Session::StartupStep step);
    void shutdownStepReached(tallyburn::Session::ShutdownStep step);
    // Every second; `first` on the first tick, where the clusters marked for automatic
    // connection are connected.
    void clockTicked(bool first);

private:
    // The origin-area label of a spotting station, as the cluster and IRC parsers give it.
    QString originLabelOf(const QString& spotter) const;
    void step(StartupStep s) { Q_EMIT startupStepReached(s); }
    void step(ShutdownStep s) { Q_EMIT shutdownStepReached(s); }
    bool loadConfiguration();
    // Links the radio through the transceiver source of the parameters (at the links step
    // and whenever the configuration changes it afterwards): the old source's link is torn
    // down, the new one opened, and a changed choice saved. Nothing happens while the
    // source, host and port stay as they are.
    void applyTransceiverSource();
    bool openDxccDatabase();
    void startClusterSubsystem();
    void prepareSpotDatabaseFile();
    void loadFilters();
    void saveFilters();
    void onClockTimer();
    // The status of the sources, the counts and the warning follow the subsystems.
    void connectSourceStatus();

    ProgramFolders m_folders;
    const Clock& m_clock;
    UserMessages& m_messages;
    FirstRunPrompts& m_prompts;

    std::unique_ptr<ErrorLog> m_errorLog;
    std::unique_ptr<LocaleInfo> m_locale;
    std::unique_ptr<SettingsStore> m_settings;
    std::unique_ptr<PasswordVault> m_vault;
    std::unique_ptr<ParameterSet> m_parameters;
    std::unique_ptr<ConfigurationStore> m_configuration;
    std::unique_ptr<DocumentOpener> m_ownOpener;
    std::unique_ptr<DesktopShell> m_desktop;
    std::unique_ptr<MessageExpansionErrors> m_expansionErrors;
    std::unique_ptr<ExpansionEngine> m_expansion;
    std::unique_ptr<MacroStore> m_macros;
    std::unique_ptr<SpotStore> m_spotStore;
    std::unique_ptr<ParameterSetSpotParameters> m_spotParameters;
    // Before the links, which read it until they go.
    std::unique_ptr<RigctldTransceiver> m_rigctld;
    // The source, host and port the links follow now; empty before the links step.
    std::optional<TransceiverFields> m_appliedTransceiver;
    std::unique_ptr<DBusSiblingLinks> m_dbusLinks;
    SiblingLinks* m_siblingLinks = nullptr;
    std::unique_ptr<DxccResolver> m_dxcc;
    std::unique_ptr<LogDatabaseModule> m_log;
    std::unique_ptr<LogSpotAnnotator> m_annotator;
    std::unique_ptr<SpotRecorder> m_recorder;
    std::unique_ptr<SpotQueue> m_queue;
    std::unique_ptr<SpotMaintenance> m_maintenance;
    std::unique_ptr<CommandServer> m_commandServer;
    std::unique_ptr<FilterState> m_filters;
    std::unique_ptr<SpotColors> m_spotColors;
    std::unique_ptr<DisplayModel> m_model;
    std::unique_ptr<GridFilter> m_gridFilter;
    std::unique_ptr<AlertEngine> m_alerts;
    std::unique_ptr<BandModeTable> m_bandModes;
    std::unique_ptr<Propagation> m_propagation;
    std::unique_ptr<ClusterSubsystem> m_clusters;
    std::array<std::unique_ptr<ClusterIncoming>, 4> m_clusterIncoming;
    std::unique_ptr<WebSpotSource> m_webSource;
    std::unique_ptr<WebServer> m_webServer;
    std::unique_ptr<IrcConnection> m_irc;
    std::unique_ptr<SourceStatus> m_sourceStatus;

    QTimer m_clockTimer;
    QString m_spotDatePattern;
    bool m_firstTick = true;
    bool m_started = false;
    bool m_stopped = false;
    int m_exitCode = 0;
};

} // namespace tallyburn
