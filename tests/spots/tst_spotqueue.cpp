/*
 * Tests the ring that holds incoming spot requests until a single-shot timer hands them to a sink.
 * The fixture is built without a spot database and ListSink takes the recorder's place, so the
 * results show the queue's own order, overflow, re-entry and back pressure. Requests enter through
 * enqueueSpot; a pass then calls beginDrain, recordSpot for its requests, and endDrain. A test
 * sets the sink first and then runs the event loop or calls dequeueSpots, since enqueuing records
 * nothing by itself.
 */
#include "SpotFixture.h"

#include "spots/SpotQueue.h"

#include <QSignalSpy>
#include <QTest>

using namespace tallyburn;
using namespace tallyburn::test;

namespace {

// Writes down what reaches it and can act from inside a recording, as event handlers
// running during a pass would.
class ListSink : public QObject, public SpotSink {
    Q_OBJECT
public:
    // Callsigns in order of arrival. Comparing the whole list catches a lost, doubled or swapped
    // request in one check.
    QStringList recorded;
    int passes = 0;
    // Runs after the callsign is listed, so the hook finds its own request already recorded; left
    // empty, recording goes on without it.
    std::function<void(const SpotRequest&)> during;
    void beginDrain() override { ++passes; }
    void recordSpot(const SpotRequest& r) override
    {
        recorded << r.callsign;
        if (during)
            during(r);
    }
    // Turns the end of a pass into a signal, so QSignalSpy::wait can run the event loop until a
    // pass is over.
    void endDrain() override { Q_EMIT drained(); }
Q_SIGNALS:
    void drained();
};

// The callsign alone varies, so a number identifies a request: named(7) is QA7. The six fields
// after the date stay empty.
SpotRequest named(int i)
{
    return SpotRequest{QStringLiteral("QA%1").arg(i),
                       QStringLiteral("14025"),
                       QStringLiteral("1500Z"),
                       QStringLiteral("3/5/2004"),
                       {},
                       {},
                       {},
                       {},
                       {},
                       {}};
}

} // namespace

class TestSpotQueue : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void overflowDropsThe257thAndKeepsOrder();
    void drainRunsOnSingleShotTimer();
    void enqueueDuringPassJoinsThePass();
    void reentrantTickFindsBusy();
    void longBurstIsSplitIntoPassesInOrder();
    void resetEmptiesTheRing();
    void sourceThatWaitsForRoomLosesNothing();
};

void TestSpotQueue::overflowDropsThe257thAndKeepsOrder()
{
    SpotFixture f(false);
    ListSink sink;
    f.queue.setSink(&sink);
    // No event loop runs here, so no slot is freed in between: QA0 to QA255 take the 256 slots and
    // QA256 is refused.
    for (int i = 0; i < 257; ++i)
        f.queue.enqueueSpot(named(i));
    QCOMPARE(f.queue.waitingCount(), 256);
    const QString log = f.errorLog();
    QCOMPARE(log.count(
                 QStringLiteral("program error 0 in module SpotDatabaseModule.EnqueueSpot: queue overflow:")),
             1);
    QVERIFY(log.contains(QStringLiteral("QA256")));

    QSignalSpy drained(&sink, &ListSink::drained);
    QVERIFY(drained.wait(2000));
    QStringList expected;
    for (int i = 0; i < 256; ++i)
        expected << QStringLiteral("QA%1").arg(i);
    QCOMPARE(sink.recorded, expected);
    // The ring wrapped: slot 0 is free again and takes the next request.
    f.queue.enqueueSpot(named(999));
    QVERIFY(drained.wait(2000));
    QCOMPARE(sink.recorded.last(), QStringLiteral("QA999"));
}

void TestSpotQueue::drainRunsOnSingleShotTimer()
{
    SpotFixture f(false);
    ListSink sink;
    f.queue.setSink(&sink);
    QCOMPARE(f.queue.dequeueTimer().objectName(), QStringLiteral("spotDequeueTimer"));
    QVERIFY(!f.queue.dequeueTimer().isActive());
    f.queue.enqueueSpot(named(1));
    QVERIFY(f.queue.dequeueTimer().isActive());
    QCOMPARE(f.queue.dequeueTimer().interval(), 1);
    QVERIFY(f.queue.dequeueTimer().isSingleShot());
    QSignalSpy drained(&sink, &ListSink::drained);
    QVERIFY(drained.wait(2000));
    QVERIFY(!f.queue.dequeueTimer().isActive());
    QCOMPARE(sink.passes, 1);
}

