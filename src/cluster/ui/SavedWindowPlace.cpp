#include "cluster/ui/SavedWindowPlace.h"

#include "common/WindowPlacement.h"
#include "common/ui/WindowFrame.h"
#include "config/SettingsStore.h"

#include <QEvent>
#include <QWidget>

#include <optional>

namespace tallyburn {

SavedWindowPlace::SavedWindowPlace(QWidget& window, SettingsStore& settings, SettingOf settingOf)
    : m_window(window), m_settings(settings), m_settingOf(std::move(settingOf))
{
    m_window.installEventFilter(this);
}

bool SavedWindowPlace::eventFilter(QObject* watched, QEvent* event)
{
    // Qt has set the new geometry before it sends these.
    if (watched == &m_window && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        rememberNormalPlace();
    return false;
}

void SavedWindowPlace::show()
{
    const auto value = [this](const char* what) -> std::optional<int> {
        const Setting setting = m_settingOf(QString::fromLatin1(what));
        bool ok = false;
        const int number =
            m_settings.get(setting.application, setting.section, setting.key, QString()).trimmed().toInt(&ok);
        return ok ? std::optional<int>(number) : std::nullopt;
    };
    m_window.setWindowState(Qt::WindowNoState);
    const QRect screenArea = WindowFrame::screenArea(m_window);
    const std::optional<int> height = value("Height");
    const std::optional<int> width = value("Width");
    if (height && width && *height > 0 && *width > 0)
        m_window.resize(*width, *height);
    const std::optional<int> left = value("Left");
    const std::optional<int> top = value("Top");
    // -1 is the mark of a place never saved: the window stays where it is. The place is the
    // frame's, after the size, so the whole frame is kept on the screen.
    if (left && top && *left != -1 && *top != -1)
        WindowFrame::placeAt(m_window, QPoint(WindowPlacement::clampToScreen(*left, screenArea.width()),
                                              WindowPlacement::clampToScreen(*top, screenArea.height())));
    rememberNormalPlace();
    m_placed = true;
    switch (value("WindowState").value_or(0)) {
    case 1:
        m_window.showMinimized();
        break;
    case 2:
        m_window.showMaximized();
        break;
    default:
        m_window.show();
        break;
    }
}

void SavedWindowPlace::rememberNormalPlace()
{
    if (m_window.windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen))
        return;
    m_normalPos = WindowFrame::place(m_window);
    m_normalSize = m_window.size();
}

void SavedWindowPlace::save()
{
    if (!m_placed)
        return; // never shown this run: the stored place is still the right one
    const auto save = [this](const char* what, int number) {
        m_settings.save(m_settingOf(QString::fromLatin1(what)), QString::number(number));
    };
    const Qt::WindowStates state = m_window.windowState();
    save("WindowState", state & Qt::WindowMinimized ? 1 : state & Qt::WindowMaximized ? 2 : 0);
    // The normal place, so that a window saved maximised comes back to it when restored.
    save("Left", m_normalPos.x());
    save("Top", m_normalPos.y());
    save("Height", m_normalSize.height());
    save("Width", m_normalSize.width());
}

} // namespace tallyburn
