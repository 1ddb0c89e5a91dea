#pragma once

#include "app/Session.h"
#include "config/FirstRunPrompts.h"
#include "support/CollectedMessages.h"
#include "support/ManualClock.h"
#include "support/ManualSiblingLinks.h"
#include "support/RecordingOpener.h"
#include "support/TestSupport.h"
#include "view/ui/MainWindow.h"

#include <QStringList>

#include <memory>

namespace tallyburn::test {

// One run of the program with its main window, over the given program and settings folders:
// a configured operator (W1XYZ in NA-E), sibling links set by hand, a clock that stands at
// 21-Dec-2026 14:31 UTC until moved.
struct MainWindowRun {
    CollectedMessages messages;
    UnattendedPrompts prompts;
    RecordingOpener opener;
    ManualClock clock;
    std::unique_ptr<Session> session;
    ManualSiblingLinks siblings;
    // The window follows the session's own links (the session bus, rigctld) instead of
    // `siblings`; set before start().
    bool sessionLinks = false;
    std::unique_ptr<MainWindow> window;

    // extraIni is appended to the settings file on the first run of these folders.
    explicit MainWindowRun(const TempFolders& folders, const QByteArray& extraIni = {});
    ~MainWindowRun();

    // Starts the session and opens the window; false when the session did not start.
    bool start(int clockIntervalMs = 60000);

    // A cluster report recorded through the queue; hhmm is the spot time.
    void spot(const QString& callsign, const QString& kHz, const QString& hhmm,
              const QString& mode = QStringLiteral("CW"), const QString& notes = QString());

    template <typename T> T* find(const QString& name) const { return window->findChild<T*>(name); }
};

// An entry written straight into the store with the award fields a run without a log cannot
// make: need holds BandSought, ModeSought, BandProgress, ModeProgress, CountryProgress,
// BandWorked, ModeWorked, CountryWorked in that order; a missing or null one stays unset, as
// does a null note. Its times are the session clock's now.
void addEntryWithNeed(Session& session, const QString& callsign, double kHz, const QStringList& need,
                      const QString& notes = QString());

} // namespace tallyburn::test
