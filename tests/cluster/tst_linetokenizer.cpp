/*
 * Checks how a cluster line is cut into tokens, which kind each token gets, and how a spot's time
 * is recognised and given a date. Most tests are tables: a function ending in _data fills the
 * rows, and Qt Test runs its partner once per row, with QFETCH taking the columns by name. Two
 * helpers flatten a LineTokens into kind letters and texts, so that a whole line is compared in
 * one step. Tokens and columns count from 1, and carriage return and line feed are not delimiters,
 * so a line end stays inside a token.
 */
#include "cluster/parsing/LineTokenizer.h"

#include <QTest>

using namespace tallyburn;

Q_DECLARE_METATYPE(QList<int>)

namespace {

QString kinds(const LineTokens& t)
{
    // W Word, D Decimal, I Integer, G GridSquare: one letter per token
    QString out;
    for (int k = 1; k <= t.count(); ++k)
        out += QLatin1Char("?WDIG"[int(t.kind(k))]);
    return out;
}

QStringList texts(const LineTokens& t)
{
    QStringList out;
    for (int k = 1; k <= t.count(); ++k)
        out << t.text(k);
    return out;
}

} // namespace

class TestLineTokenizer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void splitsRealLines_data();
    void splitsRealLines();
    void columnsPointIntoTheLine();
    void kinds_data();
    void kinds();
    void stopsAtEightyTokens();
    void emptyAndDelimiterOnlyLines();
    void delimiters_data();
    void delimiters();
    void spotTime_data();
    void spotTime();
    void spotDateFromHour_data();
    void spotDateFromHour();
};

void TestLineTokenizer::splitsRealLines_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("tokens");
    QTest::addColumn<QString>("kinds");

    // The colon after W3LPL is a delimiter and disappears. FN20 keeps the line end that follows
    // it, and so counts as a Word and not as a GridSquare.
    QTest::newRow("DXSpider announcement")
        << QStringLiteral("DX de W3LPL:     14025.0  DL1ABC       up 2                 1234Z FN20\r\n")
        << QStringList{"DX", "de", "W3LPL", "14025.0", "DL1ABC", "up", "2", "1234Z", "FN20\r\n"}
        << QStringLiteral("WWWDWWIWW");
    QTest::newRow("skimmer") << QStringLiteral(
        "DX de W3OA-#:    14029.0  VU2TMP       CW 8 dB 27 WPM CQ              1658Z\r\n")
                             << QStringList{"DX", "de", "W3OA-#", "14029.0", "VU2TMP", "CW",
                                            "8",  "dB", "27",     "WPM",     "CQ",     "1658Z\r\n"}
                             << QStringLiteral("WWWDWWIWIWWW");
    QTest::newRow("trailing blank makes the terminator a token")
        << QStringLiteral("DX de K1TTT:     7005.0  ZL1AA        1230Z \r\n")
        << QStringList{"DX", "de", "K1TTT", "7005.0", "ZL1AA", "1230Z", "\r\n"} << QStringLiteral("WWWDWWW");
    QTest::newRow("listing") << QStringLiteral("  14025.0  DL1ABC      20-Dec-2026 1234Z  up 2  <W3LPL>\r\n")
                             << QStringList{"14025.0", "DL1ABC", "20-Dec-2026", "1234Z",
                                            "up",      "2",      "W3LPL",       "\r\n"}
                             << QStringLiteral("DWWWWIWW");
    // Brackets, colons, commas and equals signs all separate, so "SFI=70," gives "SFI" and "70",
    // and of the arrow only the minus is left.
    QTest::newRow("WWV") << QStringLiteral(
        "WWV de W0MU <18>:   SFI=70, A=5, K=1, No Storms -> No Storms <W0MU>\r\n")
                         << QStringList{"WWV", "de", "W0MU",   "18", "SFI", "70",     "A",    "5",   "K",
                                        "1",   "No", "Storms", "-",  "No",  "Storms", "W0MU", "\r\n"}
                         << QStringLiteral("WWWIWIWIWIWWWWWWW");
    QTest::newRow("prompt") << QStringLiteral("login: ") << QStringList{"login"} << QStringLiteral("W");
    // These are the codes of blank, colon and equals sign with 128 added: 32 becomes 160 (A0), 58
    // becomes 186 (BA) and 61 becomes 189 (BD).
    QTest::newRow("high-bit delimiters") << QStringLiteral("A\u00A0B\u00BAC\u00BDD")
                                         << QStringList{"A", "B", "C", "D"} << QStringLiteral("WWWW");
    QTest::newRow("punctuation inside tokens")
        << QStringLiteral("RTTY! #5 a/b x.y") << QStringList{"RTTY!", "#5", "a/b", "x.y"}
        << QStringLiteral("WWWW");
}

