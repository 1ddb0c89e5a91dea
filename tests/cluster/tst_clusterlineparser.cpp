/*
 * Feeds single cluster lines to parseClusterLine and checks the ParsedLine that comes back: the
 * colour role, the unchanged text, and a spot, a propagation report or neither. Table rows travel
 * through QFETCH into the test slot that shares the table's name, and the slot builds a fresh
 * ParserFixture to supply clock, locale and context. crlf and dxSpider help to build the input,
 * the latter where column positions matter. Unless a test passes its own clock, expected dates and
 * times rest on the fixture's 20 December 2026, 12:35:10.
 */
#include "ParserFixture.h"

#include "cluster/parsing/ClusterLineParser.h"

#include <QTest>

using namespace tallyburn;
using namespace tallyburn::test;

namespace {

// One expected spot; date is given as days after the fixture's day.
struct Expected {
    // Upper case even where the line has the call in lower case: "zl1aa" is expected as "ZL1AA".
    const char* callsign;
    const char* frequency; // en_US notation
    // Compared as text, so "1234z" in the input must come back as "1234Z". When the line has no
    // time, this is the fixture's clock, "1235Z".
    const char* time;
    int dayOffset;
    // Without the colon that ends it in the line, but with a skimmer's suffix: "W3OA-#:" gives
    // "W3OA-#".
    const char* spotter;
    // "?" when the frequency lies in no band the parser knows, as with 5357.0.
    const char* band;
    // The mode group, not the word in the comment: ft8 and FT4 give "MFSK", usb gives "SSB", psk31
    // gives "PSK".
    const char* mode;
    // The area found for the spotter, not for the DX station; "?" when the lookup knows none. The
    // row with the operator's own callsign as DX is the exception.
    const char* origin;
    // A spot without a comment has a single blank here, not an empty string, so " " and "" are not
    // interchangeable in the rows.
    const char* notes;
};

// The terminator is part of what the parser receives and must come back in ParsedLine::text. It
// also touches the last token, which matters for rows that end in a time or in a value such as
// "K=1".
QString crlf(const char* text)
{
    return QString::fromLatin1(text) + QStringLiteral("\r\n");
}

// A spot as a DXSpider node lays it out for a user of 80 columns: "DX de ", the spotter and
// its colon in 7 columns, the frequency in 11, two blanks, the callsign in 12, a blank, the
// comment padded or cut to 30 columns, a blank, the time. With set/dxgrid the DX station's
// locator takes the last five columns of the comment (" IO91") and the spotter's follows the
// time (" IO92"); with set/dxcq the zones do the same, written " %2d".
QString dxSpider(const char* spotter, const char* kHz, const char* call, const char* comment,
                 const char* dxColumn, const char* time, const char* spotterColumn)
{
    // Zones are written two wide, so "5" becomes " 5" and, after the separating blank, stands two
    // blanks behind the time: "1234Z  5". A four-character locator is longer than two and passes
    // unchanged.
    const auto column = [](const char* text) {
        const QString value = QString::fromLatin1(text);
        return value.size() <= 2 ? value.rightJustified(2) : value;
    };
    // The last argument cuts as well as pads, so the field is 30 characters whatever the comment's
    // length. The next step counts on that when it overwrites the end.
    QString field = QString::fromLatin1(comment).leftJustified(30, u' ', true);
    // An empty string, not a null pointer, means that the column is switched off. Otherwise the
    // field keeps 30 - 1 - size characters and stays 30 wide: a locator leaves 25 of the comment,
    // a zone 27. That is why "QRV 20m with a big Yagi tonight" is expected once as "... Yagi t"
    // and once as "... Yagi ton".
    if (*dxColumn)
        field = field.left(30 - 1 - column(dxColumn).size()) + u' ' + column(dxColumn);
    // The colon is added before the spotter is cut to 7 columns, so a call of more than six
    // characters would lose it. JA1XYZ just fits. The frequency is only padded, never cut.
    QString line = QStringLiteral("DX de ")
                   + QString(QString::fromLatin1(spotter) + u':').leftJustified(7, u' ', true)
                   + QString::fromLatin1(kHz).rightJustified(11) + QStringLiteral("  ")
                   + QString::fromLatin1(call).leftJustified(12, u' ', true) + u' ' + field + u' '
                   + QString::fromLatin1(time);
    // Without this column the line ends right after the time, which is how the rows for a DX
    // locator alone and for a full comment ending in a number are made.
    if (*spotterColumn)
        line += u' ' + column(spotterColumn);
    return line + QStringLiteral("\r\n");
}

} // namespace

// Lets Qt Test hold an Expected in a table column. It has to stand at global scope, after the
// complete struct, and before the first addColumn<Expected>. The struct's pointers refer to string
// literals, so copies made by the table stay valid.
Q_DECLARE_METATYPE(Expected)

class TestClusterLineParser : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs each private slot as a test and finds its table by the same name with "_data"
    // added. Rename both together: a slot that calls QFETCH without its table has no data to fetch
    // and aborts.
    void spotLines_data();
    void spotLines();
    void linesThatAreNoSpots_data();
    void linesThatAreNoSpots();
    void wwvBulletin_data();
    void wwvBulletin();
    void wcyBulletin_data();
    void wcyBulletin();
    void wcyBulletinIsAnOrdinaryLineWhenNotTaken();
    void spotWithoutTimeTakesTheClock();
    void spotDateAcrossMidnight_data();
    void spotDateAcrossMidnight();
    void frequencyInTheUsersNotation_data();
    void frequencyInTheUsersNotation();
    void loneDecimalPointFails();
    void moreThanEightyTokens();
    void unsetOriginLookupGivesQuestionMark();
};

