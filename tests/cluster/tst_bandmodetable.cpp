/*
 * Checks how BandModeTable turns a comma-separated band plan into entries, finds the mode and band
 * of a frequency, and guesses a spot's mode from its words. A test loads content into a table of
 * its own and compares the entries or the answers, with the _data functions supplying the rows.
 * Where errors matter, a LogFixture gives the table a real log file in a temporary folder, and the
 * test counts the lines written there. The last tests load the shipped BandModes.txt, found
 * through environment variables that must be set when the test program starts.
 */
#include "cluster/parsing/BandModeTable.h"
#include "cluster/parsing/LineTokenizer.h"
#include "common/ErrorLog.h"
#include "support/CollectedMessages.h"
#include "support/ManualClock.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace tallyburn;

// QTest::addColumn and QFETCH identify a column by its metatype, which is how a whole expected
// table can travel in one data row.
Q_DECLARE_METATYPE(BandModeEntry)
Q_DECLARE_METATYPE(std::vector<BandModeEntry>)

namespace {

using test::CollectedMessages;

// An error log in a temporary program folder, and what it has written.
struct LogFixture {
    // The order of these members matters: the log is built from the folder's path and from the
    // clock, so both must come before it. The folder itself is made in the constructor's body,
    // after the log object exists but before a test can log anything.
    test::TempFolders folders;
    ManualClock clock{QDateTime(QDate(2026, 12, 20), QTime(12, 0), Qt::UTC)};
    ErrorLog log{folders.home() + QStringLiteral("/ErrorLog.txt"), clock};
    LogFixture() { QDir().mkpath(folders.home()); }
    // Reads the file from disk at each call, so it shows what has been written so far, and the
    // counts add up over several loads with the same fixture. Lines without the words "program
    // error" are left out and do not disturb a count.
    QStringList errorLines() const
    {
        QStringList lines;
        const QString text = QString::fromUtf8(test::readFile(log.pathname()));
        for (const QString& line : text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
            if (line.contains(QStringLiteral("program error")))
                lines << line;
        }
        return lines;
    }
};

// Latin-1 maps each byte to one character, so a byte such as 0xC4 in a row stands for one letter
// of the expected text.
BandModeEntry entry(qint32 low, qint32 high, const char* mode, const char* band)
{
    return BandModeEntry{low, high, QString::fromLatin1(mode), QString::fromLatin1(band)};
}

// With the variable unset the path shrinks to "/BandModes.txt". shippedPlanIsWhatTheProgramExpects
// then fails at opening the file and prints that path.
QString shippedFile()
{
    return qEnvironmentVariable("TALLYBURN_BUILD_DATA_DIR") + QStringLiteral("/BandModes.txt");
}

} // namespace

// QtTest runs the private slots one by one and pairs a _data slot with its test by name, so the
// two must be renamed together. The class has no data members, so one test cannot influence the
// next.
class TestBandModeTable : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readsFields_data();
    void readsFields();
    void keepsEightyOfEightyFiveAndLogsOnce();
    void exactlyEightyIsNoOverflow();
    void unreadableEdgeKeepsTheEntriesBefore();
    void missingFileIsToldAndLeavesTableEmpty();
    void readsTheFileInTheProgramFolder();
    void lookups_data();
    void lookups();
    void inferSpotMode_data();
    void inferSpotMode();
    void shippedPlanIsWhatTheProgramExpects();
    void shippedPlanMarksDigitalSubBands_data();
    void shippedPlanMarksDigitalSubBands();
};

