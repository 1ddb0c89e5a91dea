/*
 * Feeds raw node output to ClusterIncoming in chunks and checks what comes out: finished text
 * lines with their colour role, spots, propagation reports and error log entries. A carriage
 * return is what ends a line, so chunks may cut a line anywhere and the unfinished tail waits in
 * the object. IntakeFixture wires the signal and the sinks to plain lists that the tests compare
 * after each call. Every test builds its own fixture, so no line, clock time or setting carries
 * over between tests. The later tests cover the limits: a failing line, a line without end,
 * arbitrary bytes and a full spot queue.
 */
#include "ParserFixture.h"

#include "cluster/parsing/ClusterIncoming.h"
#include "cluster/parsing/Propagation.h"
#include "common/ErrorLog.h"
#include "config/ParameterSet.h"
#include "config/SettingsStore.h"
#include "support/ManualClock.h"
#include "support/TestSupport.h"

#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>

using namespace tallyburn;
using namespace tallyburn::test;

// The chunk table below uses this list type as a column, and addColumn needs its metatype to be
// known.
Q_DECLARE_METATYPE(QList<QByteArray>)

namespace {

// One cluster window's intake with everything it hands on written down.
struct IntakeFixture {
    // Members are built in the order they are declared: the log path needs the folders, the log
    // needs the clock, and incoming needs everything above it. Keep incoming below what it is
    // given.
    TempFolders folders;
    // A fixed start time makes the expected dates and captions constants, such as "20-Dec 1235Z".
    // Time moves on only when a test advances the clock.
    ManualClock clock{QDateTime(QDate(2026, 12, 20), QTime(12, 35, 10), Qt::UTC)};
    ErrorLog log{folders.home() + QStringLiteral("/ErrorLog.txt"), clock};
    ParameterSet parameters;
    BandModeTable bands;
    LocaleInfo locale{QLocale(QLocale::English, QLocale::UnitedStates)};
    // The leading 1 is the cluster number. It has to match the clusters[1] entry whose caption the
    // constructor and the caption test set.
    ClusterIncoming incoming{1, parameters, bands, locale, clock, log};
    QList<SpotRequest> spots;
    QList<PropagationReport> reports;
    QStringList lines;
    QList<PaneColorRole> roles;

    // Parameters are filled in after incoming has been built. That works because incoming reads
    // them when a line arrives, which the caption and callsign test relies on too.
    IntakeFixture()
    {
        bands.loadFromContent(kTestBandPlan, nullptr);
        parameters.myCallsign = QStringLiteral("N0CALL");
        parameters.operatorLocation = 5; // EU
        parameters.clusters[1].hostCaption = QStringLiteral("GB7DJK");
        incoming.setOriginLookup(fakeOrigin);
        incoming.setSpotSink([this](const SpotRequest& r) { spots << r; });
        incoming.setPropagationSink([this](const PropagationReport& r) { reports << r; });
        // Sender and receiver live in the same thread, so the slot runs directly and both lists
        // are complete when processIncoming returns. Text and role are appended together, so
        // lines[i] and roles[i] belong to the same line.
        QObject::connect(&incoming, &ClusterIncoming::lineReceived, &incoming,
                         [this](const QString& text, PaneColorRole role) {
                             lines << text;
                             roles << role;
                         });
    }

    // Reads the log file back from disk and keeps just the entries marked as program errors, so a
    // test can count them without being upset by other log text.
    QStringList errorLines() const
    {
        QStringList out;
        for (const QString& line :
             QString::fromUtf8(readFile(log.pathname())).split(QStringLiteral("\r\n"))) {
            if (line.contains(QStringLiteral("program error")))
                out << line;
        }
        return out;
    }
};

} // namespace

