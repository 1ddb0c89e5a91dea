// The HTTP server against real clients on 127.0.0.1: curl for the bytes, headers and the
// 404, raw sockets for split, silent, oversized and concurrent requests, restarts and ports
// that cannot be had.
#include "WebTestRig.h"
#include "web/SpotJson.h"
#include "web/SpotPage.h"
#include "web/SpotPageBuilder.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <memory>
#include <vector>

using namespace tallyburn;
using test::makeRecord;
using test::utc;

namespace {

// Loopback only, so the tests need no network beyond this machine.
QString url(quint16 port, const QString& path)
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(path);
}

// Tests rely on the order: QA1BC is the entry at index 0, and QA2XY, a minute later, the one at
// index 1.
void addTwoEntries(test::WebTestRig& rig)
{
    rig.add(makeRecord({{SpotField::Callsign, QStringLiteral("QA1BC")},
                        {SpotField::Frequency, 14025.0},
                        {SpotField::LastTime, utc(QStringLiteral("2004-03-07T18:01:00"))}}));
    rig.add(makeRecord({{SpotField::Callsign, QStringLiteral("QA2XY")},
                        {SpotField::Frequency, 7010.0},
                        {SpotField::LastTime, utc(QStringLiteral("2004-03-07T18:02:00"))}}));
}

// The whole answer, headers included, built from the same source and locale the server uses. It
// reads the grid at the time of the call, so entries and spot count must be those the server
// answered from.
QByteArray pageResponse(test::WebTestRig& rig)
{
    return SpotPage::response(*rig.source.content(), rig.locale.locale());
}

// A client that sends its request and gathers what comes back until the server closes.
struct PageClient {
    QTcpSocket socket;
    // Stays empty for a client that does not read; what came for it is seen through the socket's
    // bytesAvailable() instead.
    QByteArray received;
    // The server ends each answer by closing, so for a reading client this also means that the
    // answer is complete.
    bool closed = false;

    // `reading` false: a client that takes nothing once a little has come, so that the
    // server's answer stands in the socket buffers.
    void ask(quint16 port, const QByteArray& request, bool reading = true)
    {
        // With a limited read buffer, Qt stops taking bytes from the system once 16 KiB are
        // waiting. The system's buffers then fill up and the server can send no more.
        if (reading)
            QObject::connect(&socket, &QTcpSocket::readyRead, &socket,
                             [this] { received += socket.readAll(); });
        else
            socket.setReadBufferSize(16 * 1024);
        QObject::connect(&socket, &QTcpSocket::disconnected, &socket, [this] { closed = true; });
        socket.connectToHost(QHostAddress::LocalHost, port);
        // Written before the connection stands: the socket keeps the bytes and sends them once
        // connected. So ask() returns at once, and the caller has to let the event loop turn for
        // anything to happen.
        socket.write(request);
    }
};

// Must stay many times SliceRows, since tests compare event-loop turns with the number of slices
// and even with a quarter of it.
constexpr int kLongPageRows = 50000;

} // namespace

// Each test has a rig, and with it a server and grid, of its own. The server runs in the test's
// process, so waiting is done with QTRY macros and signal spies, which keep the event loop
// turning.
class TestWebServer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void curlReceivesThePageByteForByte();
    void curlGetsJsonWithItsHeaders();
    void curlGetsA404ForAnythingElse();
    void requestLines_data();
    void requestLines();
    void emptyGridClosesWithoutAnswerAndServingGoesOn();
    void requestLineSplitOverTwoWrites();
    void hundredConcurrentClientsAreAllAnswered();
    void silentClientIsDroppedWhileOthersAreServed();
    void oversizedRequestLineIsDropped();
    void restartWithNewPortListensThere();
    void restartListensAgainAfterASecond();
    void portInUseIsLoggedShownAndKept();
    void portTextThatIsNoNumberListensOn8080();
    void longPageLetsTheEventLoopTurnAndOthersBeServed();
    void longPagesAskedAtOnceAreAllAnswered();
    void clientsAskingWhileAPageIsMadeShareTheNext();
    void slowReaderHoldsUpNoOtherPage();
    void pagesHeldAtOnceAreCapped();
    void clientGoneMidPageStopsIt_data();
    void clientGoneMidPageStopsIt();
};

