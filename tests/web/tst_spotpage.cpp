// The spot page byte for byte, built from a fixture database through the display model, and
// the same rows as JSON.
#include "WebTestRig.h"
#include "web/SpotJson.h"
#include "web/SpotPage.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace tallyburn;
using test::makeRecord;
using test::utc;

namespace {

QString blanks(int n)
{
    return QString(n, u' ');
}

// The fixed part of every page before the listing, for 7 March 2004 18:05:09 and a refresh
// of 300 seconds.
const char* const PageHead =
    "<HTML><HEAD><TITLE>DX Status</TITLE></HEAD>\r\n"
    "<META HTTP-EQUIV=\"Pragma\" CONTENT=\"no-cache\">\r\n"
    "<META HTTP-EQUIV=\"Refresh\" CONTENT=300>\r\n"
    "<Body><div align=\"center\"><center><table border=\"0\" width=\"100%\"><tr>"
    "<td width=\"25%\" valign=\"top\" align=\"left\"></td>"
    "<td width=\"50%\" valign=\"top\" align=\"center\"><H4><font face=\"Arial\">DX Spots @ 07 Mar 04  1805Z"
    "</font></H4></td><td width=\"25%\" valign=\"top\" align=\"right\"></td></tr></table></center></div>"
    "<LEFT><PRE><B>";

// The figures 151, 5 and 2 are those wholePageAndResponse passes to updatePropagation, so this
// tail fits only a page made after that call.
const char* const PageTail =
    "</LEFT></PRE><div align=\"center\"><center><table border=\"2\" width=\"200\"><tr>"
    "<td width=\"50%\"><font color=\"#008000\" face=\"Arial\"><strong>SFI</strong></font></td>"
    "<td width=\"25%\"><font color=\"#FF0000\" face=\"Arial\"><strong>A</strong></font></td>"
    "<td width=\"25%\"><font color=\"#0000FF\" face=\"Arial\"><strong>K</strong></font></td>"
    "</tr><tr>"
    "<td width=\"50%\"><font color=\"#008000\" face=\"Arial\"><strong>151</strong></font></td>"
    "<td width=\"25%\"><font color=\"#FF0000\" face=\"Arial\"><strong>5</strong></font></td>"
    "<td width=\"25%\"><font color=\"#0000FF\" face=\"Arial\"><strong>2</strong></font></td>"
    "</tr></table></center></div></BODY></HTML>";

// Callsign left in 15, then right-aligned DXCC 8, Freq 14, Source 15, LastTime 17, Notes 31
// (one less than its values), Network 15.
QByteArray headingLine()
{
    // Blanks and name together make each width: 7 after Callsign for 15, 4 before DXCC for 8, 10
    // before Freq for 14. With 26 before Notes that column is 31 wide where the rows have 32, so
    // the Network heading ends one place left of its values.
    return (QStringLiteral("Callsign") + blanks(7) + blanks(4) + QStringLiteral("DXCC") + blanks(10)
            + QStringLiteral("Freq") + blanks(9) + QStringLiteral("Source") + blanks(9)
            + QStringLiteral("LastTime") + blanks(26) + QStringLiteral("Notes") + blanks(8)
            + QStringLiteral("Network"))
        .toLatin1();
}

SpotRecord plainEntry()
{
    // The common starting point of the tests, which change single fields of it. It sets no
    // progress, sought or worked field, and its row is listed without colour.
    return makeRecord({
        {SpotField::Callsign, QStringLiteral("QA1BC")},
        {SpotField::DXCCPrefix, QStringLiteral("QA")},
        {SpotField::Frequency, 14025.0},
        {SpotField::Source, QStringLiteral("K1ABC")},
        {SpotField::LastTime, utc(QStringLiteral("2004-03-07T18:05:00"))},
        {SpotField::Notes, QStringLiteral("up 2")},
        {SpotField::Network, QStringLiteral("NODE")},
    });
}

QString plainRow()
{
    // The row of plainEntry, to be kept in step with it. The widths are 15, 8, 14, 15, 17, 32 and
    // 15; the frequency, for one, is 6 blanks and the 8 characters of 14,025.0.
    return QStringLiteral("QA1BC") + blanks(10) + blanks(6) + QStringLiteral("QA") + blanks(6)
           + QStringLiteral("14,025.0") + blanks(10) + QStringLiteral("K1ABC") + blanks(2)
           + QStringLiteral("07-Mar-04 1805Z") + blanks(28) + QStringLiteral("up 2") + blanks(11)
           + QStringLiteral("NODE");
}

QStringList callsignsOf(const QString& page)
{
    QStringList calls;
    // The first closing B tag ends the heading line, and the 4 is its length, so the listing
    // starts right behind it.
    const qsizetype start = page.indexOf(QStringLiteral("</B>")) + 4;
    const qsizetype end = page.indexOf(QStringLiteral("</LEFT></PRE>"));
    const QStringList lines = page.mid(start, end - start).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // Takes the text up to the first blank. That is the callsign only in rows without colour,
    // since a coloured row begins with its font tag.
    for (const QString& line : lines)
        calls << line.section(u' ', 0, 0);
    return calls;
}

} // namespace