class TestClusterIncoming : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void chunksMakeLines_data();
    void chunksMakeLines();
    void lineSplitOverChunksIsParsedOnceWhenComplete();
    void threeSpotsInOneChunkQueueInOrder();
    void bytesBecomeStars();
    void bareLineFeedsMakeOneLine();
    void emptyChunkDoesNothing();
    void textArrivalTouchesTheLinkFirst();
    void failingLineDiscardsTheRestOfTheChunk();
    void floodWithoutCarriageReturnIsBounded();
    void newConnectionDropsTheUnfinishedLine();
    void spotsCarryTheCaptionAndCallsignOfTheMoment();
    void wwvReachesThePropagationSink();
    void wcyReachesThePropagationOnlyWhenTaken();
    void testMessageThroughTheTextEntry();
    void hostileBytesNeverBreakTheIntake();
    void noRoomStopsBeforeTheNextLine();
    void typedTestMessageIsTakenWhole();
};

// Each row gives the chunks in order of arrival and the lines expected after the last one.
// Expected lines end in CR LF even where the node sent a lone CR, because the intake writes the
// line end itself.
void TestClusterIncoming::chunksMakeLines_data()
{
    QTest::addColumn<QList<QByteArray>>("chunks");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("one line") << QList<QByteArray>{"hello\r\n"} << QStringList{"hello\r\n"};
    QTest::newRow("CR only") << QList<QByteArray>{"hello\r"} << QStringList{"hello\r\n"};
    // A line feed is dropped wherever it stands, so one in front of the carriage return leaves no
    // trace in the text.
    QTest::newRow("LF before CR") << QList<QByteArray>{"hello\n\r"} << QStringList{"hello\r\n"};
    QTest::newRow("bells dropped") << QList<QByteArray>{"DX\a\a\r\n"} << QStringList{"DX\r\n"};
    // The third chunk opens with the line feed of the line already finished. It must not show up
    // as an empty line or at the start of "next".
    QTest::newRow("split in the middle")
        << QList<QByteArray>{"hel", "lo\r", "\nnext\r\n"} << QStringList{"hello\r\n", "next\r\n"};
    QTest::newRow("CR and LF in different chunks")
        << QList<QByteArray>{"a\r", "\n", "b\r"} << QStringList{"a\r\n", "b\r\n"};
    // A carriage return with nothing before it still makes a line, so blank lines from the node
    // are kept.
    QTest::newRow("empty lines") << QList<QByteArray>{"\r\n\r\n"} << QStringList{"\r\n", "\r\n"};
    QTest::newRow("prompt without line end waits") << QList<QByteArray>{"login: "} << QStringList{};
    // 127 is the highest byte passed unchanged; bytesBecomeStars shows 128 turning into a star.
    QTest::newRow("DEL is kept") << QList<QByteArray>{"a\x7F\r"} << QStringList{"a\x7F\r\n"};
}

// One intake receives all chunks of a row, so text left over from one chunk is completed by the
// next.
void TestClusterIncoming::chunksMakeLines()
{
    QFETCH(QList<QByteArray>, chunks);
    QFETCH(QStringList, lines);
    IntakeFixture f;
    for (const QByteArray& chunk : chunks)
        f.incoming.processIncoming(QByteArrayView(chunk));
    QCOMPARE(f.lines, lines);
}

void TestClusterIncoming::lineSplitOverChunksIsParsedOnceWhenComplete()
{
    IntakeFixture f;
    // The cut falls inside the callsign: "DL1" ends this chunk and "ABC" begins the next. Parsing
    // too early would give a wrong call or a second spot.
    f.incoming.processIncoming(QByteArrayView("DX de W3LPL:     14025.0  DL1"));
    f.incoming.processIncoming(QByteArrayView("ABC       up 2             "));
    QVERIFY(f.lines.isEmpty());
    QVERIFY(f.spots.isEmpty());
    f.incoming.processIncoming(QByteArrayView("  1234Z FN20\a\a\r\nPlease enter your call: "));
    QCOMPARE(f.spots.size(), 1);
    QCOMPARE(f.spots[0].callsign, QStringLiteral("DL1ABC"));
    QCOMPARE(f.spots[0].notes, QStringLiteral("up 2"));
    QCOMPARE(f.roles, QList<PaneColorRole>{PaneColorRole::DX});
    // The count is the 24 characters of "Please enter your call: " alone; the line feed before it
    // was dropped and takes no space.
    QCOMPARE(f.incoming.pendingLineSize(), qsizetype(24)); // the prompt waits for its line end
}