void TestWebServer::curlReceivesThePageByteForByte()
{
    test::WebTestRig rig;
    addTwoEntries(rig);
    rig.server.start();
    // Checked without a wait: start() has bound the port, or failed to, by the time it returns.
    QVERIFY(rig.server.isListening());
    bool ok = false;
    // --raw: the bytes as sent; curl stops at Content-length, before the closing CRLF.
    const QByteArray received =
        test::runClient(QStringLiteral("curl"),
                        {QStringLiteral("-s"), QStringLiteral("-i"), QStringLiteral("--raw"),
                         url(rig.server.port(), QStringLiteral("/spots"))},
                        &ok);
    QVERIFY(ok);
    QByteArray expected = pageResponse(rig);
    // Takes off the closing CRLF, two bytes that Content-length does not count and curl therefore
    // does not hand out.
    expected.chop(2);
    QCOMPARE(received, expected);
    // Equality alone would also hold if both sides lacked the entries, so the content is looked at
    // as well.
    QVERIFY(received.contains("QA1BC"));
    QVERIFY(received.contains("\r\nContent-type: text/html\r\n"));
}

void TestWebServer::curlGetsJsonWithItsHeaders()
{
    test::WebTestRig rig;
    addTwoEntries(rig);
    rig.server.start();
    bool ok = false;
    // The headers go to standard output and the body is thrown away, so the first check sees
    // headers alone; the second request below brings the body alone.
    const QByteArray headers = test::runClient(
        QStringLiteral("curl"),
        {QStringLiteral("-s"), QStringLiteral("-D"), QStringLiteral("-"), QStringLiteral("-o"),
         QStringLiteral("/dev/null"), url(rig.server.port(), QStringLiteral("/spots.json"))},
        &ok);
    QVERIFY(ok);
    QVERIFY2(headers.startsWith("HTTP/1.1 200 OK\r\n"), headers.constData());
    // Header names are matched to the letter: this form writes "Content-Type" where the HTML page
    // writes "Content-type".
    QVERIFY(headers.contains("\r\nContent-Type: application/json\r\n"));
    QVERIFY(headers.contains("\r\nCache-Control: no-cache\r\n"));
    const QByteArray body =
        test::runClient(QStringLiteral("curl"),
                        {QStringLiteral("-s"), url(rig.server.port(), QStringLiteral("/spots.json"))}, &ok);
    QVERIFY(ok);
    const QJsonArray spots = QJsonDocument::fromJson(body).object().value(QStringLiteral("spots")).toArray();
    QCOMPARE(spots.size(), 2);
    QCOMPARE(spots.at(1).toObject().value(QStringLiteral("callsign")).toString(), QStringLiteral("QA2XY"));
    QCOMPARE(spots.at(1).toObject().value(QStringLiteral("lastTime")).toString(),
             QStringLiteral("2004-03-07T18:02:00Z"));
}

void TestWebServer::curlGetsA404ForAnythingElse()
{
    test::WebTestRig rig;
    addTwoEntries(rig);
    rig.server.start();
    bool ok = false;
    // Without its fail option curl ends successfully on a 404, so `ok` says only that an answer
    // came; the status is in the printed code.
    const QByteArray code = test::runClient(
        QStringLiteral("curl"),
        {QStringLiteral("-s"), QStringLiteral("-o"), QStringLiteral("/dev/null"), QStringLiteral("-w"),
         QStringLiteral("%{http_code}"), url(rig.server.port(), QStringLiteral("/favicon.ico"))},
        &ok);
    QVERIFY(ok);
    QCOMPARE(code, QByteArray("404"));
}

