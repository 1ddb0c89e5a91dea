// What the main window shows without being a widget: the row colour of an entry, the
// column captions and formats, the default column widths, the stored column layout, the
// main caption and the need colours.
#include "common/Clock.h"
#include "config/SettingsStore.h"
#include "support/TestSupport.h"
#include "view/BusyFlag.h"
#include "view/MainCaption.h"
#include "view/SpotColors.h"
#include "view/SpotGridColumns.h"
#include "view/SpotGridLayout.h"
#include "view/SpotRowStyle.h"

#include <QSignalSpy>
#include <QTest>

using namespace tallyburn;

namespace {

constexpr RgbColor Black{0, 0, 0};
constexpr RgbColor Blue{0, 0, 255};
constexpr RgbColor Red{255, 0, 0};
constexpr RgbColor Green{0, 255, 0};
// The position matters: slot 0 is the colour for unneeded entries, 1 for unconfirmed and 2 for
// unworked ones.
constexpr std::array<RgbColor, 3> Defaults{Black, Blue, Red};

SpotRecord entry(const QString& bandSought, const QString& modeSought, const QString& bandProgress,
                 const QString& modeProgress, const QString& countryProgress, const QString& bandWorked = "N",
                 const QString& modeWorked = "N", const QString& countryWorked = "N")
{
    SpotRecord r;
    r.set(SpotField::BandSought, bandSought);
    r.set(SpotField::ModeSought, modeSought);
    r.set(SpotField::BandProgress, bandProgress);
    r.set(SpotField::ModeProgress, modeProgress);
    r.set(SpotField::CountryProgress, countryProgress);
    r.set(SpotField::BandWorked, bandWorked);
    r.set(SpotField::ModeWorked, modeWorked);
    r.set(SpotField::CountryWorked, countryWorked);
    return r;
}

} // namespace

class TestGridTexts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void rowColours_data();
    void rowColours();
    void confirmedStaysBlackWhateverTheUnneededColour();
    void captions();
    void displayFormats();
    void defaultWidths();
    void layoutRoundTripsAndResolvesBadPositions();
    void mainCaption();
    void needColoursLoadSaveReset();
    void busyFlagRefusesASecondHold();
};

// The sought flags choose whose progress counts: the country's if neither is Y, the band's or the
// mode's if one is, both together if both are. Then U gives the unworked colour, W the unconfirmed
// one or, if the matching worked flag is Y, the unneeded one, and F, ? or an empty value gives
// black. Many rows fill the fields that should not count with values that would give another
// colour, so reading the wrong field fails the row.
void TestGridTexts::rowColours_data()
{
    QTest::addColumn<SpotRecord>("record");
    QTest::addColumn<RgbColor>("colour");
    // Band and mode progress are U here, which would give red if they counted; blue shows that
    // only the country does.
    QTest::newRow("country W, not worked: unconfirmed")
        << entry("N", "N", "U", "U", "W", "N", "N", "N") << Blue;
    QTest::newRow("country W, worked: unneeded") << entry("N", "N", "U", "U", "W", "N", "N", "Y") << Black;
    QTest::newRow("country F: black") << entry("N", "N", "U", "U", "F") << Black;
    QTest::newRow("country U: unworked") << entry("N", "N", "F", "F", "U") << Red;
    QTest::newRow("country ?: black") << entry("N", "N", "U", "U", "?") << Black;
    QTest::newRow("country empty: black") << entry("N", "N", "U", "U", "") << Black;
    QTest::newRow("band only U") << entry("Y", "N", "U", "F", "F") << Red;
    QTest::newRow("band only W not worked") << entry("Y", "N", "W", "U", "U", "N") << Blue;
    QTest::newRow("mode only W worked") << entry("N", "Y", "U", "W", "U", "N", "Y") << Black;
    QTest::newRow("both, band F mode U") << entry("Y", "Y", "F", "U", "F") << Red;
    // The band holds the W, so its own worked flag N counts and gives blue; the mode's Y would
    // have given black. The next row turns this round: the W is the mode's, and so is the Y that
    // counts.
    QTest::newRow("both, band W") << entry("Y", "Y", "W", "F", "U", "N", "Y") << Blue;
    QTest::newRow("both, band F mode W worked") << entry("Y", "Y", "F", "W", "U", "N", "Y") << Black;
    QTest::newRow("both, F and F") << entry("Y", "Y", "F", "F", "U") << Black;
}