// Fields are taken in groups of four, and a comma and a line break both end a field. Where the
// lines break therefore has no bearing on where an entry starts, as the rows with one field a line
// and with two entries a line show.
void TestBandModeTable::readsFields_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<std::vector<BandModeEntry>>("entries");
    QTest::newRow("one a line") << QByteArray("1800,2000,CW,160M\r\n3500,3600,CW,80M\r\n")
                                << std::vector{entry(1800, 2000, "CW", "160M"),
                                               entry(3500, 3600, "CW", "80M")};
    QTest::newRow("no final line break")
        << QByteArray("1800,2000,CW,160M") << std::vector{entry(1800, 2000, "CW", "160M")};
    QTest::newRow("line breaks as separators")
        << QByteArray("1800\n2000\nCW\n160M\n") << std::vector{entry(1800, 2000, "CW", "160M")};
    QTest::newRow("several entries on a line")
        << QByteArray("1800,2000,CW,160M,3500,3600,CW,80M\n")
        << std::vector{entry(1800, 2000, "CW", "160M"), entry(3500, 3600, "CW", "80M")};
    QTest::newRow("blanks before fields")
        << QByteArray("  1800, 2000,\tCW,   160M\n") << std::vector{entry(1800, 2000, "CW", "160M")};
    QTest::newRow("quoted texts") << QByteArray("14100,14350,\"USB\",\"20M\"\n")
                                  << std::vector{entry(14100, 14350, "USB", "20M")};
    // Inside quotes a comma belongs to the text. Split at that comma, the row would give mode A
    // and band B, and X would start a second entry.
    QTest::newRow("quoted text with a comma")
        << QByteArray("1,2,\"A,B\",X\n") << std::vector{entry(1, 2, "A,B", "X")};
    // A blank line between entries is skipped and not read as an empty field. If it counted as
    // one, the fields after it would shift by one place and 3500 would no longer be a low edge.
    QTest::newRow("blank lines between entries")
        << QByteArray("\n1800,2000,CW,160M\n\n\n3500,3600,CW,80M\n\n")
        << std::vector{entry(1800, 2000, "CW", "160M"), entry(3500, 3600, "CW", "80M")};
    QTest::newRow("trailing blanks of a text")
        << QByteArray("1800,2000,CW  ,160M \n") << std::vector{entry(1800, 2000, "CW", "160M")};
    // Between commas, by contrast, nothing is a field of its own: the high edge becomes 0 and the
    // mode an empty text, while 160M keeps its place as the band.
    QTest::newRow("empty fields") << QByteArray("1800,,,160M\n") << std::vector{entry(1800, 0, "", "160M")};
    // Content that ends inside an entry still yields that entry, with empty texts for the fields
    // that did not come. The next row goes further: 1800 alone gives a high edge of 0.
    QTest::newRow("partial last entry")
        << QByteArray("1800,2000,CW,160M\n3500,3600\n")
        << std::vector{entry(1800, 2000, "CW", "160M"), entry(3500, 3600, "", "")};
    QTest::newRow("only a low edge") << QByteArray("1800\n") << std::vector{entry(1800, 0, "", "")};
    // Edges are whole numbers rounded to the nearest: 1838.4 goes down to 1838 and 1839.6 goes up
    // to 1840. Cutting off the fraction would give 1839 for the second.
    QTest::newRow("fraction rounded")
        << QByteArray("1838.4,1839.6,RTTY,160M") << std::vector{entry(1838, 1840, "RTTY", "160M")};
    // The byte 0xC4 followed by M is not valid UTF-8, so this row passes only if the content is
    // read one byte to a character.
    QTest::newRow("8-bit text") << QByteArray("1,2,\xC4M,X") << std::vector{entry(1, 2, "\xC4M", "X")};
    QTest::newRow("empty file") << QByteArray() << std::vector<BandModeEntry>{};
}

// The check of the log belongs to each row: partial entries, empty fields and an empty file are
// accepted input and must not be reported as errors.
void TestBandModeTable::readsFields()
{
    QFETCH(QByteArray, content);
    QFETCH(std::vector<BandModeEntry>, entries);
    LogFixture f;
    BandModeTable table;
    table.loadFromContent(content, &f.log);
    QCOMPARE(table.entries(), entries);
    QVERIFY(!f.log.hasLogged());
}

