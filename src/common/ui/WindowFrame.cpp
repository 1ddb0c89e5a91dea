#include "common/ui/WindowFrame.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace tallyburn {

namespace {

const QScreen* screenOf(const QWidget& window)
{
    const QScreen* screen = window.screen();
    return screen ? screen : QGuiApplication::primaryScreen();
}

// Waits for the first paint of a window after it is shown, when its frame is known, and puts
// the frame where it was asked for. One a window: a newer placement replaces an older one.
class FramePlacement final : public QObject {
public:
    FramePlacement(QWidget& window, QPoint globalPlace, QPoint asked)
        : QObject(&window), m_window(window), m_place(globalPlace), m_asked(asked)
    {
        setObjectName(QStringLiteral("framePlacement"));
        window.installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &m_window && event->type() == QEvent::Paint && m_window.isVisible() && !m_done) {
            m_done = true;
            // Not from inside the paint: the move changes the geometry being painted.
            QTimer::singleShot(0, this, [this] {
                apply();
                deleteLater();
            });
        }
        return false;
    }

private:
    void apply()
    {
        if (m_window.windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen))
            return;
        // Moved since by the operator or the program: that place stands.
        if (m_window.frameGeometry().topLeft() != m_asked && m_window.geometry().topLeft() != m_asked)
            return;
        const QRect wanted = WindowFrame::keptInside(QRect(m_place, m_window.frameGeometry().size()),
                                                     WindowFrame::availableArea(m_window));
        if (m_window.frameGeometry().topLeft() != wanted.topLeft())
            m_window.move(wanted.topLeft());
    }

    QWidget& m_window;
    // Where the frame was to go, and where the window was moved before its frame was known.
    QPoint m_place;
    QPoint m_asked;
    bool m_done = false;
};

} // namespace

QRect WindowFrame::screenArea(const QWidget& window)
{
    const QScreen* screen = screenOf(window);
    return screen ? screen->geometry() : QRect(0, 0, 1024, 768);
}

QRect WindowFrame::availableArea(const QWidget& window)
{
    const QScreen* screen = screenOf(window);
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

int WindowFrame::titleWidth(const QWidget& window)
{
    QFont title = QApplication::font();
    title.setBold(true);
    // A window menu on the left, minimise, maximise and close on the right, and margins.
    const int buttons = 4 * QFontMetrics(title).height() + 32;
    return QFontMetrics(title).horizontalAdvance(window.windowTitle()) + buttons;
}

QPoint WindowFrame::place(const QWidget& window)
{
    // pos() of a window is its frame's place, as far as the frame is known.
    return window.frameGeometry().topLeft() - screenArea(window).topLeft();
}

QRect WindowFrame::keptInside(const QRect& frame, const QRect& area)
{
    QRect kept = frame;
    // Along a side the frame fits: all of it on the area. Along a side it does not: the
    // place stands, but its left or top end is on the area, where the title bar starts.
    if (kept.width() <= area.width() && kept.right() > area.right())
        kept.moveRight(area.right());
    if (kept.height() <= area.height() && kept.bottom() > area.bottom())
        kept.moveBottom(area.bottom());
    if (kept.left() < area.left())
        kept.moveLeft(area.left());
    if (kept.top() < area.top())
        kept.moveTop(area.top());
    return kept;
}

void WindowFrame::placeAt(QWidget& window, QPoint place)
{
    const QPoint global = place + screenArea(window).topLeft();
    // The frame as far as it is known now; the placement after the first paint corrects it
    // with the real frame.
    const QPoint asked =
        keptInside(QRect(global, window.frameGeometry().size()), availableArea(window)).topLeft();
    window.move(asked);
    const auto older =
        window.findChildren<QObject*>(QStringLiteral("framePlacement"), Qt::FindDirectChildrenOnly);
    for (QObject* placement : older)
        delete placement;
    new FramePlacement(window, global, asked);
}

} // namespace tallyburn
