/*
 * Hands help pages and documents to other programs and turns failures into log entries or a
 * message to the operator. invokeHelp checks the page on disk, then goes through runShellExecute,
 * with the page either as the argument of the configured browser or as a document for the opener.
 * A program start is answered at once, while an opener's failure comes back through a callback.
 */
#include "common/DesktopShell.h"

#include "common/ErrorLog.h"
#include "common/UserMessages.h"

#include <QFileInfo>
#include <QPointer>
#include <QProcess>

namespace tallyburn {

namespace {
// Error numbers of the shell services, in the numbering of the desktop shell's "Open".
constexpr int kFileNotFound = 2;
constexpr int kAccessDenied = 5;
constexpr int kNoAssociation = 31;

const QString kInvokeHelp = QStringLiteral("Common.InvokeHelp");
const QString kRunShellExecute = QStringLiteral("Common.RunShellExecute");
} // namespace

DesktopShell::DesktopShell(QString programFolder, ErrorLog& log, UserMessages& messages,
                           DocumentOpener& opener)
    : m_programFolder(std::move(programFolder)), m_log(log), m_messages(messages), m_opener(opener)
{
}

QString DesktopShell::helpPagePathname(const QString& helpFileName) const
{
    return m_programFolder + QStringLiteral("/Help/") + helpFileName;
}

bool DesktopShell::invokeHelp(const QString& helpFileName)
{
    const QString page = helpPagePathname(helpFileName);
    const QFileInfo info(page);
    // A folder fails this test too, so an empty helpFileName, which leaves the path at the Help
    // folder itself, also ends in the message.
    if (!info.isFile()) {
        m_messages.showMessage(QStringLiteral("missing help file: ") + page);
        return false;
    }
    if (!info.isReadable()) {
        m_log.logError(kAccessDenied, kInvokeHelp,
                       QStringLiteral("the help page %1 cannot be read").arg(page));
        return false;
    }
    if (!m_helpBrowser.isEmpty())
        return runShellExecute(Operation::RunProgram, m_helpBrowser, {page});
    return runShellExecute(Operation::OpenDocument, page);
}

bool DesktopShell::runShellExecute(Operation operation, const QString& file, const QStringList& arguments,
                                   const QString& workingDirectory)
{
    if (operation == Operation::RunProgram) {
        QProcess program;
        program.setProgram(file);
        program.setArguments(arguments);
        program.setWorkingDirectory(workingDirectory);
        program.setStandardInputFile(QProcess::nullDevice());
        // The started program runs on after this local QProcess is destroyed; true means it
        // started, whatever its later exit code.
        if (program.startDetached())
            return true;
        m_log.logError(kFileNotFound, kRunShellExecute,
                       QStringLiteral("cannot start %1: %2").arg(file, program.errorString()));
        return false;
    }

    // The opener may report long after this returns, perhaps during shutdown.
    QPointer<ErrorLog> log(&m_log);
    // The handler captures the guarded pointer and not this, so a failure reported after the log
    // is destroyed is dropped.
    m_opener.open(file, [log](const QString& description) {
        if (log)
            log->logError(kNoAssociation, kRunShellExecute, description);
    });
    return true;
}

} // namespace tallyburn