// Entry i covers 1000 * i to 1000 * i + 999 and is named B followed by i, so a lookup tells which
// entries were kept. The last kept is number 79, from 79000 to 79999; 80500 belongs to entry 80,
// the first one dropped, and finds no band.
void TestBandModeTable::keepsEightyOfEightyFiveAndLogsOnce()
{
    LogFixture f;
    QByteArray content;
    for (int i = 0; i < 85; ++i)
        content += QByteArray::number(1000 * i) + ',' + QByteArray::number(1000 * i + 999) + ",CW,B"
                   + QByteArray::number(i) + "\r\n";
    BandModeTable table;
    table.loadFromContent(content, &f.log);
    QCOMPARE(int(table.entries().size()), 80);
    QCOMPARE(table.bandOfFrequency(79500.0), QStringLiteral("B79"));
    QCOMPARE(table.bandOfFrequency(80500.0), QStringLiteral("?"));
    const QStringList errors = f.errorLines();
    // Five entries are left over, but the overflow as a whole is reported in one line.
    QCOMPARE(errors.size(), 1);
    QVERIFY(errors[0].contains(QStringLiteral("ClusterModule.LoadBandModeData")));
}

void TestBandModeTable::exactlyEightyIsNoOverflow()
{
    LogFixture f;
    QByteArray content;
    for (int i = 0; i < 80; ++i)
        content += QByteArray::number(i) + ',' + QByteArray::number(i) + ",CW,B\n";
    // Blank lines behind the eightieth entry must not pass for the start of an eighty-first, or a
    // full but legal file would be logged as too long.
    content += "\n\n";
    BandModeTable table;
    table.loadFromContent(content, &f.log);
    QCOMPARE(int(table.entries().size()), 80);
    QVERIFY(!f.log.hasLogged());
}

// Reading ends at the first edge that is not a number. The entry holding it is dropped, and so is
// the valid 7000 entry behind it, while the entries already read stay.
void TestBandModeTable::unreadableEdgeKeepsTheEntriesBefore()
{
    LogFixture f;
    BandModeTable table;
    table.loadFromContent("1800,2000,CW,160M\n3500,abc,CW,80M\n7000,7300,LSB,40M\n", &f.log);
    QCOMPARE(table.entries(), std::vector{entry(1800, 2000, "CW", "160M")});
    const QStringList errors = f.errorLines();
    QCOMPARE(errors.size(), 1);
    QVERIFY(errors[0].contains(QStringLiteral("ClusterModule.LoadBandModeData")));
    QVERIFY(errors[0].contains(QStringLiteral("abc")));

    // The second load uses the same table and log. 99999999999 is above 2147483647, the largest
    // qint32, and has to be refused rather than wrapped round. The table ends up empty, so the
    // entry of the first load is gone too, and the log now holds two lines in total.
    table.loadFromContent("1800,99999999999,CW,160M\n", &f.log);
    QVERIFY(table.entries().empty());
    QCOMPARE(f.errorLines().size(), 2);
}

void TestBandModeTable::missingFileIsToldAndLeavesTableEmpty()
{
    LogFixture f;
    CollectedMessages messages;
    BandModeTable table;
    // Fills the table first, so that the check for an empty one below proves that a load without a
    // file discards the old entries.
    table.loadFromContent("1800,2000,CW,160M\n", &f.log);
    table.loadBandModeData(f.folders.home(), &f.log, &messages);
    QCOMPARE(messages.texts, QStringList{QStringLiteral("Band-Mode file ") + f.folders.home()
                                         + QStringLiteral("/BandModes.txt does not exist")});
    QVERIFY(table.entries().empty());
    QCOMPARE(table.modeOfFrequency(1820.0), QString());
    QCOMPARE(table.bandOfFrequency(1820.0), QStringLiteral("?"));
    // The missing file is told to the operator through the messages and leaves no trace in the
    // error log.
    QVERIFY(!f.log.hasLogged());
}

void TestBandModeTable::readsTheFileInTheProgramFolder()
{
    LogFixture f;
    CollectedMessages messages;
    // The file is written where filePath() says and read by loadBandModeData() from the folder
    // alone, so the test fails if the two disagree about the name.
    test::writeFile(BandModeTable::filePath(f.folders.home()), "1800,2000,CW,160M\r\n7000,7300,LSB,40M\r\n");
    BandModeTable table;
    table.loadBandModeData(f.folders.home(), &f.log, &messages);
    QVERIFY(messages.texts.isEmpty());
    QCOMPARE(table.entries(),
             std::vector({entry(1800, 2000, "CW", "160M"), entry(7000, 7300, "LSB", "40M")}));
}