void TestClusterLineParser::spotLines_data()
{
    // Column names and types must match the QFETCH calls in spotLines exactly. A new field in
    // Expected needs a value in every row and a comparison there.
    QTest::addColumn<QString>("line");
    QTest::addColumn<Expected>("expected");

    QTest::newRow("the plain announcement")
        << crlf("DX de SPOTTER: 14025.0 DXCALL comment 1234Z")
        << Expected{"DXCALL", "14,025.0", "1234Z", 0, "SPOTTER", "20M", "CW", "?", "comment"};
    QTest::newRow("DXSpider columns")
        << crlf("DX de W3LPL:     14025.0  DL1ABC       up 2                           1234Z")
        << Expected{"DL1ABC", "14,025.0", "1234Z", 0, "W3LPL", "20M", "CW", "NA-E", "up 2"};
    // The locator after the time belongs to the spotter and must appear neither in the notes nor
    // as the time. The parser therefore can't simply take the last token as the time.
    QTest::newRow("DXSpider with the spotter's locator")
        << crlf("DX de W3LPL:     14025.0  DL1ABC       up 2                      1234Z FN20")
        << Expected{"DL1ABC", "14,025.0", "1234Z", 0, "W3LPL", "20M", "CW", "NA-E", "up 2"};
    QTest::newRow("DXSpider with a six-character locator")
        << crlf("DX de G4ABC:     7025.0  ZL1AA        559 long path               0712Z IO91wm")
        << Expected{"ZL1AA", "7,025.0", "0712Z", 0, "G4ABC", "40M", "CW", "?", "559 long path"};
    // The mode comes from the word CW in the comment, and the skimmer's report stays in the notes
    // in full.
    QTest::newRow("skimmer") << crlf(
        "DX de W3OA-#:    14029.0  VU2TMP       CW 8 dB 27 WPM CQ              1658Z")
                             << Expected{"VU2TMP", "14,029.0",         "1658Z", 0, "W3OA-#", "20M", "CW",
                                         "NA-E",   "CW 8 dB 27 WPM CQ"};
    QTest::newRow("skimmer with locator")
        << crlf("DX de W3OA-#:    14029.0  VU2TMP       CW 8 dB 27 WPM CQ   1658Z FN20")
        << Expected{"VU2TMP", "14,029.0", "1658Z", 0, "W3OA-#", "20M", "CW", "NA-E", "CW 8 dB 27 WPM CQ"};
    // Both numbers are zones: 30 stands directly before the time and 5 after it. Neither may reach
    // the notes, which leaves "ft8". Here the comment is shorter than 30 columns, so the zone
    // can't be found by a fixed column.
    QTest::newRow("zones on both sides of the time")
        << crlf("DX de JA1XYZ:    14074.0  K1ABC        ft8   30 0749Z  5")
        << Expected{"K1ABC", "14,074.0", "0749Z", 0, "JA1XYZ", "20M", "MFSK", "AS", "ft8"};
    // Two letters after the time are dropped just like a locator, while the row with "59 in NH"
    // before the time keeps its state in the notes.
    QTest::newRow("AR-Cluster with the spotter's state")
        << crlf("DX de K1TTT:     7005.0  ZL1AA        CW 12 dB 25 WPM CQ             1233Z MA")
        << Expected{"ZL1AA", "7,005.0", "1233Z", 0, "K1TTT", "40M", "CW", "NA-E", "CW 12 dB 25 WPM CQ"};
    QTest::newRow("CC-Cluster with locator")
        << crlf("DX de DL8AW:     1832.5  OK1ABC       tnx qso                        1210Z JO40")
        << Expected{"OK1ABC", "1,832.5", "1210Z", 0, "DL8AW", "160M", "CW", "EU", "tnx qso"};
    QTest::newRow("a blank after the time")
        << crlf("DX de K1TTT:     7005.0  ZL1AA        cq                             1230Z ")
        << Expected{"ZL1AA", "7,005.0", "1230Z", 0, "K1TTT", "40M", "CW", "NA-E", "cq"};
    // Two tokens look like times. The last one is the spot time, and 1300Z stays in the comment
    // where the spotter wrote it.
    QTest::newRow("a time in the comment and one at the end")
        << crlf("DX de K1TTT: 14195.0 ZL1AA QSX 1300Z sked 1234Z")
        << Expected{"ZL1AA", "14,195.0", "1234Z", 0, "K1TTT", "20M", "SSB", "NA-E", "QSX 1300Z sked"};
    // With the time directly after the callsign, what follows it is the comment. This is told from
    // a locator, state or zone after the time, which is dropped.
    QTest::newRow("time as sixth token, comment after it")
        << crlf("DX de K1TTT: 7005.0 ZL1AA 1230Z big signal")
        << Expected{"ZL1AA", "7,005.0", "1230Z", 0, "K1TTT", "40M", "CW", "NA-E", "big signal"};
    QTest::newRow("no comment, locator after the time")
        << crlf("DX de W3LPL:     14025.0  DL1ABC                                     1234Z FN20")
        << Expected{"DL1ABC", "14,025.0", "1234Z", 0, "W3LPL", "20M", "CW", "NA-E", " "};
    // Position decides, not the clock: 1236Z is later than 1234Z but comes first, so it is the
    // comment. The set/dxgrid rows repeat this with the earlier and the later time in either
    // place.
    QTest::newRow("a time in the comment after the spot time")
        << crlf("DX de K1TTT: 14195.0 ZL1AA 1236Z 1234Z")
        << Expected{"ZL1AA", "14,195.0", "1234Z", 0, "K1TTT", "20M", "SSB", "NA-E", "1236Z"};
    QTest::newRow("set/dxgrid, no comment")
        << dxSpider("G3SPT", "14031.0", "DL2ABC", "", "", "1236Z", "IO92")
        << Expected{"DL2ABC", "14,031.0", "1236Z", 0, "G3SPT", "20M", "CW", "?", " "};
    QTest::newRow("set/dxgrid, an earlier time as comment")
        << dxSpider("G3SPT", "14031.0", "DL6ABC", "1234Z", "", "1236Z", "IO92")
        << Expected{"DL6ABC", "14,031.0", "1236Z", 0, "G3SPT", "20M", "CW", "?", "1234Z"};
    QTest::newRow("set/dxgrid, a later time as comment")
        << dxSpider("G3SPT", "14031.0", "DL6ABC", "1236Z", "", "1234Z", "IO92")
        << Expected{"DL6ABC", "14,031.0", "1234Z", 0, "G3SPT", "20M", "CW", "?", "1236Z"};
    QTest::newRow("set/dxgrid, both locators")
        << dxSpider("W3LPL", "14025.0", "DL1ABC", "up 2", "JO31", "1234Z", "FN20")
        << Expected{"DL1ABC", "14,025.0", "1234Z", 0, "W3LPL", "20M", "CW", "NA-E", "up 2"};
    // The DX locator is dropped even when nothing follows the time. For zones the rule is
    // stricter: see the row with the comment ending in "FN 15".
    QTest::newRow("set/dxgrid, the DX locator only")
        << dxSpider("G3SPT", "14031.0", "DL2ABC", "test", "IO91", "1236Z", "")
        << Expected{"DL2ABC", "14,031.0", "1236Z", 0, "G3SPT", "20M", "CW", "?", "test"};
    // Two times and two locators in one line: once IO92 and IO91 are taken off, 1236Z is the time
    // and 1234Z the whole comment. Dropping only the trailing locator would leave "IO91" in the
    // notes.
    QTest::newRow("set/dxgrid, the DX locator after a time-like comment")
        << dxSpider("G3SPT", "14031.0", "DL6ABC", "1234Z", "IO91", "1236Z", "IO92")
        << Expected{"DL6ABC", "14,031.0", "1236Z", 0, "G3SPT", "20M", "CW", "?", "1234Z"};
    QTest::newRow("set/dxgrid, the DX locator after the only other time")
        << dxSpider("G3SPT", "14031.0", "DL6ABC", "", "IO91", "1236Z", "IO92")
        << Expected{"DL6ABC", "14,031.0", "1236Z", 0, "G3SPT", "20M", "CW", "?", " "};
    QTest::newRow("set/dxgrid, a long comment cut by the DX locator")
        << dxSpider("W3LPL", "14025.0", "DL1ABC", "QRV 20m with a big Yagi tonight", "JO31", "1234Z", "FN20")
        << Expected{
               "DL1ABC", "14,025.0", "1234Z", 0, "W3LPL", "20M", "CW", "NA-E", "QRV 20m with a big Yagi t"};
    // The notes must be cut from the line itself. Splitting into tokens and joining them with
    // single blanks would turn "up  2   tnx" into "up 2 tnx".
    QTest::newRow("set/dxgrid keeps blanks inside the comment")
        << dxSpider("W3LPL", "14025.0", "DL1ABC", "up  2   tnx", "JO31", "1234Z", "FN20")
        << Expected{"DL1ABC", "14,025.0", "1234Z", 0, "W3LPL", "20M", "CW", "NA-E", "up  2   tnx"};
    // This FN20 is followed by padding, not by one blank and the time as a DX locator would be, so
    // it is the spotter's own text. That it equals the locator after the time makes no difference.
    QTest::newRow("a locator the spotter wrote stays")
        << dxSpider("W3LPL", "50313.0", "EA8XX", "FT8 heard in FN20", "", "1234Z", "FN20")
        << Expected{"EA8XX", "50,313.0", "1234Z", 0, "W3LPL", "6M", "MFSK", "NA-E", "FT8 heard in FN20"};
    QTest::newRow("set/dxcq, a spotter's zone of one digit")
        << dxSpider("W3LPL", "14025.0", "DL1ABC", "up 2", "", "1234Z", "5")
        << Expected{"DL1ABC", "14,025.0", "1234Z", 0, "W3LPL", "20M", "CW", "NA-E", "up 2"};
    QTest::newRow("set/dxcq, a time-like comment and the spotter's zone")
        << dxSpider("G3SPT", "14031.0", "DL6ABC", "1234Z", "", "1236Z", "14")
        << Expected{"DL6ABC", "14,031.0", "1236Z", 0, "G3SPT", "20M", "CW", "?", "1234Z"};
    QTest::newRow("set/dxcq, no comment")
        << dxSpider("G3SPT", "14031.0", "DL2ABC", "", "", "1236Z", "14")
        << Expected{"DL2ABC", "14,031.0", "1236Z", 0, "G3SPT", "20M", "CW", "?", " "};
    QTest::newRow("set/dxcq, both zones")
        << dxSpider("W3LPL", "14025.0", "DL1ABC", "up 2", "14", "1234Z", "5")
        << Expected{"DL1ABC", "14,025.0", "1234Z", 0, "W3LPL", "20M", "CW", "NA-E", "up 2"};
    QTest::newRow("set/dxcq, both zones, a time-like comment")
        << dxSpider("G3SPT", "14031.0", "DL6ABC", "1234Z", "14", "1236Z", "14")
        << Expected{"DL6ABC", "14,031.0", "1236Z", 0, "G3SPT", "20M", "CW", "?", "1234Z"};
    QTest::newRow("set/dxcq, the DX zone after a long comment")
        << dxSpider("W3LPL", "14025.0", "DL1ABC", "QRV 20m with a big Yagi tonight", "14", "1234Z", "5")
        << Expected{
               "DL1ABC", "14,025.0", "1234Z", 0, "W3LPL", "20M", "CW", "NA-E", "QRV 20m with a big Yagi ton"};
    // The comment fills exactly 30 columns, so 15 stands directly before the time, just where a DX
    // zone would. Since no spotter's zone follows the time, it is taken for text. With a zone
    // there, as in the rows with both zones, the number is dropped.
    QTest::newRow("a number ending a full comment without a spotter's zone stays")
        << dxSpider("W3LPL", "14025.0", "DL1ABC", "QRV 20m big Yagi, 599 in FN 15", "", "1234Z", "")
        << Expected{"DL1ABC", "14,025.0", "1234Z",
                    0,        "W3LPL",    "20M",
                    "CW",     "NA-E",     "QRV 20m big Yagi, 599 in FN 15"};
    // Zones after the time are accepted beyond 40, the highest CQ zone, because ITU zones run
    // higher. A limit of 40 would leave 45 in the notes.
    QTest::newRow("set/dxitu, a zone above forty")
        << dxSpider("JA1XYZ", "14025.0", "DL1ABC", "cq", "", "1234Z", "45")
        << Expected{"DL1ABC", "14,025.0", "1234Z", 0, "JA1XYZ", "20M", "CW", "AS", "cq"};
    // More than one column may follow the time. Both IO92 and 14 have to go before 1236Z is seen
    // as the last time, with 1234Z left as the comment.
    QTest::newRow("a locator and a zone after the time")
        << crlf("DX de G3SPT: 14031.0 DL6ABC 1234Z 1236Z IO92 14")
        << Expected{"DL6ABC", "14,031.0", "1236Z", 0, "G3SPT", "20M", "CW", "?", "1234Z"};
    QTest::newRow("single blanks, locator after the time")
        << crlf("DX de G3SPT: 14031.0 DL2ABC 1236Z IO92")
        << Expected{"DL2ABC", "14,031.0", "1236Z", 0, "G3SPT", "20M", "CW", "?", " "};
    // The counterpart to the zone rows: 599 is too large for a zone, so it is kept as the comment.
    QTest::newRow("a number after the time that is no zone")
        << crlf("DX de K1TTT: 7005.0 ZL1AA 1230Z 599")
        << Expected{"ZL1AA", "7,005.0", "1230Z", 0, "K1TTT", "40M", "CW", "NA-E", "599"};
    QTest::newRow("only a time") << crlf("DX de K1TTT: 7005.0 ZL1AA 1230Z")
                                 << Expected{"ZL1AA", "7,005.0", "1230Z", 0,  "K1TTT",
                                             "40M",   "CW",      "NA-E",  " "};
    // Counted in tokens: DX, de, K1TTT:, 7005.0, ZL1AA, QRZ. When the sixth is the last one it
    // becomes the time unchecked, so the time field need not hold four digits and a Z, and the
    // notes stay blank. With several words and no time the clock is used instead, as
    // spotWithoutTimeTakesTheClock shows.
    QTest::newRow("sixth token taken as time whatever it holds")
        << crlf("DX de K1TTT: 7005.0 ZL1AA QRZ")
        << Expected{"ZL1AA", "7,005.0", "QRZ", 0, "K1TTT", "40M", "CW", "NA-E", " "};
    QTest::newRow("no comment, no time")
        << crlf("DX de K1TTT: 7005.0 ZL1AA")
        << Expected{"ZL1AA", "7,005.0", "1235Z", 0, "K1TTT", "40M", "CW", "NA-E", " "};
    QTest::newRow("lower case") << crlf("dx de k1ttt: 7005.0 zl1aa tnx 1230z")
                                << Expected{"ZL1AA", "7,005.0", "1230Z", 0,    "K1TTT",
                                            "40M",   "CW",      "NA-E",  "tnx"};
    // The keyword outranks the band plan, which gives SSB for 7045.0, as the row with "RTTY!"
    // shows.
    QTest::newRow("RTTY keyword over LSB")
        << crlf("DX de K1TTT: 7045.0 ZL1AA RTTY up 2 1230Z")
        << Expected{"ZL1AA", "7,045.0", "1230Z", 0, "K1TTT", "40M", "RTTY", "NA-E", "RTTY up 2"};
    QTest::newRow("LSB segment without keyword")
        << crlf("DX de K1TTT: 7145.0 ZL1AA 59 in NH 1230Z")
        << Expected{"ZL1AA", "7,145.0", "1230Z", 0, "K1TTT", "40M", "SSB", "NA-E", "59 in NH"};
    QTest::newRow("PSK31 over RTTY") << crlf("DX de K1TTT: 14070.2 ZL1AA psk31 cq 1230Z")
                                     << Expected{"ZL1AA", "14,070.2", "1230Z", 0,         "K1TTT",
                                                 "20M",   "PSK",      "NA-E",  "psk31 cq"};
    // A keyword counts only as a whole token. "RTTY!" is therefore none, PSK63 isn't one either,
    // and the mode falls back to the plan's SSB.
    QTest::newRow("keyword glued to punctuation is none")
        << crlf("DX de K1TTT: 7045.0 ZL1AA RTTY! PSK63 1230Z")
        << Expected{"ZL1AA", "7,045.0", "1230Z", 0, "K1TTT", "40M", "SSB", "NA-E", "RTTY! PSK63"};
    QTest::newRow("skimmer on an NCDXF beacon")
        << crlf("DX de KM3T-2-#: 14100.0 CS3B CW 24 dB 22 WPM NCDXF B 2259Z")
        << Expected{"CS3B", "14,100.0", "2259Z", 0, "KM3T-2-#", "20M", "CW", "?", "CW 24 dB 22 WPM NCDXF B"};
    // The reverse of RTTY over LSB: CW in the comment also outranks the segment the frequency lies
    // in.
    QTest::newRow("skimmer on the RTTY sub-band")
        << crlf("DX de W3OA-#:    14085.0  VU2TMP       CW 8 dB 27 WPM CQ              1658Z")
        << Expected{"VU2TMP", "14,085.0", "1658Z", 0, "W3OA-#", "20M", "CW", "NA-E", "CW 8 dB 27 WPM CQ"};
    QTest::newRow("cw on the phone segment")
        << crlf("DX de K1TTT: 14195.0 ZL1AA cw 1230Z")
        << Expected{"ZL1AA", "14,195.0", "1230Z", 0, "K1TTT", "20M", "CW", "NA-E", "cw"};
    QTest::newRow("SSB on the CW segment")
        << crlf("DX de K1TTT: 7010.0 LU1ABC SSB 1230Z")
        << Expected{"LU1ABC", "7,010.0", "1230Z", 0, "K1TTT", "40M", "SSB", "NA-E", "SSB"};
    QTest::newRow("USB on the CW segment")
        << crlf("DX de K1TTT: 14025.0 LU1ABC usb 1230Z")
        << Expected{"LU1ABC", "14,025.0", "1230Z", 0, "K1TTT", "20M", "SSB", "NA-E", "usb"};
    QTest::newRow("FT8 on the phone segment")
        << crlf("DX de K1TTT: 14200.0 PY2ABC FT8 1230Z")
        << Expected{"PY2ABC", "14,200.0", "1230Z", 0, "K1TTT", "20M", "MFSK", "NA-E", "FT8"};
    // Words such as "Fox/Hound" and "-08dB" beside the keyword must not disturb it, and neither
    // the RTTY nor the CW segment may override FT8 or FT4 in this row and the two after it.
    QTest::newRow("FT8 fox/hound on the RTTY sub-band")
        << crlf("DX de JA1XYZ:    14090.0  VK9XX        FT8 Fox/Hound -08dB            1230Z")
        << Expected{"VK9XX", "14,090.0", "1230Z", 0, "JA1XYZ", "20M", "MFSK", "AS", "FT8 Fox/Hound -08dB"};
    QTest::newRow("FT8 fox/hound on the CW segment")
        << crlf("DX de K1TTT: 1836.0 3Y0J ft8 F/H up 1k 1230Z")
        << Expected{"3Y0J", "1,836.0", "1230Z", 0, "K1TTT", "160M", "MFSK", "NA-E", "ft8 F/H up 1k"};
    QTest::newRow("FT4 hound on the CW segment")
        << crlf("DX de K1TTT: 7035.0 3Y0J FT4 hound 1230Z")
        << Expected{"3Y0J", "7,035.0", "1230Z", 0, "K1TTT", "40M", "MFSK", "NA-E", "FT4 hound"};
    // Together with the row for "cw" on the same frequency this fixes whole-word matching: 14195.0
    // gives CW for "cw" but SSB for "CWT".
    QTest::newRow("CWT is no keyword")
        << crlf("DX de K1TTT: 14195.0 ZL1AA CWT 1230Z")
        << Expected{"ZL1AA", "14,195.0", "1230Z", 0, "K1TTT", "20M", "SSB", "NA-E", "CWT"};
    // Band and mode are found independently: with no band for 5357.0, the keyword still sets the
    // mode.
    QTest::newRow("outside the band plan")
        << crlf("DX de K1TTT: 5357.0 ZL1AA FT8 1230Z")
        << Expected{"ZL1AA", "5,357.0", "1230Z", 0, "K1TTT", "?", "MFSK", "NA-E", "FT8"};
    // W3LPL as spotter gives NA-E elsewhere in this table, but OC here, because the spotted call
    // is the operator's. The next row swaps the roles and shows that the special case depends on
    // the DX call alone.
    QTest::newRow("the operator's own callsign")
        << crlf("DX de W3LPL: 14025.0 N0CALL loud in MD 1234Z")
        << Expected{"N0CALL", "14,025.0", "1234Z", 0, "W3LPL", "20M", "CW", "OC", "loud in MD"};
    QTest::newRow("the operator as spotter keeps the spotter's area")
        << crlf("DX de N0CALL: 14025.0 DL1ABC 1234Z")
        << Expected{"DL1ABC", "14,025.0", "1234Z", 0, "N0CALL", "20M", "CW", "?", " "};
    // Frequencies are shown with one decimal, and a 5 in the second goes up: 14025.05 becomes
    // 14,025.1.
    QTest::newRow("rounded half up") << crlf("DX de K1TTT: 14025.05 ZL1AA 1230Z")
                                     << Expected{"ZL1AA", "14,025.1", "1230Z", 0,  "K1TTT",
                                                 "20M",   "CW",       "NA-E",  " "};
    // The point is required but digits after it are not, so "7074." is a spot, while the integer
    // "14025" among the lines that are no spots is not.
    QTest::newRow("decimal point last")
        << crlf("DX de K1TTT: 7074. ZL1AA 1230Z")
        << Expected{"ZL1AA", "7,074.0", "1230Z", 0, "K1TTT", "40M", "SSB", "NA-E", " "};
    QTest::newRow("six metres") << crlf("DX de K1TTT: 50313.0 ZL1AA FT8 -12dB 1230Z")
                                << Expected{"ZL1AA", "50,313.0", "1230Z", 0,          "K1TTT",
                                            "6M",    "MFSK",     "NA-E",  "FT8 -12dB"};
    QTest::newRow("bell and stars from the assembler")
        << crlf("DX de K1TTT: 14025.0 ZL1AA *tnx* 1230Z")
        << Expected{"ZL1AA", "14,025.0", "1230Z", 0, "K1TTT", "20M", "CW", "NA-E", "*tnx*"};

    // From here on the rows use the listing layout: frequency, callsign, date, time, comment, and
    // the spotter in angle brackets at the end. It must yield the same fields as an announcement,
    // without the brackets.
    QTest::newRow("DXSpider sh/dx") << crlf(
        "  14025.0  DL1ABC      20-Dec-2026 1234Z  up 2                          <W3LPL>")
                                    << Expected{"DL1ABC", "14,025.0", "1234Z", 0,     "W3LPL",
                                                "20M",    "CW",       "NA-E",  "up 2"};
    QTest::newRow("sh/dx without comment")
        << crlf("  7005.0  ZL1AA       20-Dec-2026 1230Z                                <K1TTT>")
        << Expected{"ZL1AA", "7,005.0", "1230Z", 0, "K1TTT", "40M", "CW", "NA-E", " "};
    QTest::newRow("sh/dx RTTY") << crlf(
        "  7045.0  ZL1AA       20-Dec-2026 1230Z  RTTY                           <K1TTT>")
                                << Expected{"ZL1AA", "7,045.0", "1230Z", 0,     "K1TTT",
                                            "40M",   "RTTY",    "NA-E",  "RTTY"};
    // The listing's own date is required to recognise the line but not used. The result is still
    // the fixture's day, worked out from the hour and the clock.
    QTest::newRow("sh/dx date ignored, hour rule applies")
        << crlf("  7005.0  ZL1AA       01-Jan-2000 1215Z  cq                              <K1TTT>")
        << Expected{"ZL1AA", "7,005.0", "1215Z", 0, "K1TTT", "40M", "CW", "NA-E", "cq"};
    QTest::newRow("sh/dx lower-case time")
        << crlf("14025.0 dl1abc 20-dec-2026 1234z tnx <w3lpl>")
        << Expected{"DL1ABC", "14,025.0", "1234Z", 0, "W3LPL", "20M", "CW", "NA-E", "tnx"};
}

