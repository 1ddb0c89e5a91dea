#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

class QWidget;

namespace tallyburn {

// Holds a widget's repaints to a display rate while changes pour in. The first change after
// a quiet spell shows at once; changes within the following interval are gathered, and the
// widget is painted once when it ends, so a burst of any size, or a steady stream at any
// rate, costs a few repaints a second.
//
// The operator's own input on the widget (a click, a key, the wheel, a drag) is never kept
// waiting: it lets the held changes through at once, and nothing is held until the next tick.
class RepaintLimiter : public QObject {
    Q_OBJECT
public:
    // Five repaints a second while changes keep coming: a new entry shows within a fifth of
    // a second, which reads as at once, and a full repaint costs a fifth of what it would
    // at twenty.
    static constexpr int DefaultIntervalMs = 200;

    explicit RepaintLimiter(QWidget& widget, int intervalMs = DefaultIntervalMs, QObject* parent = nullptr);

    // True while changes wait for the next tick.
    bool isHolding() const { return m_holding; }

public Q_SLOTS:
    // Call before a change reaches the widget.
    void noteChange();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onTick();
    void release();

    QPointer<QWidget> m_widget;
    QTimer m_tick;
    bool m_holding = false;
    // Set by the operator's input: changes show at once until the next tick.
    bool m_answering = false;
};

} // namespace tallyburn