void TestClusterIncoming::threeSpotsInOneChunkQueueInOrder()
{
    IntakeFixture f;
    // Three layouts in one chunk: a spot announcement, one from a spotter with a "-#" suffix, and
    // a listing row that starts with the frequency and carries its own date. All three must give a
    // spot and the DX role.
    f.incoming.processIncoming(
        QByteArrayView("DX de K1TTT:     7005.0  ZL1AA        cq                 1230Z\a\a\r\n"
                       "DX de W3OA-#:    14029.0  VU2TMP       CW 8 dB 27 WPM CQ   1658Z\r\n"
                       "  14025.0  DL1ABC      20-Dec-2026 1234Z  up 2     <W3LPL>\r\n"));
    QCOMPARE(f.spots.size(), 3);
    QCOMPARE(f.spots[0].callsign, QStringLiteral("ZL1AA"));
    QCOMPARE(f.spots[1].callsign, QStringLiteral("VU2TMP"));
    QCOMPARE(f.spots[2].callsign, QStringLiteral("DL1ABC"));
    QCOMPARE(f.roles, QList<PaneColorRole>({PaneColorRole::DX, PaneColorRole::DX, PaneColorRole::DX}));
}

void TestClusterIncoming::bytesBecomeStars()
{
    IntakeFixture f;
    // Control codes below 32 and bytes from 128 up become one star each. The four between 'd' and
    // the carriage return (27, 255, 31, 128) give the four stars at the end.
    const char bytes[] = {'a', 9, 'b', char(200), 'c', 0, 'd', 27, char(255), 31, char(128), '\r'};
    // The size is passed explicitly because the array holds a zero byte in the middle, which must
    // count as data and not as the end.
    f.incoming.processIncoming(QByteArrayView(bytes, sizeof bytes));
    QCOMPARE(f.lines, QStringList{QStringLiteral("a*b*c*d****\r\n")});
}

void TestClusterIncoming::bareLineFeedsMakeOneLine()
{
    IntakeFixture f;
    f.incoming.processIncoming(QByteArrayView("first\nsecond\nthird\r"));
    QCOMPARE(f.lines, QStringList{QStringLiteral("firstsecondthird\r\n")});
}

void TestClusterIncoming::emptyChunkDoesNothing()
{
    IntakeFixture f;
    QSignalSpy arrived(&f.incoming, &ClusterIncoming::textArrived);
    f.incoming.processIncoming(QByteArrayView());
    QCOMPARE(arrived.count(), 0);
    f.incoming.processIncoming(QByteArrayView("\a"));
    QCOMPARE(arrived.count(), 1); // a bell is text from the node, even if it shows nothing
    QVERIFY(f.lines.isEmpty());
}

void TestClusterIncoming::textArrivalTouchesTheLinkFirst()
{
    IntakeFixture f;
    QStringList order;
    QObject::connect(&f.incoming, &ClusterIncoming::textArrived, &f.incoming,
                     [&] { order << QStringLiteral("touch"); });
    QObject::connect(&f.incoming, &ClusterIncoming::lineReceived, &f.incoming,
                     [&] { order << QStringLiteral("line"); });
    // Two lines in one chunk give a single "touch": arrival is signalled once per chunk and before
    // its first line, not once per line.
    f.incoming.processIncoming(QByteArrayView("one\r\ntwo\r\n"));
    QCOMPARE(order, QStringList({"touch", "line", "line"}));
}

