// The windows of one run together, as the program makes them: where the Config button leads,
// the run ending with every window when the main window closes, and the frames' places over
// a first run and two restarts. Run offscreen, and under Xvfb with openbox
// (tests/x11/under-openbox.sh), where title bars and frame extents are real.
#include "MainWindowRun.h"
#include "ModalAnswerer.h"

#include "app/ui/SessionWindows.h"
#include "cluster/ClusterSubsystem.h"
#include "cluster/panes/ClickedLineDispatcher.h"
#include "cluster/ui/ClusterWindow.h"
#include "cluster/ui/DialogFileChooser.h"
#include "cluster/ui/MessageGeneratorWindow.h"
#include "common/ErrorLog.h"
#include "common/ui/WindowFrame.h"
#include "config/ui/ConfigurationWindow.h"
#include "config/ui/StandardConfigDialogs.h"
#include "spots/SpotStore.h"
#include "view/ui/FilterWindow.h"
#include "view/ui/FilterWindows.h"
#include "view/ui/MessageBoxMessages.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QTabWidget>
#include <QTest>

#include <map>

using namespace tallyburn;
using test::MainWindowRun;

namespace {

// The main window, the configuration window and the three filter windows over one session.
struct RunWindows {
    // Declared first and so destroyed last: the windows below are built on the session it holds.
    MainWindowRun run;
    StandardConfigDialogs dialogs; // never asked here
    std::unique_ptr<ConfigurationWindow> config;
    std::unique_ptr<FilterWindows> filters;
    std::unique_ptr<MessageGeneratorWindow> generator;
    // The cluster window's services refer to this dispatcher and to the file chooser, so both are
    // declared before the window and outlive it.
    std::unique_ptr<ClickedLineDispatcher> clickedLines;
    DialogFileChooser files; // never asked here
    std::unique_ptr<ClusterWindow> cluster;

    explicit RunWindows(const test::TempFolders& folders) : run(folders) {}
    ~RunWindows()
    {
        // The filter windows are children of the main window.
        filters.reset();
        // These are built on the session's services, so they go while run still holds it. After a
        // test that has already reset them, each reset does nothing.
        generator.reset();
        cluster.reset();
        config.reset();
    }

    // Builds the windows in order of need: the run first, for its session and main window, then
    // the configuration window, which the cluster window is connected to. When the run does not
    // start, it returns false with the other windows still null, so showAll() may only follow a
    // true result.
    bool start()
    {
        if (!run.start())
            return false;
        config = std::make_unique<ConfigurationWindow>(
            sessionwindows::configurationWindowServices(*run.session), run.messages, dialogs);
        sessionwindows::connectConfigurationWindow(*run.session, *run.window, *config);
        filters = sessionwindows::makeFilterWindows(*run.session, run.window.get());
        // The filter windows are the receiver, so Qt drops this connection when they are
        // destroyed, even though the main window lives on.
        QObject::connect(run.window.get(), &MainWindow::filterWindowRequested, filters.get(),
                         &FilterWindows::showFilterWindow);
        generator = std::make_unique<MessageGeneratorWindow>(run.session->settings(),
                                                             run.session->clusterIncoming(0));
        Session& session = *run.session;
        // Has to exist before the services are put together, as they dereference it.
        clickedLines = std::make_unique<ClickedLineDispatcher>(session.bandModes(), session.siblingLinks());
        const ClusterWindow::Services services{session.clusters(),  session.parameters(), session.settings(),
                                               session.expansion(), session.desktop(),    session.errorLog(),
                                               run.messages,        *clickedLines,        files};
        // Slot 0 throughout: the window, the incoming side it gets, the generator's incoming side
        // and the slot opened in showAll() have to agree.
        cluster = std::make_unique<ClusterWindow>(0, services, session.clusterIncoming(0));
        sessionwindows::connectClusterWindow(session, *config, *cluster);
        cluster->start();
        return true;
    }