void TestGridTexts::rowColours()
{
    QFETCH(SpotRecord, record);
    QFETCH(RgbColor, colour);
    QCOMPARE(SpotRowStyle::colorOf(record, Defaults), colour);
}

void TestGridTexts::confirmedStaysBlackWhateverTheUnneededColour()
{
    // In the default colours, black is both the unneeded colour and the fixed one for confirmed
    // entries, so the table above cannot tell them apart. With green in slot 0, a worked W turns
    // green while an F stays black.
    const std::array<RgbColor, 3> colours{Green, Blue, Red};
    QCOMPARE(SpotRowStyle::colorOf(entry("N", "N", "U", "U", "F"), colours), Black);
    QCOMPARE(SpotRowStyle::colorOf(entry("N", "N", "U", "U", "W", "N", "N", "Y"), colours), Green);
}

void TestGridTexts::captions()
{
    // Walking the enum by number makes the list pin the order of the fields as well as their
    // captions. That order matters beyond the header: widths are stored under the field number, so
    // a field moved or inserted in the middle would give stored widths to other columns.
    QStringList captions;
    for (int i = 0; i < SpotFieldCount; ++i)
        captions << SpotGridColumns::caption(static_cast<SpotField>(i));
    QCOMPARE(captions, QStringList({"Callsign",
                                    "Prefix",
                                    "Frequency",
                                    "FirstTime",
                                    "LastTime",
                                    "RcvdTime",
                                    "Source",
                                    "Notes",
                                    "Network",
                                    "Band",
                                    "Mode",
                                    "LastOrigin",
                                    "BandWorked",
                                    "ModeWorked",
                                    "BandProgress",
                                    "ModeProgress",
                                    "BandSought",
                                    "ModeSought",
                                    "Index",
                                    "UN",
                                    "NAE",
                                    "NAM",
                                    "NAW",
                                    "SA",
                                    "EU",
                                    "AF",
                                    "AS",
                                    "OC",
                                    "CountryProgress",
                                    "CountryWorked"}));
}

void TestGridTexts::displayFormats()
{
    const QLocale en(QLocale::English, QLocale::UnitedStates);
    QCOMPARE(SpotGridColumns::displayText(SpotField::Frequency, 14025.0, en), QStringLiteral("  14,025.0"));
    QCOMPARE(SpotGridColumns::displayText(SpotField::Frequency, 1296123.46, en),
             QStringLiteral("  1,296,123.5"));
    QCOMPARE(SpotGridColumns::displayText(SpotField::Frequency, 3525.0, en), QStringLiteral("  3,525.0"));
    // Digit placeholders only: no integer digit below 1 kHz.
    QCOMPARE(SpotGridColumns::displayText(SpotField::Frequency, 0.0, en), QStringLiteral("  .0"));
    const QLocale de(QLocale::German, QLocale::Germany);
    QCOMPARE(SpotGridColumns::displayText(SpotField::Frequency, 14025.0, de), QStringLiteral("  14.025,0"));
    // The 59 seconds show that the time is cut to the minute: 14:05:59 reads 1405, not 1406.
    const QDateTime t(QDate(2026, 12, 21), QTime(14, 5, 59), Qt::UTC);
    for (SpotField f : {SpotField::FirstTime, SpotField::LastTime, SpotField::SpotTime})
        QCOMPARE(SpotGridColumns::displayText(f, t, en), QStringLiteral("21-Dec-26 1405"));
    QCOMPARE(SpotGridColumns::displayText(SpotField::Index, qint32(42), en), QStringLiteral("42"));
    QCOMPARE(SpotGridColumns::displayText(SpotField::Callsign, QStringLiteral("QA1BC"), en),
             QStringLiteral("QA1BC"));
    // An unset value gives an empty cell, for a time as well as for a text.
    QCOMPARE(SpotGridColumns::displayText(SpotField::Notes, QVariant(), en), QString());
    QCOMPARE(SpotGridColumns::displayText(SpotField::LastTime, QVariant(), en), QString());
}

