#include "cluster/ClusterConnection.h"
#include "cluster/ClusterTestRig.h"
#include "cluster/ScriptedNode.h"
#include "common/Version.h"
#include "config/SettingValues.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <stdexcept>

using namespace tallyburn;
using test::ScriptedNode;

namespace {

constexpr int kFastTick = 20; // ms standing in for the supervisor's minute
// Limit in ms for conditions that take many ticks; thirty fast ticks alone are 600 ms. The QTRY
// macros return as soon as the condition holds, so a generous limit costs time only when a test
// fails.
constexpr int kLongWait = 15000;

// What the node receives for transmit("MARK"), which adds the line end itself. TCP keeps the
// order, so once the mark is there, everything sent before it is there too.
const QByteArray kMark = QByteArrayLiteral("MARK\r\n");

// The blanks at both ends are part of the caption: one separates it from the time, the other from
// the note about the error log that may follow.
QString stateCaption(const QString& state)
{
    return QStringLiteral(" [Tallyburn ") + versionString() + QStringLiteral(": ") + state
           + QStringLiteral("] ");
}

} // namespace

class TestClusterConnection : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // QtTest calls init() before and cleanup() after each test function, and again for each of its
    // data rows, so no connection or setting carries over.
    void init();
    void cleanup();

    void loginLinesGoOutAtOnce_data();
    void loginLinesGoOutAtOnce();
    void loginErrorsNameTheSlot();
    void passwordStaysOutOfMessagesAndLog();
    void firstTextMakesTheLinkAlive();
    void piecesReachTheHandlerIntactAndEightBit();

    void keepAliveAfterThirtyTicksOnALiveLink();
    void keepAliveThatDrawsNothingReconnects();
    void refusedPortIsRetriedEveryTick();
    void disconnectOnALiveLinkIsUndoneBySupervision();
    void makeConnectionClosesTheOldSocketAtOnce();
    void closingTheWindowEndsSupervision();

    void transmitEchoesAndSendsEightBit();
    void transmitWhileConnectingSendsNothing();
    void transmitOnADisabledSlotSendsNothing();

    void captionBeforeAndAfterTheFirstUpdate();
    void captionFollowsTheSocketState();
    void captionNamesTheErrorLogAfterItsFirstLine();

    void illegalPort_data();
    void illegalPort();
    void nodeThatClosesIsAPeerClose();
    void restartedNodeIsBackAtTheNextTickWithoutALogLine();
    void reconnectionThatFailsIsLoggedOncePerOutage();
    void nodeThatFloodsIsReadThrough();
    void handlerThatTakesPartHoldsTheNodeBack();
    void heldBytesOfANodeThatClosedAreStillHandedOn();
    void handlerFailureIsLoggedAndReadingGoesOn();
    void hostNamesAreLookedUp();
    void emptyHostIsASocketError();
    void loginStopsWhenTheLinkGoesDuringAnErrorMessage();
    void supervisorWaitsWhileAPortMessageIsUp();
    void supervisorWaitsWhileALoginMessageIsUp();

private:
    void makeLink(int slot = 0);
    void connectAndWaitLoggedIn(ScriptedNode& node);
    // The settings row of whichever slot m_link has now, so after makeLink(2) it is row 2. The
    // link does not work from a copy made at connect: tests change the row of a connected link and
    // expect the next transmit() to follow it.
    ClusterRow& row() { return m_rig->parameters.clusters[static_cast<std::size_t>(m_link->clusterIndex())]; }

    // The link is built on the rig's services and must go first. Members are destroyed in reverse
    // order, so the rig has to be declared before the link.
    std::unique_ptr<test::ClusterTestRig> m_rig;
    std::unique_ptr<ClusterConnection> m_link;
    // Bytes the standard handler has taken since init(), in order of arrival and across
    // reconnections. Tests that install a handler of their own fill it themselves or leave it
    // empty.
    QByteArray m_handed;
    qsizetype m_largestPiece = 0;
    bool m_touchOnText = true;
};

// The rig must exist before makeLink(), which hands its services to the link.
void TestClusterConnection::init()
{
    m_rig = std::make_unique<test::ClusterTestRig>();
    m_handed.clear();
    m_largestPiece = 0;
    m_touchOnText = true;
    makeLink();
}

void TestClusterConnection::cleanup()
{
    // Same order as the members' own destruction: the link is gone before the services it uses.
    m_link.reset();
    m_rig.reset();
}

// Replaces the current link, if there is one, and opens the new one without connecting. Tests for
// another slot call it again after init() has made the link for slot 0.
void TestClusterConnection::makeLink(int slot)
{
    m_link = std::make_unique<ClusterConnection>(slot, m_rig->services);
    // As the line parser does: keep the text, and touch the supervisor when some arrives.
    m_link->setIncomingTextHandler([this](const QByteArray& bytes) {
        m_handed += bytes;
        m_largestPiece = std::max(m_largestPiece, bytes.size());
        // It is this call, not the arrival of bytes as such, that makes the link Alive and
        // restarts its tick count. A handler that never touches the link leaves it LoggedIn.
        if (m_touchOnText && !bytes.isEmpty())
            m_link->touchLink();
        // The return value says how many bytes were taken. All of them means carry on; fewer makes
        // the link hold its reading until resumeReading().
        return bytes.size();
    });
    m_link->open();
}

// Waits for any state but Idle instead of LoggedIn, because a greeting may already have made the
// link Alive. Tests that use this and then expect nothing but their own lines at the node rely on
// configureSlot() leaving no login lines to send.
void TestClusterConnection::connectAndWaitLoggedIn(ScriptedNode& node)
{
    m_rig->configureSlot(m_link->clusterIndex(), node.port());
    m_link->connectClicked();
    QTRY_VERIFY(m_link->linkState() != LinkState::Idle);
}