class TestSpotPage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void wholePageAndResponse();
    void rows_data();
    void rows();
    void highlighting_data();
    void highlighting();
    void spotCountTakesTheGridsLastEntries_data();
    void spotCountTakesTheGridsLastEntries();
    void httpDateInTheLocalesLanguage();
    void jsonHasTheSameRows();
};

void TestSpotPage::wholePageAndResponse()
{
    test::WebTestRig rig;
    rig.propagation.updatePropagation(QStringLiteral("151"), QStringLiteral("5"), QStringLiteral("2"),
                                      QString());
    rig.add(plainEntry());
    const std::optional<SpotPageContent> content = rig.source.content();
    // Leaves the test here when there is no content, because the lines below dereference the
    // optional.
    QVERIFY(content);
    const QByteArray page =
        QByteArray(PageHead) + headingLine() + "\r\n</B>" + plainRow().toLatin1() + "\r\n" + PageTail;
    QCOMPARE(SpotPage::page(*content, rig.locale.locale()).toLatin1(), page);

    // The length announced is that of the page alone; the line end sent after it is not counted.
    const QByteArray expected = "HTTP/1.1 200 OK\r\nDate: Sun 07 Mar 2004 18:05:09 GMT\r\n"
                                "Content-type: text/html\r\nContent-length: "
                                + QByteArray::number(page.size()) + "\r\n\r\n" + page + "\r\n";
    QCOMPARE(SpotPage::response(*content, rig.locale.locale()), expected);
}

void TestSpotPage::rows_data()
{
    QTest::addColumn<SpotRecord>("entry");
    QTest::addColumn<QString>("row");

    QTest::newRow("plain") << plainEntry() << plainRow();

    // Thirty characters of notes fill the column; the escaped text is longer, the blanks are
    // counted on what shows.
    SpotRecord escaping = plainEntry();
    escaping.set(SpotField::Notes, QStringLiteral("<b>loud & clear</b> 599 tnx 73"));
    // Three characters show, so twelve blanks follow in the column of 15, although the escaped
    // callsign takes six characters in the page.
    escaping.set(SpotField::Callsign, QStringLiteral("A<B"));
    QTest::newRow("escaped after padding")
        << escaping
        << QStringLiteral("A&lt;B") + blanks(12) + blanks(6) + QStringLiteral("QA") + blanks(6)
               + QStringLiteral("14,025.0") + blanks(10) + QStringLiteral("K1ABC") + blanks(2)
               + QStringLiteral("07-Mar-04 1805Z") + blanks(2)
               + QStringLiteral("&lt;b&gt;loud &amp; clear&lt;/b&gt; 599 tnx 73") + blanks(11)
               + QStringLiteral("NODE");

    // Each unset field takes its full width in blanks. An unset frequency or time must not turn up
    // as a zero or a made-up date. The 10 is what QA1BC leaves of the first 15.
    QTest::newRow("empty fields") << makeRecord({{SpotField::Callsign, QStringLiteral("QA1BC")}})
                                  << QStringLiteral("QA1BC") + blanks(10 + 8 + 14 + 15 + 17 + 32 + 15);

    SpotRecord full = plainEntry();
    // These long values still leave two blanks in their columns: 13 characters of 15 here, 12 of
    // 14 for the frequency and 6 of 8 for the prefix.
    full.set(SpotField::Callsign, QStringLiteral("QA1BCD/P/QRPX"));
    full.set(SpotField::Frequency, 10368100.5);
    full.set(SpotField::DXCCPrefix, QStringLiteral("KH6ABC"));
    QTest::newRow("full fields keep a blank")
        << full
        << QStringLiteral("QA1BCD/P/QRPX") + blanks(2) + blanks(2) + QStringLiteral("KH6ABC") + blanks(2)
               + QStringLiteral("10,368,100.5") + blanks(10) + QStringLiteral("K1ABC") + blanks(2)
               + QStringLiteral("07-Mar-04 1805Z") + blanks(28) + QStringLiteral("up 2") + blanks(11)
               + QStringLiteral("NODE");

    SpotRecord low = plainEntry();
    low.set(SpotField::Frequency, 0.5);
    // No zero stands before the decimal point. Ten characters are replaced by ten, 8 blanks and
    // ".5", so the later columns stay in place.
    QTest::newRow("below one kHz") << low
                                   << plainRow().replace(QStringLiteral("  14,025.0"), blanks(8) + ".5");
}