void TestGridTexts::defaultWidths()
{
    // What a default width is measured from: the caption and the widest expected values.
    const QLocale en(QLocale::English, QLocale::UnitedKingdom);
    for (int c = 0; c < SpotFieldCount; ++c) {
        const auto field = static_cast<SpotField>(c);
        const QStringList samples = SpotGridColumns::widthSamples(field, en);
        QCOMPARE(samples.first(), SpotGridColumns::caption(field));
        QVERIFY2(samples.size() > 1, qPrintable(samples.first()));
    }
    // contains() compares whole strings, so the samples must use this very day, year and time. The
    // 28th exists in every month, so one day serves for all twelve.
    const QStringList times = SpotGridColumns::widthSamples(SpotField::SpotTime, en);
    // Every month as this locale writes it ("Sept" in British English).
    for (int month = 1; month <= 12; ++month)
        QVERIFY(times.contains(
            SpotGridColumns::timeText(QDateTime(QDate(2028, month, 28), QTime(23, 58), Qt::UTC), en)));
    QVERIFY(
        SpotGridColumns::widthSamples(SpotField::Frequency, en).contains(QStringLiteral("  10,368,888.8")));
    QVERIFY(SpotGridColumns::widthSamples(SpotField::Mode, en).contains(QStringLiteral("RTTY")));
    QVERIFY(SpotGridColumns::widthSamples(SpotField::Origin, en).contains(QStringLiteral("NA-W")));
    QVERIFY(SpotGridColumns::widthSamples(SpotField::Callsign, en).contains(QString(13, u'A')));
    QVERIFY(SpotGridColumns::widthSamples(SpotField::Notes, en).contains(QString(30, u'A')));
}

void TestGridTexts::layoutRoundTripsAndResolvesBadPositions()
{
    test::TempFolders folders;
    SettingsStore settings(folders.configRoot());
    // Each field gets a default width of its own, so a width read back tells which field it
    // belongs to: field 3 gives 10 * (3 + 1) = 40.
    const auto width = [](SpotField f) { return 10 * (static_cast<int>(f) + 1); };
    SpotGridLayout fresh = SpotGridLayout::load(settings, width);
    for (int i = 0; i < SpotFieldCount; ++i) {
        QCOMPARE(fresh.positions[size_t(i)], i);
        QCOMPARE(fresh.widths[size_t(i)], 10 * (i + 1));
    }
    // Exchanging two entries keeps every position in use once. Field 2 then stands in the first
    // place, which is what columnsLeftToRight().front() reports after the reload.
    std::swap(fresh.positions[0], fresh.positions[2]);
    fresh.widths[7] = 333;
    fresh.save(settings);
    SettingsStore again(folders.configRoot());
    const SpotGridLayout loaded = SpotGridLayout::load(again, width);
    QCOMPARE(loaded.positions, fresh.positions);
    QCOMPARE(loaded.widths[7], 333);
    QCOMPARE(loaded.columnsLeftToRight().front(), 2);

    // A width beyond 16 bits, or no number, keeps the default; positions out of range or
    // taken twice still show every column once.
    again.save(settings::spotColumnWidth(3, {}), QStringLiteral("40000"));
    again.save(settings::spotColumnWidth(4, {}), QStringLiteral("wide"));
    again.save(settings::spotFieldOrder(5), QStringLiteral("99"));
    // Since the exchange was saved, position 0 already belongs to field 2, so this is the position
    // taken twice. The 99 above lies beyond the last field, number 29.
    again.save(settings::spotFieldOrder(6), QStringLiteral("0"));
    const SpotGridLayout odd = SpotGridLayout::load(again, width);
    // 40000 exceeds 32767, the largest signed 16-bit number, so field 3 falls back to its default
    // of 40; the text that is no number leaves field 4 at 50.
    QCOMPARE(odd.widths[3], 40);
    QCOMPARE(odd.widths[4], 50);
    std::vector<int> columns = odd.columnsLeftToRight();
    std::sort(columns.begin(), columns.end());
    for (int i = 0; i < SpotFieldCount; ++i)
        QCOMPARE(columns[size_t(i)], i);
}

