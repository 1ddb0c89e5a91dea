#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

class QWidget;

namespace tallyburn {

// Holds a widget's repaints to a display rate while changes pour in. The first change after
// a quiet spell shows at once; changes within the following interval are gathered, and the
// widget is painted once when it ends, so a burst of any size costs a few repaints a second.
class RepaintLimiter : public QObject {
    Q_OBJECT
public:
    static constexpr int DefaultIntervalMs = 50;

    explicit RepaintLimiter(QWidget& widget, int intervalMs = DefaultIntervalMs, QObject* parent = nullptr);

    // True while changes wait for the next tick.
    bool isHolding() const { return m_holding; }

public Q_SLOTS:
    // Call before a change reaches the widget.
    void noteChange();

private:
    void onTick();

    QPointer<QWidget> m_widget;
    QTimer m_tick;
    bool m_holding = false;
};

} // namespace tallyburn
