#include "alerts/AlertEngine.h"
#include "alerts/DesktopNotifier.h"
#include "app/Session.h"
#include "cluster/ClusterConnection.h"
#include "cluster/ClusterSubsystem.h"
#include "common/Clock.h"
#include "common/ErrorLog.h"
#include "common/ProgramFolders.h"
#include "common/TerminationSignals.h"
#include "common/UserMessages.h"
#include "common/Version.h"
#include "config/FirstRunPrompts.h"
#include "config/ParameterSet.h"
#include "config/SettingsStore.h"
#include "irc/IrcConnection.h"
#include "knowledge/dxcc/CallsignLookupCommand.h"
#include "knowledge/dxcc/CountryFileImport.h"
#include "knowledge/dxcc/DxccDatabaseLocator.h"
#include "knowledge/dxcc/DxccResolver.h"
#include "knowledge/log/AdifImportCommand.h"
#include "links/NoSiblingLinks.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>
#include <memory>
#include <vector>

#ifdef TALLYBURN_WITH_GUI
#include "alerts/ui/AlertSound.h"
#include "app/ui/SessionWindows.h"
#include "cluster/panes/ClickedLineDispatcher.h"
#include "cluster/parsing/BandModeTable.h"
#include "cluster/ui/ClusterWindow.h"
#include "cluster/ui/DialogFileChooser.h"
#include "cluster/ui/MessageGeneratorWindow.h"
#include "common/ui/DesktopServicesOpener.h"
#include "common/ui/ExplanationFilter.h"
#include "config/ui/ConfigurationWindow.h"
#include "config/ui/StandardConfigDialogs.h"
#include "irc/ui/IrcWindow.h"
#include "knowledge/ui/NewLogDialog.h"
#include "macros/ui/MacroWindow.h"
#include "view/ui/BandMapWindow.h"
#include "view/ui/FilterWindows.h"
#include "view/ui/FirstRunDialogs.h"
#include "view/ui/MainWindow.h"
#include "view/ui/MessageBoxMessages.h"

#include <QApplication>
#endif

using namespace tallyburn;

namespace {

// Runs without any window: headless runs, the imports and the informational options work
// on a machine without a display.
[[maybe_unused]] bool runsWithoutWindows(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        for (const char* option :
             {"--headless", "--import-cty", "--import-adif", "--lookup", "--version", "-v", "--help", "-h"})
            if (arg == option || arg.startsWith(QByteArray(option).append('=')))
                return true;
    }
    return false;
}

// The log import resolves each QSO's callsign with the program folder's DXCC database, where
// the QSO itself does not name its entity, and files every entity under that database's
// prefix, so that the run's spots of the entity find it.
int runAdifImportCommand(const ProgramFolders& folders, const QString& adif, const QString& log)
{
    SettingsStore settings(folders.configRoot);
    // An import may be the first thing run in a new program folder: it needs the shipped
    // DXCC database there as much as a run does.
    ShippedData::copyMissingInto(folders.home);
    SystemClock clock;
    ErrorLog errorLog(folders.home + QStringLiteral("/ErrorLog.txt"), clock);
    NoSiblingLinks siblings; // an import speaks to no sibling
    DxccResolver dxcc(errorLog, siblings);
    const auto where = DxccDatabaseLocator::locate(settings, folders.home);
    if (where.found)
        dxcc.openDXCCDatabase(where.pathname);
    else
        std::fprintf(stderr, "tallyburn: %s; QSOs without a DXCC entity number get no entity\n",
                     qPrintable(where.terminatingMessage));
    AdifImportOptions options;
    options.adifPathname = adif;
    options.logPathname = log;
    options.home = folders.home;
    if (dxcc.isOpen()) {
        options.resolver = [&dxcc](const QString& callsign) { return dxcc.lookupSpotPrefix(callsign); };
        options.databaseEntities = dxcc.numberedEntities();
    }
    QTextStream out(stdout);
    QTextStream err(stderr);
    return runAdifImport(options, settings, out, err);
}