// Each row gives the three login settings, the exact bytes the node must receive for them, and the
// errors shown to the operator. A setting that cannot be expanded is left out, and the remaining
// ones still go out.
void TestClusterConnection::loginLinesGoOutAtOnce_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QByteArray>("sent");
    QTest::addColumn<QStringList>("errors");

    QTest::newRow("all three") << "K1TBN"
                               << "s3cret"
                               << "set/page 0" << QByteArray("K1TBN\r\ns3cret\r\nset/page 0\r\n")
                               << QStringList();
    // A dash stands for an empty user name that is still sent, as a bare line end. An empty
    // setting sends nothing, and as the next row shows, the password is then withheld as well.
    QTest::newRow("dash user: bare line, then the password")
        << "-"
        << "s3cret"
        << "" << QByteArray("\r\ns3cret\r\n") << QStringList();
    QTest::newRow("no user: no password") << ""
                                          << "s3cret"
                                          << "DXC" << QByteArray("DXC\r\n") << QStringList();
    QTest::newRow("nothing at all") << ""
                                    << ""
                                    << "" << QByteArray() << QStringList();
    QTest::newRow("user only") << "K1TBN"
                               << ""
                               << "" << QByteArray("K1TBN\r\n") << QStringList();
    // The name in angle brackets becomes the call sign in lower case. A doubled "<<" stands for
    // one literal "<", so "<<10>" reaches the node as "<10>" and not as the control code 10.
    QTest::newRow("expanded") << "<mylowercasecall>"
                              << ""
                              << "sh/dx<<10>" << QByteArray("k1tbn\r\nsh/dx<10>\r\n") << QStringList();
    QTest::newRow("control code in the command")
        << "K1TBN"
        << ""
        << "<27>x" << QByteArray("K1TBN\r\n\x1bx\r\n") << QStringList();
    // The largest control code is 255. With the user name unusable the password is not sent
    // either, but the command is; in the next row a bad password drops nothing but itself.
    QTest::newRow("malformed user: neither user nor password")
        << "<256>"
        << "s3cret"
        << "DXC" << QByteArray("DXC\r\n")
        << QStringList{"Error in source parameter TelnetCluster0 Username: control code larger than 255"};
    QTest::newRow("malformed password: user and command only")
        << "K1TBN"
        << "<256>"
        << "DXC" << QByteArray("K1TBN\r\nDXC\r\n")
        << QStringList{"Error in source parameter TelnetCluster0 Password: control code larger than 255"};
    QTest::newRow("malformed command")
        << "K1TBN"
        << ""
        << "<300>" << QByteArray("K1TBN\r\n")
        << QStringList{"Error in source parameter TelnetCluster0 Cmd: control code "
                       "larger than 255"};
}

void TestClusterConnection::loginLinesGoOutAtOnce()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, command);
    QFETCH(QByteArray, sent);
    QFETCH(QStringList, errors);

    // The node says nothing: no prompt is awaited.
    ScriptedNode node;
    m_rig->configureSlot(0, node.port());
    row().userName = user;
    row().password = password;
    row().hostCmd = command;
    QSignalSpy echoes(m_link.get(), &ClusterConnection::textTransmitted);

    m_link->connectClicked();
    // LoggedIn is reached although the node never speaks. The limit of 5 ticks is how long such a
    // link may stay silent before the supervisor tries again.
    QTRY_COMPARE(m_link->linkState(), LinkState::LoggedIn);
    QCOMPARE(m_link->linkTickLimit(), 5);
    QVERIFY(!m_link->isConnectShowing());
    // A line of our own behind the login shows that nothing else went out before it.
    m_link->transmit(QStringLiteral("MARK"));
    QTRY_COMPARE(node.received(0), sent + kMark);
    QCOMPARE(echoes.count(), 1); // the mark; login lines are not echoed
    QCOMPARE(m_rig->expansionErrors.texts, errors);
}

// Errors must name the slot the link belongs to, which slot 0 alone could not show. The user name
// lacks its closing bracket and the command names something unknown; the second error proves that
// the login goes on after the first.
void TestClusterConnection::loginErrorsNameTheSlot()
{
    makeLink(2);
    ScriptedNode node;
    m_rig->configureSlot(2, node.port());
    row().userName = QStringLiteral("<mycall");
    row().hostCmd = QStringLiteral("<nosuch>");
    m_link->connectClicked();
    QTRY_COMPARE(m_link->linkState(), LinkState::LoggedIn);
    QCOMPARE(m_rig->expansionErrors.texts.size(), 2);
    QVERIFY(m_rig->expansionErrors.texts.at(0).startsWith(
        QStringLiteral("Error in source parameter TelnetCluster2 Username: ")));
    QVERIFY(m_rig->expansionErrors.texts.at(1).startsWith(
        QStringLiteral("Error in source parameter TelnetCluster2 Cmd: ")));
}

void TestClusterConnection::passwordStaysOutOfMessagesAndLog()
{
    ScriptedNode node;
    m_rig->configureSlot(0, node.port());
    row().userName = QStringLiteral("K1TBN");
    // The word stands both in the plain part and inside the brackets, so an error message quoting
    // either piece of the password would be found. The expansion fails, and the node must receive
    // the user name and the mark with nothing between them.
    row().password = QStringLiteral("hunter2<hunter2-secret>");
    m_link->connectClicked();
    QTRY_COMPARE(m_link->linkState(), LinkState::LoggedIn);
    m_link->transmit(QStringLiteral("MARK"));
    QTRY_COMPARE(node.received(0), QByteArray("K1TBN\r\n") + kMark);
    QCOMPARE(m_rig->expansionErrors.texts.size(), 1);
    QVERIFY(!m_rig->expansionErrors.texts.join(u'\n').contains(QStringLiteral("hunter2")));
    QVERIFY(!m_rig->messages.texts.join(u'\n').contains(QStringLiteral("hunter2")));
    QVERIFY(!m_rig->logText().contains("hunter2"));
}