// The expected values refer to the four segments loaded in lookups(). A frequency outside them
// must give an empty mode and the band "?".
void TestBandModeTable::lookups_data()
{
    QTest::addColumn<double>("frequency");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("band");
    // 1820 lies in both the CW segment 1800 to 2000 and the LSB segment 1800 to 1840. The order in
    // the file decides, not which segment is narrower.
    QTest::newRow("first match wins") << 1820.0 << "CW"
                                      << "160M";
    QTest::newRow("low edge inclusive") << 14000.0 << "CW"
                                        << "20M";
    QTest::newRow("high edge inclusive") << 14070.0 << "CW"
                                         << "20M";
    // The frequency is compared with its fraction: rounded to 14000 first, 13999.9 would wrongly
    // count as CW on 20M. The next row does the same above the high edge of 14070.
    QTest::newRow("just below") << 13999.9 << ""
                                << "?";
    QTest::newRow("between segments") << 14070.5 << ""
                                      << "?";
    QTest::newRow("second segment") << 14100.0 << "USB"
                                    << "20M";
    QTest::newRow("zero") << 0.0 << ""
                          << "?";
}

void TestBandModeTable::lookups()
{
    QFETCH(double, frequency);
    QFETCH(QString, mode);
    QFETCH(QString, band);
    BandModeTable table;
    table.loadFromContent("1800,2000,CW,160M\n1800,1840,LSB,160M\n14000,14070,CW,20M\n14100,14350,USB,20M\n",
                          nullptr);
    QCOMPARE(table.modeOfFrequency(frequency), mode);
    QCOMPARE(table.bandOfFrequency(frequency), band);
}

