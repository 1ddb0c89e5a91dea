/*
 * Builds and wires the windows of a run: the service bundles hand session objects to the windows,
 * the make functions return windows the caller owns, and the connect functions join signals of
 * session and windows with Qt connections. Closing the main window drives the end of the run: it
 * calls Session::shutdown(), whose shutdownStepReached steps tell the windows when to save or
 * unload. The handlers capture plain references and pointers, so the session must outlive the
 * windows; runWithWindows gets this by declaring the session first. It calls these functions once
 * Session::start() has succeeded.
 */
#include "app/ui/SessionWindows.h"

#include "alerts/AlertEngine.h"
#include "alerts/AlertMatchCounter.h"
#include "alerts/AlertRule.h"
#include "alerts/ui/AlertRulesDialog.h"
#include "app/CommandServer.h"
#include "app/Session.h"
#include "cluster/ui/ClusterWindow.h"
#include "irc/ui/IrcWindow.h"
#include "macros/MacroStore.h"
#include "macros/ui/MacroWindow.h"
#include "spots/SpotStore.h"
#include "view/ui/BandMapWindow.h"
#include "view/ui/FilterWindows.h"
#include "view/ui/SpotGridProxy.h"
#include "web/WebServer.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QSqlDatabase>
#include <QTableView>