void TestClusterConnection::firstTextMakesTheLinkAlive()
{
    ScriptedNode node;
    m_rig->configureSlot(0, node.port());
    row().userName = QStringLiteral("K1TBN");
    QSignalSpy accepted(&node, &ScriptedNode::clientConnected);
    m_link->connectClicked();
    QTRY_COMPARE(m_link->linkState(), LinkState::LoggedIn);
    // The client may count as connected before the node has accepted it, and send() needs the
    // node's client 0. The count is looked at first because wait() waits for a further signal and
    // would time out if the only one had already come.
    QVERIFY(accepted.count() == 1 || accepted.wait());
    QCOMPARE(m_link->linkTickLimit(), 5);

    // The banner ends in "login: " without a line end. It must arrive complete all the same, so
    // the connection may not hold text back until a line is finished.
    const QByteArray banner("Hello K1TBN, this is NODE-2 in Tampa\r\nlogin: ");
    node.sendInPieces(0, banner, {3, 11, 1});
    QTRY_COMPARE(m_handed, banner);
    QCOMPARE(m_link->linkState(), LinkState::Alive);
    // The first text raises the limit from 5 to 30 and sets the count to 0. The interval is left
    // at its default here so that no fast tick changes the count before it is read.
    QCOMPARE(m_link->linkTickLimit(), 30);
    QCOMPARE(m_link->linkTicks(), 0);
}

void TestClusterConnection::piecesReachTheHandlerIntactAndEightBit()
{
    ScriptedNode node;
    QSignalSpy accepted(&node, &ScriptedNode::clientConnected);
    connectAndWaitLoggedIn(node);
    QVERIFY(accepted.count() == 1 || accepted.wait());

    QByteArray stream;
    for (int i = 0; i < 40; ++i)
        stream += "DX de W3LPL:     14025.0  VP8ABC       CW 599 up 2                 1307Z\a\r\n";
    // All 256 byte values, zero included, follow the ordinary lines. Any text decoding, line-end
    // conversion or stop at a zero byte on the way would make the result differ.
    for (int code = 0; code < 256; ++code)
        stream += static_cast<char>(code);
    stream += "\n\r\nWWV de W0MU <18>:   SFI=152, A=7, K=2, No Storms -> No Storms\r\n";
    node.sendInPieces(0, stream, {1, 7, 13, 64, 3, 1000});
    QTRY_COMPARE(m_handed, stream);
    // Bytes may be merged on the way, so the number of pieces is not fixed, but no single call may
    // exceed the read chunk.
    QVERIFY(m_largestPiece <= ClusterConnection::kReadChunk);
}

void TestClusterConnection::keepAliveAfterThirtyTicksOnALiveLink()
{
    // A live node: greets, and answers every line (keep-alives included) with a prompt.
    ScriptedNode node;
    node.setGreeting("Welcome to NODE-2\r\n");
    // The login line and the bare line end of a keep-alive both finish with the trigger, so the
    // node answers both. The answers keep the link Alive with a limit of 30.
    node.setReply("\r\n", "K1TBN de NODE-2 >\r\n");
    m_link->setLinkInterval(kFastTick);
    m_rig->configureSlot(0, node.port());
    row().userName = QStringLiteral("K1TBN");

    QElapsedTimer elapsed;
    elapsed.start();
    m_link->connectClicked();
    // The user name with its line end, then a keep-alive, which is nothing but a line end. This
    // exact value lasts for about thirty ticks, or 600 ms, until the next keep-alive adds to it.
    QTRY_COMPARE_WITH_TIMEOUT(node.received(0), QByteArray("K1TBN\r\n\r\n"), kLongWait);
    // Thirty ticks from the connection attempt; timers may fire a little early, never 25 ticks early.
    QVERIFY2(elapsed.elapsed() >= 25 * kFastTick, qPrintable(QString::number(elapsed.elapsed())));
    // Answered, so the next one comes thirty ticks later on the same connection.
    QTRY_COMPARE_WITH_TIMEOUT(node.received(0), QByteArray("K1TBN\r\n\r\n\r\n"), kLongWait);
    QCOMPARE(node.connectionCount(), 1);
    QVERIFY(node.isClientConnected(0));
}

// Shows both limits in turn. The greeting makes the first connection Alive, so thirty ticks pass
// before a keep-alive and five more before the link gives up; the later connections hear nothing,
// stay LoggedIn and last five ticks.
void TestClusterConnection::keepAliveThatDrawsNothingReconnects()
{
    // The node greets once and then falls silent; later connections get no word at all.
    ScriptedNode node;
    node.setFirstGreeting("Welcome to NODE-2\r\n");
    m_link->setLinkInterval(kFastTick);
    m_rig->configureSlot(0, node.port());
    row().userName = QStringLiteral("K1TBN");
    row().hostCmd = QStringLiteral("sh/dx");

    // When each connection arrived, taken as it happens: polling would see it late on a busy
    // machine and make the gap between two of them look shorter than it was.
    QElapsedTimer clock;
    clock.start();
    QList<qint64> arrivals;
    connect(&node, &ScriptedNode::clientConnected, this, [&] { arrivals << clock.elapsed(); });

    m_link->connectClicked();
    QTRY_COMPARE_WITH_TIMEOUT(node.received(0), QByteArray("K1TBN\r\nsh/dx\r\n\r\n"), kLongWait);
    // Five ticks without an answer: a fresh connection with a fresh login.
    QTRY_COMPARE_WITH_TIMEOUT(node.connectionCount(), 2, kLongWait);
    QTRY_VERIFY(!node.isClientConnected(0));
    // The second connection gets the full login again but no keep-alive, because it never became
    // Alive. The same check is repeated at the end, when that connection has been given up.
    QTRY_COMPARE(node.received(1), QByteArray("K1TBN\r\nsh/dx\r\n"));
    // Logged in and still nothing heard: five ticks later it tries once more.
    QTRY_COMPARE_WITH_TIMEOUT(node.connectionCount(), 3, kLongWait);
    QCOMPARE(arrivals.size(), 3);
    // Five ticks are 100 ms. The test asks for 60 ms at least, which leaves room for timers and
    // accepts that do not come exactly on time.
    QVERIFY2(arrivals[2] - arrivals[1] >= 3 * kFastTick,
             qPrintable(QString::number(arrivals[2] - arrivals[1])));
    QCOMPARE(node.received(1), QByteArray("K1TBN\r\nsh/dx\r\n"));
}

