/*
 * Plays one sound file through QSoundEffect, loading it at the first play() and logging when it is
 * missing or cannot be used.
 */
#include "alerts/ui/AlertSound.h"

#include "common/ErrorLog.h"

#include <QFileInfo>
#include <QUrl>

namespace tallyburn {

AlertSound::AlertSound(QString pathname, ErrorLog& errorLog, QObject* parent)
    : QObject(parent), m_pathname(std::move(pathname)), m_errorLog(errorLog)
{
    // Loading can fail after play() has returned, so the error is taken from the status signal.
    connect(&m_effect, &QSoundEffect::statusChanged, this, [this] {
        if (m_effect.status() == QSoundEffect::Error)
            m_errorLog.logError(0, QStringLiteral("AlertSound.Play"),
                                QStringLiteral("the alert sound %1 cannot be played").arg(m_pathname));
    });
}

void AlertSound::play()
{
    if (!m_loaded) {
        // Loaded with the first alert, so that a run without sound rules opens no audio device.
        if (!QFileInfo(m_pathname).isFile()) {
            m_errorLog.logError(0, QStringLiteral("AlertSound.Play"),
                                QStringLiteral("the alert sound %1 does not exist").arg(m_pathname));
            return;
        }
        // Set only once the file is found; until then each alert looks for it again.
        m_loaded = true;
        m_effect.setSource(QUrl::fromLocalFile(m_pathname));
    }
    // A sound still playing is not restarted, so alerts in quick succession share it.
    if (m_effect.status() == QSoundEffect::Error || m_effect.isPlaying())
        return;
    m_effect.play();
}

} // namespace tallyburn
