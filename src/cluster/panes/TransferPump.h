#pragma once

#include <QIODevice>
#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>

namespace tallyburn {

// Types a paste or a file into one transmit pane a batch of characters per timer tick, so
// the event loop runs between batches and the program stays live during a long transfer
// without any nested event loop. One pump per window: while it is busy a second paste or
// file is refused, and the order of the characters is always the order of the source.
//
// A paste only types (code 0 skipped); the operator sends the pane with Enter. A file is
// read as 8-bit bytes: 0 is skipped, every line end sends the gathered line (lineEnded) and
// other bytes are typed. A CR directly followed by LF ends one line, not two: an empty
// line between every pair would only make the node print its prompt again. Text after the
// last line end stays in the pane.
class TransferPump : public QObject {
    Q_OBJECT
public:
    static constexpr int kDefaultBatch = 256;
    // The most a file may hold: a device or a huge file must not type for hours.
    static constexpr qint64 kMaxFileBytes = 1 << 20;

    explicit TransferPump(QObject* parent = nullptr);

    bool isBusy() const { return m_busy; }
    void setBatchSize(int characters) { m_batch = characters > 0 ? characters : 1; }

    // False when a transfer is already running. An empty text starts nothing and leaves the
    // pump ready.
    bool startPaste(const QString& text);
    // False when busy or the device is not open for reading.
    bool startFile(std::unique_ptr<QIODevice> device);
    // Drops whatever is still to be typed.
    void cancel();

Q_SIGNALS:
    // Characters for the end of the transmit pane, never holding a line end.
    void textTyped(const QString& text);
    // A line end of a file: send the pane as if Enter had been struck, then empty it.
    void lineEnded();
    // The transfer is over (also after a read failure); the pump is ready again.
    void finished();
    // The file could not be read to its end.
    void readFailed(const QString& description);

private:
    void onTick();
    void pasteBatch();
    void fileBatch();
    void finish();

    QTimer m_timer;
    QString m_paste;
    qsizetype m_pasteAt = 0;
    std::unique_ptr<QIODevice> m_device;
    qint64 m_fileRead = 0;
    bool m_lastWasCr = false;
    bool m_busy = false;
    int m_batch = kDefaultBatch;
};

} // namespace tallyburn
