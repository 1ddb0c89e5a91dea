// The display-rate hold on a widget's repaints: the first change shows at once, a burst is
// painted once at the end of the interval; the operator's input is never held.
#include "common/ui/RepaintLimiter.h"

#include <QApplication>
#include <QEvent>
#include <QTest>
#include <QWheelEvent>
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
    void operatorInputLetsHeldChangesThrough_data();
    void operatorInputLetsHeldChangesThrough();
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

void TestRepaintLimiter::operatorInputLetsHeldChangesThrough_data()
{
    QTest::addColumn<QString>("input");
    QTest::newRow("click") << "click";
    QTest::newRow("key") << "key";
    QTest::newRow("wheel") << "wheel";
}

void TestRepaintLimiter::operatorInputLetsHeldChangesThrough()
{
    QFETCH(QString, input);
    PaintCounter widget;
    widget.resize(200, 100);
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
    QTRY_VERIFY(widget.paints > 0);
    // An interval no test waits for: only the input may let the changes through.
    RepaintLimiter limiter(widget, 3600 * 1000);
    limiter.noteChange();
    limiter.noteChange();
    QVERIFY(limiter.isHolding());
    QVERIFY(!widget.updatesEnabled());

    const int before = widget.paints;
    if (input == u"click") {
        QTest::mouseClick(&widget, Qt::LeftButton);
    } else if (input == u"key") {
        QTest::keyClick(&widget, Qt::Key_Down);
    } else {
        QWheelEvent wheel(QPointF(10, 10), widget.mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&widget, &wheel);
    }
    QVERIFY(!limiter.isHolding());
    QVERIFY(widget.updatesEnabled());
    QTRY_VERIFY(widget.paints > before);
    // Until the next tick, what the input sets off is shown as it comes.
    limiter.noteChange();
    QVERIFY(!limiter.isHolding());
    QVERIFY(widget.updatesEnabled());
}

QTEST_MAIN(TestRepaintLimiter)
#include "tst_repaintlimiter.moc"