void TestGridTexts::mainCaption()
{
    const QLocale en(QLocale::English, QLocale::UnitedStates);
    MainCaption caption;
    caption.version = QStringLiteral("1.2.3");
    caption.utcNow = QDateTime(QDate(2026, 12, 21), QTime(14, 31, 7), Qt::UTC);
    caption.errorLogPathname = QStringLiteral("/home/op/tb/ErrorLog.txt");
    // Unlike the grid's cells, the caption has a four-digit year and a colon in the time; the 7
    // seconds are dropped here too. With no log open it ends in the award note.
    QCOMPARE(caption.text(en), QStringLiteral("Tallyburn 1.2.3 @ 21-Dec-2026 14:31 Z (no award checking)"));
    caption.linkSuffix = MainCaption::linkSuffixFor(QStringLiteral("TLV,BRM"));
    caption.logOpen = true;
    caption.logSimpleName = QStringLiteral("Log.db");
    QCOMPARE(caption.text(en),
             QStringLiteral("Tallyburn 1.2.3 @ 21-Dec-2026 14:31 Z [TLV,BRM] (log: Log.db)"));
    // The error notice takes the place of the log's name although logOpen is still true; the link
    // suffix stays.
    caption.errorsLogged = true;
    QCOMPARE(caption.text(en),
             QStringLiteral("Tallyburn 1.2.3 @ 21-Dec-2026 14:31 Z [TLV,BRM] - see error log in "
                            "/home/op/tb/ErrorLog.txt"));
    QCOMPARE(MainCaption::linkSuffixFor(QString()), QString());
}

void TestGridTexts::needColoursLoadSaveReset()
{
    test::TempFolders folders;
    SettingsStore settings(folders.configRoot());
    SpotColors colors(settings);
    colors.loadSpotColors();
    QCOMPARE(colors.colors(), Defaults);
    QSignalSpy changed(&colors, &SpotColors::changed);
    colors.setSpotColor(0, Green);
    QCOMPARE(changed.count(), 1);
    colors.saveSpotColors();
    // The colour is stored as one decimal number with green in the second byte: 255 * 256 = 65280.
    // Pure green reads the same with red and blue exchanged, so this check does not fix their
    // order.
    QCOMPARE(settings.get(settings::spotPaneColor(0)), QStringLiteral("65280"));
    SpotColors reloaded(settings);
    reloaded.loadSpotColors();
    QCOMPARE(reloaded.spotColor(0), Green);
    reloaded.resetSpotColors();
    QCOMPARE(reloaded.colors(), Defaults);
}

void TestGridTexts::busyFlagRefusesASecondHold()
{
    BusyFlag flag;
    {
        // A hold lasts as long as its object, so it needs a name: an unnamed one would be released
        // at the end of the statement.
        const BusyFlag::Hold first(flag);
        QVERIFY(bool(first));
        const BusyFlag::Hold second(flag);
        QVERIFY(!second);
        QVERIFY(flag.isBusy());
    }
    // Both holds are gone here. The refused one must leave no trace, or the flag could not be
    // taken again below.
    QVERIFY(!flag.isBusy());
    const BusyFlag::Hold again(flag);
    QVERIFY(bool(again));
}

// No slot needs a widget or a screen, so a core application without a GUI is enough.
QTEST_GUILESS_MAIN(TestGridTexts)
#include "tst_gridtexts.moc"
