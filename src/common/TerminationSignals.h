#pragma once

#include <QObject>

class QSocketNotifier;

namespace tallyburn {

// Turns SIGINT and SIGTERM into a Qt signal on the event loop, so that a headless run can
// finish its shutdown saves instead of dying in the middle of a write. The handler only
// writes one byte to a pipe; everything else happens on the main thread.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

Q_SIGNALS:
    void terminationRequested(int signalNumber);

private:
    void readPipe();

    QSocketNotifier* m_notifier = nullptr;
};

} // namespace tallyburn