// Each row is a raw request and the status line its answer must begin with. Curl would not send
// most of these, hence the plain socket.
void TestWebServer::requestLines_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("statusLine");
    QTest::newRow("GET /spots") << QByteArray("GET /spots HTTP/1.1\r\nHost: x\r\n\r\n")
                                << QByteArray("HTTP/1.1 200 OK\r\n");
    // Method and path are both matched without regard to case, and an older protocol version is
    // answered like the newer one.
    QTest::newRow("any case") << QByteArray("get /SPOTS HTTP/1.0\r\n\r\n")
                              << QByteArray("HTTP/1.1 200 OK\r\n");
    // A line feed alone ends the request line, and neither a version nor further headers are
    // needed for an answer.
    QTest::newRow("bare line feed") << QByteArray("GET /spots\n") << QByteArray("HTTP/1.1 200 OK\r\n");
    QTest::newRow("json") << QByteArray("GET /Spots.JSON HTTP/1.1\r\n\r\n")
                          << QByteArray("HTTP/1.1 200 OK\r\n");
    QTest::newRow("root") << QByteArray("GET / HTTP/1.1\r\n\r\n") << QByteArray("HTTP/1.1 404 Not Found\r\n");
    // The path has to match as a whole: a name that merely begins with /spots is not the page.
    QTest::newRow("longer name") << QByteArray("GET /spotsx HTTP/1.1\r\n\r\n")
                                 << QByteArray("HTTP/1.1 404 Not Found\r\n");
    QTest::newRow("post") << QByteArray("POST /spots HTTP/1.1\r\n\r\n")
                          << QByteArray("HTTP/1.1 404 Not Found\r\n");
    // Bytes that are no HTTP at all still end in a line feed, so they are judged as a finished
    // line and answered instead of being waited on.
    QTest::newRow("garbage") << QByteArray("\x16\x03\x01\x02\n") << QByteArray("HTTP/1.1 404 Not Found\r\n");
}

void TestWebServer::requestLines()
{
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, statusLine);
    test::WebTestRig rig;
    addTwoEntries(rig);
    rig.server.start();
    const QByteArray answer = test::exchange(rig.server.port(), {request});
    QVERIFY2(answer.startsWith(statusLine), answer.left(200).constData());
    // The client may see the close before the server has dropped its own record of the connection,
    // so the count is polled.
    QTRY_COMPARE(rig.server.clientCount(), 0);
}

void TestWebServer::emptyGridClosesWithoutAnswerAndServingGoesOn()
{
    test::WebTestRig rig;
    rig.server.start();
    // With no entries the HTML form has nothing to send: the connection closes without a single
    // byte, not even a status line.
    QCOMPARE(test::exchange(rig.server.port(), {"GET /spots HTTP/1.1\r\n\r\n"}), QByteArray());
    // The JSON form has a word for no entries.
    const QByteArray json = test::exchange(rig.server.port(), {"GET /spots.json HTTP/1.1\r\n\r\n"});
    QVERIFY2(json.contains("\"spots\":[]"), json.constData());
    addTwoEntries(rig);
    // The same server, not restarted, now finds the entries: each request is answered from the
    // grid as it is when asked.
    QVERIFY(test::exchange(rig.server.port(), {"GET /spots HTTP/1.1\r\n\r\n"}).contains("QA2XY"));
}

void TestWebServer::requestLineSplitOverTwoWrites()
{
    test::WebTestRig rig;
    addTwoEntries(rig);
    rig.server.start();
    // The break falls inside the path, so a server that judged the first piece by itself would see
    // "/sp" and answer 404. It has to keep the piece until the line ends.
    const QByteArray answer = test::exchange(rig.server.port(), {"GET /sp", "ots HTTP/1.1\r\n\r\n"});
    QCOMPARE(answer, pageResponse(rig));
}