void TestClusterIncoming::failingLineDiscardsTheRestOfTheChunk()
{
    IntakeFixture f;
    // The lone "." where the frequency belongs makes the second line fail. The valid spot after it
    // and the "half a li" tail are given up with it, while "before" has already been delivered.
    f.incoming.processIncoming(QByteArrayView("before\r\nDX de K1TTT: . ZL1AA 1230Z\r\n"
                                              "DX de K1TTT: 7005.0 ZL1AA 1230Z\r\nhalf a li"));
    QCOMPARE(f.lines, QStringList{QStringLiteral("before\r\n")});
    QVERIFY(f.spots.isEmpty());
    QCOMPARE(f.incoming.pendingLineSize(), qsizetype(0));
    const QStringList errors = f.errorLines();
    QCOMPARE(errors.size(), 1);
    QVERIFY(errors[0].contains(QStringLiteral("ClusterUI.ProcessIncoming")));
    // the next chunk starts a fresh line
    f.incoming.processIncoming(QByteArrayView("ne\r\n"));
    // Had the tail been kept, this line would read "half a line".
    QCOMPARE(f.lines, QStringList({"before\r\n", "ne\r\n"}));
}

void TestClusterIncoming::floodWithoutCarriageReturnIsBounded()
{
    // Capacity counts the text without its line end, so a full piece is 100 characters and arrives
    // as 102 with CR LF.
    IntakeFixture f;
    f.incoming.setLineCapacity(100);
    // a spot announcement cut by the capacity must not be parsed from a piece of it
    QByteArray flood = "DX de K1TTT: 7005.0 ZL1AA ";
    while (flood.size() < 1050)
        flood += "x";
    for (int i = 0; i < 3; ++i)
        f.incoming.processIncoming(QByteArrayView(flood));
    QVERIFY(f.incoming.pendingLineSize() <= 100);
    // 3 times 1050 is 3150 characters, which makes 31 full pieces and leaves 50 pending.
    QCOMPARE(f.lines.size(), 3 * 1050 / 100);
    for (int i = 0; i < f.lines.size(); ++i) {
        QCOMPARE(f.lines[i].size(), 102);
        QVERIFY(f.lines[i].endsWith(QStringLiteral("\r\n")));
        // The very first piece begins with "DX de" and a valid frequency and call, yet it is shown
        // as plain received text, because a cut piece is not parsed.
        QCOMPARE(f.roles[i], PaneColorRole::Received);
    }
    QVERIFY(f.spots.isEmpty());
    // All 31 pieces together cause one log entry; the report is made once per flood and not once
    // per piece.
    QCOMPARE(f.errorLines().size(), 1);

    // a line end brings back ordinary parsing at once
    f.incoming.processIncoming(QByteArrayView("\rDX de K1TTT: 7005.0 ZL1AA 1230Z\r\n"));
    // The leading carriage return first closes the 50 characters left from the flood, again
    // without parsing them. Only the complete line after it becomes a spot.
    QCOMPARE(f.spots.size(), 1);
    QCOMPARE(f.errorLines().size(), 1);

    // the next connection's flood is reported again (a minute later: within one, the log
    // would fold the same line into a count)
    f.clock.advanceSeconds(61);
    // Starting a connection also makes the overflow report available again, hence the second entry
    // below.
    f.incoming.startConnection();
    f.incoming.processIncoming(QByteArrayView(flood));
    QCOMPARE(f.errorLines().size(), 2);
}

void TestClusterIncoming::newConnectionDropsTheUnfinishedLine()
{
    IntakeFixture f;
    f.incoming.processIncoming(QByteArrayView("DX de K1TTT: 7005.0 ZL1"));
    // Without this reset the old text and the new would join into "DX de K1TTT: 7005.0 ZL1login:
    // ".
    f.incoming.startConnection();
    f.incoming.processIncoming(QByteArrayView("login: \r\n"));
    QCOMPARE(f.lines, QStringList{QStringLiteral("login: \r\n")});
    QVERIFY(f.spots.isEmpty());
}

