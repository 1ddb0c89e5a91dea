#include "common/Clock.h"
#include "common/ProgramFolders.h"
#include "common/TerminationSignals.h"
#include "common/UserMessages.h"
#include "common/Version.h"
#include "knowledge/CountryFileImport.h"
#include "spotdb/FirstRunPrompts.h"
#include "spotdb/Session.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>
#include <memory>

#ifdef TALLYBURN_WITH_GUI
#include "common/ui/DesktopServicesOpener.h"
#include "spotdb/ui/MessageBoxMessages.h"
#include "spotdb/ui/SpotDatabaseUI.h"
#include "spotdb/ui/WelcomePrompts.h"

#include <QApplication>
#endif

using namespace tallyburn;

namespace {

bool wantsHeadless(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (qstrcmp(argv[i], "--headless") == 0 || qstrcmp(argv[i], "--import-cty") == 0)
            return true;
    return false;
}

// Runs the core without any window until SIGINT or SIGTERM, then the shutdown saves.
int runHeadless(const ProgramFolders& folders)
{
    SystemClock clock;
    StderrMessages messages;
    UnattendedPrompts prompts;
    Session session(folders, clock, messages, prompts);
    if (!session.start())
        return session.exitCode() != 0 ? session.exitCode() : 1;

    TerminationSignals terminations;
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
    WelcomePrompts prompts;
    DesktopServicesOpener opener;
    Session session(folders, clock, messages, prompts, &opener);
    if (!session.start())
        return session.exitCode() != 0 ? session.exitCode() : 1;

    SpotDatabaseUI window(session);
    messages.setParent(&window);
    window.show();
    TerminationSignals terminations;
    QObject::connect(&terminations, &TerminationSignals::terminationRequested, &window, &QWidget::close);
    const int code = QApplication::exec();
    session.shutdown();
    return code;
}
#endif

} // namespace

int main(int argc, char** argv)
{
    const bool headless = wantsHeadless(argc, argv);
    std::unique_ptr<QCoreApplication> app;
#ifdef TALLYBURN_WITH_GUI
    if (!headless)
        app = std::make_unique<QApplication>(argc, argv);
#endif
    if (!app)
        app = std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Tallyburn"));
    QCoreApplication::setOrganizationName(QStringLiteral("Corvalet"));
    QCoreApplication::setApplicationVersion(versionString());

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Tallyburn collects DX spots from clusters, IRC and local notes."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption homeOption(QStringLiteral("home"), QStringLiteral("Program folder (error log, databases, band plan, help)."), QStringLiteral("DIR"));
    const QCommandLineOption configOption(QStringLiteral("config-dir"), QStringLiteral("Root of the suite's settings (default: $XDG_CONFIG_HOME)."), QStringLiteral("DIR"));
    const QCommandLineOption headlessOption(QStringLiteral("headless"), QStringLiteral("Run without any window until SIGINT or SIGTERM."));
    const QCommandLineOption importCtyOption(QStringLiteral("import-cty"), QStringLiteral("Replace the DXCC database of the program folder with one built from a country file (cty.dat format), then end."), QStringLiteral("FILE"));
    parser.addOptions({homeOption, configOption, headlessOption, importCtyOption});
    parser.process(*app);

    const ProgramFolders folders = ProgramFolders::resolve(parser.value(homeOption), parser.value(configOption));
    if (parser.isSet(importCtyOption))
        return CountryFileImport::runCommand(parser.value(importCtyOption), folders);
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
