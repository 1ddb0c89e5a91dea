/*
 * Drives the four cluster slots as a whole against scripted nodes that accept real connections.
 * For each test, init builds a rig and a subsystem on the rig's services; the test then edits the
 * slot rows, usually calls start, and connects by click, by automatic connection or by enabling a
 * slot. Opening and connecting are separate steps: start opens the enabled slots, and a connection
 * follows later. State on the local side is mostly checked at once, while whatever depends on the
 * node is waited for with the QTRY macros.
 */
#include "cluster/ClusterConnection.h"
#include "cluster/ClusterSubsystem.h"
#include "cluster/ClusterTestRig.h"
#include "cluster/ScriptedNode.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace tallyburn;
using test::ScriptedNode;

class TestClusterSubsystem : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void startOpensTheEnabledSlots();
    void autoConnect_data();
    void autoConnect();
    void firstClockTickConnectsTheMarkedSlots();
    void outgoingSpotGoesThroughTheChosenSlot();
    void outgoingSpotSlotOutOfRangeIsSlotZero();
    void getCluster();
    void enablingConnectsAndDisablingEndsSupervision();
    void shutdownClosesEverySocket();
    void captionsAreUpdatedTogether();

private:
    // The reference points into the rig's parameters, which the subsystem reads as it runs, so an
    // edit counts after start too. It is valid until cleanup.
    ClusterRow& row(int slot) { return m_rig->parameters.clusters[static_cast<std::size_t>(slot)]; }

    // Declared before the subsystem that is built on its services, so it is destroyed after it;
    // cleanup keeps the same order.
    std::unique_ptr<test::ClusterTestRig> m_rig;
    std::unique_ptr<ClusterSubsystem> m_clusters;
};

void TestClusterSubsystem::init()
{
    m_rig = std::make_unique<test::ClusterTestRig>();
    m_clusters = std::make_unique<ClusterSubsystem>(m_rig->services);
}

void TestClusterSubsystem::cleanup()
{
    m_clusters.reset();
    m_rig.reset();
}

void TestClusterSubsystem::startOpensTheEnabledSlots()
{
    row(0).enabled = true;
    row(2).enabled = true;
    QSignalSpy opened(&m_clusters->connection(2), &ClusterConnection::openChanged);
    m_clusters->start();
    QVERIFY(m_clusters->connection(0).isOpen());
    QVERIFY(!m_clusters->connection(1).isOpen());
    QVERIFY(m_clusters->connection(2).isOpen());
    QVERIFY(!m_clusters->connection(3).isOpen());
    QCOMPARE(opened.count(), 1);
    for (int slot = 0; slot < 4; ++slot) {
        QCOMPARE(m_clusters->connection(slot).clusterIndex(), slot);
        // Opening a slot does not dial: the enabled slots 0 and 2 show state 0 and a stopped link
        // timer just like the others.
        QCOMPARE(m_clusters->connection(slot).socketStateNumber(), 0);
        QVERIFY(!m_clusters->connection(slot).isLinkTimerActive());
    }
}

void TestClusterSubsystem::autoConnect_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("autoConnect");
    QTest::addColumn<bool>("connectShowing");
    QTest::addColumn<bool>("connects");

    // Three conditions must hold together, and each of the following rows breaks one of them.
    QTest::newRow("enabled, automatic, Connect showing") << true << true << true << true;
    QTest::newRow("not automatic") << true << false << true << false;
    QTest::newRow("not enabled") << false << true << true << false;
    QTest::newRow("Disconnect showing") << true << true << false << false;
}