void TestWebServer::hundredConcurrentClientsAreAllAnswered()
{
    test::WebTestRig rig;
    addTwoEntries(rig);
    rig.server.start();
    constexpr int Clients = 100;
    std::vector<std::unique_ptr<QTcpSocket>> sockets;
    // Sized up front, so that the slot each lambda writes to exists before any byte arrives.
    std::vector<QByteArray> received(Clients);
    int closed = 0;
    for (int i = 0; i < Clients; ++i) {
        auto socket = std::make_unique<QTcpSocket>();
        QTcpSocket* s = socket.get();
        // The index is captured by value; by reference, every client would write to whatever slot
        // the loop variable named at that time.
        connect(s, &QTcpSocket::readyRead, s, [&received, s, i] { received[size_t(i)] += s->readAll(); });
        connect(s, &QTcpSocket::disconnected, s, [&closed] { ++closed; });
        s->connectToHost(QHostAddress::LocalHost, rig.server.port());
        sockets.push_back(std::move(socket));
    }
    // All of them are held by the server at once before any asks.
    QTRY_COMPARE_WITH_TIMEOUT(rig.server.clientCount(), Clients, 20000);
    for (const auto& socket : sockets)
        socket->write("GET /spots HTTP/1.1\r\n\r\n");
    // Counts closed connections rather than bytes, because a close marks the end of an answer.
    QTRY_COMPARE_WITH_TIMEOUT(closed, Clients, 30000);
    const QByteArray expected = pageResponse(rig);
    for (int i = 0; i < Clients; ++i)
        QCOMPARE(received[size_t(i)], expected);
    QCOMPARE(rig.server.clientCount(), 0);
}

void TestWebServer::silentClientIsDroppedWhileOthersAreServed()
{
    test::WebTestRig rig;
    addTwoEntries(rig);
    // A balance of two waits: long enough for the other client to be served while this one is
    // still connected, and well below the 20000 allowed for the drop.
    rig.server.setReadTimeout(3000);
    rig.server.start();
    QTcpSocket silent;
    QSignalSpy silentClosed(&silent, &QTcpSocket::disconnected);
    silent.connectToHost(QHostAddress::LocalHost, rig.server.port());
    QVERIFY(silent.waitForConnected(10000));
    // The silent client has to be held by the server before the other asks; otherwise the test
    // would not show that the two overlap.
    QTRY_COMPARE(rig.server.clientCount(), 1);

    QCOMPARE(test::exchange(rig.server.port(), {"GET /spots HTTP/1.1\r\n\r\n"}), pageResponse(rig));
    // Still connected after the other had its page, so that page did not have to wait for the
    // timeout.
    QVERIFY(silentClosed.isEmpty());
    QVERIFY(silentClosed.wait(20000));
    QCOMPARE(silent.readAll(), QByteArray());
    QTRY_COMPARE(rig.server.clientCount(), 0);
}

void TestWebServer::oversizedRequestLineIsDropped()
{
    test::WebTestRig rig;
    addTwoEntries(rig);
    rig.server.start();
    QTcpSocket client;
    QSignalSpy closed(&client, &QTcpSocket::disconnected);
    client.connectToHost(QHostAddress::LocalHost, rig.server.port());
    QVERIFY(client.waitForConnected(10000));
    // No line end is sent. With the five bytes of "GET /" this comes to 105 bytes more than the
    // cap, so the length alone must make the server give up.
    client.write("GET /" + QByteArray(WebServer::RequestLineCap + 100, 'a'));
    QVERIFY(closed.wait(20000));
    QCOMPARE(client.readAll(), QByteArray());
    QTRY_COMPARE(rig.server.clientCount(), 0);
    // One client dropped for its length must not stop the server from answering the next.
    QVERIFY(test::exchange(rig.server.port(), {"GET /spots\r\n"}).startsWith("HTTP/1.1 200 OK"));
}

void TestWebServer::restartWithNewPortListensThere()
{
    test::WebTestRig rig;
    addTwoEntries(rig);
    rig.server.start();
    const quint16 first = rig.server.port();
    const quint16 second = test::freePort();
    QVERIFY(second != 0 && second != first);
    rig.parameters.webServerPort = second;
    // Set up after start(), so it counts only what the change of port reports: one signal, not one
    // for stopping and another for listening.
    QSignalSpy status(&rig.server, &WebServer::statusChanged);
    rig.server.restartWithNewPort();
    // No wait here: unlike restart(), this call has the new port open when it returns.
    QCOMPARE(rig.server.port(), second);
    QCOMPARE(rig.server.statusText(), QStringLiteral("Listening on port %1").arg(second));
    QCOMPARE(status.size(), 1);
    QVERIFY(test::exchange(second, {"GET /spots HTTP/1.1\r\n\r\n"}).contains("QA1BC"));
    QTcpSocket old;
    old.connectToHost(QHostAddress::LocalHost, first);
    // The old port must refuse connections, which shows that the server moved and does not listen
    // on both.
    QVERIFY(!old.waitForConnected(5000));
    QVERIFY(rig.messages.texts.isEmpty());
}