void TestClusterConnection::refusedPortIsRetriedEveryTick()
{
    m_rig->configureSlot(0, ScriptedNode::refusingPort());
    m_link->setLinkInterval(kFastTick);
    QSignalSpy errors(m_link.get(), &ClusterConnection::errorMessageLine);

    m_link->connectClicked();
    // The click makes the first attempt, so at least three more must have come from the
    // supervisor.
    QTRY_VERIFY_WITH_TIMEOUT(errors.count() >= 4, kLongWait);
    QCOMPARE(errors.first().first().toString(),
             QStringLiteral("Network Error - Connection refused @ 05-Mar-2024 1307\r\n"));
    // A refused attempt leaves the link Idle with no ticks counted, which is why the next tick
    // tries again at once instead of waiting for a limit. The failures appear as lines in the pane
    // and raise no message box.
    QCOMPARE(m_link->linkState(), LinkState::Idle);
    QCOMPARE(m_link->linkTicks(), 0);
    QVERIFY(m_link->isLinkTimerActive());
    QVERIFY(m_link->isConnectShowing());
    QVERIFY(m_rig->messages.texts.isEmpty());
}

void TestClusterConnection::disconnectOnALiveLinkIsUndoneBySupervision()
{
    ScriptedNode node;
    node.setGreeting("Welcome to NODE-2\r\n");
    m_rig->configureSlot(0, node.port());
    m_link->connectClicked();
    QTRY_COMPARE(m_link->linkState(), LinkState::Alive);

    // Shortened only once the link is Alive, so the ticks that matter start from a known state.
    m_link->setLinkInterval(kFastTick);
    QSignalSpy buttons(m_link.get(), &ClusterConnection::connectShowingChanged);
    m_link->disconnectClicked();
    QCOMPARE(buttons.count(), 1);
    QVERIFY(m_link->isConnectShowing());
    QCOMPARE(m_link->socketStateName(), QStringLiteral("closed"));
    QVERIFY(m_link->caption().contains(stateCaption(QStringLiteral("closed"))));
    QVERIFY(m_link->isLinkTimerActive());
    // Disconnect closes the socket but leaves state and timer alone. The supervisor therefore
    // needs the whole thirty ticks and then five more, about 700 ms, before it connects again; a
    // close by the node is handled faster, by going Idle.
    QCOMPARE(m_link->linkState(), LinkState::Alive);
    QTRY_VERIFY(!node.isClientConnected(0));

    // The pending keep-alive finds the link closed, the probe's five ticks run out, and the
    // supervisor connects again.
    QTRY_COMPARE_WITH_TIMEOUT(node.connectionCount(), 2, kLongWait);
    QTRY_VERIFY(!m_link->isConnectShowing());
    // No user name is set, so anything received here would be a keep-alive written to a link that
    // was already closed.
    QCOMPARE(node.received(0), QByteArray());
}

void TestClusterConnection::makeConnectionClosesTheOldSocketAtOnce()
{
    ScriptedNode node;
    QSignalSpy accepted(&node, &ScriptedNode::clientConnected);
    connectAndWaitLoggedIn(node);
    QVERIFY(accepted.count() == 1 || accepted.wait());

    // The checks of state right after this run before the event loop does. The old socket has to
    // be dropped and the new attempt begun by the time the call returns.
    m_link->makeConnection();
    // Already on its way to the node again, not lingering in a close.
    const int state = m_link->socketStateNumber();
    QVERIFY2(state == 4 || state == 6 || state == 7, qPrintable(QString::number(state)));
    QCOMPARE(m_link->linkState(), LinkState::Idle);
    QTRY_VERIFY(!node.isClientConnected(0));
    QTRY_COMPARE(node.connectionCount(), 2);
    QTRY_COMPARE(m_link->linkState(), LinkState::LoggedIn);
}

void TestClusterConnection::closingTheWindowEndsSupervision()
{
    ScriptedNode node;
    m_link->setLinkInterval(kFastTick);
    connectAndWaitLoggedIn(node);
    // The node must have accepted the connection before the window closes. An accept arriving
    // later would be mistaken below for a reconnection.
    QTRY_COMPARE(node.connectionCount(), 1);

    QSignalSpy opened(m_link.get(), &ClusterConnection::openChanged);
    m_link->close();
    QCOMPARE(opened.count(), 1);
    QCOMPARE(opened.first().first().toBool(), false);
    QVERIFY(!m_link->isOpen());
    QVERIFY(!m_link->isLinkTimerActive());
    QCOMPARE(m_link->socketStateNumber(), 0);
    QVERIFY(m_link->isConnectShowing());
    QTRY_VERIFY(!node.isClientConnected(0));
    // Many ticks' worth of time: nobody comes back.
    QSignalSpy accepted(&node, &ScriptedNode::clientConnected);
    // Twenty ticks are 400 ms, four times the five ticks after which a silent, logged-in link
    // would be connected again if the timer were still running.
    QVERIFY(!accepted.wait(20 * kFastTick));
}

void TestClusterConnection::transmitEchoesAndSendsEightBit()
{
    ScriptedNode node;
    connectAndWaitLoggedIn(node);
    QSignalSpy echoes(m_link.get(), &ClusterConnection::textTransmitted);

    // The echo carries the text as it was given; the line end is added only to what goes to the
    // node.
    m_link->transmit(QStringLiteral("SH/DX 10"));
    // On the wire each character becomes one byte: the two UTF-8 bytes c3 bc turn into fc, and c3
    // 9f into df. The literal is split before the "e" because that letter would otherwise be read
    // as another digit of the hex escape.
    m_link->transmit(QString::fromUtf8("talk DL1ABC Gr\xc3\xbc\xc3\x9f"
                                       "e"));
    QTRY_COMPARE(node.received(0), QByteArray("SH/DX 10\r\ntalk DL1ABC Gr\xfc\xdf"
                                              "e\r\n"));
    QCOMPARE(echoes.count(), 2);
    QCOMPARE(echoes.at(0).first().toString(), QStringLiteral("SH/DX 10"));
}