void TestClusterLineParser::spotLines()
{
    QFETCH(QString, line);
    QFETCH(Expected, expected);
    // A new fixture per row keeps one row's context from reaching the next.
    ParserFixture f;
    const ParsedLine parsed = parseClusterLine(line, f.context);
    // Checked first so that a failing row prints the parser's own reason instead of a bare
    // mismatch further down.
    QVERIFY2(!parsed.failed(), qPrintable(parsed.failure));
    QCOMPARE(parsed.role, PaneColorRole::DX);
    QCOMPARE(parsed.text, line);
    QVERIFY(!parsed.propagation);
    // Must come before the dereference below: a failed QVERIFY returns from the slot, so a line
    // without a spot never reaches it.
    QVERIFY(parsed.spot);
    const SpotRequest& s = *parsed.spot;
    QCOMPARE(s.callsign, QLatin1String(expected.callsign));
    QCOMPARE(s.frequency, QLatin1String(expected.frequency));
    QCOMPARE(s.time, QLatin1String(expected.time));
    // The expected date is formatted by the fixture's locale, so this compares the day and not a
    // spelling fixed in the test.
    QCOMPARE(s.date, f.locale.formatSpotDate(QDate(2026, 12, 20).addDays(expected.dayOffset)));
    QCOMPARE(s.spotter, QLatin1String(expected.spotter));
    QCOMPARE(s.network, QStringLiteral("Test Node"));
    QCOMPARE(s.band, QLatin1String(expected.band));
    QCOMPARE(s.mode, QLatin1String(expected.mode));
    QCOMPARE(s.origin, QLatin1String(expected.origin));
    QCOMPARE(s.notes, QLatin1String(expected.notes));
}

