#pragma once

#include <QObject>
#include <QString>
#include <QTcpSocket>
#include <QTimer>

#include <deque>
#include <optional>

namespace tallyburn {

class LocaleInfo;

// The radio through Hamlib's rigctld, for operators who run it instead of the suite's
// transceiver program. Everything goes through the socket's signals: a poll of frequency
// and mode ("f", "m") goes out only when the previous answers are in, so a radio behind a
// slow serial line (50 to 300 ms a command) only makes the readout lag, and one that stops
// answering (switched off) marks the link down after a few seconds instead of freezing
// anything. While the link is down it is tried again every 5 s, as rigctld announces no
// start.
class RigctldTransceiver : public QObject {
    Q_OBJECT
public:
    static constexpr int PollIntervalMs = 250;
    static constexpr int AnswerTimeoutMs = 3000;
    static constexpr int RetryIntervalMs = 5000;

    explicit RigctldTransceiver(const LocaleInfo& locale, QObject* parent = nullptr);
    ~RigctldTransceiver() override;

    // Connects to rigctld and keeps trying until stop().
    void start(const QString& host, quint16 port);
    void stop();

    // Up once rigctld told the radio's frequency; down again when it stops answering.
    bool isUp() const { return m_up; }
    // kHz in the operator's decimal separator, as the transceiver program writes it; empty
    // while down.
    QString frequencyText() const { return m_up ? m_frequency : QString(); }
    // The radio's mode as rigctld names it ("CW", "USB", "PKTUSB"); empty while down.
    QString modeText() const { return m_up ? m_mode : QString(); }

    // Tunes the radio: frequencyText in kHz as the grid shows it (without thousands
    // separators) or as a cluster node writes it, mode as the band plan names it. A mode the
    // radio has no counterpart for, or refuses, leaves its mode as it is. Only the latest
    // request waits while the radio is busy.
    void tune(const QString& frequencyText, const QString& mode);

    // The rigctld mode for a spot's mode; nothing when there is none (frequency only).
    static std::optional<QString> rigMode(const QString& spotMode, double kHz);

Q_SIGNALS:
    void linkChanged(bool up);
    void readoutChanged();

private:
    enum class Ask { Frequency, Mode, Set };
    struct Pending {
        Ask ask;
        int linesLeft;
    };

    // The kHz of a frequency handed to tune(); nothing when it is no number.
    std::optional<double> kilohertzOf(const QString& frequencyText) const;
    void connectNow();
    void onConnected();
    void onReadyRead();
    void onLine(const QString& line);
    void poll();
    void send(const QByteArray& command, Ask ask, int lines);
    void fail();
    void setUp(bool up);

    const LocaleInfo& m_locale;
    QTcpSocket m_socket;
    QTimer m_pollTimer;
    QTimer m_answerTimer;
    QTimer m_retryTimer;
    QString m_host;
    quint16 m_port = 0;
    bool m_running = false;
    bool m_up = false;
    QByteArray m_buffer;
    std::deque<Pending> m_pending;
    std::optional<QByteArray> m_tune;
    QString m_frequency;
    QString m_mode;
};

} // namespace tallyburn