void TestWebServer::restartListensAgainAfterASecond()
{
    test::WebTestRig rig;
    addTwoEntries(rig);
    // A set port lets the test compare before and after; with 0 the system could pick a different
    // one at the second start.
    rig.parameters.webServerPort = test::freePort();
    rig.server.start();
    const quint16 port = rig.server.port();
    rig.server.restart();
    // Down as soon as the call returns; it comes back later from the event loop, so the next line
    // has to poll for it.
    QVERIFY(!rig.server.isListening());
    QTRY_VERIFY_WITH_TIMEOUT(rig.server.isListening(), 10000);
    QCOMPARE(rig.server.port(), port);
    QVERIFY(test::exchange(port, {"GET /spots HTTP/1.1\r\n\r\n"}).contains("QA1BC"));
}

void TestWebServer::portInUseIsLoggedShownAndKept()
{
    test::WebTestRig rig;
    addTwoEntries(rig);
    QTcpServer occupant;
    // Port 0 lets the system choose a free port, which this socket then keeps occupied until the
    // test ends.
    QVERIFY(occupant.listen(QHostAddress::Any, 0));
    rig.parameters.webServerPort = occupant.serverPort();
    rig.server.start();
    QVERIFY(!rig.server.isListening());
    const QString port = QString::number(occupant.serverPort());
    QCOMPARE(rig.messages.texts.size(), 1);
    QVERIFY2(
        rig.messages.texts.first().startsWith(QStringLiteral("The web server cannot listen on port ") + port),
        qPrintable(rig.messages.texts.first()));
    // The same text reaches the message and the status, while the log entry checked next carries
    // the place where it happened.
    QCOMPARE(rig.server.statusText(), rig.messages.texts.first());
    QVERIFY2(rig.errorLogText().contains(QStringLiteral("WebServerForm.StartWebServer")),
             qPrintable(rig.errorLogText()));

    // Another port from the configuration window, and the server serves again.
    rig.parameters.webServerPort = 70000;
    // 70000 lies above 65535, the highest TCP port. Cut down to 16 bits it would become 4464, so
    // the range has to be checked before the number is narrowed.
    rig.server.restartWithNewPort();
    QCOMPARE(rig.messages.texts.size(), 2);
    QVERIFY(rig.messages.texts.last().contains(QStringLiteral("70000 is not a TCP port")));
    // Port 0 is accepted and means any free port. The server gets one and adds no third message.
    rig.parameters.webServerPort = 0;
    rig.server.restartWithNewPort();
    QVERIFY(rig.server.isListening());
    QCOMPARE(rig.messages.texts.size(), 2);
}

void TestWebServer::portTextThatIsNoNumberListensOn8080()
{
    test::WebTestRig rig;
    // An empty optional stands for a port setting without a usable number, which is different from
    // 0: it falls back to 8080 rather than to any free port.
    rig.parameters.webServerPort = std::nullopt;
    rig.server.start();
    // Whether this machine has 8080 free or not, 8080 is the port tried.
    QVERIFY2(rig.server.statusText() == QStringLiteral("Listening on port 8080")
                 || rig.server.statusText().startsWith(
                     QStringLiteral("The web server cannot listen on port 8080:")),
             qPrintable(rig.server.statusText()));
    rig.server.stop();
}