void TestClusterLineParser::linesThatAreNoSpots_data()
{
    QTest::addColumn<QString>("line");
    // Lines close to a spot count as much as prompts and chatter. The rows that start with DX or a
    // frequency each break one requirement: decimal point, callsign with a letter, time with Z,
    // date that isn't a bare number. A line that breaks one is ordinary text, not an error.
    QTest::newRow("integer frequency") << crlf("DX de SPOTTER: 14025 DXCALL comment 1234Z");
    QTest::newRow("login prompt") << crlf("login: ");
    QTest::newRow("call prompt") << crlf("Please enter your call: ");
    QTest::newRow("DXSpider greeting") << crlf("Hello Fred, this is GB7DJK in Amersham, Bucks");
    QTest::newRow("DXSpider prompt") << crlf("N0CALL de GB7DJK 20-Dec-2026 1235Z dxspider >");
    QTest::newRow("talk") << crlf("To ALL de K1TTT: 14025 is busy");
    QTest::newRow("announce") << crlf("To ALL de W3LPL: contest this weekend 1234Z");
    // A well-formed bulletin, yet ordinary here because the fixture leaves wcyBulletins off. The
    // same line is accepted in wcyBulletin_data.
    QTest::newRow("WCY") << crlf(
        "WCY de DK0WCY-1 <12> : K=2 expK=2 A=10 R=40 SFI=150 SA=qui GMF=qui Au=no <DK0WCY>");
    QTest::newRow("sh/wwv listing") << crlf("20-Dec-2026   18   70   5   1 No Storms -> No Storms <W0MU>");
    QTest::newRow("empty line") << crlf("");
    QTest::newRow("nothing but stars") << crlf("****");
    // The blank after the frequency makes it look as if a callsign follows, but there is none.
    QTest::newRow("DX with only blanks after the frequency") << crlf("DX de SPOTTER: 14025.0 ");
    QTest::newRow("DX frequency not decimal") << crlf("DX de SPOTTER: 14.025.0 DXCALL 1234Z");
    QTest::newRow("DX callsign numeric") << crlf("DX de SPOTTER: 14025.0 12345 1234Z");
    QTest::newRow("listing without Z") << crlf("14025.0 DL1ABC 20-Dec-2026 12345 tnx <W3LPL>");
    QTest::newRow("listing date numeric") << crlf("14025.0 DL1ABC 2026 1234Z tnx <W3LPL>");
}

