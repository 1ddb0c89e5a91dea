/*
 * Writes the settings file, starts a session on it and, if that succeeds, builds the configuration
 * window over the session; teardown goes the opposite way, window before session.
 */
#include "ConfigTestRig.h"

#include "app/ui/SessionWindows.h"

namespace tallyburn::test {

ConfigTestRig::ConfigTestRig(const QDateTime& now, const QByteArray& moreSettings) : clock(now)
{
    // moreSettings follows the [General] keys directly, so text without a section header of its
    // own adds to [General].
    writeFile(folders.configRoot() + QStringLiteral("/Corvalet/Tallyburn.ini"),
              "[General]\nCallsign=W1XYZ\nOperatorLocation=1\n" + moreSettings + kEphemeralWebPortIni);
    session = std::make_unique<Session>(ProgramFolders{folders.home(), folders.configRoot()}, clock, messages,
                                        prompts);
    if (session->start())
        config = std::make_unique<ConfigurationWindow>(sessionwindows::configurationWindowServices(*session),
                                                       messages, dialogs);
    if (config)
        sessionwindows::connectWebServer(*session, *config);
}

ConfigTestRig::~ConfigTestRig()
{
    if (config)
        config->allowClose();
    config.reset();
    session->shutdown();
}

} // namespace tallyburn::test
