#pragma once

// For widget tests only: the support library itself stays free of widgets.
#include <QApplication>
#include <QHelpEvent>
#include <QToolTip>
#include <QWidget>

namespace tallyburn::test {

// Asks for the tool tip of `widget` as the application does when the mouse lingers over it,
// and says whether the request reached the widget and its own explanation appeared.
inline bool explanationShown(QWidget& widget)
{
    // Sees what reaches the widget, after every filter of the application.
    class Probe final : public QObject {
    public:
        bool reached = false;
        bool eventFilter(QObject*, QEvent* event) override
        {
            reached = reached || event->type() == QEvent::ToolTip;
            return false;
        }
    } probe;
    widget.installEventFilter(&probe);
    const QPoint centre = widget.rect().center();
    QHelpEvent request(QEvent::ToolTip, centre, widget.mapToGlobal(centre));
    QApplication::sendEvent(&widget, &request);
    widget.removeEventFilter(&probe);
    return probe.reached && QToolTip::isVisible() && QToolTip::text() == widget.toolTip();
}

} // namespace tallyburn::test