void TestClusterConnection::transmitWhileConnectingSendsNothing()
{
    // One connection fills the stalled node's queue; ours then hangs in "connecting".
    ScriptedNode node(ScriptedNode::Mode::Stalled);
    QTcpSocket filler;
    // Takes the single place in the queue of a node that does not accept, so the attempt made by
    // the link below cannot complete.
    filler.connectToHost(QHostAddress::LocalHost, node.port());
    QSignalSpy fillerConnected(&filler, &QTcpSocket::connected);
    QVERIFY(fillerConnected.wait());

    m_rig->configureSlot(0, node.port());
    QSignalSpy echoes(m_link.get(), &ClusterConnection::textTransmitted);
    m_link->connectClicked();
    QCOMPARE(m_link->socketStateName(), QStringLiteral("connecting"));
    // Rules out a disabled slot as the reason for the missing echo: the state "connecting" alone
    // must stop the text.
    QVERIFY(row().enabled);
    m_link->transmit(QStringLiteral("SH/DX"));
    QCOMPARE(echoes.count(), 0);

    // Were anything queued, it would go out once the connection is made.
    node.resumeAccepting();
    // The attempt that found the queue full is repeated by the kernel in its own time, which can
    // take seconds, hence the long limit.
    QTRY_COMPARE_WITH_TIMEOUT(m_link->linkState(), LinkState::LoggedIn, kLongWait);
    m_link->transmit(QStringLiteral("MARK"));
    // The filler connected first and is client 0, so the link is client 1. Just the mark may
    // arrive; a queued SH/DX would stand before it.
    QTRY_COMPARE(node.received(1), kMark);
}

void TestClusterConnection::transmitOnADisabledSlotSendsNothing()
{
    ScriptedNode node;
    connectAndWaitLoggedIn(node);
    QSignalSpy echoes(m_link.get(), &ClusterConnection::textTransmitted);
    // Switches the slot off while its socket stays connected. The setting is looked at on each
    // transmit, so switching it on again is enough to send over the same connection.
    row().enabled = false;
    m_link->transmit(QStringLiteral("SH/DX"));
    QCOMPARE(echoes.count(), 0);
    row().enabled = true;
    m_link->transmit(QStringLiteral("MARK"));
    QTRY_COMPARE(node.received(0), kMark);
    QCOMPARE(echoes.count(), 1);
}

void TestClusterConnection::captionBeforeAndAfterTheFirstUpdate()
{
    // A link that has not been opened or updated shows a fixed caption. It uses slot 1 so as not
    // to clash with the link that init() made for slot 0.
    QCOMPARE(ClusterConnection(1, m_rig->services).caption(), QStringLiteral("DX Cluster"));

    QSignalSpy captions(m_link.get(), &ClusterConnection::captionChanged);
    m_link->updateCaption();
    // Without a host caption the text starts directly with the "@". The date and time come from
    // the rig's manual clock and can be compared exactly.
    const QString expected = QStringLiteral("@ 05 Mar 24  1307Z") + stateCaption(QStringLiteral("closed"));
    QCOMPARE(m_link->caption(), expected);
    // Unchanged: no signal. A minute later: a new caption.
    const int before = captions.count();
    m_link->updateCaption();
    QCOMPARE(captions.count(), before);
    // Time and host caption both change before the update, yet one signal must result, carrying
    // the finished text.
    m_rig->clock.advanceSeconds(60);
    row().hostCaption = QStringLiteral("NC7J");
    m_link->updateCaption();
    QCOMPARE(captions.count(), before + 1);
    QCOMPARE(captions.last().first().toString(),
             QStringLiteral("NC7J @ 05 Mar 24  1308Z") + stateCaption(QStringLiteral("closed")));
}

// The test never calls updateCaption() here, so the link has to renew its caption itself whenever
// the state of its socket changes.
void TestClusterConnection::captionFollowsTheSocketState()
{
    ScriptedNode node;
    connectAndWaitLoggedIn(node);
    QVERIFY(m_link->caption().contains(stateCaption(QStringLiteral("connected"))));
    m_link->disconnectClicked();
    QVERIFY(m_link->caption().contains(stateCaption(QStringLiteral("closed"))));
}

void TestClusterConnection::captionNamesTheErrorLogAfterItsFirstLine()
{
    m_link->updateCaption();
    QVERIFY(!m_link->caption().contains(QStringLiteral(">>>")));
    QSignalSpy captions(m_link.get(), &ClusterConnection::captionChanged);
    // No event loop runs between this line and the count, so the link must hear of the log's first
    // error by a direct call and not through a queued one.
    m_rig->log.logError(5, QStringLiteral("SpotDatabaseModule.RecordSpot"), QStringLiteral("disk full"));
    // At once, without waiting for the next clock tick.
    QCOMPARE(captions.count(), 1);
    QVERIFY(m_link->caption().endsWith(QStringLiteral("] >>> Check error log in ") + m_rig->folders.home()
                                       + QStringLiteral("/ErrorLog.txt")));
}

// Each text goes through the same parser as the settings. 65536 is one above the highest port, and
// 0 is a number but no port to connect to.
void TestClusterConnection::illegalPort_data()
{
    QTest::addColumn<QString>("port");
    QTest::newRow("letters") << "telnet";
    QTest::newRow("empty") << "";
    QTest::newRow("above 65535") << "65536";
    QTest::newRow("zero") << "0";
    QTest::newRow("negative") << "-23";
    QTest::newRow("huge") << "99999999999";
}

void TestClusterConnection::illegalPort()
{
    QFETCH(QString, port);
    // Sets up the slot with a usable port first, so the port put in afterwards is the one thing
    // that can stop the attempt.
    m_rig->configureSlot(0, 23);
    // As the configuration holds what the box or the settings file said.
    row().hostPort = settingvalues::parseDigits(port);

    m_link->connectClicked();
    // A wrong port can only be mended by the operator: there is one message box, and the timer
    // stays off so that no tick repeats it. Compare a refused connection, which is retried.
    QCOMPARE(m_rig->messages.texts, QStringList{QStringLiteral("Illegal Telnet Port")});
    QCOMPARE(m_link->socketStateNumber(), 0);
    QVERIFY(!m_link->isLinkTimerActive());
    QCOMPARE(m_link->linkState(), LinkState::Idle);
    // The button changes whether or not the attempt got under way.
    QVERIFY(!m_link->isConnectShowing());
}