void TestClusterLineParser::linesThatAreNoSpots()
{
    QFETCH(QString, line);
    ParserFixture f;
    const ParsedLine parsed = parseClusterLine(line, f.context);
    // Not being a spot differs from failing: such a line is shown as received text. Only
    // loneDecimalPointFails expects failed() to be true.
    QVERIFY(!parsed.failed());
    QCOMPARE(parsed.role, PaneColorRole::Received);
    QCOMPARE(parsed.text, line);
    QVERIFY(!parsed.spot);
    QVERIFY(!parsed.propagation);
}

void TestClusterLineParser::wwvBulletin_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("isBulletin");
    // In the order SFI, A, K, as the test compares them. Refused lines carry an empty list, which
    // isn't read because isBulletin ends the test first.
    QTest::addColumn<QStringList>("values");
    QTest::newRow("with forecast") << crlf(
        "WWV de NODE <18>: SFI=70, A=5, K=1, No Storms -> No Storms <NODE>")
                                   << true << QStringList{"70", "5", "1"};
    QTest::newRow("DXSpider spacing")
        << crlf("WWV de W0MU <21>:   SFI=151, A=12, K=3, Minor w/G1 -> No Storms <VE7CC>") << true
        << QStringList{"151", "12", "3"};
    QTest::newRow("lower case") << crlf("wwv de node <18>: sfi=70, a=5, k=1, quiet") << true
                                << QStringList{"70", "5", "1"};
    // Nothing separates the digit from the CR LF, and the line is refused. WCY bulletins are
    // treated differently: their row with K last is accepted.
    QTest::newRow("K last carries the terminator")
        << crlf("WWV de NODE <18>: SFI=70, A=5, K=1") << false << QStringList{};
    QTest::newRow("a word for a number")
        << crlf("WWV de NODE <18>: SFI=high, A=5, K=1, No Storms") << false << QStringList{};
}

