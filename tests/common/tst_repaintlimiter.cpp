// The display-rate hold on a widget's repaints: the first change shows at once, a burst is
// painted once at the end of the interval.
#include "common/ui/RepaintLimiter.h"

#include <QEvent>
#include <QTest>
#include <QWidget>

using namespace tallyburn;

namespace {

class PaintCounter : public QWidget {
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
};

} // namespace

class TestRepaintLimiter : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void burstIsPaintedOnceAfterTheTick_data();
    void burstIsPaintedOnceAfterTheTick();
};

void TestRepaintLimiter::burstIsPaintedOnceAfterTheTick_data()
{
    QTest::addColumn<int>("changes");
    QTest::newRow("one") << 1;
    QTest::newRow("two") << 2;
    QTest::newRow("a thousand") << 1000;
}

void TestRepaintLimiter::burstIsPaintedOnceAfterTheTick()
{
    QFETCH(int, changes);
    PaintCounter widget;
    widget.resize(200, 100);
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
    QTRY_VERIFY(widget.paints > 0);
    RepaintLimiter limiter(widget, 30);

    // The first change after a quiet spell is not held.
    limiter.noteChange();
    QVERIFY(!limiter.isHolding());
    QVERIFY(widget.updatesEnabled());
    for (int i = 1; i < changes; ++i) {
        limiter.noteChange();
        widget.update();
    }
    const bool burst = changes > 1;
    QCOMPARE(limiter.isHolding(), burst);
    QCOMPARE(widget.updatesEnabled(), !burst);
    if (!burst)
        return;
    const int before = widget.paints;
    QTRY_VERIFY(!limiter.isHolding());
    QVERIFY(widget.updatesEnabled());
    // Painted at the tick, once for the whole burst.
    QCOMPARE(widget.paints, before + 1);
}

QTEST_MAIN(TestRepaintLimiter)
#include "tst_repaintlimiter.moc"