void TestClusterConnection::nodeThatClosesIsAPeerClose()
{
    ScriptedNode node;
    QSignalSpy accepted(&node, &ScriptedNode::clientConnected);
    QSignalSpy errors(m_link.get(), &ClusterConnection::errorMessageLine);
    connectAndWaitLoggedIn(node);
    QVERIFY(accepted.count() == 1 || accepted.wait());

    // The farewell and the close follow each other directly. The bytes must reach the handler
    // before the link reports the close, or the node's last words would be lost.
    node.send(0, "73 de NODE-2\r\n");
    node.closeClient(0);
    QTRY_VERIFY(m_link->isConnectShowing());
    QCOMPARE(m_handed, QByteArray("73 de NODE-2\r\n"));
    // Seen at once and said once, in the pane; no socket error line, nothing in the log.
    QTRY_COMPARE(errors.count(), 1);
    QCOMPARE(errors.first().first().toString(),
             QStringLiteral("Connection closed by 127.0.0.1 @ 05-Mar-2024 1307\r\n"));
    QCOMPARE(m_link->socketStateName(), QStringLiteral("closed"));
    QVERIFY(m_link->caption().contains(stateCaption(QStringLiteral("closed"))));
    // The next tick connects again instead of waiting for the keep-alive probe.
    QCOMPARE(m_link->linkState(), LinkState::Idle);
    QVERIFY(m_link->isLinkTimerActive());
    QVERIFY(!m_rig->log.hasLogged());
}