void TestClusterIncoming::spotsCarryTheCaptionAndCallsignOfTheMoment()
{
    IntakeFixture f;
    // The spotted station is the operator's own callsign here, so its origin comes from
    // operatorLocation. Once myCallsign changes, the identical line gives a different origin.
    f.incoming.processIncoming(QByteArrayView("DX de W3LPL: 14025.0 N0CALL 1234Z\r\n"));
    f.parameters.clusters[1].hostCaption = QStringLiteral("VE7CC");
    f.parameters.myCallsign = QStringLiteral("dl1abc");
    f.clock.advanceSeconds(3600);
    f.incoming.processIncoming(QByteArrayView("DX de W3LPL: 14025.0 N0CALL 1234Z\r\n"));
    QCOMPARE(f.spots.size(), 2);
    QCOMPARE(f.spots[0].network, QStringLiteral("GB7DJK"));
    QCOMPARE(f.spots[0].origin, QStringLiteral("EU"));
    // The line carries only a time, so the date is taken from the clock and written in the
    // locale's spot format.
    QCOMPARE(f.spots[0].date, f.locale.formatSpotDate(QDate(2026, 12, 20)));
    QCOMPARE(f.spots[1].network, QStringLiteral("VE7CC"));
    QCOMPARE(f.spots[1].origin, QStringLiteral("NA-E"));
}

void TestClusterIncoming::wwvReachesThePropagationSink()
{
    IntakeFixture f;
    f.incoming.processIncoming(
        QByteArrayView("WWV de W0MU <18>:   SFI=70, A=5, K=1, No Storms -> No Storms <W0MU>\a\a\r\n"));
    QCOMPARE(f.reports.size(), 1);
    QCOMPARE(f.reports[0].sfi, QStringLiteral("70"));
    QCOMPARE(f.reports[0].a, QStringLiteral("5"));
    QCOMPARE(f.reports[0].k, QStringLiteral("1"));
    QCOMPARE(f.roles, QList<PaneColorRole>{PaneColorRole::WWV});
    QVERIFY(f.spots.isEmpty());

    // the usual sink: the propagation object, which keeps the report in the settings
    SettingsStore settings(f.folders.configRoot());
    Propagation propagation(settings, f.locale);
    f.incoming.setPropagation(&propagation);
    QSignalSpy changed(&propagation, &Propagation::changed);
    f.incoming.processIncoming(QByteArrayView("WWV de W0MU <21>: SFI=151, A=12, K=3, Minor\r\n"));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(propagation.sfi(), QStringLiteral("151"));
    // The caption is made from the clock's date and time, 20 December 12:35, and not from the
    // "<21>" in the bulletin.
    QCOMPARE(propagation.caption(), QStringLiteral("WWV @ 20-Dec 1235Z"));
}