// The columns first and last are word positions counted from 1, both included. A keyword among
// those words decides the mode; without one the plan loaded in inferSpotMode() does, with LSB and
// USB both given as SSB. Most rows choose a frequency whose plan mode differs from the keyword's,
// so the result shows which of the two was used.
void TestBandModeTable::inferSpotMode_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<double>("frequency");
    QTest::addColumn<QString>("mode");
    QTest::newRow("RTTY over LSB") << "RTTY up 2" << 1 << 3 << 7045.0 << "RTTY";
    QTest::newRow("lower case") << "rtty up 2" << 1 << 3 << 14100.0 << "RTTY";
    QTest::newRow("FSK") << "fsk" << 1 << 1 << 14100.0 << "RTTY";
    QTest::newRow("AFSK") << "AFSK" << 1 << 1 << 14100.0 << "RTTY";
    QTest::newRow("PSK31 over USB") << "PSK31 CQ" << 1 << 2 << 14100.0 << "PSK";
    QTest::newRow("QPSK") << "qpsk" << 1 << 1 << 14100.0 << "PSK";
    QTest::newRow("BPSK") << "BPSK" << 1 << 1 << 14100.0 << "PSK";
    QTest::newRow("SSTV") << "sstv pic" << 1 << 2 << 14100.0 << "SSTV";
    QTest::newRow("HELL") << "Hell" << 1 << 1 << 14100.0 << "HELL";
    // Keywords match whole words only, so "mfsk16" falls back to the USB segment and gives SSB,
    // while plain "MFSK" below is recognized.
    QTest::newRow("MFSK") << "mfsk16" << 1 << 1 << 14100.0 << "SSB";
    QTest::newRow("MFSK whole") << "MFSK" << 1 << 1 << 14100.0 << "MFSK";
    // With two keywords, the one that comes first in the text wins. The rows pairing CW with RTTY
    // in both orders confirm that no keyword outranks the other.
    QTest::newRow("first keyword decides") << "sstv or rtty" << 1 << 3 << 14100.0 << "SSTV";
    QTest::newRow("PSK63 is no keyword") << "PSK63" << 1 << 1 << 14100.0 << "SSB";
    QTest::newRow("RTTY45 is no keyword") << "RTTY45" << 1 << 1 << 7045.0 << "SSB";
    // The exclamation mark stays part of the word, which then is no keyword, and 14000 gives CW.
    // The colon of the next row ends the word, so RTTY is found there.
    QTest::newRow("glued punctuation") << "RTTY!" << 1 << 1 << 14000.0 << "CW";
    QTest::newRow("delimited punctuation") << "RTTY:" << 1 << 1 << 14000.0 << "RTTY";
    QTest::newRow("CW over USB") << "CW 24 dB 22 WPM NCDXF B" << 1 << 7 << 14100.0 << "CW";
    QTest::newRow("cw lower case") << "cw" << 1 << 1 << 14195.0 << "CW";
    QTest::newRow("SSB over CW") << "SSB" << 1 << 1 << 7010.0 << "SSB";
    QTest::newRow("USB over CW") << "usb" << 1 << 1 << 14000.0 << "SSB";
    QTest::newRow("LSB over CW") << "LSB" << 1 << 1 << 7010.0 << "SSB";
    QTest::newRow("FT8 over USB") << "FT8" << 1 << 1 << 14200.0 << "MFSK";
    QTest::newRow("ft8 lower case") << "ft8 fox/hound" << 1 << 2 << 7010.0 << "MFSK";
    QTest::newRow("FT4") << "FT4 hound" << 1 << 2 << 14000.0 << "MFSK";
    QTest::newRow("JT65") << "jt65" << 1 << 1 << 14100.0 << "MFSK";
    QTest::newRow("JS8") << "JS8" << 1 << 1 << 7045.0 << "MFSK";
    QTest::newRow("CW before RTTY") << "cw not rtty" << 1 << 3 << 7045.0 << "CW";
    QTest::newRow("RTTY before CW") << "rtty not cw" << 1 << 3 << 14000.0 << "RTTY";
    QTest::newRow("FT8 before CW") << "FT8 then CW" << 1 << 3 << 14000.0 << "MFSK";
    QTest::newRow("CWT is no keyword") << "CWT" << 1 << 1 << 14100.0 << "SSB";
    QTest::newRow("FT81 is no keyword") << "FT81" << 1 << 1 << 14000.0 << "CW";
    QTest::newRow("JS8CALL is no keyword") << "JS8CALL" << 1 << 1 << 14100.0 << "SSB";
    QTest::newRow("SSB glued to punctuation") << "SSB!" << 1 << 1 << 14000.0 << "CW";
    QTest::newRow("C is no keyword") << "C W" << 1 << 2 << 14100.0 << "SSB";
    QTest::newRow("outside the range") << "RTTY cq" << 2 << 2 << 7045.0 << "SSB";
    QTest::newRow("LSB becomes SSB") << "cq" << 1 << 1 << 7045.0 << "SSB";
    QTest::newRow("CW passes") << "cq" << 1 << 1 << 14000.0 << "CW";
    QTest::newRow("AM passes") << "cq" << 1 << 1 << 29100.0 << "AM";
    // Neither a keyword nor a segment applies, and the answer is an empty mode, not a guess such
    // as SSB.
    QTest::newRow("no segment") << "cq" << 1 << 1 << 5357.0 << "";
    // With last before first there are no words to look at, so even RTTY is ignored and the plan's
    // CW stands. The next row has the opposite case: last is 40 for two words, and the search must
    // stop at the second.
    QTest::newRow("empty range") << "RTTY" << 2 << 1 << 14000.0 << "CW";
    QTest::newRow("range beyond the count") << "cq RTTY" << 1 << 40 << 14000.0 << "RTTY";
}

void TestBandModeTable::inferSpotMode()
{
    QFETCH(QString, line);
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(double, frequency);
    QFETCH(QString, mode);
    BandModeTable table;
    table.loadFromContent("7000,7040,CW,40M\n7040,7300,LSB,40M\n14000,14070,CW,20M\n14100,14350,USB,20M\n"
                          "29000,29200,AM,10M\n",
                          nullptr);
    QCOMPARE(table.inferSpotMode(tokenizeLine(line), first, last, frequency), mode);
}