void TestWebServer::longPageLetsTheEventLoopTurnAndOthersBeServed()
{
    test::WebTestRig rig;
    QVERIFY(rig.addVaried(kLongPageRows));
    // A count of 0 puts every entry on the page, which is what makes it long.
    rig.parameters.webSpotCount = 0;
    const QByteArray expected = pageResponse(rig);
    rig.server.start();

    // Counts the turns of the event loop while the page is on its way.
    int turnsDuringPage = 0;
    QTimer turns;
    // With an interval of 0 the timer fires once each time the event loop comes round, so its
    // ticks measure how often the server gives control back.
    turns.setInterval(0);
    connect(&turns, &QTimer::timeout, &turns, [&] {
        if (rig.server.isMakingPage())
            ++turnsDuringPage;
    });
    turns.start();

    PageClient first;
    first.ask(rig.server.port(), "GET /spots HTTP/1.1\r\n\r\n");
    QTRY_VERIFY(rig.server.isMakingPage());
    // Asked while the first page is being made: another long page waits its turn, a short
    // answer comes at once.
    PageClient second;
    second.ask(rig.server.port(), "GET /spots.json HTTP/1.1\r\n\r\n");
    PageClient other;
    other.ask(rig.server.port(), "GET /favicon.ico HTTP/1.1\r\n\r\n");
    // The 404 needs no page to be made, so it overtakes both long answers.
    QTRY_VERIFY(other.closed);
    QVERIFY2(other.received.startsWith("HTTP/1.1 404 Not Found\r\n"), other.received.constData());
    // Nothing of the long page is sent before it is made whole.
    QVERIFY(first.received.isEmpty());
    QVERIFY(turnsDuringPage > 0);

    QTRY_VERIFY_WITH_TIMEOUT(first.closed, 60000);
    // When the first answer is complete the second is still open: long pages are made one after
    // another, in the order asked.
    QVERIFY(!second.closed);
    QTRY_VERIFY_WITH_TIMEOUT(second.closed, 60000);
    QCOMPARE(first.received.size(), expected.size());
    QVERIFY(first.received == expected);
    // Built only now, yet equal, because the grid has not changed since the requests.
    QVERIFY(second.received == SpotJson::response(*rig.source.content()));
    // At least a slice of rows a turn, so far more turns than one.
    QVERIFY2(turnsDuringPage >= kLongPageRows / SpotPageBuilder::SliceRows,
             qPrintable(QString::number(turnsDuringPage)));
    QTRY_COMPARE(rig.server.clientCount(), 0);
    QVERIFY(!rig.server.isMakingPage());
}

void TestWebServer::longPagesAskedAtOnceAreAllAnswered()
{
    test::WebTestRig rig;
    // A few slices are enough here: the page has to span several event-loop turns so that a client
    // can leave in between.
    QVERIFY(rig.addVaried(4 * SpotPageBuilder::SliceRows));
    rig.parameters.webSpotCount = 0;
    const QByteArray html = pageResponse(rig);
    const QByteArray json = SpotJson::response(*rig.source.content());
    rig.server.start();

    constexpr int Clients = 6;
    // An index into the clients. Being even, it asks for the HTML page, which clients 0 and 4 want
    // too, so its leaving must not spoil theirs.
    constexpr int Leaving = 2;
    std::vector<std::unique_ptr<PageClient>> clients;
    // One goes while the others are served or wait their turn. A page is made a slice per
    // event-loop turn, so a watch at every turn sees it being made even on a slow machine,
    // where a poll between waits may miss the whole of it.
    bool left = false;
    QTimer watch;
    watch.setInterval(0);
    connect(&watch, &QTimer::timeout, this, [&] {
        if (rig.server.isMakingPage()) {
            clients[Leaving]->socket.abort();
            left = true;
            watch.stop();
        }
    });
    for (int i = 0; i < Clients; ++i) {
        clients.push_back(std::make_unique<PageClient>());
        clients.back()->ask(rig.server.port(),
                            i % 2 == 0 ? "GET /spots HTTP/1.1\r\n\r\n" : "GET /spots.json HTTP/1.1\r\n\r\n");
    }
    // Started only once all the clients exist, since the watch reaches into the vector by index.
    watch.start();
    QTRY_VERIFY(left);
    for (int i = 0; i < Clients; ++i) {
        if (i == Leaving)
            continue;
        PageClient& client = *clients[size_t(i)];
        QTRY_VERIFY_WITH_TIMEOUT(client.closed, 60000);
        // Even clients asked for HTML and odd ones for JSON; an answer delivered to the wrong
        // queue would show here.
        QVERIFY2(client.received == (i % 2 == 0 ? html : json), qPrintable(QString::number(i)));
    }
    QTRY_COMPARE(rig.server.clientCount(), 0);
    QVERIFY(!rig.server.isMakingPage());
}

