#pragma once

#include "app/Session.h"
#include "config/FirstRunPrompts.h"
#include "spots/SpotQueue.h"
#include "support/CollectedMessages.h"
#include "support/ManualClock.h"
#include "support/TestSupport.h"

#include <QDateTime>

#include <memory>

namespace tallyburn::test {

// A configured operator's run in a fresh folder: nothing is asked at start-up, and the
// clock never reaches the tick that would dial the factory cluster nodes.
struct GuiSessionFixture {
    TempFolders folders;
    ManualClock clock{QDateTime(QDate(2026, 12, 21), QTime(14, 31), Qt::UTC)};
    CollectedMessages messages;
    UnattendedPrompts prompts;
    std::unique_ptr<Session> session;

    explicit GuiSessionFixture(const QByteArray& extraIni = {})
    {
        writeFile(folders.configRoot() + QStringLiteral("/Corvalet/Tallyburn.ini"),
                  "[General]\nCallsign=W1XYZ\nOperatorLocation=1\n" + extraIni + kEphemeralWebPortIni);
        restart();
    }

    // A new run over the same folders, as after a restart of the program.
    void restart()
    {
        if (session)
            session->shutdown();
        session.reset();
        session = std::make_unique<Session>(ProgramFolders{folders.home(), folders.configRoot()}, clock,
                                            messages, prompts);
        session->setClockInterval(24 * 3600 * 1000);
    }

    void spot(const QString& call, const QString& frequency, const QString& band, const QString& mode,
              const QString& origin)
    {
        const QString date = clock.utcNow().date().toString(session->spotDatePattern());
        session->spotQueue().enqueueSpot(call, frequency, QStringLiteral("1430Z"), date,
                                         QStringLiteral("K1ABC"), QStringLiteral("NODE"), band, mode, origin,
                                         QString());
    }
};

} // namespace tallyburn::test
