#include "common/ProgramFolders.h"
#include "common/Version.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>
#include <memory>

#ifdef TALLYBURN_WITH_GUI
#include <QApplication>
#endif

using namespace tallyburn;

namespace {

[[maybe_unused]] bool wantsHeadless(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (qstrcmp(argv[i], "--headless") == 0)
            return true;
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    std::unique_ptr<QCoreApplication> app;
#ifdef TALLYBURN_WITH_GUI
    if (!wantsHeadless(argc, argv))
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
    parser.addOptions({homeOption, configOption, headlessOption});
    parser.process(*app);

    const ProgramFolders folders = ProgramFolders::resolve(parser.value(homeOption), parser.value(configOption));
    std::fprintf(stderr, "tallyburn: home %s, settings %s\n", qPrintable(folders.home), qPrintable(folders.configRoot));
    return 0;
}