void TestWebServer::clientsAskingWhileAPageIsMadeShareTheNext()
{
    test::WebTestRig rig;
    QVERIFY(rig.addVaried(kLongPageRows));
    rig.parameters.webSpotCount = 0;
    const QByteArray expected = pageResponse(rig);
    // The clients that do not read stay connected for a long while, so the timeout is raised to
    // keep it from dropping them before the checks are done.
    rig.server.setReadTimeout(120000);
    rig.server.start();

    PageClient first;
    first.ask(rig.server.port(), "GET /spots HTTP/1.1\r\n\r\n");
    QTRY_VERIFY(rig.server.isMakingPage());
    // These take nothing once their answer has begun, so each page made for them stays held.
    constexpr int Waiting = 4;
    std::vector<std::unique_ptr<PageClient>> waiting;
    for (int i = 0; i < Waiting; ++i) {
        waiting.push_back(std::make_unique<PageClient>());
        waiting.back()->ask(rig.server.port(), "GET /spots HTTP/1.1\r\n\r\n", false);
    }
    QTRY_VERIFY_WITH_TIMEOUT(first.closed, 60000);
    QVERIFY(first.received == expected);
    // A first byte means that the page is whole and on its way, so once every client has some, all
    // the pages they need have been made.
    for (const auto& client : waiting)
        QTRY_VERIFY_WITH_TIMEOUT(client->socket.bytesAvailable() > 0, 60000);
    // One page for the four, not one each.
    QCOMPARE(rig.server.pageCount(), 1);
    // Each holds only as much as its buffer took, so it is compared as a beginning of the page and
    // not with the whole.
    for (const auto& client : waiting)
        QVERIFY(expected.startsWith(client->socket.readAll()));
    waiting.clear();
    // The shared page is let go when the last client using it is gone.
    QTRY_COMPARE(rig.server.pageCount(), 0);
    QTRY_COMPARE(rig.server.clientCount(), 0);
}

void TestWebServer::slowReaderHoldsUpNoOtherPage()
{
    test::WebTestRig rig;
    QVERIFY(rig.addVaried(kLongPageRows));
    rig.parameters.webSpotCount = 0;
    rig.server.setReadTimeout(120000);
    rig.server.start();

    PageClient slow;
    slow.ask(rig.server.port(), "GET /spots HTTP/1.1\r\n\r\n", false);
    // Waits until the slow client's page is being sent and has stalled, so the next request meets
    // a finished page that is still held.
    QTRY_VERIFY_WITH_TIMEOUT(slow.socket.bytesAvailable() > 0, 60000);
    PageClient other;
    other.ask(rig.server.port(), "GET /spots.json HTTP/1.1\r\n\r\n");
    QTRY_VERIFY_WITH_TIMEOUT(other.closed, 60000);
    QVERIFY(other.received == SpotJson::response(*rig.source.content()));
    // The slow one still has its page on its way.
    QVERIFY(!slow.closed);
    // Just the slow client's page is left; the other one was released when its answer had been
    // sent.
    QCOMPARE(rig.server.pageCount(), 1);
    slow.socket.abort();
    QTRY_COMPARE(rig.server.pageCount(), 0);
}

