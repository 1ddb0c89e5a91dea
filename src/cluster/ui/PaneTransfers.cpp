/*
 * Moves text between the panes and the clipboard or files. Saving writes the receive pane straight
 * to a file, while clipboard and file text goes through the TransferPump, whose typed characters
 * land at the end of the transmit pane. Both kinds of transmission share that pump and start only
 * when it is idle. The folder last used is kept in the settings, separately for saving and
 * transmitting.
 */
#include "cluster/ui/PaneTransfers.h"

#include "cluster/panes/TransferPump.h"
#include "cluster/ui/FileChooser.h"
#include "cluster/ui/KeyboardPane.h"
#include "cluster/ui/ReceivePane.h"
#include "common/ErrorLog.h"
#include "common/UserMessages.h"
#include "config/SettingsStore.h"

#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTextStream>

#include <memory>

namespace tallyburn {

namespace {

constexpr int kFileError = 75;
const QString kTextFilter = QStringLiteral("Text (*.txt)");
const QString kTextSuffix = QStringLiteral(".txt");

} // namespace

PaneTransfers::PaneTransfers(QWidget& window, ReceivePane& receivePane, KeyboardPane& transmitPane,
                             TransferPump& pump, const Services& services, Keys keys)
    : m_window(window), m_receivePane(receivePane), m_transmitPane(transmitPane), m_pump(pump),
      m_services(services), m_keys(std::move(keys))
{
    // The transmit pane is the receiver of both connections, so they end with the pane or the pump
    // and not with this object.
    QObject::connect(&m_pump, &TransferPump::textTyped, &m_transmitPane, &KeyboardPane::appendAtEnd);
    // Told by value: the pump may outlive this.
    QObject::connect(
        &m_pump, &TransferPump::readFailed, &m_transmitPane,
        [&errorLog = m_services.errorLog, module = m_keys.errorModule](const QString& description) {
            errorLog.logError(kFileError, module + QStringLiteral(".TransmitFile"), description);
        });
}

void PaneTransfers::logFileError(const QString& procedure, const QString& description)
{
    m_services.errorLog.logError(kFileError, m_keys.errorModule + u'.' + procedure, description);
}

void PaneTransfers::saveFile()
{
    const QString chosen =
        m_services.files.saveFileName(&m_window, QStringLiteral("Save text to selected file"),
                                      m_services.settings.get(m_keys.saveFolder), kTextFilter, kTextSuffix);
    if (chosen.isEmpty())
        return;
    // The folder is stored before the file is opened, so it is remembered even when opening fails.
    m_services.settings.save(m_keys.saveFolder, QFileInfo(chosen).absolutePath());
    QFile file(chosen);
    // An existing file is emptied as soon as it opens, and Text mode writes line ends in the
    // platform's form.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        logFileError(QStringLiteral("SaveFile"), file.errorString());
        return;
    }
    QTextStream out(&file);
    out << m_receivePane.toPlainText();
    // Stream and file each have a buffer: the first flush moves the text into the file object, the
    // second hands it to the system. Checking both catches a write error, such as a full disk,
    // that would pass unnoticed in the destructors.
    out.flush();
    if (out.status() != QTextStream::Ok || !file.flush())
        logFileError(QStringLiteral("SaveFile"), file.errorString());
}

void PaneTransfers::transmitClipboard()
{
    // A request made while the pump is working is dropped, not queued.
    if (m_pump.isBusy())
        return;
    m_transmitPane.moveCursor(QTextCursor::End);
    m_pump.startPaste(QGuiApplication::clipboard()->text());
}

void PaneTransfers::transmitFile()
{
    if (m_pump.isBusy())
        return;
    const QString chosen = m_services.files.openFileName(
        &m_window, QStringLiteral("Transmit contents of selected file"),
        m_services.settings.get(m_keys.transmitFolder), kTextFilter, kTextSuffix);
    if (chosen.isEmpty())
        return;
    m_services.settings.save(m_keys.transmitFolder, QFileInfo(chosen).absolutePath());
    // A paste may have begun while the dialog was up.
    if (m_pump.isBusy())
        return;
    auto file = std::make_unique<QFile>(chosen);
    // A directory or a path that no longer exists is refused before open() is tried.
    if (!QFileInfo(chosen).isFile() || !file->open(QIODevice::ReadOnly)) {
        m_services.messages.showMessage(QStringLiteral("unable to open selected file"));
        return;
    }
    // The pump takes ownership, so the open file can outlast this call.
    m_pump.startFile(std::move(file));
}

} // namespace tallyburn