void TestClusterConnection::restartedNodeIsBackAtTheNextTickWithoutALogLine()
{
    ScriptedNode node;
    node.setGreeting("Welcome to NODE-2\r\n");
    m_rig->configureSlot(0, node.port());
    row().userName = QStringLiteral("K1TBN");
    m_link->connectClicked();
    QTRY_COMPARE(m_link->linkState(), LinkState::Alive);
    m_link->setLinkInterval(kFastTick);
    // The spies are created after the first connection is up, so the lines counted belong to the
    // restart alone.
    QSignalSpy errors(m_link.get(), &ClusterConnection::errorMessageLine);
    QSignalSpy status(m_link.get(), &ClusterConnection::statusLine);

    // The node goes down and is up again before the supervisor's next tick.
    node.closeClient(0);
    // Going Idle makes the very next tick reconnect. The node has kept listening, so that first
    // attempt succeeds and the outage never becomes an error.
    QTRY_COMPARE(m_link->linkState(), LinkState::Idle);
    QCOMPARE(node.connectionCount(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(node.connectionCount(), 2, kLongWait);
    QTRY_COMPARE(m_link->linkState(), LinkState::Alive);
    QTRY_COMPARE(node.received(1), QByteArray("K1TBN\r\n"));
    QCOMPARE(errors.count(), 1);
    QCOMPARE(errors.first().first().toString(),
             QStringLiteral("Connection closed by 127.0.0.1 @ 05-Mar-2024 1307\r\n"));
    // The return is told once as a status line, apart from the single error line for the close.
    // The first connection of a link gives no such line.
    QCOMPARE(status.count(), 1);
    QCOMPARE(status.first().first().toString(),
             QStringLiteral("Connected again to 127.0.0.1 @ 05-Mar-2024 1307\r\n"));
    QVERIFY(m_link->caption().contains(stateCaption(QStringLiteral("connected"))));
    QVERIFY(!m_link->isConnectShowing());
    // A routine restart raises no error note.
    QVERIFY(!m_rig->log.hasLogged());
}

void TestClusterConnection::reconnectionThatFailsIsLoggedOncePerOutage()
{
    ScriptedNode node;
    node.setGreeting("Welcome to NODE-2\r\n");
    m_rig->configureSlot(0, node.port());
    m_link->connectClicked();
    QTRY_COMPARE(m_link->linkState(), LinkState::Alive);
    m_link->setLinkInterval(kFastTick);
    QSignalSpy errors(m_link.get(), &ClusterConnection::errorMessageLine);
    QSignalSpy status(m_link.get(), &ClusterConnection::statusLine);
    // The reason in brackets is the socket's error text. The port can be fixed in advance because
    // the node comes back on the same one after each outage.
    const QByteArray logged = "in module ClusterUI.MakeConnection: cluster 0 lost its link to 127.0.0.1 port "
                              + QByteArray::number(node.port())
                              + " and cannot connect again (Connection refused)";

    for (int outage = 1; outage <= 2; ++outage) {
        errors.clear();
        // Stops listening before closing the client. The other way round, a tick might still find
        // the port open and end the outage before it began.
        node.stopListening();
        node.closeClient(node.connectionCount() - 1);
        // Attempt after attempt is refused; each shows in the pane, the log has the first.
        QTRY_VERIFY_WITH_TIMEOUT(errors.count() >= 4, kLongWait);
        // The first line of an outage is the close by the node, the ones after it are refusals, so
        // four lines mean at least three failed attempts.
        QCOMPARE(errors.first().first().toString(),
                 QStringLiteral("Connection closed by 127.0.0.1 @ 05-Mar-2024 ")
                     + (outage == 1 ? u"1307" : u"1308") + u"\r\n");
        QVERIFY(errors.last().first().toString().startsWith(
            QStringLiteral("Network Error - Connection refused")));
        // The log has grown by one line per outage, however many attempts were refused: one after
        // the first, two after the second. The success further down must not add another.
        QCOMPARE(m_rig->logText().count(logged), outage);
        QCOMPARE(m_link->linkState(), LinkState::Idle);

        const int before = node.connectionCount();
        node.listenAgain();
        QTRY_COMPARE_WITH_TIMEOUT(node.connectionCount(), before + 1, kLongWait);
        QTRY_COMPARE(m_link->linkState(), LinkState::Alive);
        QCOMPARE(status.count(), outage);
        QCOMPARE(m_rig->logText().count(logged), outage);
        // The next outage comes after the error log's minute of folding repeats.
        m_rig->clock.advanceSeconds(61);
    }
}

void TestClusterConnection::nodeThatFloodsIsReadThrough()
{
    // The handler checks the bytes as they come and keeps none, so that only the
    // connection could be holding on to memory.
    qint64 handed = 0;
    bool intact = true;
    qsizetype largest = 0;
    m_link->setIncomingTextHandler([&](const QByteArray& bytes) {
        // Compares each byte with its place in the whole stream. As 251 is no divisor of the usual
        // buffer sizes, a lost or doubled block shifts the pattern: without 4096 bytes, for
        // example, the values would be off by 80.
        for (qsizetype i = 0; i < bytes.size(); ++i)
            intact = intact && static_cast<unsigned char>(bytes[i]) == (handed + i) % 251;
        handed += bytes.size();
        largest = std::max(largest, bytes.size());
        m_link->touchLink();
        return bytes.size();
    });
    ScriptedNode node;
    QSignalSpy accepted(&node, &ScriptedNode::clientConnected);
    connectAndWaitLoggedIn(node);
    QVERIFY(accepted.count() == 1 || accepted.wait());

    // 64 MiB, that is 67108864 bytes, far more than the sockets' buffers hold, so node and link
    // have to take turns many times.
    constexpr qint64 total = 64LL * 1024 * 1024;
    node.flood(0, total);
    QTRY_COMPARE_WITH_TIMEOUT(handed, total, 60000);
    QVERIFY(intact);
    QVERIFY(largest <= ClusterConnection::kReadChunk);
    QCOMPARE(m_link->linkState(), LinkState::Alive);
    // Still a working link.
    m_link->transmit(QStringLiteral("MARK"));
    // The flood went in the other direction, so the node must have received the mark and nothing
    // else.
    QTRY_COMPARE(node.received(0), kMark);
}

void TestClusterConnection::handlerThatTakesPartHoldsTheNodeBack()
{
    // A parser whose queue is full takes some bytes of a chunk, then nothing until resumed.
    qint64 handed = 0;
    bool intact = true;
    qsizetype allowance = 1000;
    m_link->setIncomingTextHandler([&](const QByteArray& bytes) {
        // Takes what the allowance permits and reports that number. The bytes not taken have to be
        // offered again later from exactly that point, which the comparison by stream position
        // would reveal.
        const qsizetype take = std::min(allowance, bytes.size());
        for (qsizetype i = 0; i < take; ++i)
            intact = intact && static_cast<unsigned char>(bytes[i]) == (handed + i) % 251;
        handed += take;
        allowance -= take;
        m_link->touchLink();
        return take;
    });
    ScriptedNode node;
    QSignalSpy accepted(&node, &ScriptedNode::clientConnected);
    connectAndWaitLoggedIn(node);
    QVERIFY(accepted.count() == 1 || accepted.wait());

    constexpr qint64 total = 32LL * 1024 * 1024;
    node.flood(0, total);
    QTRY_COMPARE(handed, qint64(1000));
    QTRY_VERIFY(m_link->isReadingHeld());
    // The node keeps writing until the kernel's buffers are full, far short of the whole flood.
    QTest::qWait(300);
    // During the pause not one byte more may be offered and accepted. The node's own count below
    // shows that the hold reaches back to the sender and the link does not collect the rest in
    // memory.
    QCOMPARE(handed, qint64(1000));
    QVERIFY2(node.flooded(0) < total, qPrintable(QString::number(node.flooded(0))));

    // Ticks while held find a live link: however long the wait for room, a keep-alive probe
    // never runs out and no reconnection throws the waiting lines away.
    QSignalSpy accepts(&node, &ScriptedNode::clientConnected);
    m_link->setLinkInterval(kFastTick);
    // Sixty fast ticks are 1200 ms. A silent Alive link would be given up after thirty-five of
    // them, so a wait without a new connection proves that the hold counts as life.
    QVERIFY(!accepts.wait(60 * kFastTick));
    QCOMPARE(node.connectionCount(), 1);
    QVERIFY(m_link->isReadingHeld());
    m_link->setLinkInterval(ClusterConnection::kDefaultLinkInterval);
    // Room for 1073741824 bytes against a flood of 33554432, so the handler never refuses again
    // and one call to resumeReading() must be enough to bring in the rest.
    allowance = 1 << 30;
    m_link->resumeReading();
    QTRY_COMPARE_WITH_TIMEOUT(handed, total, 60000);
    QVERIFY(intact);
    QVERIFY(!m_link->isReadingHeld());
    QCOMPARE(node.connectionCount(), 1);
    QCOMPARE(m_link->linkState(), LinkState::Alive);
}

void TestClusterConnection::heldBytesOfANodeThatClosedAreStillHandedOn()
{
    bool full = true;
    // The return type is written out because the two returns differ: a plain 0 is an int, and
    // size() is a qsizetype.
    m_link->setIncomingTextHandler([&](const QByteArray& bytes) -> qsizetype {
        if (full)
            return 0;
        m_handed += bytes;
        return bytes.size();
    });
    ScriptedNode node;
    QSignalSpy accepted(&node, &ScriptedNode::clientConnected);
    connectAndWaitLoggedIn(node);
    QVERIFY(accepted.count() == 1 || accepted.wait());

    QByteArray lines;
    for (int i = 0; i < 2000; ++i)
        lines += "line " + QByteArray::number(i) + "\r\n";
    node.send(0, lines);
    // The node is gone while its lines still wait at the link. The close must not be completed by
    // throwing them away; they have to be delivered after resumeReading(), and the state becomes
    // "closed" in the end.
    node.closeClient(0);
    QTRY_VERIFY(m_link->isReadingHeld());
    full = false;
    m_link->resumeReading();
    QTRY_COMPARE(m_handed, lines);
    QTRY_COMPARE(m_link->socketStateName(), QStringLiteral("closed"));
}

void TestClusterConnection::handlerFailureIsLoggedAndReadingGoesOn()
{
    int calls = 0;
    m_link->setIncomingTextHandler([&](const QByteArray& bytes) {
        ++calls;
        // The bytes are kept before the exception is thrown. The final comparison therefore also
        // shows that a chunk whose handler failed counts as used up: offered again, "first" would
        // appear twice.
        m_handed += bytes;
        if (calls == 1)
            throw std::runtime_error("parser fell over");
        return bytes.size();
    });
    ScriptedNode node;
    QSignalSpy accepted(&node, &ScriptedNode::clientConnected);
    connectAndWaitLoggedIn(node);
    QVERIFY(accepted.count() == 1 || accepted.wait());

    node.send(0, "first\r\n");
    QTRY_COMPARE(calls, 1);
    QVERIFY(m_rig->logText().contains("in module ClusterUI.Winsock_DataArrival: parser fell over"));
    node.send(0, "second\r\n");
    QTRY_COMPARE(m_handed, QByteArray("first\r\nsecond\r\n"));
    QCOMPARE(m_link->socketStateName(), QStringLiteral("connected"));
}

void TestClusterConnection::hostNamesAreLookedUp()
{
    ScriptedNode node;
    m_rig->configureSlot(0, node.port());
    row().hostName = QStringLiteral("localhost");
    // The look-up may be over before a poll could catch it. The spy records each caption as it
    // comes, so the passing state can still be found afterwards.
    QSignalSpy captions(m_link.get(), &ClusterConnection::captionChanged);
    m_link->connectClicked();
    QTRY_COMPARE(m_link->linkState(), LinkState::LoggedIn);
    QTRY_COMPARE(node.connectionCount(), 1);
    QStringList seen;
    for (const QList<QVariant>& args : std::as_const(captions))
        seen << args.first().toString();
    QVERIFY2(seen.join(u'|').contains(stateCaption(QStringLiteral("resolving host"))),
             qPrintable(seen.join(u'|')));
}

// Unlike an illegal port, a missing host name is treated as a failed connection: a line in the
// pane, no message box, and a supervisor that keeps running and will try again.
void TestClusterConnection::emptyHostIsASocketError()
{
    m_rig->configureSlot(0, 23);
    row().hostName.clear();
    QSignalSpy errors(m_link.get(), &ClusterConnection::errorMessageLine);
    m_link->connectClicked();
    QTRY_COMPARE(errors.count(), 1);
    QCOMPARE(errors.first().first().toString(),
             QStringLiteral("Network Error - Host not found @ 05-Mar-2024 1307\r\n"));
    QVERIFY(m_link->isConnectShowing());
    QVERIFY(m_link->isLinkTimerActive());
    QCOMPARE(m_link->socketStateNumber(), 0);
}

void TestClusterConnection::loginStopsWhenTheLinkGoesDuringAnErrorMessage()
{
    // While the operator reads the user-name error, the Disconnect button is clicked: the rest
    // of that login belongs to no connection and must not go out on the next one either.
    ScriptedNode node;
    QSignalSpy accepted(&node, &ScriptedNode::clientConnected);
    m_rig->configureSlot(0, node.port());
    row().userName = QStringLiteral("<256>");
    row().hostCmd = QStringLiteral("sh/dx");
    // Runs in the middle of the login, at the moment the error is shown, and closes the link
    // beneath it. The login code must notice this when it gets control back.
    m_rig->expansionErrors.onError = [this] { m_link->disconnectClicked(); };

    m_link->connectClicked();
    QTRY_COMPARE(m_rig->expansionErrors.texts.size(), 1);
    QCOMPARE(m_link->socketStateNumber(), 0);
    // The abandoned login must not go on to mark the link LoggedIn. The node received neither the
    // user name nor the command, although the connection itself had been made.
    QCOMPARE(m_link->linkState(), LinkState::Idle);
    QVERIFY(accepted.count() == 1 || accepted.wait());
    QTRY_VERIFY(!node.isClientConnected(0));
    QCOMPARE(node.received(0), QByteArray());
}

void TestClusterConnection::supervisorWaitsWhileAPortMessageIsUp()
{
    // A message box runs an event loop of its own; the ticks in it must not open another box.
    int depth = 0;
    int deepest = 0;
    // Plays the part of an open message box for ten ticks, or 200 ms, while timers go on firing. A
    // second box opened from within would raise depth to 2, and deepest would remember it.
    m_rig->messages.onMessage = [&] {
        deepest = std::max(deepest, ++depth);
        QTest::qWait(10 * kFastTick);
        --depth;
    };
    m_rig->configureSlot(0, ScriptedNode::refusingPort());
    m_link->setLinkInterval(kFastTick);
    QSignalSpy errors(m_link.get(), &ClusterConnection::errorMessageLine);
    m_link->connectClicked();
    QTRY_VERIFY(errors.count() >= 1);

    // The operator clicks Connect with a mistyped port while the supervisor is running.
    row().hostPort = settingvalues::parseDigits(QStringLiteral("telnet"));
    m_link->connectClicked();
    // connectClicked() returns only when the box is closed, so ticks that tried the same bad port
    // meanwhile would already have added their messages.
    QCOMPARE(m_rig->messages.texts.size(), 1);
    QCOMPARE(deepest, 1);
    // Ends the supervision before the function returns. The callback refers to local variables,
    // and a later tick with the bad port would call it again.
    m_link->close();
}

void TestClusterConnection::supervisorWaitsWhileALoginMessageIsUp()
{
    ScriptedNode node;
    int depth = 0;
    int deepest = 0;
    int connectionsSeenInTheBox = 0;
    m_rig->expansionErrors.onError = [&] {
        deepest = std::max(deepest, ++depth);
        QTest::qWait(10 * kFastTick);
        // Looks at the first box only. The node stays silent, so the link may well reconnect after
        // the box has closed and fail in the same way again; such a later box would spoil the
        // number.
        if (m_rig->expansionErrors.texts.size() == 1)
            connectionsSeenInTheBox = node.connectionCount();
        --depth;
    };
    m_rig->configureSlot(0, node.port());
    row().hostCmd = QStringLiteral("<256>");
    m_link->setLinkInterval(kFastTick);
    m_link->connectClicked();
    QTRY_VERIFY(!m_rig->expansionErrors.texts.isEmpty());
    QTRY_COMPARE(m_link->linkState(), LinkState::LoggedIn);
    QCOMPARE(deepest, 1);
    // The box stays open for ten ticks, twice the limit of a logged-in link. One connection seen
    // at its end means that the supervisor did not act while the login was waiting for the
    // operator.
    QCOMPARE(connectionsSeenInTheBox, 1);
    // Stops the timer while the local variables used by the callback still exist; otherwise the
    // next login would report its error through it.
    m_link->close();
}

QTEST_GUILESS_MAIN(TestClusterConnection)
#include "tst_clusterconnection.moc"
