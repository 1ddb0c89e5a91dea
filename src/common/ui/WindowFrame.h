#pragma once

#include <QPoint>
#include <QRect>

class QWidget;

namespace tallyburn {

// The place of a top-level window as the operator sees it: the outer frame with its title
// bar, not the client area inside it. Saved places are frame places, so a window comes back
// where it was closed, with its title bar on the screen to drag it by.
//
// A window whose native window exists before it is first shown is placed by the platform
// with its client area at the place asked for, the frame above and left of it (under X11 the
// frame size is only known once the window manager has framed the window). placeAt() then
// moves it once more when it is first painted, when the frame is known.
class WindowFrame {
public:
    // The frame's top-left corner relative to the top-left of the window's screen.
    static QPoint place(const QWidget& window);

    // Puts the frame's top-left corner at `place`, relative to the top-left of the window's
    // screen, moved in where needed so that the whole frame lies on the screen's available
    // area (see keptInside).
    static void placeAt(QWidget& window, QPoint place);

    // `frame` moved the least needed to lie inside `area`. Along a side longer than the
    // area's, the place stands as long as the frame's left or top edge is on the area.
    static QRect keptInside(const QRect& frame, const QRect& area);

    // How wide a window must be for its frame to show its title whole: the title in the
    // title-bar font (taken as the bold application font) and room for the frame's buttons.
    static int titleWidth(const QWidget& window);

    // The whole screen and its part not taken by panels, for the window's screen (the
    // primary one while the window has none).
    static QRect screenArea(const QWidget& window);
    static QRect availableArea(const QWidget& window);
};

} // namespace tallyburn
