#include "app/ui/SessionWindows.h"

#include "app/CommandServer.h"
#include "app/Session.h"
#include "view/ui/FilterWindows.h"

namespace tallyburn::sessionwindows {

MainWindow::Services mainWindowServices(Session& session)
{
    return {session.settings(),   session.locale(),      session.clock(),
            session.errorLog(),   session.parameters(),  session.desktop(),
            session.spotStore(),  session.spotQueue(),   session.spotParameters(),
            session.filters(),    session.gridFilter(),  session.displayModel(),
            session.spotColors(), session.propagation(), session.bandModes(),
            session.clusters(),   session.log()};
}

ConfigurationWindow::Services configurationWindowServices(Session& session)
{
    return {session.parameters(), session.settings(),     session.locale(),    session.configuration(),
            session.desktop(),    session.folders().home, session.spotStore(), session.maintenance(),
            session.spotColors(), session.clusters(),     session.log()};
}

std::unique_ptr<FilterWindows> makeFilterWindows(Session& session, QWidget* mainWindow)
{
    auto windows = std::make_unique<FilterWindows>(session.filters(), session.gridFilter(),
                                                   session.settings(), mainWindow);
    // They close for good at the shutdown step after their boxes are saved.
    FilterWindows* made = windows.get();
    QObject::connect(&session, &Session::shutdownStepReached, made, [made](Session::ShutdownStep step) {
        if (step == Session::ShutdownStep::Configuration)
            made->unload();
    });
    return windows;
}

void connectMainWindow(Session& session, MainWindow& window)
{
    QObject::connect(&session, &Session::clockTicked, &window, &MainWindow::updateMainCaption);
    QObject::connect(&window, &MainWindow::closing, &session, &Session::shutdown);
    QObject::connect(&session.commandServer(), &CommandServer::spotStationRequested, &window,
                     &MainWindow::setCallsign);
    // The need colours follow the awards sought and the log, which the grid reads as it paints.
    QObject::connect(&session.commandServer(), &CommandServer::gridRepaintRequested, &window,
                     [&window] { window.update(); });
    QObject::connect(&session, &Session::shutdownStepReached, &window, [&window](Session::ShutdownStep step) {
        if (step == Session::ShutdownStep::GridLayout)
            window.saveGridLayout();
        else if (step == Session::ShutdownStep::MainWindowPosition)
            window.saveWindowPlace();
    });
}

} // namespace tallyburn::sessionwindows