void TestLineTokenizer::splitsRealLines()
{
    QFETCH(QString, line);
    QFETCH(QStringList, tokens);
    QFETCH(QString, kinds);
    const LineTokens t = tokenizeLine(line);
    QCOMPARE(texts(t), tokens);
    // The :: is needed because the fetched column and the test slot are both called kinds and hide
    // the helper.
    QCOMPARE(::kinds(t), kinds);
}

void TestLineTokenizer::columnsPointIntoTheLine()
{
    const QString line = QStringLiteral("DX de W3LPL:  14025.0 DL1ABC\r\n");
    const LineTokens t = tokenizeLine(line);
    QCOMPARE(t.count(), 5);
    // Both ends are inclusive: W3LPL covers columns 7 to 11, with its colon in 12 left out. The
    // text is then mid(7 - 1, 11 - 7 + 1), which is 5 characters from offset 6.
    const QList<int> starts{1, 4, 7, 15, 23};
    const QList<int> ends{2, 5, 11, 21, 30};
    for (int k = 1; k <= t.count(); ++k) {
        QCOMPARE(t.start(k), starts[k - 1]);
        QCOMPARE(t.end(k), ends[k - 1]);
        QCOMPARE(line.mid(t.start(k) - 1, t.end(k) - t.start(k) + 1), t.text(k));
    }
    QCOMPARE(t.end(5), int(line.size())); // the line feed's column
}

void TestLineTokenizer::kinds_data()
{
    QTest::addColumn<QString>("token");
    QTest::addColumn<int>("kind");
    QTest::newRow("integer") << QStringLiteral("14025") << int(TokenKind::Integer);
    QTest::newRow("decimal") << QStringLiteral("14025.0") << int(TokenKind::Decimal);
    // One point and otherwise nothing but digits makes a Decimal, even with no digit at all, so
    // code that converts a Decimal to a number has to allow for a lone point.
    QTest::newRow("lone point") << QStringLiteral(".") << int(TokenKind::Decimal);
    QTest::newRow("point last") << QStringLiteral("5.") << int(TokenKind::Decimal);
    QTest::newRow("point first") << QStringLiteral(".5") << int(TokenKind::Decimal);
    QTest::newRow("two points") << QStringLiteral("1.2.3") << int(TokenKind::Word);
    QTest::newRow("minus") << QStringLiteral("-12") << int(TokenKind::Word);
    QTest::newRow("callsign") << QStringLiteral("DL1ABC") << int(TokenKind::Word);
    // A square is two letters and two digits, with or without two more letters, in either case.
    // Letters out of range, another length or an attached line end make it a Word.
    QTest::newRow("square") << QStringLiteral("FN20") << int(TokenKind::GridSquare);
    QTest::newRow("square lower") << QStringLiteral("jo01") << int(TokenKind::GridSquare);
    QTest::newRow("subsquare") << QStringLiteral("JO01xx") << int(TokenKind::GridSquare);
    QTest::newRow("field beyond S") << QStringLiteral("TT20") << int(TokenKind::Word);
    QTest::newRow("subsquare beyond X") << QStringLiteral("JO01YY") << int(TokenKind::Word);
    QTest::newRow("five characters") << QStringLiteral("JO01X") << int(TokenKind::Word);
    QTest::newRow("square with terminator") << QStringLiteral("FN20\r\n") << int(TokenKind::Word);
    QTest::newRow("time") << QStringLiteral("1234Z") << int(TokenKind::Word);
    QTest::newRow("integer with terminator") << QStringLiteral("1\r\n") << int(TokenKind::Word);
}

void TestLineTokenizer::kinds()
{
    QFETCH(QString, token);
    QFETCH(int, kind);
    const LineTokens t = tokenizeLine(token);
    // Checked before the kind, because a token split in two would otherwise be judged by its first
    // piece.
    QCOMPARE(t.count(), 1);
    QCOMPARE(int(t.kind(1)), kind);
}

void TestLineTokenizer::stopsAtEightyTokens()
{
    QString line;
    // With the line end there are 101 tokens. The surplus is dropped and not joined to the last
    // one kept, so token 80 is exactly "w80".
    for (int i = 1; i <= 100; ++i)
        line += QStringLiteral("w%1 ").arg(i);
    line += QStringLiteral("\r\n");
    const LineTokens t = tokenizeLine(line);
    QCOMPARE(t.count(), 80);
    QCOMPARE(t.text(80), QStringLiteral("w80"));
    QCOMPARE(t.text(81), QString()); // beyond the count: nothing
}

