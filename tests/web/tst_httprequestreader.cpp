// The request line of an HTTP request read from its bytes in pieces, as a socket hands them
// over: where it ends, what it says, when it is too long and when it is no request at all.
#include "web/HttpRequestReader.h"

#include <QByteArrayList>
#include <QTest>

using namespace tallyburn;

// Makes State known to Qt's meta-type system, through which the columns of a test table are stored
// and fetched. It has to stand outside any namespace, as the macro specializes a Qt template.
Q_DECLARE_METATYPE(HttpRequestReader::State)

namespace {

using State = HttpRequestReader::State;

// Small enough to write lines out by hand on both sides of the limit: "GET /0123456789a" is
// exactly 16 bytes.
constexpr qsizetype kSmallCap = 16;

} // namespace

class TestHttpRequestReader : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readsTheRequestLine_data();
    void readsTheRequestLine();
    void refusesAnEndlessLineAtTheCap();
};

// The expected fields follow the state. A complete request has its line and parts, a bad one keeps
// the line but has no parts, and an incomplete or too big one has neither.
void TestHttpRequestReader::readsTheRequestLine_data()
{
    QTest::addColumn<QByteArrayList>("pieces");
    QTest::addColumn<qsizetype>("cap");
    QTest::addColumn<State>("state");
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("version");

    const qsizetype cap = HttpRequestReader::DefaultLineCap;
    QTest::newRow("CRLF, headers after")
        << QByteArrayList{"GET /spots HTTP/1.1\r\nHost: x\r\n\r\n"} << cap << State::Complete
        << QByteArray("GET /spots HTTP/1.1") << QByteArray("GET") << QByteArray("/spots")
        << QByteArray("HTTP/1.1");
    QTest::newRow("bare LF, no version")
        << QByteArrayList{"GET /spots\n"} << cap << State::Complete << QByteArray("GET /spots")
        << QByteArray("GET") << QByteArray("/spots") << QByteArray();
    QTest::newRow("split in the target")
        << QByteArrayList{"GET /sp", "ots HTTP/1.1\r\n"} << cap << State::Complete
        << QByteArray("GET /spots HTTP/1.1") << QByteArray("GET") << QByteArray("/spots")
        << QByteArray("HTTP/1.1");
    // At the end of the first piece the CR could still be a stray byte; only the line feed in the
    // next piece makes it part of the line end.
    QTest::newRow("split between CR and LF")
        << QByteArrayList{"GET /spots.json HTTP/1.0\r", "\n"} << cap << State::Complete
        << QByteArray("GET /spots.json HTTP/1.0") << QByteArray("GET") << QByteArray("/spots.json")
        << QByteArray("HTTP/1.0");
    QTest::newRow("split in three, an empty piece among them")
        << QByteArrayList{"G", "", "ET /x HTTP/1.1\r\n"} << cap << State::Complete
        << QByteArray("GET /x HTTP/1.1") << QByteArray("GET") << QByteArray("/x") << QByteArray("HTTP/1.1");
    QTest::newRow("case as sent") << QByteArrayList{"get /SPOTS HTTP/1.0\r\n"} << cap << State::Complete
                                  << QByteArray("get /SPOTS HTTP/1.0") << QByteArray("get")
                                  << QByteArray("/SPOTS") << QByteArray("HTTP/1.0");
    QTest::newRow("query kept in the path")
        << QByteArrayList{"GET /spots?t=1 HTTP/1.1\r\n"} << cap << State::Complete
        << QByteArray("GET /spots?t=1 HTTP/1.1") << QByteArray("GET") << QByteArray("/spots?t=1")
        << QByteArray("HTTP/1.1");
    QTest::newRow("other method") << QByteArrayList{"POST /spots HTTP/1.1\r\n"} << cap << State::Complete
                                  << QByteArray("POST /spots HTTP/1.1") << QByteArray("POST")
                                  << QByteArray("/spots") << QByteArray("HTTP/1.1");
    // The length is given because the NUL would otherwise end the literal. Bytes that would spoil
    // a request line do no harm once the line is complete.
    QTest::newRow("what follows the line is not read")
        << QByteArrayList{"GET /a HTTP/1.1\n", QByteArray("\0\xff junk", 7)} << cap << State::Complete
        << QByteArray("GET /a HTTP/1.1") << QByteArray("GET") << QByteArray("/a") << QByteArray("HTTP/1.1");

    QTest::newRow("nothing yet") << QByteArrayList{} << cap << State::Incomplete << QByteArray()
                                 << QByteArray() << QByteArray() << QByteArray();
    QTest::newRow("no line feed yet") << QByteArrayList{"GET /spots HTTP/1.1\r"} << cap << State::Incomplete
                                      << QByteArray() << QByteArray() << QByteArray() << QByteArray();

    // The cap counts the bytes before the line feed, a CR among them.
    QTest::newRow("exactly the cap") << QByteArrayList{"GET /0123456789a\n"} << kSmallCap << State::Complete
                                     << QByteArray("GET /0123456789a") << QByteArray("GET")
                                     << QByteArray("/0123456789a") << QByteArray();
    // Fifteen bytes and the CR make 16, which still fits, although the line handed out is one byte
    // shorter.
    QTest::newRow("the cap with its CR")
        << QByteArrayList{"GET /0123456789\r\n"} << kSmallCap << State::Complete
        << QByteArray("GET /0123456789") << QByteArray("GET") << QByteArray("/0123456789") << QByteArray();
    // Sixteen bytes and the CR make 17. The line without its CR would have fitted, but the CR
    // counts.
    QTest::newRow("one past the cap by its CR")
        << QByteArrayList{"GET /0123456789a\r\n"} << kSmallCap << State::TooBig << QByteArray()
        << QByteArray() << QByteArray() << QByteArray();
    // Seventeen bytes with no line feed in sight are refused at once, without waiting for the end
    // of the line.
    QTest::newRow("past the cap before a line feed")
        << QByteArrayList{"GET /0123456789ab"} << kSmallCap << State::TooBig << QByteArray() << QByteArray()
        << QByteArray() << QByteArray();
    // 10 bytes and 7 more make 17, so the second piece passes the cap, and the line end that
    // follows does not bring the request back.
    QTest::newRow("past the cap over two pieces")
        << QByteArrayList{"GET /01234", "56789ab", "\r\n"} << kSmallCap << State::TooBig << QByteArray()
        << QByteArray() << QByteArray() << QByteArray();
    QTest::newRow("default cap passed")
        << QByteArrayList{"GET /" + QByteArray(cap, 'a') + "\r\n"} << cap << State::TooBig << QByteArray()
        << QByteArray() << QByteArray() << QByteArray();

    // Adds a row for a line that ends properly but is no request: the line is still reported,
    // while method, path and version stay empty.
    const auto bad = [](const char* name, const QByteArray& bytes, const QByteArray& line) {
        QTest::newRow(name) << QByteArrayList{bytes} << HttpRequestReader::DefaultLineCap << State::Bad
                            << line << QByteArray() << QByteArray() << QByteArray();
    };
    bad("TLS hello", QByteArray("\x16\x03\x01\x02\n"), QByteArray("\x16\x03\x01\x02"));
    bad("empty line", "\r\n", "");
    bad("method alone", "GET\r\n", "GET");
    // Parts are separated by exactly one blank; a second one, like a leading or trailing one
    // below, makes an empty part.
    bad("two blanks", "GET  /spots HTTP/1.1\r\n", "GET  /spots HTTP/1.1");
    bad("leading blank", " GET /spots\r\n", " GET /spots");
    bad("trailing blank", "GET /spots \r\n", "GET /spots ");
    bad("four parts", "GET /spots HTTP/1.1 x\r\n", "GET /spots HTTP/1.1 x");
    bad("tab for a blank", "GET\t/spots\r\n", "GET\t/spots");
    // Both lengths are explicit so that the NUL stays inside: 11 bytes with the line feed, 10
    // without it.
    bad("NUL in the target", QByteArray("GET /sp\0ts\n", 11), QByteArray("GET /sp\0ts", 10));
    // Only the CR directly before the line feed is dropped. The earlier one stays in the line and
    // makes it bad.
    bad("CR in the target", "GET /sp\rots\r\n", "GET /sp\rots");
    bad("byte above ASCII", "GET /sp\xe9ts HTTP/1.1\r\n", "GET /sp\xe9ts HTTP/1.1");
    // HTTP does not allow a parenthesis in a method name.
    bad("method not a token", "G(T /spots\r\n", "G(T /spots");
}

