#pragma once

// A real session over temporary folders with a configured operator, the configuration window
// over it, and the modal dialogs answered by the test.
#include "app/Session.h"
#include "config/FirstRunPrompts.h"
#include "config/ui/ConfigDialogs.h"
#include "config/ui/ConfigurationWindow.h"
#include "support/CollectedMessages.h"
#include "support/ManualClock.h"
#include "support/TestSupport.h"

#include <QStringList>

#include <functional>
#include <memory>

namespace tallyburn::test {

class NoPrompts final : public FirstRunPrompts {
public:
    std::optional<QString> captureCallsign() override { return std::nullopt; }
    int captureOrigin() override { return 0; }
};

// Until a test sets them, the answers are null strings, no font and false.
class AnsweredDialogs final : public ConfigDialogs {
public:
    QString spotDatabaseAnswer;
    QString programAnswer;
    std::optional<QFont> fontAnswer;
    bool confirmAnswer = false;
    QStringList questions;
    QString lastFolder;
    int fontCalls = 0;
    QFont lastInitialFont;
    // Runs while the font chooser is "open", to try a second opening.
    std::function<void()> whileFontOpen;

    QString chooseSpotDatabase(QWidget*, const QString& folder) override
    {
        lastFolder = folder;
        return spotDatabaseAnswer;
    }
    QString chooseProgram(QWidget*, const QString& folder) override
    {
        lastFolder = folder;
        return programAnswer;
    }
    std::optional<QFont> chooseFont(QWidget*, const QFont& initial) override
    {
        ++fontCalls;
        lastInitialFont = initial;
        // The call is counted before the hook runs, so a second opening that gets through from
        // inside it raises fontCalls above 1.
        if (whileFontOpen)
            whileFontOpen();
        return fontAnswer;
    }
    bool confirm(QWidget*, const QString& question) override
    {
        questions << question;
        return confirmAnswer;
    }
};

struct ConfigTestRig {
    TempFolders folders;
    ManualClock clock;
    CollectedMessages messages;
    NoPrompts prompts;
    AnsweredDialogs dialogs;
    std::unique_ptr<Session> session;
    std::unique_ptr<ConfigurationWindow> config;

    explicit ConfigTestRig(const QDateTime& now, const QByteArray& moreSettings = {});
    ~ConfigTestRig();

    // Needs a non-null config, which exists only if the session started; returns null when no
    // child of that type has the name.
    template <typename T> T* find(const QString& name) const { return config->findChild<T*>(name); }
};

} // namespace tallyburn::test
