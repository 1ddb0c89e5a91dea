#pragma once

#include <QObject>
#include <QSoundEffect>
#include <QString>

namespace tallyburn {

class ErrorLog;

// The short sound of an alert, from Sounds/Alert.wav in the program folder (shipped there on
// first start; the operator may put another WAV file in its place). A file that is missing
// or cannot be played is logged, and the alerts go on without sound.
class AlertSound final : public QObject {
    Q_OBJECT
public:
    AlertSound(QString pathname, ErrorLog& errorLog, QObject* parent = nullptr);

    QString pathname() const { return m_pathname; }
    void play();

private:
    QString m_pathname;
    ErrorLog& m_errorLog;
    QSoundEffect m_effect;
    bool m_loaded = false;
};

} // namespace tallyburn
