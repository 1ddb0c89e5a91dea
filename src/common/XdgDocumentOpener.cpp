/*
 * Starts one xdg-open process for each document and returns without waiting for the document to
 * open. A failed start is reported through errorOccurred, a bad end through finished, and a run
 * that ends normally with code 0 reports nothing. Each process is a child of the opener until it
 * ends.
 */
#include "common/XdgDocumentOpener.h"

#include <QProcess>

namespace tallyburn {

namespace {
const QString kOpener = QStringLiteral("xdg-open");

QString describeExit(int exitCode)
{
    // exit codes documented by xdg-utils
    switch (exitCode) {
    case 2:
        return QStringLiteral("the document does not exist");
    case 3:
        return QStringLiteral("no application is associated with the document");
    case 4:
        return QStringLiteral("the application associated with the document failed");
    default:
        return QStringLiteral("exit code %1").arg(exitCode);
    }
}
} // namespace

XdgDocumentOpener::XdgDocumentOpener(QObject* parent) : QObject(parent) {}

XdgDocumentOpener::~XdgDocumentOpener()
{
    // Some desktops keep xdg-open running as long as the application it started. Let such
    // a run go on without reporting into a handler that may be gone by now.
    const QList<QProcess*> running = findChildren<QProcess*>();
    for (QProcess* process : running) {
        // disconnect() drops the handlers that hold the caller's callback, so it must come before
        // the new connection is made. Without a parent the process outlives the opener; as a child
        // it would be deleted with it, and deleting a running QProcess kills its program.
        process->disconnect();
        process->setParent(nullptr);
        QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    }
}

void XdgDocumentOpener::open(const QString& pathname, FailureHandler onFailure)
{
    auto* process = new QProcess(this);
    process->setProgram(kOpener);
    process->setArguments({pathname});
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->setStandardInputFile(QProcess::nullDevice());

    connect(process, &QProcess::errorOccurred, this,
            [process, onFailure, pathname](QProcess::ProcessError error) {
                // Other errors, a crash among them, are left to finished, which is not emitted
                // after a failed start.
                if (error != QProcess::FailedToStart)
                    return;
                if (onFailure)
                    onFailure(QStringLiteral("cannot start %1 to open %2: %3")
                                  .arg(kOpener, pathname, process->errorString()));
                // Deferred, because the process is still emitting this signal.
                process->deleteLater();
            });
    connect(process, &QProcess::finished, this,
            [process, onFailure, pathname](int exitCode, QProcess::ExitStatus status) {
                if (onFailure) {
                    if (status == QProcess::CrashExit)
                        onFailure(QStringLiteral("%1 crashed while opening %2").arg(kOpener, pathname));
                    else if (exitCode != 0)
                        onFailure(QStringLiteral("%1 could not open %2: %3")
                                      .arg(kOpener, pathname, describeExit(exitCode)));
                }
                process->deleteLater();
            });
    process->start();
}

} // namespace tallyburn