void TestClusterIncoming::wcyReachesThePropagationOnlyWhenTaken()
{
    IntakeFixture f;
    SettingsStore settings(f.folders.configRoot());
    Propagation propagation(settings, f.locale);
    f.incoming.setPropagation(&propagation);
    const QByteArray wcy =
        "WCY de DK0WCY-1 <18> : K=3 expK=2 A=10 R=58 SFI=112 SA=qui GMF=qui Au=no <DK0WCY>\r\n";

    // off, as a new configuration has it: shown as received, the frame keeps its report
    QVERIFY(!f.parameters.wcyPropagation);
    // The last argument is the time text, which the caption wraps as "WWV @ " and "Z". "old"
    // therefore shows as "WWV @ oldZ", easy to tell from a fresh report.
    propagation.updatePropagation(QStringLiteral("70"), QStringLiteral("5"), QStringLiteral("1"),
                                  QStringLiteral("old"));
    f.incoming.processIncoming(QByteArrayView(wcy));
    QCOMPARE(f.roles, QList<PaneColorRole>{PaneColorRole::Received});
    QCOMPARE(propagation.sfi(), QStringLiteral("70"));
    QCOMPARE(propagation.caption(), QStringLiteral("WWV @ oldZ"));

    // switched on in the configuration window: the next bulletin is taken, no restart needed
    f.parameters.wcyPropagation = true;
    // The spy is created after the manual update above, so it counts bulletins only.
    QSignalSpy changed(&propagation, &Propagation::changed);
    f.incoming.processIncoming(QByteArrayView(wcy));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(f.roles.last(), PaneColorRole::WWV);
    QCOMPARE(propagation.sfi(), QStringLiteral("112"));
    QCOMPARE(propagation.a(), QStringLiteral("10"));
    // The bulletin also holds expK=2; the value taken must be the plain K field.
    QCOMPARE(propagation.k(), QStringLiteral("3"));
    QCOMPARE(propagation.caption(), QStringLiteral("WCY @ 20-Dec 1235Z"));
    QVERIFY(f.spots.isEmpty());

    // a malformed one changes nothing
    f.incoming.processIncoming(QByteArrayView("WCY de DK0WCY-1 <19> : K=4 expK=2 A=12 R=58 SA=qui\r\n"));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(f.roles.last(), PaneColorRole::Received);
    QCOMPARE(propagation.k(), QStringLiteral("3"));
}

void TestClusterIncoming::testMessageThroughTheTextEntry()
{
    IntakeFixture f;
    // The text overload gives one star per character. The accented letter and the symbol would
    // take two and three bytes in UTF-8, so going through UTF-8 bytes would give more stars than
    // expected below.
    f.incoming.processIncoming(QStringLiteral("DX de K1TTT: 7005.0 ZL1AA caf\u00E9 \u263A 1230Z\r"));
    QCOMPARE(f.lines, QStringList{QStringLiteral("DX de K1TTT: 7005.0 ZL1AA caf* * 1230Z\r\n")});
    QCOMPARE(f.spots.size(), 1);
    QCOMPARE(f.spots[0].notes, QStringLiteral("caf* *"));
}

void TestClusterIncoming::hostileBytesNeverBreakTheIntake()
{
    // Fragments of real lines mixed with arbitrary bytes, cut at arbitrary places: whatever
    // arrives, memory stays bounded, every spot handed on is usable and nothing crashes.
    IntakeFixture f;
    f.incoming.setLineCapacity(512);
    // Carriage returns are in the mix so that lines do finish, and " . " is the kind of frequency
    // that makes a line fail. The very long number tests that a spot's frequency can still be read
    // back as a number.
    const QByteArrayList pieces{
        "DX de ", "WWV de ", "K1TTT:", " 14025.0 ",   " . ",      " 5. ",
        " .5 ",   "1234Z",   " FN20 ", "20-Dec-2026", " <W3LPL>", "SFI=",
        "70,",    " ",       "\r",     "\n",          "\a",       "99999999999999999999999999999.9 ",
        "RTTY",   "=",       ":"};
    // A fixed seed repeats the same byte sequence on every run, so a failure can be reproduced.
    QRandomGenerator rng(4711);
    for (int chunk = 0; chunk < 3000; ++chunk) {
        QByteArray bytes;
        const int parts = rng.bounded(1, 40);
        for (int i = 0; i < parts; ++i) {
            // About one part in four is a random byte from the full range 0 to 255; the others are
            // whole fragments.
            if (rng.bounded(4) == 0)
                bytes += char(rng.bounded(256));
            else
                bytes += pieces[rng.bounded(int(pieces.size()))];
        }
        f.incoming.processIncoming(QByteArrayView(bytes));
        QVERIFY(f.incoming.pendingLineSize() <= 512);
    }
    QVERIFY(!f.lines.isEmpty());
    // Guards the checks below: with hardly any spots the last loop would pass without proving
    // anything.
    QVERIFY(f.spots.size() > 10);
    for (const QString& line : f.lines) {
        // 512 characters of capacity plus CR LF.
        QVERIFY(line.size() <= 514);
        QVERIFY(line.endsWith(QStringLiteral("\r\n")));
        for (const QChar ch : line.chopped(2))
            QVERIFY(ch.unicode() >= 32 && ch.unicode() <= 127);
    }
    for (const SpotRequest& spot : f.spots) {
        QVERIFY(!spot.callsign.isEmpty());
        QVERIFY(f.locale.parseUserNumber(spot.frequency));
        QVERIFY(f.locale.parseSpotDate(spot.date).isValid());
        QVERIFY(!spot.notes.isEmpty());
    }
}

