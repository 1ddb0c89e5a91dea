/*
 * Wires the subsystems of one run together in the constructor, then brings them up in start() and
 * down in shutdown(). Received text flows from a cluster slot or IRC through a parser into the
 * shared spot queue, on to the recorder and into the spot store, whose signals feed the grid
 * model, the alert engine and the source status. Both sequences announce their stages through
 * step(), so listeners can act at a known point. The flags m_started and m_stopped keep either
 * sequence from running twice, and a start that fails leaves shutdown() with nothing to do.
 */
#include "app/Session.h"

#include "alerts/AlertEngine.h"
#include "alerts/AlertRule.h"
#include "app/CommandServer.h"
#include "cluster/ClusterConnection.h"
#include "cluster/ClusterServices.h"
#include "cluster/ClusterSubsystem.h"
#include "cluster/parsing/BandModeTable.h"
#include "cluster/parsing/ClusterIncoming.h"
#include "cluster/parsing/Propagation.h"
#include "common/Clock.h"
#include "common/DesktopShell.h"
#include "common/ErrorLog.h"
#include "common/HostEndpoint.h"
#include "common/LocaleInfo.h"
#include "common/ProgramFolders.h"
#include "common/UserMessages.h"
#include "common/XdgDocumentOpener.h"
#include "config/ConfigurationStore.h"
#include "config/FirstRunPrompts.h"
#include "config/ParameterSet.h"
#include "config/PasswordVault.h"
#include "config/SettingsKeys.h"
#include "config/SettingsStore.h"
#include "irc/IrcConnection.h"
#include "knowledge/dxcc/DxccDatabaseLocator.h"
#include "knowledge/dxcc/DxccResolver.h"
#include "knowledge/log/LogDatabaseModule.h"
#include "knowledge/log/LogSpotAnnotator.h"
#include "links/DBusSiblingLinks.h"
#include "links/RigctldTransceiver.h"
#include "macros/ExpansionEngine.h"
#include "macros/MacroStore.h"
#include "macros/MessageExpansionErrors.h"
#include "spots/ParameterSetSpotParameters.h"
#include "spots/SpotMaintenance.h"
#include "spots/SpotQueue.h"
#include "spots/SpotRecorder.h"
#include "spots/SpotStore.h"
#include "view/DisplayModel.h"
#include "view/FilterState.h"
#include "view/GridFilter.h"
#include "view/SourceStatus.h"
#include "view/SpotColors.h"
#include "web/WebServer.h"
#include "web/WebSpotSource.h"

#include <QDBusConnection>
#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>