namespace tallyburn::sessionwindows {

// The values are matched to Services by position, so a new or moved member there needs the same
// change in this list.
MainWindow::Services mainWindowServices(Session& session)
{
    return {session.settings(),   session.locale(),      session.clock(),
            session.errorLog(),   session.parameters(),  session.desktop(),
            session.spotStore(),  session.spotQueue(),   session.spotParameters(),
            session.filters(),    session.gridFilter(),  session.displayModel(),
            session.spotColors(), session.propagation(), session.bandModes(),
            session.clusters(),   session.log(),         session.sourceStatus()};
}

ConfigurationWindow::Services configurationWindowServices(Session& session)
{
    return {session.parameters(), session.settings(),     session.locale(),    session.configuration(),
            session.desktop(),    session.folders().home, session.spotStore(), session.maintenance(),
            session.spotColors(), session.clusters(),     session.log()};
}

std::unique_ptr<FilterWindows> makeFilterWindows(Session& session, QWidget* mainWindow)
{
    // The main window is handed over as the last argument, while the returned unique_ptr also owns
    // the object. The caller therefore has to destroy it before the main window, as runWithWindows
    // does by declaring it later.
    auto windows = std::make_unique<FilterWindows>(session.filters(), session.gridFilter(),
                                                   session.settings(), mainWindow);
    // They close for good at the shutdown step after their boxes are saved.
    FilterWindows* made = windows.get();
    // The raw pointer stays valid when the unique_ptr is moved out to the caller. Naming it as the
    // context object also makes Qt drop the connection when the windows are destroyed, so the
    // lambda can't run on a dead pointer.
    QObject::connect(&session, &Session::shutdownStepReached, made, [made](Session::ShutdownStep step) {
        if (step == Session::ShutdownStep::Configuration)
            made->unload();
    });
    return windows;
}

void connectMainWindow(Session& session, MainWindow& window)
{
    QObject::connect(&session, &Session::clockTicked, &window, &MainWindow::updateMainCaption);
    // A termination signal takes this path too, because runWithWindows connects it to the window's
    // close. The shutdown runs to its end inside this handler, so the step handlers have saved
    // their windows before the loop below hides them.
    QObject::connect(&window, &MainWindow::closing, &session, [&session, &window] {
        session.shutdown();
        // The run is over with its shutdown: a window left open would act on the closed
        // database and save over the shutdown's own saves. They are hidden, not closed, so
        // their close handlers save nothing more; the event loop then ends the program.
        const QWidgetList windows = QApplication::topLevelWidgets();
        // The list is a snapshot that also holds dialogs and windows already hidden. The main
        // window is left out because it is in the middle of its own close.
        for (QWidget* other : windows)
            if (other != &window && other->isVisible())
                other->hide();
        QCoreApplication::quit();
    });
    QObject::connect(&session.commandServer(), &CommandServer::spotStationRequested, &window,
                     &MainWindow::setCallsign);
    // The need colours follow the awards sought and the log, which the grid reads as it paints.
    QObject::connect(&session.commandServer(), &CommandServer::gridRepaintRequested, &window,
                     [&window] { window.update(); });
    // The layout and the place are saved at two different steps; at the other steps this handler
    // does nothing.
    QObject::connect(&session, &Session::shutdownStepReached, &window, [&window](Session::ShutdownStep step) {
        if (step == Session::ShutdownStep::GridLayout)
            window.saveGridLayout();
        else if (step == Session::ShutdownStep::MainWindowPosition)
            window.saveWindowPlace();
    });
}

std::unique_ptr<BandMapWindow> makeBandMapWindow(Session& session, MainWindow& window, SiblingLinks& siblings)
{
    auto bandMap = std::make_unique<BandMapWindow>(
        BandMapWindow::Services{session.settings(), session.locale(), session.clock(), session.displayModel(),
                                session.filters(), session.gridFilter(), session.bandModes(),
                                session.spotColors()},
        siblings);
    BandMapWindow* made = bandMap.get();
    QObject::connect(&window, &MainWindow::bandMapRequested, made, &BandMapWindow::present);
    QObject::connect(made, &BandMapWindow::entryClicked, &window, &MainWindow::activateEntry);
    QObject::connect(&session, &Session::clockTicked, made, &BandMapWindow::refreshAges);
    // The place is saved even when the band map is hidden, unlike the macro window's, because
    // whether it is open is part of what is saved.
    QObject::connect(&session, &Session::shutdownStepReached, made, [made](Session::ShutdownStep step) {
        if (step == Session::ShutdownStep::TestGenerator)
            made->saveWindowPlace();
    });
    return bandMap;
}

void connectConfigurationWindow(Session& session, MainWindow& window, ConfigurationWindow& config)
{
    // The lambda supplies the page, since the main window's request names none. The cluster and
    // IRC windows connect their request signals straight to showConfig, so there the signal itself
    // carries the page.
    QObject::connect(&window, &MainWindow::configRequested, &config,
                     [&config] { config.showConfig(ConfigurationWindow::SpotDatabase); });
    QObject::connect(&config, &ConfigurationWindow::spotGridFontChanged, &window, &MainWindow::setGridFont);
    QObject::connect(&session, &Session::shutdownStepReached, &config, [&config](Session::ShutdownStep step) {
        if (step != Session::ShutdownStep::TestGenerator)
            return;
        // The fields are saved before the window is allowed to close, so a close that follows
        // finds them already stored.
        config.saveConfiguration();
        config.allowClose();
    });
}

void connectClusterWindow(Session& session, ConfigurationWindow& config, ClusterWindow& cluster)
{
    QObject::connect(&cluster, &ClusterWindow::configurationRequested, &config,
                     &ConfigurationWindow::showConfig);
    QObject::connect(&config, &ConfigurationWindow::clusterStyleChanged, &cluster,
                     &ClusterWindow::applyStyle);
    QObject::connect(&session, &Session::shutdownStepReached, &cluster,
                     [&cluster](Session::ShutdownStep step) {
                         if (step != Session::ShutdownStep::TestGenerator)
                             return;
                         cluster.saveWindowPlace();
                         cluster.allowClose();
                     });
}

std::unique_ptr<MacroWindow> makeMacroWindow(Session& session, FileChooser& files)
{
    auto window = std::make_unique<MacroWindow>(MacroWindow::Services{
        session.macros(), session.settings(), session.desktop(), files, session.folders().home});
    MacroWindow* made = window.get();
    QObject::connect(&session, &Session::shutdownStepReached, made, [made](Session::ShutdownStep step) {
        if (step != Session::ShutdownStep::TestGenerator)
            return;
        // A macro window that is hidden at shutdown keeps the place stored earlier. Permission to
        // close is given in both cases.
        if (made->isVisible())
            made->saveWindowPlace();
        made->allowClose();
    });
    return window;
}

void connectMacroWindow(Session& session, MacroWindow& macros, ClusterWindow& cluster)
{
    // The store's signal goes to each window connected here, so this is called once per cluster
    // window, while all of them share the one macro window for editing.
    QObject::connect(&session.macros(), &MacroStore::titleChanged, &cluster, &ClusterWindow::showMacroTitle);
    QObject::connect(&cluster, &ClusterWindow::macroEditRequested, &macros, &MacroWindow::editMacro);
}

void connectMacroWindow(Session& session, MacroWindow& macros, IrcWindow& irc)
{
    QObject::connect(&session.macros(), &MacroStore::titleChanged, &irc, &IrcWindow::showMacroTitle);
    QObject::connect(&irc, &IrcWindow::macroEditRequested, &macros, &MacroWindow::editMacro);
}

void connectIrcWindow(Session& session, ConfigurationWindow& config, IrcWindow& irc)
{
    QObject::connect(&irc, &IrcWindow::configurationRequested, &config, &ConfigurationWindow::showConfig);
    QObject::connect(&config, &ConfigurationWindow::ircStyleChanged, &irc, &IrcWindow::reloadStyle);
    QObject::connect(&session, &Session::shutdownStepReached, &irc, [&irc](Session::ShutdownStep step) {
        if (step != Session::ShutdownStep::TestGenerator)
            return;
        irc.saveWindowPlace();
        irc.allowClose();
    });
}

void connectWebServer(Session& session, ConfigurationWindow& window)
{
    WebServer& server = session.webServer();
    QObject::connect(&window, &ConfigurationWindow::webRestartRequested, &server,
                     &WebServer::restartWithNewPort);
    QObject::connect(&server, &WebServer::statusChanged, &window, &ConfigurationWindow::showWebServerStatus);
    // A status the server reported before the connection above was made never reached the window,
    // so the present text is shown once by hand.
    window.showWebServerStatus(server.statusText());
}

AlertRulesDialog* openAlertRules(Session& session, QWidget* parent)
{
    // The database is looked up again at each count, so a spot database closed while the dialog is
    // up yields no number instead of a stale handle. The false argument keeps Qt from opening a
    // closed connection as a side effect.
    const auto count = [&session](const FilterExpression& expression) -> std::optional<qint64> {
        SpotStore& store = session.spotStore();
        if (!store.isSpotDatabaseOpen())
            return std::nullopt;
        return AlertMatchCounter(QSqlDatabase::database(store.connectionName(), false)).count(expression);
    };
    auto* dialog = new AlertRulesDialog(session.alerts().rules(), count, session.spotDatePattern(), parent);
    dialog->setObjectName(QStringLiteral("alertRulesDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Deletion on close is deferred to the event loop, so the dialog's rules can still be read
    // here. Cancelling leaves both the stored and the running rules as they were.
    QObject::connect(dialog, &QDialog::accepted, &session, [&session, dialog] {
        AlertRuleStore(session.settings()).save(dialog->rules());
        session.alerts().setRules(dialog->rules());
    });
    // This returns at once with the dialog still showing. The returned pointer is good until the
    // dialog closes and deletes itself.
    dialog->open();
    return dialog;
}

void connectAlertRules(Session& session, MainWindow& window)
{
    auto* action = new QAction(QStringLiteral("Alert Rules..."), &window);
    action->setObjectName(QStringLiteral("alertRulesAction"));
    action->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A));
    // Adding the action to the window is what makes the shortcut work, since no menu or toolbar
    // holds it here.
    window.addAction(action);
    QObject::connect(action, &QAction::triggered, &window,
                     [&session, &window] { openAlertRules(session, &window); });
    QObject::connect(&window, &MainWindow::alertRulesRequested, &window,
                     [&session, &window] { openAlertRules(session, &window); });

    // The cast gives null when the grid's model is of another type or missing. Row marks are then
    // left out, while the shortcut and the button, connected above, still open the dialog.
    auto* proxy = qobject_cast<SpotGridProxy*>(window.grid()->model());
    if (!proxy)
        return;
    AlertEngine& alerts = session.alerts();
    // The marker asks the engine by row id each time it is called, so no copy of the marks is kept
    // here; markChanged tells the proxy when an answer has changed.
    proxy->setRowMarker([&alerts](qint64 rowId) { return alerts.isMarked(rowId); });
    QObject::connect(&alerts, &AlertEngine::markChanged, proxy, &SpotGridProxy::markChanged);
}

} // namespace tallyburn::sessionwindows