void TestBandModeTable::shippedPlanIsWhatTheProgramExpects()
{
    QFile file(shippedFile());
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(shippedFile()));
    const QByteArray content = file.readAll();
    // Compares the built copy with the source byte for byte, so a stale copy or changed line
    // endings fail here before the content is judged.
    QCOMPARE(content, test::readFile(qEnvironmentVariable("TALLYBURN_SOURCE_DIR")
                                     + QStringLiteral("/data/BandModes.txt")));
    LogFixture f;
    BandModeTable table;
    table.loadFromContent(content, &f.log);
    QVERIFY(!f.log.hasLogged());
    QVERIFY(int(table.entries().size()) <= BandModeTable::MaxEntries);

    const QStringList bands{"160M", "80M", "60M", "40M",   "30M",  "20M",  "17M",  "15M", "12M",
                            "10M",  "6M",  "2M",  "1.25M", "70CM", "33CM", "23CM", "12CM"};
    const QStringList modes{"CW", "USB", "LSB", "RTTY", "PSK", "MFSK", "AM", "FM"};
    QSet<QString> bandsSeen;
    for (const BandModeEntry& e : table.entries()) {
        QVERIFY2(bands.contains(e.band), qPrintable(e.band));
        QVERIFY2(modes.contains(e.mode), qPrintable(e.mode));
        // Both edges must be there and in order. A partial last entry, which the parser accepts
        // without a log line, would be caught here through its high edge of 0 or by the checks of
        // its texts above.
        QVERIFY(e.lowEdge > 0 && e.lowEdge < e.highEdge);
        bandsSeen.insert(e.band);
    }
    // The loop admits listed bands only, so equal sizes mean that each of the 17 bands occurs at
    // least once.
    QCOMPARE(bandsSeen.size(), bands.size());
}