    // Every window of the run, shown as the operator opens them.
    std::map<QString, QWidget*> showAll()
    {
        // The configuration and filter windows are opened by clicking the main window's buttons,
        // so the connections made in start() are exercised too.
        run.window->show();
        run.window->findChild<QAbstractButton*>(QStringLiteral("configButton"))->click();
        for (const char* button : {"bandFilterButton", "modeFilterButton", "originFilterButton"})
            run.window->findChild<QAbstractButton*>(QString::fromLatin1(button))->click();
        generator->present();
        // The slot's window shows while the slot is open.
        run.session->clusters().setSlotEnabled(0, true);
        // The map owns nothing: its pointers are good only until the windows are reset. Iteration
        // goes by name, from band to origin, not in the order the windows were shown.
        return {{QStringLiteral("cluster"), cluster.get()},
                {QStringLiteral("generator"), generator.get()},
                {QStringLiteral("main"), run.window.get()},
                {QStringLiteral("config"), config.get()},
                {QStringLiteral("band"), &filters->window(FilterKind::Band)},
                {QStringLiteral("mode"), &filters->window(FilterKind::Mode)},
                {QStringLiteral("origin"), &filters->window(FilterKind::Origin)}};
    }
};

// Shown, framed and placed: the window manager has put its frame around it and the frame's
// placement has run.
bool settled(QWidget* window)
{
    // A hidden window fails at once instead of using up the wait for exposure.
    if (!window->isVisible() || !QTest::qWaitForWindowExposed(window))
        return false;
    // A child object named framePlacement marks a placement still pending. The wait ends when that
    // child is gone, and gives false if it is still there at the timeout.
    return QTest::qWaitFor(
        [window] { return !window->findChild<QObject*>(QStringLiteral("framePlacement")); });
}

} // namespace

// Each test makes its own folders and its own run, so no settings pass from one test to another.
class TestRunWindows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void configButtonOpensTheSpotDatabaseTab();
    void closingTheMainWindowEndsTheRunWithEveryWindow();
    void aMessageBelongsToTheWindowItAnswers();
    void framesStayOnScreenInTheSamePlaceAcrossRestarts();
};

void TestRunWindows::configButtonOpensTheSpotDatabaseTab()
{
    test::TempFolders folders;
    RunWindows windows(folders);
    QVERIFY(windows.start());
    windows.run.window->findChild<QAbstractButton*>(QStringLiteral("configButton"))->click();
    QVERIFY(windows.config->isVisible());
    QCOMPARE(windows.config->findChild<QTabWidget*>(QStringLiteral("tabWidget"))->currentIndex(),
             int(ConfigurationWindow::SpotDatabase));
}

void TestRunWindows::closingTheMainWindowEndsTheRunWithEveryWindow()
{
    test::TempFolders folders;
    RunWindows windows(folders);
    QVERIFY(windows.start());
    const auto shown = windows.showAll();
    // Every window has to be up before the close, or the checks for hidden windows below would
    // pass for one that never appeared.
    for (const auto& [name, window] : shown)
        QVERIFY2(settled(window), qPrintable(name));

    // The checks that follow do not wait, so the database has to be closed and the windows hidden
    // by the time close() returns.
    windows.run.window->close();
    QVERIFY(!windows.run.session->spotStore().isSpotDatabaseOpen());
    for (const auto& [name, window] : shown)
        QVERIFY2(!window->isVisible(), qPrintable(name));
    // Looks at all of the application's top-level windows, which also catches one that is missing
    // from the map.
    const QList<QWidget*> open = [] {
        QList<QWidget*> visible;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible())
                visible << w;
        return visible;
    }();
    QVERIFY(open.isEmpty());

    // Nothing is written after the shutdown's own saves, not even when the windows go.
    const QString ini = folders.configRoot() + QStringLiteral("/Corvalet/Tallyburn.ini");
    // Taken after the close and before any window is destroyed, so a destructor that saved
    // something would show up as a difference.
    const QByteArray saved = test::readFile(ini);
    QVERIFY(!saved.isEmpty());
    // The filter windows go before the main window, their parent, as in the destructor of
    // RunWindows.
    windows.filters.reset();
    windows.generator.reset();
    windows.cluster.reset();
    windows.config.reset();
    windows.run.window.reset();
    QCOMPARE(test::readFile(ini), saved);
    // The log may be missing altogether; if it exists, it must not contain the word "Error".
    QVERIFY(!QFileInfo::exists(folders.home() + QStringLiteral("/ErrorLog.txt"))
            || !test::readFile(folders.home() + QStringLiteral("/ErrorLog.txt")).contains("Error"));
}

