/*
 * Feeds a transfer to the pane from a zero-interval timer. A start method stores the source, sets
 * m_busy and starts the timer; each tick then runs one batch, from the file if a device is held
 * and otherwise from the paste. The end of the source, a failed read and cancel() all lead to
 * finish(), which drops the source and frees the pump.
 */
#include "cluster/panes/TransferPump.h"

#include <algorithm>
#include <utility>

namespace tallyburn {

TransferPump::TransferPump(QObject* parent) : QObject(parent)
{
    // Zero: the next batch runs as soon as the events that arrived meanwhile are handled.
    m_timer.setInterval(0);
    connect(&m_timer, &QTimer::timeout, this, &TransferPump::onTick);
}

bool TransferPump::startPaste(const QString& text)
{
    if (m_busy)
        return false;
    // Accepted, but no transfer begins, so finished() does not follow.
    if (text.isEmpty())
        return true;
    m_busy = true;
    m_paste = text;
    m_pasteAt = 0;
    m_timer.start();
    return true;
}

bool TransferPump::startFile(std::unique_ptr<QIODevice> device)
{
    if (m_busy || !device || !device->isReadable())
        return false;
    m_busy = true;
    m_device = std::move(device);
    m_fileRead = 0;
    m_lastWasCr = false;
    m_timer.start();
    return true;
}

void TransferPump::cancel()
{
    if (!m_busy)
        return;
    finish();
}

void TransferPump::onTick()
{
    if (!m_busy) {
        m_timer.stop();
        return;
    }
    if (m_device)
        fileBatch();
    else
        pasteBatch();
}

void TransferPump::pasteBatch()
{
    // With 600 characters and a batch of 256 the ticks end at 256, 512 and 600.
    const qsizetype end = std::min(m_paste.size(), m_pasteAt + m_batch);
    QString typed;
    typed.reserve(end - m_pasteAt);
    for (qsizetype i = m_pasteAt; i < end; ++i)
        if (m_paste[i] != QChar(0))
            typed += m_paste[i];
    m_pasteAt = end;
    const bool done = m_pasteAt >= m_paste.size();
    if (!typed.isEmpty())
        Q_EMIT textTyped(typed);
    // A handler that cancelled has already run finish(); m_busy is then false and finished() is
    // not emitted twice.
    if (done && m_busy)
        finish();
}

void TransferPump::fileBatch()
{
    // At the limit room is 0 and nothing more is read; a file of exactly that size is at its end
    // and finishes without readFailed.
    const qint64 room = kMaxFileBytes - m_fileRead;
    const QByteArray bytes = room > 0 ? m_device->read(std::min<qint64>(m_batch, room)) : QByteArray();
    if (bytes.isEmpty()) {
        // A read error shows as an empty read before the end; the rest of the file is lost.
        if (!m_device->atEnd())
            Q_EMIT readFailed(
                room > 0
                    ? m_device->errorString()
                    : QStringLiteral("file longer than %1 bytes; the rest is not sent").arg(kMaxFileBytes));
        finish();
        return;
    }
    m_fileRead += bytes.size();
    // The device is ours; a handler below may cancel, which drops it.
    QIODevice* device = m_device.get();
    QString typed;
    for (const char byte : bytes) {
        const bool cr = byte == '\r';
        // The flag outlives the batch, so a CR LF split between two reads still ends one line. It
        // is cleared here, so in CR LF LF the second LF ends an empty line.
        if (byte == '\n' && m_lastWasCr) {
            m_lastWasCr = false;
            continue;
        }
        m_lastWasCr = cr;
        if (byte == 0)
            continue;
        if (cr || byte == '\n') {
            if (!typed.isEmpty())
                Q_EMIT textTyped(std::exchange(typed, QString()));
            Q_EMIT lineEnded();
            if (m_device.get() != device)
                return; // cancelled meanwhile
            continue;
        }
        typed += QLatin1Char(byte);
    }
    if (!typed.isEmpty())
        Q_EMIT textTyped(typed);
}

void TransferPump::finish()
{
    m_timer.stop();
    m_paste.clear();
    m_pasteAt = 0;
    m_device.reset();
    m_busy = false;
    // Emitted last, when the pump is ready again, so a handler can start the next transfer.
    Q_EMIT finished();
}

} // namespace tallyburn