void TestLineTokenizer::emptyAndDelimiterOnlyLines()
{
    QCOMPARE(tokenizeLine(QString()).count(), 0);
    QCOMPARE(tokenizeLine(QStringLiteral("  :: ,<>=+ ")).count(), 0);
    // A line end alone is still one token, so a blank line from the node does not count as empty.
    const LineTokens t = tokenizeLine(QStringLiteral("\r\n"));
    QCOMPARE(t.count(), 1);
    QCOMPARE(t.text(1), QStringLiteral("\r\n"));
}

void TestLineTokenizer::delimiters_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("delimiter");
    for (const char c : {' ', ':', ',', '+', '>', '<', '='}) {
        QTest::addRow("%d", int(c)) << int(c) << true;
        // Each delimiter also counts with its high bit set, so the blank's 32 is matched by 160.
        // Tab, carriage return and line feed are among the codes below that must not separate.
        QTest::addRow("%d", int(c) + 128) << int(c) + 128 << true;
    }
    for (const char c : {'A', 'z', '0', '.', '-', '/', '#', '\r', '\n', '\t', '*', '!'})
        QTest::addRow("%d", int(c)) << int(c) << false;
}

void TestLineTokenizer::delimiters()
{
    QFETCH(int, code);
    QFETCH(bool, delimiter);
    QCOMPARE(isTokenDelimiter(QChar(code)), delimiter);
}

void TestLineTokenizer::spotTime_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("isTime");
    QTest::newRow("upper") << QStringLiteral("1234Z") << true;
    QTest::newRow("lower") << QStringLiteral("0000z") << true;
    // Only the shape is tested, four digits and a Z in either case, so a true result does not
    // promise a valid hour or minute.
    QTest::newRow("no hour check") << QStringLiteral("9999Z") << true;
    QTest::newRow("no Z") << QStringLiteral("12345") << false;
    QTest::newRow("short") << QStringLiteral("123Z") << false;
    QTest::newRow("terminator") << QStringLiteral("1234Z\r\n") << false;
    QTest::newRow("letter") << QStringLiteral("12a4Z") << false;
    // Arabic-Indic digits are refused. QChar::isDigit() would accept them, so it cannot replace
    // the present digit test.
    QTest::newRow("other digits") << QStringLiteral("\u0661\u0662\u0663\u0664Z") << false;
}

void TestLineTokenizer::spotTime()
{
    QFETCH(QString, text);
    QFETCH(bool, isTime);
    QCOMPARE(isSpotTime(text), isTime);
}

void TestLineTokenizer::spotDateFromHour_data()
{
    QTest::addColumn<QString>("spotTime");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QDate>("date");
    // The spot carries no date, so it is worked out from its hour and the current UTC time. At
    // 00:01 a spot of 2359Z belongs to the day before, and at 23:59 one of 0001Z to the day after.
    const QDate day(2026, 12, 31);
    QTest::newRow("2359Z at 00:01 is yesterday")
        << QStringLiteral("2359Z") << QDateTime(QDate(2027, 1, 1), QTime(0, 1), Qt::UTC) << day;
    QTest::newRow("0001Z at 23:59 is tomorrow")
        << QStringLiteral("0001Z") << QDateTime(day, QTime(23, 59), Qt::UTC) << QDate(2027, 1, 1);
    QTest::newRow("1200Z at 14:00 is today")
        << QStringLiteral("1200Z") << QDateTime(day, QTime(14, 0), Qt::UTC) << day;
    QTest::newRow("same hour") << QStringLiteral("1415Z") << QDateTime(day, QTime(14, 0), Qt::UTC) << day;
    // At 01:00 the step back no longer applies: 2300Z gets today's date although that hour is
    // still to come.
    QTest::newRow("2300Z at 01:00 is today")
        << QStringLiteral("2300Z") << QDateTime(day, QTime(1, 0), Qt::UTC) << day;
    // Text with no readable hour falls back to today, even just after midnight, when a late hour
    // would have meant yesterday.
    QTest::newRow("garbage hour") << QStringLiteral("RTTY") << QDateTime(day, QTime(0, 30), Qt::UTC) << day;
    QTest::newRow("leap day back") << QStringLiteral("2330Z")
                                   << QDateTime(QDate(2028, 3, 1), QTime(0, 5), Qt::UTC)
                                   << QDate(2028, 2, 29);
}

void TestLineTokenizer::spotDateFromHour()
{
    QFETCH(QString, spotTime);
    QFETCH(QDateTime, now);
    QFETCH(QDate, date);
    // Qualified because the test slot has the same name and would be found first.
    QCOMPARE(tallyburn::spotDateFromHour(spotTime, now), date);
}

// Runs with a QCoreApplication, so this test needs no display.
QTEST_GUILESS_MAIN(TestLineTokenizer)
#include "tst_linetokenizer.moc"