void TestClusterSubsystem::autoConnect()
{
    QFETCH(bool, enabled);
    QFETCH(bool, autoConnect);
    QFETCH(bool, connectShowing);
    QFETCH(bool, connects);

    ScriptedNode node;
    m_rig->configureSlot(1, node.port());
    row(1).enabled = enabled;
    row(1).autoConnect = autoConnect;
    m_clusters->start();
    ClusterConnection& link = m_clusters->connection(1);
    if (!connectShowing) {
        // A Connect click that got nowhere still leaves Disconnect showing.
        row(1).hostPort = std::nullopt; // the box held "none"
        link.connectClicked();
        // The port is put back so that the button state alone is what keeps autoConnectCluster
        // from connecting.
        row(1).hostPort = node.port();
        QVERIFY(!link.isConnectShowing());
    }

    m_clusters->autoConnectCluster(1);
    // Checked before the event loop runs again: a connection that has begun already shows a
    // non-zero state, so the rows that must not connect need no wait.
    QCOMPARE(link.socketStateNumber() != 0, connects);
    if (connects)
        QTRY_COMPARE(node.connectionCount(), 1);
}

void TestClusterSubsystem::firstClockTickConnectsTheMarkedSlots()
{
    ScriptedNode node;
    for (int slot = 0; slot < 4; ++slot)
        m_rig->configureSlot(slot, node.port());
    row(0).autoConnect = true;
    row(2).autoConnect = true;
    // Has to come after configureSlot, which leaves a slot enabled. Slot 3 is now marked but not
    // enabled, and slot 1 is enabled but not marked.
    row(3).enabled = false;
    row(3).autoConnect = true;
    m_clusters->start();

    m_clusters->autoConnectAll();
    QTRY_COMPARE(node.connectionCount(), 2);
    QTRY_COMPARE(m_clusters->connection(0).linkState(), LinkState::LoggedIn);
    QTRY_COMPARE(m_clusters->connection(2).linkState(), LinkState::LoggedIn);
    // The other two have logged in by now, so the event loop has had time to reveal a wrong
    // connection here.
    QCOMPARE(m_clusters->connection(1).socketStateNumber(), 0);
    QCOMPARE(m_clusters->connection(3).socketStateNumber(), 0);
}

void TestClusterSubsystem::outgoingSpotGoesThroughTheChosenSlot()
{
    ScriptedNode node0;
    ScriptedNode node1;
    m_rig->configureSlot(0, node0.port());
    m_rig->configureSlot(1, node1.port());
    m_clusters->start();
    m_clusters->connection(0).connectClicked();
    m_clusters->connection(1).connectClicked();
    QTRY_COMPARE(m_clusters->connection(0).linkState(), LinkState::LoggedIn);
    QTRY_COMPARE(m_clusters->connection(1).linkState(), LinkState::LoggedIn);

    m_clusters->setOutgoingSpotsCluster(1);
    QCOMPARE(m_rig->parameters.outgoingSpots, 1);
    QCOMPARE(&m_clusters->outgoingSpotsConnection(), &m_clusters->connection(1));
    QSignalSpy echoes(&m_clusters->connection(1), &ClusterConnection::textTransmitted);
    m_clusters->sendOutgoingSpot(14025.0, QStringLiteral("VP8ABC"));
    QTRY_COMPARE(node1.received(0), QByteArray("DX 14025.0 VP8ABC\r\n"));
    QCOMPARE(echoes.count(), 1);
    QCOMPARE(echoes.first().first().toString(), QStringLiteral("DX 14025.0 VP8ABC"));

    // Nothing went to the other node.
    m_clusters->connection(0).transmit(QStringLiteral("MARK"));
    // The whole received text is compared, so MARK alone shows that no spot came before it.
    // Without this marker, an empty result could mean that the spot was still on its way.
    QTRY_COMPARE(node0.received(0), QByteArray("MARK\r\n"));
    // Out-of-range choices are ignored.
    m_clusters->setOutgoingSpotsCluster(4);
    QCOMPARE(m_clusters->outgoingSpotsCluster(), 1);
}

