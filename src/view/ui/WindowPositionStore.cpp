#include "view/ui/WindowPositionStore.h"

#include "common/WindowPlacement.h"
#include "config/SettingsKeys.h"
#include "config/SettingsStore.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace tallyburn {

namespace {

int stateNumber(Qt::WindowStates states)
{
    if (states & Qt::WindowMinimized)
        return 1;
    if (states & Qt::WindowMaximized)
        return 2;
    return 0;
}

int readInt(const SettingsStore& settings, const QString& settingsName, const QString& what, int current)
{
    bool ok = false;
    const int value = settings.get(settings::windowGeometry(settingsName, what, QString::number(current)))
                          .trimmed()
                          .toInt(&ok);
    return ok ? value : current;
}

QRect screenGeometry(const QWidget& window)
{
    const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect(0, 0, 1024, 768);
}

} // namespace

void WindowPositionStore::restore(QWidget& window, const QString& settingsName, const SettingsStore& settings,
                                  bool resizable)
{
    window.setWindowState(window.windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
    const QRect screen = screenGeometry(window);
    const int left = WindowPlacement::clampToScreen(
        readInt(settings, settingsName, QStringLiteral("Left"), window.x()), screen.width());
    const int top = WindowPlacement::clampToScreen(
        readInt(settings, settingsName, QStringLiteral("Top"), window.y()), screen.height());
    window.move(screen.x() + left, screen.y() + top);
    if (resizable) {
        const int width = readInt(settings, settingsName, QStringLiteral("Width"), window.width());
        const int height = readInt(settings, settingsName, QStringLiteral("Height"), window.height());
        if (width > 0 && height > 0)
            window.resize(width, height);
    }
    switch (
        readInt(settings, settingsName, QStringLiteral("WindowState"), stateNumber(window.windowState()))) {
    case 1:
        window.setWindowState(window.windowState() | Qt::WindowMinimized);
        break;
    case 2:
        window.setWindowState(window.windowState() | Qt::WindowMaximized);
        break;
    default:
        break;
    }
}

void WindowPositionStore::save(const QWidget& window, const QString& settingsName, SettingsStore& settings)
{
    settings.save(settings::windowGeometry(settingsName, QStringLiteral("WindowState"), {}),
                  QString::number(stateNumber(window.windowState())));
    const bool normal = stateNumber(window.windowState()) == 0;
    const QRect screen = screenGeometry(window);
    const QPoint place = (normal ? window.pos() : window.normalGeometry().topLeft()) - screen.topLeft();
    const QSize size = normal ? window.size() : window.normalGeometry().size();
    settings.save(settings::windowGeometry(settingsName, QStringLiteral("Left"), {}),
                  QString::number(place.x()));
    settings.save(settings::windowGeometry(settingsName, QStringLiteral("Top"), {}),
                  QString::number(place.y()));
    settings.save(settings::windowGeometry(settingsName, QStringLiteral("Height"), {}),
                  QString::number(size.height()));
    settings.save(settings::windowGeometry(settingsName, QStringLiteral("Width"), {}),
                  QString::number(size.width()));
}

} // namespace tallyburn