void TestSpotPage::rows()
{
    QFETCH(SpotRecord, entry);
    QFETCH(QString, row);
    test::WebTestRig rig;
    rig.add(entry);
    const std::optional<SpotPageContent> content = rig.source.content();
    QVERIFY(content);
    QCOMPARE(content->rows.size(), size_t(1));
    const QString page = SpotPage::page(*content, rig.locale.locale());
    // The text on both sides of the row makes the check strict: the row must directly follow the
    // heading and be the last, with no colour tag around it.
    const QString listing = QStringLiteral("</B>") + row + QStringLiteral("\r\n</LEFT></PRE>");
    QVERIFY2(page.contains(listing), qPrintable(page));
}

void TestSpotPage::highlighting_data()
{
    QTest::addColumn<QString>("modeProgress");
    QTest::addColumn<QString>("bandProgress");
    QTest::addColumn<QString>("modeSought");
    QTest::addColumn<QString>("bandSought");
    QTest::addColumn<QString>("modeWorked");
    QTest::addColumn<QString>("bandWorked");
    QTest::addColumn<int>("highlight");
    // The highlight goes through the table as an int, and the test casts it back for its switch.
    const int plain = int(SpotPage::Highlight::Plain);
    const int red = int(SpotPage::Highlight::Unworked);
    const int blue = int(SpotPage::Highlight::Unconfirmed);
    QTest::newRow("mode unworked, sought") << "U"
                                           << "U"
                                           << "Y"
                                           << "N"
                                           << "N"
                                           << "N" << red;
    // The band is unworked and sought here, and still the row stays plain: with the mode itself at
    // U, the N for the mode settles it.
    QTest::newRow("mode unworked, not sought") << "U"
                                               << "U"
                                               << "N"
                                               << "Y"
                                               << "N"
                                               << "N" << plain;
    // An empty mode progress counts like U.
    QTest::newRow("mode progress empty, sought") << ""
                                                 << "F"
                                                 << "Y"
                                                 << "N"
                                                 << "N"
                                                 << "N" << red;
    // With the mode at W and not sought, the band gets its turn, and its U with a Y for sought
    // makes the row red.
    QTest::newRow("band unworked, sought") << "W"
                                           << "U"
                                           << "N"
                                           << "Y"
                                           << "N"
                                           << "N" << red;
    // The Y belongs to the mode, which is at F; it does not carry over to the unworked band.
    QTest::newRow("band unworked, not sought") << "F"
                                               << "U"
                                               << "Y"
                                               << "N"
                                               << "N"
                                               << "N" << plain;
    // Blue asks for W, sought, and N in the worked flag of the same kind. The Y for the band does
    // not matter here, as the band is not sought.
    QTest::newRow("mode worked here first") << "W"
                                            << "W"
                                            << "Y"
                                            << "N"
                                            << "N"
                                            << "Y" << blue;
    // The mirror of the row above: the band's flags decide, and the mode's Y for worked is
    // ignored.
    QTest::newRow("band worked here first") << "F"
                                            << "W"
                                            << "N"
                                            << "Y"
                                            << "Y"
                                            << "N" << blue;
    // Differs from "mode worked here first" only in that the two worked flags have changed places,
    // which is enough to take the blue away.
    QTest::newRow("mode worked before") << "W"
                                        << "W"
                                        << "Y"
                                        << "N"
                                        << "Y"
                                        << "N" << plain;
    QTest::newRow("both confirmed") << "F"
                                    << "F"
                                    << "Y"
                                    << "Y"
                                    << "N"
                                    << "N" << plain;
}