// Runs the core without any window until SIGINT or SIGTERM, then the shutdown saves.
int runHeadless(const ProgramFolders& folders)
{
    SystemClock clock;
    StderrMessages messages;
    UnattendedPrompts prompts;
    // Taken over before the start-up, which may take a while (a DXCC import, a locked spot
    // database): a SIGTERM meanwhile waits on the event loop instead of killing the run
    // before its shutdown saves.
    TerminationSignals terminations;
    Session session(folders, clock, messages, prompts);
    if (!session.start())
        return session.exitCode() != 0 ? session.exitCode() : 1;

    // Without a receive pane, what the pane would say about a link goes to standard error, so
    // that the log of a service manager shows a node that went away and came back.
    for (int slot = 0; slot < ClusterSubsystem::kSlotCount; ++slot) {
        ClusterConnection& connection = session.clusters().connection(slot);
        const auto print = [slot](const QString& line) {
            std::fprintf(stderr, "Tallyburn: cluster %d: %s\n", slot, qPrintable(line.trimmed()));
            std::fflush(stderr);
        };
        QObject::connect(&connection, &ClusterConnection::errorMessageLine, &session, print);
        QObject::connect(&connection, &ClusterConnection::statusLine, &session, print);
    }
    // The IRC link's errors likewise (a refused TLS certificate among them); its status lines
    // are mostly the server's chatter and stay unprinted.
    QObject::connect(&session.irc(), &IrcConnection::paneLine, &session,
                     [](const QString& line, IrcPaneRole role, bool) {
                         if (role != IrcPaneRole::ErrorMessage)
                             return;
                         std::fprintf(stderr, "Tallyburn: IRC: %s\n", qPrintable(line.trimmed()));
                         std::fflush(stderr);
                     });

    // Without a desktop, what the alert rules fire is printed, one line a notice.
    QObject::connect(&session.alerts(), &AlertEngine::alertFired, &session, [](const AlertNotice& notice) {
        if (!(notice.actions & AlertRule::Notification))
            return;
        std::fprintf(stdout, "%s\n", notice.line().toUtf8().constData());
        std::fflush(stdout);
    });

    QObject::connect(&terminations, &TerminationSignals::terminationRequested, &session, [&session] {
        session.shutdown();
        QCoreApplication::exit(0);
    });
    const int code = QCoreApplication::exec();
    session.shutdown();
    return code;
}

#ifdef TALLYBURN_WITH_GUI
int runWithWindows(const ProgramFolders& folders)
{
    SystemClock clock;
    MessageBoxMessages messages;
    FirstRunDialogs prompts;
    DesktopServicesOpener opener;
    Session session(folders, clock, messages, prompts, &opener);
    if (!session.start())
        return session.exitCode() != 0 ? session.exitCode() : 1;

    MainWindow window(sessionwindows::mainWindowServices(session), session.siblingLinks());
    sessionwindows::connectMainWindow(session, window);
    sessionwindows::connectAlertRules(session, window);

    DesktopNotifier notifier(QDBusConnection::sessionBus(), session.errorLog());
    AlertSound sound(folders.home + QStringLiteral("/Sounds/Alert.wav"), session.errorLog());
    QObject::connect(&session.alerts(), &AlertEngine::alertFired, &notifier,
                     [&notifier, &sound](const AlertNotice& notice) {
                         if (notice.actions & AlertRule::Notification)
                             notifier.show(notice);
                         if (notice.actions & AlertRule::Sound)
                             sound.play();
                     });
    messages.setParent(&window);

    // The four cluster windows exist for the whole run; each shows while its slot is open.
    ClickedLineDispatcher clickedLines(session.bandModes(), session.siblingLinks());
    // A spot double-clicked in a cluster pane lands in the main window's callsign box.
    QObject::connect(&clickedLines, &ClickedLineDispatcher::callsignSelected, &window,
                     &MainWindow::setCallsign);
    DialogFileChooser files;
    const ClusterWindow::Services clusterServices{session.clusters(),
                                                  session.parameters(),
                                                  session.settings(),
                                                  session.expansion(),
                                                  session.desktop(),
                                                  session.errorLog(),
                                                  messages,
                                                  clickedLines,
                                                  files};
    std::vector<std::unique_ptr<ClusterWindow>> clusterWindows;
    for (int slot = 0; slot < ClusterSubsystem::kSlotCount; ++slot)
        clusterWindows.push_back(
            std::make_unique<ClusterWindow>(slot, clusterServices, session.clusterIncoming(slot)));

    // The IRC window exists for the whole run and shows while IRC is enabled.
    IrcWindow ircWindow({session.irc(), session.parameters(), session.settings(), session.expansion(),
                         session.desktop(), session.errorLog(), messages, files});

    // The configuration window's "Test" box shows the generator; TALLYBURN_MESSAGE_GENERATOR=1
    // also shows it at start-up, for trying line forms without a node.
    auto generator = std::make_unique<MessageGeneratorWindow>(session.settings(), session.clusterIncoming(0));
    if (qEnvironmentVariableIntValue("TALLYBURN_MESSAGE_GENERATOR") == 1)
        generator->present();

    // Loaded hidden for the whole run; the main window and each cluster window open it.
    StandardConfigDialogs configDialogs;
    ConfigurationWindow config(sessionwindows::configurationWindowServices(session), messages, configDialogs);
    config.setMessageGenerator(generator.get());
    sessionwindows::connectConfigurationWindow(session, window, config);
    for (const auto& cluster : clusterWindows)
        sessionwindows::connectClusterWindow(session, config, *cluster);
    sessionwindows::connectIrcWindow(session, config, ircWindow);
    sessionwindows::connectWebServer(session, config);
    const auto macroWindow = sessionwindows::makeMacroWindow(session, files);
    for (const auto& cluster : clusterWindows)
        sessionwindows::connectMacroWindow(session, *macroWindow, *cluster);
    sessionwindows::connectMacroWindow(session, *macroWindow, ircWindow);

    const auto filterWindows = sessionwindows::makeFilterWindows(session, &window);
    const auto bandMap = sessionwindows::makeBandMapWindow(session, window, session.siblingLinks());

    // The main window's close runs the shutdown; the generator's texts and the windows'
    // places are saved at its first step, while every window still has its place.
    QObject::connect(&session, &Session::shutdownStepReached, &window, [&](Session::ShutdownStep step) {
        if (step != Session::ShutdownStep::TestGenerator)
            return;
        generator->saveTexts();
    });

    // Every window of the run follows the configuration window's "Show control explanations".
    const ExplanationFilter explanations(
        [&parameters = session.parameters()] { return parameters.showTooltips; });
    NewLogDialog::answerChoicesOf(session.log(), &window);
    QObject::connect(&window, &MainWindow::filterWindowRequested, filterWindows.get(),
                     &FilterWindows::showFilterWindow);
    window.show();
    bandMap->showIfOpenLastRun();
    for (const auto& cluster : clusterWindows)
        cluster->start();
    ircWindow.start();
    TerminationSignals terminations;
    QObject::connect(&terminations, &TerminationSignals::terminationRequested, &window, &QWidget::close);
    const int code = QApplication::exec();
    session.shutdown();
    clusterWindows.clear();
    return code;
}
#endif

} // namespace