void TestClusterLineParser::wwvBulletin()
{
    QFETCH(QString, line);
    QFETCH(bool, isBulletin);
    QFETCH(QStringList, values);
    ParserFixture f;
    const ParsedLine parsed = parseClusterLine(line, f.context);
    QVERIFY(!parsed.spot);
    QCOMPARE(parsed.text, line);
    // A refused bulletin must still come through as a plain received line with its text whole.
    if (!isBulletin) {
        QCOMPARE(parsed.role, PaneColorRole::Received);
        QVERIFY(!parsed.propagation);
        return;
    }
    QCOMPARE(parsed.role, PaneColorRole::WWV);
    QVERIFY(parsed.propagation);
    // Compared as strings, so the indices are kept as written in the line and not as numbers.
    QCOMPARE(QStringList({parsed.propagation->sfi, parsed.propagation->a, parsed.propagation->k}), values);
    // the arrival time, not the bulletin's own hour
    QCOMPARE(parsed.propagation->time,
             f.locale.formatSpotDate(QDate(2026, 12, 20)) + QStringLiteral(" 12:35:10"));
}

void TestClusterLineParser::wcyBulletin_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("values"); // SFI, A, K; empty when the line is refused
    // The names come in another order than SFI, A, K and among others that aren't used, so the
    // values have to be found by name.
    QTest::newRow("as DK0WCY sends it")
        << crlf("WCY de DK0WCY-1 <18> : K=3 expK=2 A=10 R=58 SFI=112 SA=qui GMF=qui Au=no")
        << QStringList{"112", "10", "3"};
    QTest::newRow("relayed by DXSpider")
        << crlf("WCY de DK0WCY-1 <12> : K=2 expK=2 A=10 R=40 SFI=150 SA=qui GMF=qui Au=no <DK0WCY>")
        << QStringList{"150", "10", "2"};
    QTest::newRow("storm") << crlf(
        "WCY de DK0WCY-3 <06> : K=7 expK=6 A=112 R=147 SFI=201 SA=act GMF=maj Au=yes <DB0SUE>")
                           << QStringList{"201", "112", "7"};
    // Order is free, the unused names may be missing, and a value at the end of the line is read
    // without its terminator.
    QTest::newRow("K last") << crlf("WCY de DK0WCY-1 <18> : A=10 SFI=112 K=3")
                            << QStringList{"112", "10", "3"};
    QTest::newRow("lower case") << crlf("wcy de dk0wcy-1 <18> : k=3 expk=2 a=10 r=58 sfi=112 sa=qui")
                                << QStringList{"112", "10", "3"};
    QTest::newRow("no SFI") << crlf("WCY de DK0WCY-1 <18> : K=3 expK=2 A=10 R=58 SA=qui GMF=qui Au=no")
                            << QStringList{};
    // expK must not pass for K. A search for "K=" anywhere in the line would find it here and
    // report 2.
    QTest::newRow("only the expected K")
        << crlf("WCY de DK0WCY-1 <18> : expK=2 A=10 R=58 SFI=112 SA=qui GMF=qui Au=no") << QStringList{};
    QTest::newRow("a word for a number")
        << crlf("WCY de DK0WCY-1 <18> : K=3 expK=2 A=10 R=58 SFI=high SA=qui") << QStringList{};
    QTest::newRow("a fraction") << crlf("WCY de DK0WCY-1 <18> : K=3.5 expK=2 A=10 R=58 SFI=112 SA=qui")
                                << QStringList{};
    QTest::newRow("an empty value") << crlf("WCY de DK0WCY-1 <18> : K= expK=2 A=10 R=58 SFI=112")
                                    << QStringList{};
    // K=12 has two digits and SFI=1120 four, while the storm row shows that three are accepted for
    // A and SFI.
    QTest::newRow("a value too long for its index")
        << crlf("WCY de DK0WCY-1 <18> : K=12 expK=2 A=10 R=58 SFI=1120 SA=qui") << QStringList{};
    // With K=3 and K=5 neither is preferred; the whole line is refused.
    QTest::newRow("a name given twice")
        << crlf("WCY de DK0WCY-1 <18> : K=3 K=5 A=10 R=58 SFI=112 SA=qui") << QStringList{};
    QTest::newRow("no sender") << crlf("WCY de") << QStringList{};
    QTest::newRow("no de") << crlf("WCY from DK0WCY-1 <18> : K=3 A=10 SFI=112") << QStringList{};
    QTest::newRow("a sh/wcy listing line")
        << crlf("20-Dec-2026   18   112  10   3   2  58 qui   qui       no <DK0WCY>") << QStringList{};
}

