/*
 * Saves and restores a window's frame position, client size and state through the settings store.
 * Both directions work on the normal-state geometry: restore() puts the window into the normal
 * state, sizes it, places it and only then minimises or maximises it, while save() works out the
 * normal place even when the window is in another state.
 */
#include "view/ui/WindowPositionStore.h"

#include "common/WindowPlacement.h"
#include "common/ui/WindowFrame.h"
#include "config/SettingsKeys.h"
#include "config/SettingsStore.h"

#include <QWidget>

namespace tallyburn {

namespace {

// Minimised is tested first, so a window that carries both flags is stored as 1.
int stateNumber(Qt::WindowStates states)
{
    if (states & Qt::WindowMinimized)
        return 1;
    if (states & Qt::WindowMaximized)
        return 2;
    return 0;
}

// Blanks around the number are ignored; text that is not a whole number, such as "12px", gives the
// value passed as current.
int readInt(const SettingsStore& settings, const QString& settingsName, const QString& what, int current)
{
    bool ok = false;
    const int value = settings.get(settings::windowGeometry(settingsName, what, QString::number(current)))
                          .trimmed()
                          .toInt(&ok);
    return ok ? value : current;
}

} // namespace

void WindowPositionStore::restore(QWidget& window, const QString& settingsName, const SettingsStore& settings,
                                  QPoint defaultPlace, bool resizable)
{
    // Size and place below are meant for the normal window. Clearing the flags also makes 0 the
    // fallback for WindowState further down.
    window.setWindowState(window.windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
    const QRect screen = WindowFrame::screenArea(window);
    const int left = WindowPlacement::clampToScreen(
        readInt(settings, settingsName, QStringLiteral("Left"), defaultPlace.x()), screen.width());
    const int top = WindowPlacement::clampToScreen(
        readInt(settings, settingsName, QStringLiteral("Top"), defaultPlace.y()), screen.height());
    if (resizable) {
        const int width = readInt(settings, settingsName, QStringLiteral("Width"), window.width());
        const int height = readInt(settings, settingsName, QStringLiteral("Height"), window.height());
        // Width and height are applied together or not at all: a stored 800 by 0 leaves the window
        // at its present size.
        if (width > 0 && height > 0)
            window.resize(width, height);
    }
    // After the size: the whole frame is kept on the screen.
    WindowFrame::placeAt(window, QPoint(left, top));
    // Set last, so the geometry applied above is what the window returns to from the minimised or
    // maximised state. Numbers other than 1 and 2 leave it normal.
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
    // The normal geometry is the client area's: its frame has the margins of the frame now.
    const QPoint frameMargin = window.geometry().topLeft() - window.frameGeometry().topLeft();
    // With the client area at (2128, 231) in normal state, a frame margin of (8, 31) and a screen
    // starting at (1920, 0), this gives (200, 200), the frame's place relative to its screen.
    const QPoint place =
        normal ? WindowFrame::place(window)
               : window.normalGeometry().topLeft() - frameMargin - WindowFrame::screenArea(window).topLeft();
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