void TestClusterIncoming::noRoomStopsBeforeTheNextLine()
{
    IntakeFixture f;
    int room = 2;
    f.incoming.setRoomCheck([&room] { return room > 0; });
    // Replaces the fixture's sink. Each spot uses up one place, so the room check gives a new
    // answer in the middle of a chunk.
    f.incoming.setSpotSink([&](const SpotRequest& r) {
        f.spots << r;
        --room;
    });
    const QByteArray first = "DX de W3LPL:     14025.0  JA1AA   up 2    1234Z\r\n";
    const QByteArray second = "DX de W3LPL:     14026.0  JA1BB   up 2    1234Z\r\n";
    const QByteArray third = "DX de W3LPL:     14027.0  JA1CC   up 2    1234Z\r\n";
    const QByteArray chat = "To ALL de K1TTT: hello\r\n";
    const QByteArray chunk = first + second + chat + third + "DX de W3LPL:  140";

    // Room for two: it stops right after the second spot line, the chat line included in what
    // waits, so that the pane and the queue keep the node's order.
    const qsizetype taken = f.incoming.processIncoming(QByteArrayView(chunk));
    // A carriage return ends a line; its line feed waits with the rest and is dropped then.
    QCOMPARE(taken, first.size() + second.size() - 1);
    QCOMPARE(f.spots.size(), 2);
    QCOMPARE(f.lines.size(), 2);

    // Still full: nothing is taken, not even the chat line.
    QCOMPARE(f.incoming.processIncoming(QByteArrayView(chunk).sliced(taken)), qsizetype(0));
    QCOMPARE(f.lines.size(), 2);

    room = 5;
    const QByteArrayView rest = QByteArrayView(chunk).sliced(taken);
    // The whole remainder counts as taken, including the unfinished last line, so the caller must
    // not send that part again.
    QCOMPARE(f.incoming.processIncoming(rest), rest.size());
    QCOMPARE(f.spots.size(), 3);
    QCOMPARE(f.spots.at(2).callsign, QStringLiteral("JA1CC"));
    QCOMPARE(f.lines.size(), 4);
    QCOMPARE(f.lines.at(2), QString::fromLatin1(chat));
    // The unfinished line was taken into the assembler and waits for its end.
    QCOMPARE(f.incoming.pendingLineSize(), qsizetype(17));
}

void TestClusterIncoming::typedTestMessageIsTakenWhole()
{
    IntakeFixture f;
    // The room check refuses throughout. The byte overload would take nothing, but the text
    // overload ignores the check and delivers both lines.
    f.incoming.setRoomCheck([] { return false; });
    f.incoming.processIncoming(QStringLiteral("DX de W3LPL:     14025.0  JA1AA   up 2    1234Z\r\n"
                                              "DX de W3LPL:     14026.0  JA1BB   up 2    1234Z\r\n"));
    QCOMPARE(f.spots.size(), 2);
}

// Runs with a core application only, so no display is needed. The moc include after it is required
// because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestClusterIncoming)
#include "tst_clusterincoming.moc"