void TestClusterLineParser::wcyBulletin()
{
    QFETCH(QString, line);
    QFETCH(QStringList, values);
    ParserFixture f;
    // Off in the fixture by default. Without this line the rows with values would all come back as
    // ordinary text.
    f.context.wcyBulletins = true;
    const ParsedLine parsed = parseClusterLine(line, f.context);
    QVERIFY(!parsed.failed());
    QVERIFY(!parsed.spot);
    QCOMPARE(parsed.text, line);
    // The empty list stands for refusal, so this table needs no flag of its own as the WWV one
    // has.
    if (values.isEmpty()) {
        QCOMPARE(parsed.role, PaneColorRole::Received);
        QVERIFY(!parsed.propagation);
        return;
    }
    QCOMPARE(parsed.role, PaneColorRole::WWV);
    QVERIFY(parsed.propagation);
    QCOMPARE(QStringList({parsed.propagation->sfi, parsed.propagation->a, parsed.propagation->k}), values);
    // Both kinds of bulletin share the role WWV, so the source is the one checked field that tells
    // them apart.
    QCOMPARE(parsed.propagation->source, PropagationSource::Wcy);
    QCOMPARE(parsed.propagation->time,
             f.locale.formatSpotDate(QDate(2026, 12, 20)) + QStringLiteral(" 12:35:10"));
}

void TestClusterLineParser::wcyBulletinIsAnOrdinaryLineWhenNotTaken()
{
    ParserFixture f;
    // Guards the premise: if the fixture's default changed, the rest of this half would test
    // nothing about the setting being off.
    QVERIFY(!f.context.wcyBulletins);
    const QString line = crlf("WCY de DK0WCY-1 <18> : K=3 expK=2 A=10 R=58 SFI=112 SA=qui GMF=qui Au=no");
    const ParsedLine parsed = parseClusterLine(line, f.context);
    QCOMPARE(parsed.role, PaneColorRole::Received);
    QVERIFY(!parsed.propagation);
    // A WWV bulletin is one whatever the setting, and stays a WWV report.
    f.context.wcyBulletins = true;
    const ParsedLine wwv = parseClusterLine(crlf("WWV de NODE <18>: SFI=70, A=5, K=1, No Storms"), f.context);
    QVERIFY(wwv.propagation);
    QCOMPARE(wwv.propagation->source, PropagationSource::Wwv);
}

void TestClusterLineParser::spotWithoutTimeTakesTheClock()
{
    // The 59 seconds show that the time is cut to the minute, not rounded: 07:05:59 gives "0705Z",
    // with the leading zero kept.
    ParserFixture f(QLocale(QLocale::English, QLocale::UnitedStates),
                    QDateTime(QDate(2026, 12, 20), QTime(7, 5, 59), Qt::UTC));
    const ParsedLine parsed = parseClusterLine(crlf("DX de K1TTT: 7005.0 ZL1AA big signal here"), f.context);
    QVERIFY(parsed.spot);
    QCOMPARE(parsed.spot->time, QStringLiteral("0705Z"));
    // Eight tokens and no time among them: the parser doesn't tell where a comment would end, so
    // "big signal here" is not kept.
    QCOMPARE(parsed.spot->notes, QStringLiteral(" "));
}

void TestClusterLineParser::spotDateAcrossMidnight_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QDate>("date");
    // A time late in the day, heard just after midnight, belongs to the day before, here also
    // across the year's end. The next row is the mirror case, a sender's clock running ahead, and
    // the third shows that two hours' difference leaves the day alone.
    QTest::newRow("2359Z at 00:01") << crlf("DX de K1TTT: 7005.0 ZL1AA cq 2359Z")
                                    << QDateTime(QDate(2027, 1, 1), QTime(0, 1), Qt::UTC)
                                    << QDate(2026, 12, 31);
    QTest::newRow("0001Z at 23:59") << crlf("DX de K1TTT: 7005.0 ZL1AA cq 0001Z")
                                    << QDateTime(QDate(2026, 12, 31), QTime(23, 59), Qt::UTC)
                                    << QDate(2027, 1, 1);
    QTest::newRow("1200Z at 14:00") << crlf("DX de K1TTT: 7005.0 ZL1AA cq 1200Z")
                                    << QDateTime(QDate(2026, 12, 31), QTime(14, 0), Qt::UTC)
                                    << QDate(2026, 12, 31);
    QTest::newRow("listing 2359Z at 00:01")
        << crlf("  7005.0  ZL1AA  31-Dec-2026 2359Z  cq  <K1TTT>")
        << QDateTime(QDate(2027, 1, 1), QTime(0, 1), Qt::UTC) << QDate(2026, 12, 31);
}

void TestClusterLineParser::spotDateAcrossMidnight()
{
    QFETCH(QString, line);
    QFETCH(QDateTime, now);
    QFETCH(QDate, date);
    // The date is stored as text in the user's format, which differs between these locales.
    // Reading it back with parseSpotDate checks the day and also that the text survives the round
    // trip in each of them.
    for (const QLocale& l : {QLocale::c(), QLocale(QLocale::English, QLocale::UnitedStates),
                             QLocale(QLocale::German, QLocale::Germany)}) {
        ParserFixture f(l, now);
        const ParsedLine parsed = parseClusterLine(line, f.context);
        QVERIFY(parsed.spot);
        QCOMPARE(f.locale.parseSpotDate(parsed.spot->date), date);
    }
}