void TestSpotQueue::enqueueDuringPassJoinsThePass()
{
    SpotFixture f(false);
    ListSink sink;
    f.queue.setSink(&sink);
    // QA3 arrives while QA2 still waits, so it must land behind QA2 and be taken before the pass
    // ends.
    sink.during = [&](const SpotRequest& r) {
        if (r.callsign == QLatin1String("QA1"))
            f.queue.enqueueSpot(named(3));
    };
    f.queue.enqueueSpot(named(1));
    f.queue.enqueueSpot(named(2));
    QSignalSpy drained(&sink, &ListSink::drained);
    QVERIFY(drained.wait(2000));
    QCOMPARE(sink.recorded,
             (QStringList{QStringLiteral("QA1"), QStringLiteral("QA2"), QStringLiteral("QA3")}));
    QCOMPARE(sink.passes, 1);
}

void TestSpotQueue::reentrantTickFindsBusy()
{
    SpotFixture f(false);
    ListSink sink;
    f.queue.setSink(&sink);
    bool busySeen = false;
    sink.during = [&](const SpotRequest&) {
        busySeen = f.queue.isBusy();
        f.queue.dequeueSpots(); // a tick arriving in the middle must not record anything twice
    };
    f.queue.enqueueSpot(named(1));
    f.queue.enqueueSpot(named(2));
    // Called directly, so the outer pass and the nested calls both happen here without the event
    // loop.
    f.queue.dequeueSpots();
    QVERIFY(busySeen);
    QCOMPARE(sink.recorded, (QStringList{QStringLiteral("QA1"), QStringLiteral("QA2")}));
    QVERIFY(!f.queue.isBusy());
}

void TestSpotQueue::longBurstIsSplitIntoPassesInOrder()
{
    SpotFixture f(false);
    ListSink sink;
    f.queue.setSink(&sink);
    f.queue.setPassBudgetMs(0); // every pass records one request and yields
    for (int i = 0; i < 5; ++i)
        f.queue.enqueueSpot(named(i));
    QTRY_COMPARE(sink.recorded.size(), 5);
    QCOMPARE(sink.recorded, (QStringList{QStringLiteral("QA0"), QStringLiteral("QA1"), QStringLiteral("QA2"),
                                         QStringLiteral("QA3"), QStringLiteral("QA4")}));
    // Five requests at one per pass: the remainder must start a further pass by itself, as nothing
    // is enqueued in between.
    QCOMPARE(sink.passes, 5);
}

void TestSpotQueue::resetEmptiesTheRing()
{
    SpotFixture f(false);
    ListSink sink;
    f.queue.setSink(&sink);
    for (int i = 0; i < 10; ++i)
        f.queue.enqueueSpot(named(i));
    // The timer is still pending here, so the reset has to stop it as well as drop the ten
    // requests.
    f.queue.resetSpotQueue();
    QCOMPARE(f.queue.waitingCount(), 0);
    QVERIFY(!f.queue.dequeueTimer().isActive());
    f.queue.enqueueSpot(named(42));
    QSignalSpy drained(&sink, &ListSink::drained);
    QVERIFY(drained.wait(2000));
    QCOMPARE(sink.recorded, QStringList{QStringLiteral("QA42")});
}

void TestSpotQueue::sourceThatWaitsForRoomLosesNothing()
{
    // A source with far more than a ring's worth at once, as a socket read can hold: it takes
    // the next item only while there is room and goes on when the queue says so.
    SpotFixture f(false);
    ListSink sink;
    f.queue.setSink(&sink);
    QList<int> passSizes;
    int passStart = 0;
    connect(&sink, &ListSink::drained, this, [&] {
        // The list only grows, so a pass's size is its length now less its length at the previous
        // end: 512 - 256 after two full passes.
        passSizes << int(sink.recorded.size()) - passStart;
        passStart = int(sink.recorded.size());
    });
    constexpr int total = 1000;
    int next = 0;
    // Because next outlives the call, a later roomAvailable resumes at the request where the ring
    // was full.
    const auto feed = [&] {
        while (next < total && f.queue.hasRoom())
            f.queue.enqueueSpot(named(next++));
    };
    connect(&f.queue, &SpotQueue::roomAvailable, this, feed);
    feed();
    QCOMPARE(next, SpotQueue::SlotCount);
    QVERIFY(!f.queue.hasRoom());

    QTRY_COMPARE(sink.recorded.size(), total);
    QStringList expected;
    for (int i = 0; i < total; ++i)
        expected << QStringLiteral("QA%1").arg(i);
    QCOMPARE(sink.recorded, expected);
    QVERIFY(!f.errorLog().contains(QStringLiteral("queue overflow")));
    // One pass at a time, none bigger than the ring: each is one transaction.
    QVERIFY(passSizes.size() >= total / SpotQueue::SlotCount);
    // At no more than 256 a pass, 1000 requests need four passes or more; the integer division
    // above asks for just 3.
    for (int size : std::as_const(passSizes))
        QVERIFY2(size <= SpotQueue::SlotCount, qPrintable(QString::number(size)));
    QVERIFY(f.queue.hasRoom());
}

QTEST_GUILESS_MAIN(TestSpotQueue)
#include "tst_spotqueue.moc"