void TestWebServer::pagesHeldAtOnceAreCapped()
{
    test::WebTestRig rig;
    QVERIFY(rig.addVaried(kLongPageRows));
    rig.parameters.webSpotCount = 0;
    rig.server.setReadTimeout(120000);
    rig.server.start();

    // Each asks once the page before is on its way, so each has a page of its own.
    std::vector<std::unique_ptr<PageClient>> slow;
    for (int i = 0; i < WebServer::MaxPagesAtOnce; ++i) {
        slow.push_back(std::make_unique<PageClient>());
        slow.back()->ask(rig.server.port(), "GET /spots HTTP/1.1\r\n\r\n", false);
        // Without this wait the next client would ask while the page is still being made and could
        // share a page with others, and the count would stay below the cap.
        QTRY_VERIFY_WITH_TIMEOUT(slow.back()->socket.bytesAvailable() > 0, 60000);
    }
    QCOMPARE(rig.server.pageCount(), WebServer::MaxPagesAtOnce);
    PageClient next;
    next.ask(rig.server.port(), "GET /spots HTTP/1.1\r\n\r\n");
    // No fifth page is begun while four are held; one let go, it is.
    QTRY_COMPARE(rig.server.waitingForPageCount(), 1);
    QCOMPARE(rig.server.pageCount(), WebServer::MaxPagesAtOnce);
    QVERIFY(next.received.isEmpty());
    // Going away frees one place, which is what lets the waiting client's page begin; the other
    // slow clients still hold theirs.
    slow.front()->socket.abort();
    QTRY_VERIFY_WITH_TIMEOUT(next.closed, 60000);
    QVERIFY(next.received == pageResponse(rig));
    slow.clear();
    QTRY_COMPARE(rig.server.pageCount(), 0);
}

void TestWebServer::clientGoneMidPageStopsIt_data()
{
    QTest::addColumn<bool>("whileSent");
    QTest::newRow("while it is made") << false;
    QTest::newRow("while it is sent") << true;
}

void TestWebServer::clientGoneMidPageStopsIt()
{
    QFETCH(bool, whileSent);
    test::WebTestRig rig;
    QVERIFY(rig.addVaried(kLongPageRows));
    rig.parameters.webSpotCount = 0;
    rig.server.start();

    int turnsAfterGoing = 0;
    QTimer turns;
    turns.setInterval(0);
    bool gone = false;
    // Counts only turns after the client has gone during which the server is still busy with its
    // page.
    connect(&turns, &QTimer::timeout, &turns, [&] {
        if (gone && rig.server.isMakingPage())
            ++turnsAfterGoing;
    });
    turns.start();

    {
        PageClient leaving;
        // For the case "while it is sent" the client must not read; otherwise the whole page could
        // arrive before the test gets to break off.
        leaving.ask(rig.server.port(), "GET /spots HTTP/1.1\r\n\r\n", !whileSent);
        QTRY_VERIFY(rig.server.isMakingPage());
        if (whileSent) {
            // The page is made and its first bytes are here; the rest cannot all be on its way.
            QTRY_VERIFY_WITH_TIMEOUT(leaving.socket.bytesAvailable() > 0, 60000);
            // The server counts as making a page while it is still sending it, so the same check
            // serves both cases.
            QVERIFY(rig.server.isMakingPage());
        }
        // abort() drops the connection at once without waiting for data in flight, as a browser
        // that is closed would.
        leaving.socket.abort();
        gone = true;
    }
    QTRY_VERIFY(!rig.server.isMakingPage());
    // Making the whole page takes a turn for each slice; it stopped long before that.
    QVERIFY2(turnsAfterGoing < kLongPageRows / SpotPageBuilder::SliceRows / 4,
             qPrintable(QString::number(turnsAfterGoing)));
    QTRY_COMPARE(rig.server.clientCount(), 0);

    PageClient next;
    next.ask(rig.server.port(), "GET /spots HTTP/1.1\r\n\r\n");
    QTRY_VERIFY_WITH_TIMEOUT(next.closed, 60000);
    // A page broken off must leave nothing behind: the next client gets a complete one from its
    // first byte.
    QVERIFY(next.received == pageResponse(rig));
}

QTEST_GUILESS_MAIN(TestWebServer)
#include "tst_webserver.moc"