int main(int argc, char** argv)
{
    [[maybe_unused]] const bool withoutWindows = runsWithoutWindows(argc, argv);
    std::unique_ptr<QCoreApplication> app;
#ifdef TALLYBURN_WITH_GUI
    if (!withoutWindows)
        app = std::make_unique<QApplication>(argc, argv);
#endif
    if (!app)
        app = std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Tallyburn"));
    QCoreApplication::setOrganizationName(QStringLiteral("Corvalet"));
    QCoreApplication::setApplicationVersion(versionString());

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Tallyburn collects DX spots from clusters, IRC and local notes."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption homeOption(
        QStringLiteral("home"), QStringLiteral("Program folder (error log, databases, band plan, help)."),
        QStringLiteral("DIR"));
    const QCommandLineOption configOption(
        QStringLiteral("config-dir"),
        QStringLiteral("Root of the suite's settings (default: $XDG_CONFIG_HOME)."), QStringLiteral("DIR"));
    const QCommandLineOption headlessOption(
        QStringLiteral("headless"), QStringLiteral("Run without any window until SIGINT or SIGTERM."));
    const QCommandLineOption importCtyOption(
        QStringLiteral("import-cty"),
        QStringLiteral("Replace the DXCC database of the program folder with one built from a country file "
                       "(cty.dat format), then end."),
        QStringLiteral("FILE"));
    const QCommandLineOption importAdifOption(
        QStringLiteral("import-adif"),
        QStringLiteral("Write the operator's log from an ADIF export, then end."), QStringLiteral("FILE"));
    const QCommandLineOption logOption(
        QStringLiteral("log"),
        QStringLiteral("With --import-adif: the log file to write (default: <home>/Databases/Log.db, which "
                       "Brinmark's log setting is then pointed at)."),
        QStringLiteral("PATH"));
    const QCommandLineOption lookupOption(
        QStringLiteral("lookup"),
        QStringLiteral(
            "Print what each callsign resolves to, one tab-separated line each: callsign, DXCC prefix "
            "(\"?\" when unresolved), location, continent, origin, CQ zone, ITU zone; the callsigns "
            "are the arguments, or one a line on standard input when none are given. Then end."));
    parser.addOptions({homeOption, configOption, headlessOption, importCtyOption, importAdifOption, logOption,
                       lookupOption});
    parser.addPositionalArgument(QStringLiteral("CALL"),
                                 QStringLiteral("With --lookup: a callsign to look up."),
                                 QStringLiteral("[CALL...]"));
    parser.process(*app);

    const ProgramFolders folders =
        ProgramFolders::resolve(parser.value(homeOption), parser.value(configOption));
    if (parser.isSet(importCtyOption))
        return CountryFileImport::runCommand(parser.value(importCtyOption), folders);
    if (parser.isSet(importAdifOption))
        return runAdifImportCommand(folders, parser.value(importAdifOption), parser.value(logOption));
    if (parser.isSet(lookupOption))
        return CallsignLookupCommand::runCommand(parser.positionalArguments(), folders);
    if (parser.isSet(logOption)) {
        std::fprintf(stderr, "tallyburn: --log is used with --import-adif only\n");
        return 1;
    }
    const bool headless = parser.isSet(headlessOption);
#ifdef TALLYBURN_WITH_GUI
    if (!headless)
        return runWithWindows(folders);
#endif
    if (!headless) {
        std::fprintf(stderr, "tallyburn: built without windows; use --headless\n");
        return 1;
    }
    return runHeadless(folders);
}