void TestClusterSubsystem::outgoingSpotSlotOutOfRangeIsSlotZero()
{
    // Written straight into the parameters, past the setter, which ignores such values. Reading
    // turns 7 into slot 0 instead of using it as an index.
    m_rig->parameters.outgoingSpots = 7;
    QCOMPARE(m_clusters->outgoingSpotsCluster(), 0);
    QCOMPARE(&m_clusters->outgoingSpotsConnection(), &m_clusters->connection(0));
}

void TestClusterSubsystem::getCluster()
{
    for (int slot = 0; slot < 4; ++slot)
        QCOMPARE(m_clusters->getCluster(&m_clusters->connection(slot)), slot);
    QVERIFY(!m_rig->log.hasLogged());

    // Has index 3 but does not belong to the subsystem. The lookup goes by object and not by
    // index, so it answers 0 and logs; a result of 0 alone does not prove a match.
    ClusterConnection stranger(3, m_rig->services);
    QCOMPARE(m_clusters->getCluster(&stranger), 0);
    QVERIFY(m_rig->logText().contains("can't find cluster# in Config.GetCluster"));
}

void TestClusterSubsystem::enablingConnectsAndDisablingEndsSupervision()
{
    ScriptedNode node;
    m_rig->configureSlot(3, node.port());
    row(3).enabled = false;
    row(3).autoConnect = true;
    m_clusters->start();
    ClusterConnection& link = m_clusters->connection(3);
    QVERIFY(!link.isOpen());

    // With autoConnect set, enabling the slot opens it and connects it too, with no click and no
    // clock tick.
    m_clusters->setSlotEnabled(3, true);
    QVERIFY(row(3).enabled);
    QVERIFY(link.isOpen());
    QTRY_COMPARE(link.linkState(), LinkState::LoggedIn);
    QVERIFY(link.isLinkTimerActive());

    m_clusters->setSlotEnabled(3, false);
    QVERIFY(!row(3).enabled);
    QVERIFY(!link.isOpen());
    QVERIFY(!link.isLinkTimerActive());
    // The local side is down at once, but the node learns of it through the event loop, hence the
    // waiting check at the end.
    QCOMPARE(link.socketStateNumber(), 0);
    QVERIFY(link.isConnectShowing());
    QTRY_VERIFY(!node.isClientConnected(0));
}

void TestClusterSubsystem::shutdownClosesEverySocket()
{
    ScriptedNode node;
    m_rig->configureSlot(0, node.port());
    m_rig->configureSlot(1, node.port());
    m_clusters->start();
    m_clusters->connection(0).connectClicked();
    m_clusters->connection(1).connectClicked();
    QTRY_COMPARE(node.connectionCount(), 2);

    m_clusters->shutdown();
    // Slots 2 and 3 were never opened, and shutdown has to cope with them as well.
    for (int slot = 0; slot < 4; ++slot) {
        QCOMPARE(m_clusters->connection(slot).socketStateNumber(), 0);
        QVERIFY(!m_clusters->connection(slot).isLinkTimerActive());
    }
    QTRY_VERIFY(!node.isClientConnected(0));
    QTRY_VERIFY(!node.isClientConnected(1));
}

void TestClusterSubsystem::captionsAreUpdatedTogether()
{
    row(0).hostCaption = QStringLiteral("NC7J");
    row(3).hostCaption = QStringLiteral("W1NR");
    m_clusters->updateCaptions();
    // The date is a literal, so this relies on the rig's clock standing still at that minute. Slot
    // 1 has no host caption and loses the space as well, so its caption begins with @.
    QVERIFY(m_clusters->connection(0).caption().startsWith(QStringLiteral("NC7J @ 05 Mar 24  1307Z")));
    QVERIFY(m_clusters->connection(1).caption().startsWith(QStringLiteral("@ 05 Mar 24  1307Z")));
    QVERIFY(m_clusters->connection(3).caption().startsWith(QStringLiteral("W1NR @ ")));
}

QTEST_GUILESS_MAIN(TestClusterSubsystem)
#include "tst_clustersubsystem.moc"