void TestRunWindows::aMessageBelongsToTheWindowItAnswers()
{
    test::TempFolders folders;
    MainWindowRun run(folders);
    QVERIFY(run.start());
    // Given the main window, while the box is expected to belong to the configuration window. That
    // difference is what the owner check at the end relies on.
    MessageBoxMessages messages(run.window.get());
    StandardConfigDialogs dialogs;
    ConfigurationWindow config(sessionwindows::configurationWindowServices(*run.session), messages, dialogs);
    run.window->show();
    config.showConfig(ConfigurationWindow::SpotDatabase);
    // The configuration window has to be the active one before the message comes, with the main
    // window open as well.
    QVERIFY(QTest::qWaitForWindowActive(&config));

    test::ModalAnswerer answerer;
    QWidget* owner = nullptr;
    QString text;
    // Set up before the message, because the box is answered while showMessage() is still running.
    // Accepting it lets that call return. Owner and text are copied out here, as the box may be
    // gone afterwards.
    answerer.then([&](QWidget& box) {
        owner = box.parentWidget();
        text = qobject_cast<QMessageBox*>(&box)->text();
        qobject_cast<QMessageBox*>(&box)->accept();
    });
    // What the program's maintenance says about a Prune clicked in the configuration window.
    messages.showMessage(QStringLiteral("illegal prune retention date"));
    QCOMPARE(text, QStringLiteral("illegal prune retention date"));
    QCOMPARE(owner, &config);
}

void TestRunWindows::framesStayOnScreenInTheSamePlaceAcrossRestarts()
{
    // Outside the loop, so that each restart finds the settings the run before it saved.
    test::TempFolders folders;
    std::map<QString, QPoint> firstPlaces;
    // Run 0 starts with empty folders; runs 1 and 2 are the restarts.
    for (int run = 0; run < 3; ++run) {
        RunWindows windows(folders);
        QVERIFY(windows.start());
        const auto shown = windows.showAll();
        std::map<QString, QPoint> places;
        for (const auto& [name, window] : shown) {
            QVERIFY2(settled(window), qPrintable(name));
            const QRect frame = window->frameGeometry();
            // keptInside() gives the frame back unchanged when it needs no move, so equality below
            // means the window already lies where it should.
            const QRect area = WindowFrame::availableArea(*window);
            // The title bar is on the screen, and the whole frame wherever it fits.
            QVERIFY2(WindowFrame::keptInside(frame, area) == frame,
                     qPrintable(QStringLiteral("run %1, %2 window: frame %3,%4 %5x%6 on %7x%8")
                                    .arg(run)
                                    .arg(name)
                                    .arg(frame.x())
                                    .arg(frame.y())
                                    .arg(frame.width())
                                    .arg(frame.height())
                                    .arg(area.width())
                                    .arg(area.height())));
            // With a title bar the contents start below the frame's top, for example at 124 under
            // a frame at 100. Offscreen there is no frame, and the two rectangles are the same.
            QVERIFY2(window->geometry().top() > frame.top() || frame == window->geometry(), qPrintable(name));
            places[name] = frame.topLeft();
        }
        // The three pairs together show that no filter window opens exactly on top of another.
        QVERIFY(places[QStringLiteral("band")] != places[QStringLiteral("mode")]);
        QVERIFY(places[QStringLiteral("mode")] != places[QStringLiteral("origin")]);
        QVERIFY(places[QStringLiteral("band")] != places[QStringLiteral("origin")]);
        if (run == 0)
            firstPlaces = places;
        // Run 0 is compared with itself and passes. The second restart shows up drift: a 24 pixel
        // title bar added at every start would move a window from 100 to 124 and then 148.
        for (const auto& [name, place] : places)
            QVERIFY2(place == firstPlaces[name],
                     qPrintable(QStringLiteral("run %1, %2 window: %3,%4, first run %5,%6")
                                    .arg(run)
                                    .arg(name)
                                    .arg(place.x())
                                    .arg(place.y())
                                    .arg(firstPlaces[name].x())
                                    .arg(firstPlaces[name].y())));
        // Closing saves the settings the next run reads. The windows and the session are then
        // destroyed at the end of this pass, before the next run starts on the same folders.
        windows.run.window->close();
    }
}

QTEST_MAIN(TestRunWindows)
#include "tst_runwindows.moc"