void TestSpotPage::highlighting()
{
    QFETCH(QString, modeProgress);
    QFETCH(QString, bandProgress);
    QFETCH(QString, modeSought);
    QFETCH(QString, bandSought);
    QFETCH(QString, modeWorked);
    QFETCH(QString, bandWorked);
    QFETCH(int, highlight);
    SpotRecord entry = plainEntry();
    entry.set(SpotField::ModeProgress, modeProgress);
    entry.set(SpotField::BandProgress, bandProgress);
    entry.set(SpotField::ModeSought, modeSought);
    entry.set(SpotField::BandSought, bandSought);
    entry.set(SpotField::ModeWorked, modeWorked);
    entry.set(SpotField::BandWorked, bandWorked);
    test::WebTestRig rig;
    rig.add(entry);
    const std::optional<SpotPageContent> content = rig.source.content();
    QVERIFY(content);
    const QString page = SpotPage::page(*content, rig.locale.locale());
    // The fields set above change the colour only, so the text of the row is still that of the
    // plain entry.
    const QString row = plainRow();
    switch (SpotPage::Highlight(highlight)) {
    case SpotPage::Highlight::Plain:
        QVERIFY(page.contains(QStringLiteral("</B>") + row + QStringLiteral("\r\n")));
        // The search is case-sensitive. The head and tail of the page write their font tags in
        // small letters, so capitals can only come from a coloured row.
        QVERIFY(!page.contains(QStringLiteral("<FONT")));
        break;
    case SpotPage::Highlight::Unworked:
        // The tags enclose the whole padded row, and the line end comes after them.
        QVERIFY(page.contains(QStringLiteral("<FONT color=\"#FF0000\"><B>") + row
                              + QStringLiteral("</B></FONT>\r\n")));
        break;
    case SpotPage::Highlight::Unconfirmed:
        QVERIFY(page.contains(QStringLiteral("<FONT color=\"#0000FF\"><B>") + row
                              + QStringLiteral("</B></FONT>\r\n")));
        break;
    }
}

void TestSpotPage::spotCountTakesTheGridsLastEntries_data()
{
    QTest::addColumn<int>("entries");
    QTest::addColumn<int>("spotCount");
    QTest::addColumn<int>("firstListed");
    QTest::addColumn<int>("listed");
    QTest::newRow("fewer than the count") << 3 << 25 << 0 << 3;
    // Of QA00 to QA39 the last 25 remain, so the listing starts at 40 - 25 = 15 and runs to QA39.
    QTest::newRow("more than the count") << 40 << 25 << 15 << 25;
    QTest::newRow("0 lists all") << 40 << 0 << 0 << 40;
    QTest::newRow("count of one") << 40 << 1 << 39 << 1;
}

void TestSpotPage::spotCountTakesTheGridsLastEntries()
{
    QFETCH(int, entries);
    QFETCH(int, spotCount);
    QFETCH(int, firstListed);
    QFETCH(int, listed);
    test::WebTestRig rig;
    // Has to be set before content() is called: the page is built from the content and the locale
    // alone and never sees the parameters.
    rig.parameters.webSpotCount = spotCount;
    rig.addNumbered(entries);
    const std::optional<SpotPageContent> content = rig.source.content();
    QVERIFY(content);
    QStringList expected;
    // Builds the names just as addNumbered does, oldest first, so the order of the listing is
    // checked along with the choice of entries.
    for (int i = firstListed; i < firstListed + listed; ++i)
        expected << QStringLiteral("QA%1").arg(i, 2, 10, QLatin1Char('0'));
    QCOMPARE(callsignsOf(SpotPage::page(*content, rig.locale.locale())), expected);
}