void TestHttpRequestReader::readsTheRequestLine()
{
    QFETCH(QByteArrayList, pieces);
    QFETCH(qsizetype, cap);
    QFETCH(State, state);
    QFETCH(QByteArray, line);
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, version);

    HttpRequestReader reader(cap);
    // Taken before any bytes are added, so that the row without pieces has a state to compare too.
    State last = reader.state();
    for (const QByteArray& piece : pieces)
        last = reader.add(piece);
    QCOMPARE(last, state);
    QCOMPARE(reader.state(), state);
    QCOMPARE(reader.requestLine(), line);
    QCOMPARE(reader.method(), method);
    QCOMPARE(reader.path(), path);
    QCOMPARE(reader.version(), version);

    // However a socket cuts the same bytes, the reader comes to the same end.
    const QByteArray bytes = pieces.join();
    // Goes on feeding after the line has ended or been refused, so this pass also checks that an
    // end state holds against all later bytes.
    HttpRequestReader byteByByte(cap);
    for (const char ch : bytes)
        byteByByte.add(QByteArrayView(&ch, 1));
    QCOMPARE(byteByByte.state(), state);
    QCOMPARE(byteByByte.requestLine(), line);
    QCOMPARE(byteByByte.path(), path);
}

void TestHttpRequestReader::refusesAnEndlessLineAtTheCap()
{
    // A client that never ends its line is refused at the cap, then ignored.
    HttpRequestReader reader;
    const QByteArray kilobyte(1024, 'a');
    State state = reader.add("GET /");
    int pieces = 0;
    // The limit on pieces ends the loop should the reader never refuse, and the comparison below
    // then fails instead of hanging.
    while (state == State::Incomplete && pieces < 1000) {
        state = reader.add(kilobyte);
        ++pieces;
    }
    QCOMPARE(state, State::TooBig);
    // With a cap of n whole kilobytes, n - 1 pieces and the five bytes of "GET /" still fit, and
    // the nth piece goes over by five. The refusal must come with that piece and no later.
    QCOMPARE(pieces, int(HttpRequestReader::DefaultLineCap / kilobyte.size()));
    // A proper request behind the refused line must not start the reader afresh.
    QCOMPARE(reader.add("\r\nGET /spots HTTP/1.1\r\n"), State::TooBig);
    QCOMPARE(reader.requestLine(), QByteArray());
}

// The reader is handed its bytes directly, so no application object or event loop is needed.
QTEST_APPLESS_MAIN(TestHttpRequestReader)
#include "tst_httprequestreader.moc"