void TestClusterLineParser::frequencyInTheUsersNotation_data()
{
    // The token always has a decimal point, as clusters send it. Only the result follows the
    // locale, so "14025.0" becomes "14.025,0" in German.
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("token");
    QTest::addColumn<QString>("frequency");
    QTest::addColumn<QString>("band");
    const QLocale c = QLocale::c();
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const QLocale de(QLocale::German, QLocale::Germany);
    // QLocale::c() leaves out group separators by default, yet the grouped form is expected here
    // too.
    QTest::newRow("C") << c << "14025.0"
                       << "14,025.0"
                       << "20M";
    QTest::newRow("en_US") << us << "14025.0"
                           << "14,025.0"
                           << "20M";
    QTest::newRow("de_DE") << de << "14025.0"
                           << "14.025,0"
                           << "20M";
    QTest::newRow("de_DE rounding up") << de << "14069.96"
                                       << "14.070,0"
                                       << "20M";
    // Rounding 9999.95 to one decimal carries through all four digits and makes the number one
    // digit longer, so grouping has to come after rounding.
    QTest::newRow("C carry through the groups") << c << "9999.95"
                                                << "10,000.0"
                                                << "?";
    QTest::newRow("de_DE below a thousand") << de << "999.9"
                                            << "999,9"
                                            << "?";
    QTest::newRow("en_US millions") << us << "1296150.34"
                                    << "1,296,150.3"
                                    << "?";
    QTest::newRow("de_DE millions") << de << "1296150.34"
                                    << "1.296.150,3"
                                    << "?";
    QTest::newRow("C leading zeros") << c << "007005.0"
                                     << "7,005.0"
                                     << "40M";
    // No zero is put before the separator: ".5" stays ",5", and that form too must be readable by
    // parseUserNumber.
    QTest::newRow("de_DE no integer digits") << de << ".5"
                                             << ",5"
                                             << "?";
    // The band is chosen from the rounded frequency: 2000.04 becomes 2000.0 and is still in 160M,
    // while 2000.05 in the next row becomes 2000.1 and is out.
    QTest::newRow("de_DE top of 160M") << de << "2000.04"
                                       << "2.000,0"
                                       << "160M";
    QTest::newRow("de_DE rounded out of 160M") << de << "2000.05"
                                               << "2.000,1"
                                               << "?";
}

void TestClusterLineParser::frequencyInTheUsersNotation()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, token);
    QFETCH(QString, frequency);
    QFETCH(QString, band);
    ParserFixture f(locale);
    // The token goes in as a string, so arg() leaves its digits alone. Passing a number would lose
    // forms such as "007005.0" and "9999.95" as written.
    const ParsedLine parsed =
        parseClusterLine(QStringLiteral("DX de K1TTT: %1 ZL1AA 1230Z\r\n").arg(token), f.context);
    QVERIFY(parsed.spot);
    QCOMPARE(parsed.spot->frequency, frequency);
    QCOMPARE(parsed.spot->band, band);
    // the recorder reads the text back in the same notation
    QVERIFY(f.locale.parseUserNumber(parsed.spot->frequency));
}

void TestClusterLineParser::loneDecimalPointFails()
{
    ParserFixture f;
    // One line in each layout. The point satisfies the test for a decimal frequency, but there are
    // no digits to convert, and this is reported as a failure rather than passed on as ordinary
    // text.
    for (const char* line : {"DX de K1TTT: . ZL1AA 1230Z", "  .  ZL1AA  20-Dec-2026 1230Z  cq  <K1TTT>"}) {
        const ParsedLine parsed = parseClusterLine(crlf(line), f.context);
        QVERIFY(parsed.failed());
        QVERIFY(!parsed.spot);
    }
}

void TestClusterLineParser::moreThanEightyTokens()
{
    ParserFixture f;
    QString line = QStringLiteral("DX de K1TTT: 14025.0 ZL1AA");
    // Five tokens stand before the loop, so w0 is the 6th and w74 the 80th. RTTY and 1230Z end up
    // as the 96th and 97th.
    for (int i = 0; i < 90; ++i)
        line += QStringLiteral(" w%1").arg(i);
    line += QStringLiteral(" RTTY 1230Z\r\n");
    const ParsedLine parsed = parseClusterLine(line, f.context);
    QCOMPARE(parsed.text, line); // the pane still shows all of it
    QCOMPARE(parsed.role, PaneColorRole::DX);
    QVERIFY(parsed.spot);
    // the time and the keyword lie beyond the 80th token: the clock's time, the plan's mode
    QCOMPARE(parsed.spot->time, QStringLiteral("1235Z"));
    // 14025.0 lies in the CW segment; had the keyword been seen, this would be RTTY.
    QCOMPARE(parsed.spot->mode, QStringLiteral("CW"));
    QCOMPARE(parsed.spot->notes, QStringLiteral(" "));
    // A cut line's 80th token has no terminator, so none of its characters is taken off:
    // a time there is still a time.
    QString timed = QStringLiteral("DX de K1TTT: 14025.0 ZL1AA");
    QStringList words;
    // 5 + 74 = 79 tokens, which puts 1230Z exactly at 80. One word more or less would move it off
    // the limit and the case would no longer be tested.
    for (int i = 0; i < 74; ++i)
        words << QStringLiteral("w%1").arg(i);
    timed += QLatin1Char(' ') + words.join(QLatin1Char(' ')) + QStringLiteral(" 1230Z more words beyond\r\n");
    const ParsedLine cut = parseClusterLine(timed, f.context);
    QVERIFY(cut.spot);
    QCOMPARE(cut.spot->time, QStringLiteral("1230Z"));
    // All 74 words come back, and nothing of "more words beyond", which lies after the cut.
    QCOMPARE(cut.spot->notes, words.join(QLatin1Char(' ')));
}

void TestClusterLineParser::unsetOriginLookupGivesQuestionMark()
{
    ParserFixture f;
    // With the fixture's lookup W3LPL gives NA-E, so the "?" below can only come from the missing
    // lookup. The parser must test for it before calling.
    f.context.originOf = nullptr;
    const ParsedLine parsed = parseClusterLine(crlf("DX de W3LPL: 14025.0 DL1ABC 1234Z"), f.context);
    QVERIFY(parsed.spot);
    QCOMPARE(parsed.spot->origin, QStringLiteral("?"));
}

// Supplies main() with a QCoreApplication, so the test needs no display. The include after it is
// required because the Q_OBJECT class is defined in a source file: its moc output must be compiled
// here, after the class.
QTEST_GUILESS_MAIN(TestClusterLineParser)
#include "tst_clusterlineparser.moc"