// Frequencies are in kHz. The expected band and mode depend on the data file, so a change of its
// segments has to be matched here.
void TestBandModeTable::shippedPlanMarksDigitalSubBands_data()
{
    QTest::addColumn<double>("frequency");
    QTest::addColumn<QString>("band");
    QTest::addColumn<QString>("mode");
    // FT8 and FT4 dial frequencies: a spot there is digital, not phone
    const double ft8[] = {1840.0,  3573.0,  7074.0,  10136.0, 14074.0, 18100.0,
                          21074.0, 24915.0, 28074.0, 50313.0, 50323.0, 144174.0};
    const char* ft8Bands[] = {"160M", "80M", "40M", "30M", "20M", "17M",
                              "15M",  "12M", "10M", "6M",  "6M",  "2M"};
    // The two arrays are paired by index and must stay equally long. The frequency goes into the
    // row's name because 6M appears twice and the band alone would not tell those rows apart.
    for (size_t i = 0; i < std::size(ft8); ++i)
        QTest::addRow("FT8 %.1f", ft8[i]) << ft8[i] << ft8Bands[i] << "MFSK";
    const double ft4[] = {3575.5, 7047.5, 10140.0, 14080.0, 18104.0, 21140.0, 24919.0, 28180.0, 50318.0};
    const char* ft4Bands[] = {"80M", "40M", "30M", "20M", "17M", "15M", "12M", "10M", "6M"};
    for (size_t i = 0; i < std::size(ft4); ++i)
        QTest::addRow("FT4 %.1f", ft4[i]) << ft4[i] << ft4Bands[i] << "MFSK";
    QTest::newRow("PSK31 20M") << 14070.15 << "20M"
                               << "PSK";
    QTest::newRow("RTTY 20M") << 14085.0 << "20M"
                              << "RTTY";
    QTest::newRow("CW 160M") << 1822.0 << "160M"
                             << "CW";
    QTest::newRow("LSB 80M") << 3790.0 << "80M"
                             << "LSB";
    QTest::newRow("CW 40M") << 7010.0 << "40M"
                            << "CW";
    QTest::newRow("LSB 40M") << 7150.0 << "40M"
                             << "LSB";
    QTest::newRow("CW 30M") << 10110.0 << "30M"
                            << "CW";
    QTest::newRow("USB 20M") << 14195.0 << "20M"
                             << "USB";
    QTest::newRow("USB 17M") << 18145.0 << "17M"
                             << "USB";
    QTest::newRow("USB 15M") << 21295.0 << "15M"
                             << "USB";
    QTest::newRow("USB 12M") << 24950.0 << "12M"
                             << "USB";
    QTest::newRow("USB 10M") << 28495.0 << "10M"
                             << "USB";
    QTest::newRow("FM 10M") << 29600.0 << "10M"
                            << "FM";
    QTest::newRow("CW 6M") << 50090.0 << "6M"
                           << "CW";
    QTest::newRow("USB 6M") << 50125.0 << "6M"
                            << "USB";
    QTest::newRow("CW 2M EME") << 144050.0 << "2M"
                               << "CW";
    QTest::newRow("USB 2M") << 144300.0 << "2M"
                            << "USB";
    QTest::newRow("FM 2M") << 145500.0 << "2M"
                           << "FM";
    // 60 m: the narrow-band segment, then phone over every national allocation
    QTest::newRow("CW 60M") << 5352.0 << "60M"
                            << "CW";
    QTest::newRow("60M narrow high edge") << 5354.0 << "60M"
                                          << "CW";
    QTest::newRow("USB 60M") << 5357.0 << "60M"
                             << "USB";
    QTest::newRow("USB 60M US channel") << 5330.5 << "60M"
                                        << "USB";
    QTest::newRow("USB 60M top channel") << 5405.0 << "60M"
                                         << "USB";
    QTest::newRow("USB 70CM") << 432200.0 << "70CM"
                              << "USB";
    QTest::newRow("CW 23CM") << 1296050.0 << "23CM"
                             << "CW";
    // NCDXF/IARU beacons: skimmers spot them in CW, so their plan is CW too
    QTest::newRow("beacon 20M") << 14100.0 << "20M"
                                << "CW";
    // This row and the next pin both edges of the 20M beacon segment, 14099 and 14101. The rows at
    // 14098.5 and 14101.5 then show that RTTY surrounds it closely on either side.
    QTest::newRow("beacon 20M low edge") << 14099.0 << "20M"
                                         << "CW";
    QTest::newRow("beacon 20M high edge") << 14101.0 << "20M"
                                          << "CW";
    QTest::newRow("RTTY above the 20M beacon") << 14101.5 << "20M"
                                               << "RTTY";
    QTest::newRow("RTTY below the 20M beacon") << 14098.5 << "20M"
                                               << "RTTY";
    QTest::newRow("beacon 17M") << 18110.0 << "17M"
                                << "CW";
    QTest::newRow("MFSK below the 17M beacon") << 18108.5 << "17M"
                                               << "MFSK";
    QTest::newRow("USB above the 17M beacon") << 18111.5 << "17M"
                                              << "USB";
    QTest::newRow("beacon 15M") << 21150.0 << "15M"
                                << "CW";
    QTest::newRow("beacon 12M") << 24930.0 << "12M"
                                << "CW";
    QTest::newRow("RTTY below the 12M beacon") << 24928.5 << "12M"
                                               << "RTTY";
    QTest::newRow("USB above the 12M beacon") << 24931.5 << "12M"
                                              << "USB";
    QTest::newRow("beacon 10M") << 28200.0 << "10M"
                                << "CW";
    // A gap between bands belongs to neither neighbour, so the lookup must not pick the nearest
    // one.
    QTest::newRow("above 60M, below 40M") << 5500.0 << "?"
                                          << "";
    QTest::newRow("top of 12CM") << 2450000.0 << "12CM"
                                 << "FM";
}

void TestBandModeTable::shippedPlanMarksDigitalSubBands()
{
    QFETCH(double, frequency);
    QFETCH(QString, band);
    QFETCH(QString, mode);
    BandModeTable table;
    table.loadFromContent(test::readFile(shippedFile()), nullptr);
    QCOMPARE(table.bandOfFrequency(frequency), band);
    QCOMPARE(table.modeOfFrequency(frequency), mode);
}

// Runs the tests with a QCoreApplication, so no display is needed. The .moc include has to follow
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestBandModeTable)
#include "tst_bandmodetable.moc"