namespace tallyburn {

namespace {

// Exit code of a run that could not start for want of an answer only the operator can give.
constexpr int ExitNoOperator = 2;
// Exit code of a run that ended because the DXCC database is missing.
constexpr int ExitNoDxccDatabase = 3;
// Error number of a rigctld address that names no host or no port.
constexpr int kIllegalRigctldAddress = 380;

} // namespace

// Objects are built in the order in which they need each other, since most constructors here take
// references to earlier ones. Destruction follows the reverse of the declaration order in the
// header, not the order here, so a new member has to be placed with care in both.
Session::Session(ProgramFolders folders, const Clock& clock, UserMessages& messages, FirstRunPrompts& prompts,
                 DocumentOpener* opener, QObject* parent)
    : QObject(parent), m_folders(std::move(folders)), m_clock(clock), m_messages(messages), m_prompts(prompts)
{
    // The folder has to exist before ErrorLog.txt can be created in it. From here on only
    // m_folders may be read, because the parameter has been moved from.
    QDir().mkpath(m_folders.home);
    m_errorLog = std::make_unique<ErrorLog>(m_folders.home + QStringLiteral("/ErrorLog.txt"), m_clock);
    m_locale = std::make_unique<LocaleInfo>();
    m_settings = std::make_unique<SettingsStore>(m_folders.configRoot, m_errorLog.get());
    // The key file lies in the folder that the settings store reports, so the store must be built
    // first.
    m_vault = std::make_unique<PasswordVault>(QDBusConnection::sessionBus(),
                                              m_settings->suiteFolder() + QStringLiteral("/Tallyburn.key"));
    m_parameters = std::make_unique<ParameterSet>();
    m_configuration = std::make_unique<ConfigurationStore>(*m_settings, *m_vault, *m_parameters, *m_locale,
                                                           m_folders.home, m_errorLog.get());
    m_macros = std::make_unique<MacroStore>(*m_settings, *m_errorLog);
    // An opener passed in is only borrowed and must outlive the session. Without one the session
    // makes and owns its own, and the pointer is redirected so that the dereference below is valid
    // in both cases.
    if (!opener) {
        m_ownOpener = std::make_unique<XdgDocumentOpener>();
        opener = m_ownOpener.get();
    }
    m_desktop = std::make_unique<DesktopShell>(m_folders.home, *m_errorLog, m_messages, *opener);
    m_expansionErrors = std::make_unique<MessageExpansionErrors>(m_messages, m_errorLog.get());
    m_expansion = std::make_unique<ExpansionEngine>(*m_parameters, m_clock, *m_expansionErrors,
                                                    m_folders.home, m_errorLog.get());

    m_spotStore = std::make_unique<SpotStore>(*m_errorLog);
    m_spotParameters = std::make_unique<ParameterSetSpotParameters>(*m_parameters);
    // The siblings are reached over the session bus; until the links step of the start-up
    // every link is down, so the Freq, Telnet and Local buttons start disabled.
    m_dbusLinks = std::make_unique<DBusSiblingLinks>(QDBusConnection::sessionBus());
    // The same object seen through its interface, not a second owner. The resolver and the
    // recorder get this view, while the command server and the start-up need the concrete D-Bus
    // class.
    m_siblingLinks = m_dbusLinks.get();
    m_dxcc = std::make_unique<DxccResolver>(*m_errorLog, *m_siblingLinks);
    // The prefix-display program shares its SpotPrefix with the resolver.
    connect(m_siblingLinks, &SiblingLinks::spotPrefixAnnounced, this,
            [this](const QString& prefix) { m_dxcc->setSpotPrefix(prefix); });
    m_log = std::make_unique<LogDatabaseModule>(*m_settings, *m_errorLog);
    m_annotator = std::make_unique<LogSpotAnnotator>(*m_log, m_dxcc.get());
    m_recorder = std::make_unique<SpotRecorder>(*m_spotStore, *m_annotator, *m_siblingLinks,
                                                *m_spotParameters, m_clock, *m_errorLog, *m_locale);
    m_queue = std::make_unique<SpotQueue>(*m_errorLog);
    // The queue holds a plain pointer to the recorder. The header declares the queue after the
    // recorder, so the queue is destroyed first and never outlives its sink.
    m_queue->setSink(m_recorder.get());
    m_maintenance =
        std::make_unique<SpotMaintenance>(*m_spotStore, *m_locale, m_messages, *m_errorLog, m_queue.get());
    m_commandServer = std::make_unique<CommandServer>(QDBusConnection::sessionBus(), *m_log, *m_maintenance,
                                                      *m_dbusLinks, *m_errorLog);
    m_filters = std::make_unique<FilterState>();
    m_spotColors = std::make_unique<SpotColors>(*m_settings);
    // The model starts on an invalid database handle and gets a real one only when the store
    // reports entriesReset with a database open.
    m_model = std::make_unique<DisplayModel>(QSqlDatabase(), m_errorLog.get());
    m_gridFilter = std::make_unique<GridFilter>(*m_filters, *m_model, *m_spotStore);

    // The path of a newly created database becomes the current parameter and is saved at once, not
    // at shutdown, so that the next run finds the file even if this one ends abruptly.
    connect(m_spotStore.get(), &SpotStore::spotDatabaseCreated, this, [this](const QString& pathname) {
        m_parameters->spotDatabasePathname = pathname;
        m_configuration->saveSpotDatabasePathname();
    });
    // Qt calls the slots of one signal in the order of their connection, so the model hears of an
    // entry before the alert engine and the source status, which are connected later.
    connect(m_spotStore.get(), &SpotStore::entryAdded, m_model.get(), &DisplayModel::onEntryAdded);
    connect(m_spotStore.get(), &SpotStore::entryChanged, m_model.get(), &DisplayModel::onEntryChanged);
    connect(m_spotStore.get(), &SpotStore::noticesAboutToBePublished, m_model.get(),
            &DisplayModel::beginBatch);
    connect(m_spotStore.get(), &SpotStore::noticesPublished, m_model.get(), &DisplayModel::endBatch);
    m_alerts = std::make_unique<AlertEngine>(m_clock);
    connect(m_spotStore.get(), &SpotStore::entryAdded, m_alerts.get(), &AlertEngine::onEntryAdded);
    connect(m_spotStore.get(), &SpotStore::entryChanged, m_alerts.get(), &AlertEngine::onEntryChanged);
    connect(m_spotStore.get(), &SpotStore::entriesReset, m_alerts.get(), &AlertEngine::onEntriesReset);
    // The grid reads through the store's connection: it lets go before the store closes it,
    // and shows the rows again once a database is open.
    connect(m_spotStore.get(), &SpotStore::aboutToClose, this,
            [this] { m_model->setDatabase(QSqlDatabase()); });
    // A reset can also arrive while no database is open, and then the model keeps its empty
    // handle. Otherwise the handle is replaced before the model is told of the reset, so that it
    // reads the rows through the new connection.
    connect(m_spotStore.get(), &SpotStore::entriesReset, this, [this] {
        if (!m_spotStore->isSpotDatabaseOpen())
            return;
        // The argument false makes Qt look the connection up by name without trying to open it;
        // opening stays with the store.
        m_model->setDatabase(QSqlDatabase::database(m_spotStore->connectionName(), false));
        m_model->onEntriesReset();
    });

    m_bandModes = std::make_unique<BandModeTable>();
    m_propagation = std::make_unique<Propagation>(*m_settings, *m_locale);
    m_clusters = std::make_unique<ClusterSubsystem>(ClusterServices{
        *m_parameters, *m_expansion, *m_errorLog, m_messages, m_clock, m_folders.home, m_locale->locale()});
    // One parser for each of the slots 0 to 3, all feeding the same queue, propagation display and
    // band table. The loop runs over the array in the header, so the array's size decides how many
    // slots get a parser.
    for (int slot = 0; slot < int(m_clusterIncoming.size()); ++slot) {
        auto incoming = std::make_unique<ClusterIncoming>(slot, *m_parameters, *m_bandModes, *m_locale,
                                                          m_clock, *m_errorLog);
        incoming->setSpotQueue(m_queue.get());
        incoming->setPropagation(m_propagation.get());
        // The lookup goes through the session each time it is called, so its answer follows the
        // DXCC data and SpotPrefix of that moment rather than those of construction, when no
        // database is open yet.
        incoming->setOriginLookup([this](const QString& spotter) { return originLabelOf(spotter); });
        ClusterConnection& connection = m_clusters->connection(slot);
        // The plain pointer is taken before the unique_ptr is moved into the array. The move
        // leaves the object at its address, so the handler and the connections below stay valid.
        ClusterIncoming* sink = incoming.get();
        connection.setIncomingTextHandler(
            [sink](const QByteArray& bytes) { return sink->processIncoming(QByteArrayView(bytes)); });
        // A slot that stopped reading for want of queue room goes on as the queue drains.
        connect(m_queue.get(), &SpotQueue::roomAvailable, &connection, &ClusterConnection::resumeReading);
        // Text from the node is what tells the supervisor that the link lives.
        connect(sink, &ClusterIncoming::textArrived, &connection, &ClusterConnection::touchLink);
        connect(&connection, &ClusterConnection::connected, sink, &ClusterIncoming::startConnection);
        m_clusterIncoming[size_t(slot)] = std::move(incoming);
    }
    m_irc = std::make_unique<IrcConnection>(IrcServices{*m_parameters, *m_errorLog, m_messages, m_clock,
                                                        *m_bandModes, *m_locale, m_folders.home,
                                                        m_locale->locale()});
    // IRC spots enter the same queue as those of the clusters, and so take the same path through
    // the recorder into the store.
    m_irc->setSpotQueue(m_queue.get());
    m_irc->setPropagation(m_propagation.get());
    m_irc->setOriginLookup([this](const QString& spotter) { return originLabelOf(spotter); });
    // Unchecking IRC in the configuration ends the link; the supervision leaves it closed
    // until IRC is enabled again.
    connect(m_parameters.get(), &ParameterSet::changed, m_irc.get(), [this] {
        if (!m_parameters->irc.enabled)
            m_irc->disable();
    });
    // Automatic connecting waits for the first tick instead of running inside start(). The timer
    // is started as the last act of the start-up, so the database, filters and DXCC data have had
    // their turn before the first node is called.
    connect(this, &Session::clockTicked, m_clusters.get(), [this](bool first) {
        m_clusters->updateCaptions();
        if (first)
            m_clusters->autoConnectAll();
    });

    m_webSource = std::make_unique<WebSpotSource>(
        WebSpotSource::Services{*m_model, *m_propagation, *m_parameters, m_clock, *m_locale});
    m_webServer = std::make_unique<WebServer>(*m_parameters, *m_webSource, *m_errorLog, m_messages);

    // This needs the store, queue, clusters and IRC link to exist already, as it connects to each
    // of them.
    connectSourceStatus();

    // Only the interval is set here; start() sets the timer running, and setClockInterval() may
    // choose another pace before that.
    m_clockTimer.setInterval(1000);
    connect(&m_clockTimer, &QTimer::timeout, this, &Session::onClockTimer);
}

// Two kinds of information meet in the status: entries, drops and errors arrive as events, while
// the state of each source is read afresh whenever something about it may have changed.
void Session::connectSourceStatus()
{
    m_sourceStatus = std::make_unique<SourceStatus>(m_clock);
    SourceStatus* status = m_sourceStatus.get();
    connect(m_spotStore.get(), &SpotStore::entryAdded, status, &SourceStatus::onEntryAdded);
    connect(m_spotStore.get(), &SpotStore::entryChanged, status, &SourceStatus::onEntryChanged);
    connect(m_spotStore.get(), &SpotStore::entryCountChanged, status, &SourceStatus::setEntryCount);
    connect(m_queue.get(), &SpotQueue::spotDropped, status, &SourceStatus::noteSpotDropped);
    connect(m_errorLog.get(), &ErrorLog::firstLineLogged, status, &SourceStatus::noteErrorLogged);
    connect(this, &Session::clockTicked, status, &SourceStatus::tick);

    for (int slot = 0; slot < ClusterSubsystem::kSlotCount; ++slot) {
        ClusterConnection& connection = m_clusters->connection(slot);
        // The lambda reads caption and state when it is called, not when it is made. Its reference
        // is to the connection object itself, so it stays good after the loop variable is gone, as
        // long as the cluster subsystem lives.
        const auto follow = [this, status, slot, &connection] {
            status->setSource(slot, {m_parameters->clusters[size_t(slot)].hostCaption, connection.isOpen(),
                                     connection.socketStateNumber()});
        };
        // The caption names the socket state, so it changes whenever the state does.
        connect(&connection, &ClusterConnection::captionChanged, status, follow);
        connect(&connection, &ClusterConnection::openChanged, status, follow);
        // The host caption comes from the parameters and can change without any event on the
        // socket.
        connect(m_parameters.get(), &ParameterSet::changed, status, follow);
    }
    // The second value here is whether IRC is enabled in the configuration, whereas for a cluster
    // slot it is whether the connection is open.
    const auto followIrc = [this, status] {
        status->setSource(SourceStatus::kIrcSource, {m_parameters->irc.hostCaption, m_parameters->irc.enabled,
                                                     m_irc->socketStateNumber()});
    };
    connect(m_irc.get(), &IrcConnection::captionChanged, status, followIrc);
    connect(m_parameters.get(), &ParameterSet::changed, status, followIrc);
}

Session::~Session()
{
    // The sequence has to run here, while the members still exist. It does nothing if shutdown()
    // was already called or the start failed.
    shutdown();
}

bool Session::start()
{
    // A repeated call does not start anything again; it only tells whether the run is still up.
    if (m_started)
        return !m_stopped;
    // Set before the work begins, so that a call made from within the sequence, for instance while
    // a prompt is open, cannot begin it a second time. isRunning() is therefore true during the
    // start-up as well.
    m_started = true;

    step(StartupStep::WindowState);
    m_locale->loadSeparators();
    step(StartupStep::Separators);
    step(StartupStep::ErrorLog);
    // Failed copies are collected and logged afterwards, and do not end the run.
    QStringList copyFailures;
    ShippedData::copyMissingInto(m_folders.home, &copyFailures);
    for (const QString& failure : std::as_const(copyFailures))
        m_errorLog->logEvent(QStringLiteral("Unable to install the shipped file ") + failure);
    // The macro window's file dialogs open here, even once the starter bank is deleted.
    QDir().mkpath(m_folders.home + QStringLiteral("/Scripts"));
    step(StartupStep::MainWindowPosition);

    // The cluster subsystem is the first to need the configuration, so it loads here.
    if (!loadConfiguration()) {
        // Marking the run as stopped makes the later shutdown() return at once, so that settings
        // which were never fully loaded are not written back over the stored ones.
        m_stopped = true;
        return false;
    }
    startClusterSubsystem();
    step(StartupStep::ClusterSubsystem);

    // Read once and shared, so that the grid, the alerts and the callers of spotDatePattern()
    // agree on one pattern for the whole run.
    m_spotDatePattern = m_locale->spotDatePattern();
    m_model->setSpotDatePattern(m_spotDatePattern);
    m_alerts->setSpotDatePattern(m_spotDatePattern);
    m_alerts->setRules(AlertRuleStore(*m_settings).load());
    // A neutral filter stands in while the database is opened; loadFilters() brings back the
    // operator's own afterwards.
    m_filters->applyMain(FilterState::noMainFilter());
    m_spotColors->loadSpotColors();
    m_propagation->loadPropagation();
    m_queue->resetSpotQueue();
    step(StartupStep::SpotDatabaseModule);

    // A file another program holds locked is opened as soon as it is free.
    m_spotStore->openSpotdatabaseWhenUnlocked(m_parameters->spotDatabasePathname);
    step(StartupStep::OpenSpotDatabase);
    loadFilters();
    step(StartupStep::LoadFilters);
    m_log->initializeLog();
    step(StartupStep::InitializeLog);
    if (!openDxccDatabase()) {
        m_stopped = true;
        return false;
    }
    step(StartupStep::OpenDxccDatabase);
    // The web parameters are loaded apart from the rest of the configuration and must be there
    // before the server starts on them.
    m_configuration->loadWebParameters();
    m_webServer->start();
    step(StartupStep::WebServer);
    step(StartupStep::ConfigurationLoaded);
    // The explanation switch is the parameter "Display"/"ShowTooltips", read with the
    // configuration; the windowed program's event filter follows it from here on.
    step(StartupStep::Tooltips);
    step(StartupStep::OriginNames);
    step(StartupStep::TransceiverButtons);
    m_commandServer->offerClientTopic();
    // The source is chosen before the links are initialized, so that they come up with the right
    // radio. This first call comes ahead of the connection below, and the notice sent by
    // loadConfiguration() has long passed by then.
    applyTransceiverSource();
    m_dbusLinks->initialize();
    // From here on a source chosen in the configuration window is taken at once.
    connect(m_parameters.get(), &ParameterSet::changed, this, [this] {
        // shutdown() marks the run stopped before anything else, so a parameter change during or
        // after it opens no new radio link.
        if (isRunning())
            applyTransceiverSource();
    });
    step(StartupStep::SiblingLinks);
    // Commands from the logger act on the log and the spot database, so the server starts only
    // after both have had their start-up steps.
    m_commandServer->start();
    step(StartupStep::CommandServer);
    // The store can be closed here if its file is still locked or could not be opened; LastTime is
    // passed to the model either way.
    if (m_spotStore->isSpotDatabaseOpen())
        m_model->setSortOrder(SpotField::LastTime);
    else
        m_model->setSortField(SpotField::LastTime);
    step(StartupStep::LastSortOrder);
    m_firstTick = true;
    m_clockTimer.start();
    step(StartupStep::ClockStarted);
    return true;
}

// Fails only for want of a callsign. The general settings come first because both needsCallsign()
// and needsLocation() are asked right after them.
bool Session::loadConfiguration()
{
    m_configuration->loadGeneralSettings();
    if (m_configuration->needsCallsign()) {
        const std::optional<QString> callsign = m_prompts.captureCallsign();
        // A dismissed prompt and an answer of nothing but blanks count alike as no callsign, and
        // end the run with exit code 2.
        if (!callsign || callsign->trimmed().isEmpty()) {
            m_messages.showMessage(
                QStringLiteral(
                    "no operator callsign is set: run Tallyburn once with its windows to enter it, or set "
                    "Callsign in section [General] of %1")
                    .arg(m_settings->filePath(settings::kApplication)));
            m_exitCode = ExitNoOperator;
            return false;
        }
        // Blanks around the answer go and letters become capitals: " n0call " is kept as "N0CALL".
        // The callsign is set before the default hosts are made.
        m_parameters->myCallsign = callsign->trimmed().toUpper();
        m_configuration->setupDefaultHosts();
    }
    if (m_configuration->needsLocation())
        m_parameters->operatorLocation = m_prompts.captureOrigin();
    m_configuration->loadSpotParameters();
    m_configuration->loadFilterParameters();
    m_configuration->loadDisplayParameters();
    m_configuration->loadSpotDatabasePathname();
    m_configuration->loadTransceiverSettings();
    // Needs the path loaded above, and has to come before start() opens the database at that path.
    prepareSpotDatabaseFile();
    m_desktop->setHelpBrowser(m_parameters->browserPathname);
    // One notice after the whole group, so that listeners do not act on half-loaded parameters.
    // The cluster settings are not among them yet; startClusterSubsystem() loads those.
    m_parameters->notifyChanged();
    return true;
}

void Session::applyTransceiverSource()
{
    const TransceiverFields wanted = m_parameters->transceiver;
    // Every parameter change leads here, most of them having nothing to do with the radio.
    // Comparing with the applied copy keeps a working link from being torn down for those.
    if (m_appliedTransceiver && *m_appliedTransceiver == wanted)
        return;
    // The first application only follows what was just loaded, so nothing is saved; later ones
    // come from a changed choice and are.
    const bool change = m_appliedTransceiver.has_value();
    // Recorded before the outcome is known. An illegal address is thus logged once and not again
    // at each unrelated parameter change, until the operator alters the source, host or port.
    m_appliedTransceiver = wanted;

    std::unique_ptr<RigctldTransceiver> rig;
    std::optional<HostEndpoint> endpoint;
    if (wanted.source == TransceiverFields::Source::Rigctld) {
        endpoint = hostEndpointOf(wanted.rigctldHost, quint16(wanted.rigctldPort));
        if (!endpoint || endpoint->host.isEmpty()) {
            m_errorLog->logError(kIllegalRigctldAddress, QStringLiteral("Session.ApplyTransceiverSource"),
                                 QStringLiteral("rigctld host \"%1\" is no host or host:port; the radio is "
                                                "not linked")
                                     .arg(wanted.rigctldHost));
            endpoint.reset();
        } else {
            rig = std::make_unique<RigctldTransceiver>(*m_locale);
        }
    }
    using LinkSource = DBusSiblingLinks::TransceiverSource;
    // With an illegal address the source remains Rigctld and the radio pointer is null, so the
    // links do not quietly fall back to the sibling program.
    LinkSource source = LinkSource::Sibling;
    if (wanted.source == TransceiverFields::Source::None)
        source = LinkSource::None;
    else if (wanted.source == TransceiverFields::Source::Rigctld)
        source = LinkSource::Rigctld;
    // The links let go of the old radio before it goes, so that nobody hears it fall.
    m_dbusLinks->setTransceiverSource(source, rig.get());
    if (m_rigctld)
        m_rigctld->stop();
    // The move destroys the old radio, which must already be stopped and released by the links.
    // Going from one rigctld host to another therefore runs: links take the new object, old one
    // stops, old one is destroyed, new one starts.
    m_rigctld = std::move(rig);
    // A radio object exists only if the address was accepted, so the endpoint holds a value here.
    // It starts last, when the links already know it.
    if (m_rigctld)
        m_rigctld->start(endpoint->host, endpoint->port);
    if (change)
        m_configuration->saveTransceiverSettings();
}

void Session::startClusterSubsystem()
{
    // The band table is filled before the clusters and IRC start, because their parsers share it,
    // and the cluster settings are loaded before the slots are started on them.
    m_bandModes->loadBandModeData(m_folders.home, m_errorLog.get(), &m_messages);
    m_configuration->loadClusterSettings();
    m_clusters->start();
    m_irc->startSupervision();
}

bool Session::openDxccDatabase()
{
    const auto where = DxccDatabaseLocator::locate(*m_settings, m_folders.home);
    if (!where.found) {
        // Without it no entry could be marked with its entity: the run ends here.
        m_messages.showMessage(where.terminatingMessage);
        m_exitCode = ExitNoDxccDatabase;
        return false;
    }
    m_dxcc->openDXCCDatabase(where.pathname); // a damaged file is logged and the run goes on
    return true;
}

// A spotter whose area the resolver cannot tell gets the label of number 0; otherwise the
// enumerator's own number selects the label.
QString Session::originLabelOf(const QString& spotter) const
{
    const std::optional<OriginArea> area = m_dxcc->getOrigin(spotter);
    if (!area)
        return DxccResolver::originName(0);
    return DxccResolver::originName(static_cast<int>(*area));
}

// An existing file is left untouched. If a new one cannot be created, the operator is told and the
// start-up goes on without a spot database.
void Session::prepareSpotDatabaseFile()
{
    const QString pathname = m_parameters->spotDatabasePathname;
    if (QFileInfo::exists(pathname))
        return;
    // One missing level of folders is created, as a fresh program folder lacks Databases/.
    QDir().mkpath(QFileInfo(pathname).absolutePath());
    if (!m_spotStore->createSpotDatabase(pathname))
        m_messages.showMessage(QStringLiteral("unable to create spot database"));
}

void Session::loadFilters()
{
    // The filters ask for their values key by key through this callback, and a key that is not
    // stored yields an empty string. Only when all are read are the filters rebuilt and then
    // applied to the grid.
    m_filters->loadSettings([this](const QString& key) {
        return m_settings->get(settings::kApplication, QStringLiteral("Spot"), key, QString());
    });
    m_filters->rebuildAll();
    m_gridFilter->apply();
}

void Session::saveFilters()
{
    // The counterpart of loadFilters(): application and section must match those used there, or
    // the saved filters would not be found at the next start.
    const auto values = m_filters->settingsValues();
    for (const auto& [key, value] : values)
        m_settings->save(settings::kApplication, QStringLiteral("Spot"), key, value);
}

const SpotParameters& Session::spotParameters() const
{
    // Defined here and not in the header because the conversion to the base class needs the full
    // type, which the header only declares.
    return *m_spotParameters;
}

void Session::onClockTimer()
{
    const bool first = m_firstTick;
    // Cleared before the signal goes out, so that a slot which lets further timer events in cannot
    // cause a second "first" tick.
    m_firstTick = false;
    Q_EMIT clockTicked(first);
}

// Does its work only after a start that did not fail. The order runs from those who bring in
// requests and spots, through the database and settings, to the error log, which goes last so that
// the steps before it can still log.
void Session::shutdown()
{
    if (!m_started || m_stopped) {
        m_stopped = true;
        return;
    }
    m_stopped = true;
    m_clockTimer.stop();
    // No page may be asked for while the grid and its database go away.
    m_webServer->stop();

    step(ShutdownStep::TestGenerator);
    saveFilters();
    step(ShutdownStep::SaveFilters);
    // The topics are withdrawn before the database and the log close, since their commands use
    // both.
    m_commandServer->stop();
    // The radio is stopped but not destroyed, because the links still hold a pointer to it; the
    // declaration order in the header lets the links go first.
    if (m_rigctld)
        m_rigctld->stop();
    step(ShutdownStep::SiblingLinks);
    // The sources end before the spot store closes, so that they bring in no more spots for it.
    m_clusters->shutdown();
    m_irc->shutdown();
    m_configuration->saveClusterSettings();
    step(ShutdownStep::ClusterSubsystem);
    // The store announces aboutToClose, on which the grid model drops its handle to the
    // connection.
    m_spotStore->closeSpotDatabase();
    step(ShutdownStep::CloseSpotDatabase);
    m_configuration->saveSpotParameters();
    m_configuration->saveFilterParameters();
    m_configuration->saveGeneralSettings();
    step(ShutdownStep::Configuration);
    // The window saves its grid layout when this step is announced.
    m_spotColors->saveSpotColors();
    step(ShutdownStep::GridLayout);
    m_log->closeLog();
    step(ShutdownStep::CloseLog);
    step(ShutdownStep::MainWindowPosition);
    m_errorLog->logShutdown();
    step(ShutdownStep::LogShutdown);
}

} // namespace tallyburn
