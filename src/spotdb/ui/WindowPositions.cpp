/*
 * Saves a window's top-left corner as two decimal texts, under keys built from the window's name,
 * and moves the window back there on restore, within limits taken from the primary screen.
 */
#include "spotdb/ui/WindowPositions.h"

#include "common/WindowPlacement.h"
#include "config/SettingsKeys.h"
#include "config/SettingsStore.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace tallyburn {

void WindowPositions::restore(QWidget& window, SettingsStore& settings, const QString& windowName)
{
    const QString left =
        settings.get(settings::windowGeometry(windowName, QStringLiteral("Left"), QString()));
    const QString top = settings.get(settings::windowGeometry(windowName, QStringLiteral("Top"), QString()));
    bool leftOk = false;
    bool topOk = false;
    // A failed conversion also yields 0, so only the flags tell a stored 0 from a missing text.
    const int x = left.toInt(&leftOk);
    const int y = top.toInt(&topOk);
    // Never placed before (or not a number): the window manager chooses.
    if (!leftOk || !topOk)
        return;
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a screen, a size of 1024 by 768 stands in so that clamping still has limits.
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    window.move(WindowPlacement::ClampToScreen(x, area.width()),
                WindowPlacement::ClampToScreen(y, area.height()));
}

void WindowPositions::save(const QWidget& window, SettingsStore& settings, const QString& windowName)
{
    // pos() includes the window frame, as move() does, so saving and restoring do not shift the
    // window.
    const QPoint corner = window.pos();
    settings.save(settings::windowGeometry(windowName, QStringLiteral("Left"), QString()),
                  QString::number(corner.x()));
    settings.save(settings::windowGeometry(windowName, QStringLiteral("Top"), QString()),
                  QString::number(corner.y()));
}

} // namespace tallyburn