void TestSpotPage::httpDateInTheLocalesLanguage()
{
    const QDateTime t = utc(QStringLiteral("2004-03-07T18:05:09"));
    QCOMPARE(SpotPage::httpDate(t, QLocale(QLocale::English, QLocale::UnitedStates)),
             QStringLiteral("Sun 07 Mar 2004 18:05:09 GMT"));
    // Only the names of day and month follow the locale; the layout and the closing GMT do not.
    // The dot after "So" and the unshortened month come from Qt's locale data, so the expected
    // text depends on that data.
    QCOMPARE(SpotPage::httpDate(t, QLocale(QLocale::German, QLocale::Germany)),
             QStringLiteral("So. 07 März 2004 18:05:09 GMT"));
}

void TestSpotPage::jsonHasTheSameRows()
{
    test::WebTestRig rig;
    rig.propagation.updatePropagation(QStringLiteral("151"), QStringLiteral("5"), QStringLiteral("2"),
                                      QString());
    SpotRecord red = plainEntry();
    // U and sought is the pair that highlighting_data lists as red, so this entry must come out
    // with "unworked" true.
    red.set(SpotField::ModeProgress, QStringLiteral("U"));
    red.set(SpotField::ModeSought, QStringLiteral("Y"));
    rig.add(red);
    // Sets neither frequency nor notes, for the null checks at the end. It is both added later and
    // dated a minute later than the first entry, and is expected second.
    rig.add(makeRecord({{SpotField::Callsign, QStringLiteral("QA2XY")},
                        {SpotField::LastTime, utc(QStringLiteral("2004-03-07T18:06:00"))}}));
    const std::optional<SpotPageContent> content = rig.source.content();
    QVERIFY(content);
    const QByteArray response = SpotJson::response(*content);
    QVERIFY(response.startsWith("HTTP/1.1 200 OK\r\n"));
    // The first empty line parts the headers from the body, and the 4 skips its two line ends. The
    // head is cut before the line end of its last header, so a header searched for with a line end
    // on both sides must have another one after it.
    const qsizetype split = response.indexOf("\r\n\r\n");
    const QByteArray head = response.left(split);
    const QByteArray body = response.mid(split + 4);
    QVERIFY(head.contains("\r\nContent-Type: application/json\r\n"));
    QVERIFY(head.contains("\r\nCache-Control: no-cache\r\n"));
    // The body is all that follows the empty line, so the length must match it exactly and nothing
    // may be sent behind the JSON.
    QVERIFY(head.contains(QByteArray("\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n")));

    // Text that does not parse gives an empty object, so a broken body shows up as failed
    // comparisons below.
    const QJsonObject document = QJsonDocument::fromJson(body).object();
    QCOMPARE(document.value(QStringLiteral("sfi")).toString(), QStringLiteral("151"));
    QCOMPARE(document.value(QStringLiteral("time")).toString(), QStringLiteral("2004-03-07T18:05:09Z"));
    const QJsonArray spots = document.value(QStringLiteral("spots")).toArray();
    QCOMPARE(spots.size(), 2);
    const QJsonObject first = spots.at(0).toObject();
    QCOMPARE(first.value(QStringLiteral("callsign")).toString(), QStringLiteral("QA1BC"));
    QCOMPARE(first.value(QStringLiteral("frequency")).toDouble(), 14025.0);
    QCOMPARE(first.value(QStringLiteral("lastTime")).toString(), QStringLiteral("2004-03-07T18:05:00Z"));
    QCOMPARE(first.value(QStringLiteral("notes")).toString(), QStringLiteral("up 2"));
    QCOMPARE(first.value(QStringLiteral("unworked")), QJsonValue(true));
    // Compared as a JSON value because toBool() would also give false for a missing key; this way
    // the key must be there and hold a boolean.
    QCOMPARE(first.value(QStringLiteral("unconfirmed")), QJsonValue(false));
    const QJsonObject second = spots.at(1).toObject();
    QCOMPARE(second.value(QStringLiteral("callsign")).toString(), QStringLiteral("QA2XY"));
    // isNull() is true for a JSON null only, not for a missing key, so an unset field must still
    // be written out.
    QVERIFY(second.value(QStringLiteral("frequency")).isNull());
    QVERIFY(second.value(QStringLiteral("notes")).isNull());
    QCOMPARE(second.value(QStringLiteral("unworked")), QJsonValue(false));
}

// The SQL driver and the server need a core application, but no window is shown.
QTEST_GUILESS_MAIN(TestSpotPage)
#include "tst_spotpage.moc"
