// What the band map decides without widgets: label stacking, the bands and their edges, the
// scale's step, fading by age and what a zoom or scroll leaves shown.
#include "cluster/parsing/BandModeTable.h"
#include "view/BandMapLayout.h"

#include <QRandomGenerator>
#include <QTest>

#include <algorithm>

using namespace tallyburn;
using Range = BandMapLayout::Range;

// Qt Test keeps table cells by meta type, so addColumn and QFETCH need both types declared. The
// macro has to stand at global scope, hence the full name in the second one.
Q_DECLARE_METATYPE(std::vector<double>)
Q_DECLARE_METATYPE(tallyburn::BandMapLayout::Range)

namespace {

// Absolute, and used for pixels as well as kHz. Exact comparison would fail on values such as
// 14010.4 - 14000, which is not exactly 0.4 in a double.
constexpr double Tolerance = 1e-6;

} // namespace

// Qt Test runs a slot once for each row that the slot of the same name ending in _data has filled
// in. A slot without such a table runs once.
class TestBandMapLayout : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void labelsStackWithoutOverlap_data();
    void labelsStackWithoutOverlap();
    void aDenseBandKeepsEveryLabelApart();
    void bandsFromTheFilterAndTheSettings_data();
    void bandsFromTheFilterAndTheSettings();
    void bandEdgesComeFromTheBandPlan();
    void scaleStep_data();
    void scaleStep();
    void fadingByAge_data();
    void fadingByAge();
    void zoomKeepsThePointerFrequencyInPlace_data();
    void zoomKeepsThePointerFrequencyInPlace();
    void scrollingStaysInsideTheBand();
};

void TestBandMapLayout::labelsStackWithoutOverlap_data()
{
    // Scale: 14,000 kHz at 0, 10 pixels a kHz; labels 10 pixels high; room from 0 to 1,000
    // unless said otherwise.
    QTest::addColumn<std::vector<double>>("kHz");
    QTest::addColumn<double>("bottom");
    QTest::addColumn<std::vector<double>>("labelY");
    QTest::newRow("none") << std::vector<double>{} << 1000.0 << std::vector<double>{};
    QTest::newRow("far apart: at their frequencies")
        << std::vector<double>{14010, 14020, 14030} << 1000.0 << std::vector<double>{100, 200, 300};
    QTest::newRow("just apart: untouched")
        << std::vector<double>{14010, 14011, 14012} << 1000.0 << std::vector<double>{100, 110, 120};
    // labelY is the middle of a label: two labels 10 high share the tick at 100, so their middles
    // lie 5 above and 5 below it.
    QTest::newRow("two on one frequency: around it")
        << std::vector<double>{14010, 14010} << 1000.0 << std::vector<double>{95, 105};
    QTest::newRow("three on one frequency")
        << std::vector<double>{14010, 14010, 14010} << 1000.0 << std::vector<double>{90, 100, 110};
    // The ticks are 100, 104 and 108, with their mean at 104. The three labels are centred on that
    // mean, and the fourth, far below, stays on its own tick.
    QTest::newRow("a crowd and one apart") << std::vector<double>{14010, 14010.4, 14010.8, 14020} << 1000.0
                                           << std::vector<double>{94, 104, 114, 200};
    // 100, 105, 112 wanted: the first two meet, then the third joins them.
    QTest::newRow("a crowd that grows")
        << std::vector<double>{14010, 14010.5, 14011.2} << 1000.0
        << std::vector<double>{95.0 + 2.0 / 3.0, 105.0 + 2.0 / 3.0, 115.0 + 2.0 / 3.0};
    // The ticks are at 0, but a middle cannot lie nearer to the edge than half a label, so the
    // first label stands at 5.
    QTest::newRow("a crowd at the top edge is pushed down")
        << std::vector<double>{14000, 14000, 14000} << 1000.0 << std::vector<double>{5, 15, 25};
    // The same rule at the lower edge: with the room ending at 200 the last middle is 195 and the
    // others stack upwards from it.
    QTest::newRow("a crowd at the bottom edge is pushed up")
        << std::vector<double>{14020, 14020, 14020} << 200.0 << std::vector<double>{175, 185, 195};
    // Four labels need 40 pixels and have 20. Keeping them apart wins over the lower edge: the
    // stack starts at the top and runs past the bottom.
    QTest::newRow("more than fit: from the top down")
        << std::vector<double>{14001, 14001, 14001, 14001} << 20.0 << std::vector<double>{5, 15, 25, 35};
}

void TestBandMapLayout::labelsStackWithoutOverlap()
{
    QFETCH(std::vector<double>, kHz);
    QFETCH(double, bottom);
    QFETCH(std::vector<double>, labelY);
    // After the frequencies come the kHz at the top, pixels per kHz, label height, and the upper
    // and lower edge of the room.
    const std::vector<BandMapLayout::Placed> placed =
        BandMapLayout::stackLabels(kHz, 14000, 10, 10, 0, bottom);
    // A failed QCOMPARE leaves the test, so the loop below can index kHz and labelY with the same
    // i.
    QCOMPARE(placed.size(), labelY.size());
    for (size_t i = 0; i < placed.size(); ++i) {
        // The tick stays at the true frequency however far its label was pushed.
        QVERIFY2(std::abs(placed[i].tickY - (kHz[i] - 14000) * 10) < Tolerance,
                 qPrintable(QString::number(i)));
        QVERIFY2(
            std::abs(placed[i].labelY - labelY[i]) < Tolerance,
            qPrintable(QStringLiteral("label %1 at %2, not %3").arg(i).arg(placed[i].labelY).arg(labelY[i])));
        if (i > 0)
            QVERIFY(placed[i].labelY - placed[i - 1].labelY >= 10 - Tolerance);
    }
}

void TestBandMapLayout::aDenseBandKeepsEveryLabelApart()
{
    // 400 calls spread over 20 kHz with crowds on a few frequencies, as in a contest: every
    // label lies a whole label height below the one before and in the order of the calls.
    QRandomGenerator random(18);
    std::vector<double> kHz;
    // Every seventh call, 58 of the 400, sits on 14,010 kHz, and their labels alone take 754
    // pixels. The others fall between 14,000 and 14,019.999.
    for (int i = 0; i < 400; ++i)
        kHz.push_back(i % 7 == 0 ? 14010.0 : 14000.0 + random.bounded(20000) / 1000.0);
    // The frequencies are handed over in ascending order, and the checks below compare neighbours
    // by index.
    std::sort(kHz.begin(), kHz.end());
    const double height = 13;
    // 20 kHz at 300 pixels each make the 6,000 pixels of room. The 400 labels need 5,200, so they
    // fit and both edges must hold.
    const std::vector<BandMapLayout::Placed> placed =
        BandMapLayout::stackLabels(kHz, 14000, 300, height, 0, 6000);
    QCOMPARE(placed.size(), kHz.size());
    double total = 0;
    for (size_t i = 1; i < placed.size(); ++i) {
        QVERIFY(placed[i].labelY - placed[i - 1].labelY >= height - Tolerance);
        // The shifts are summed with their sign, so labels pushed up cancel those pushed down.
        // Only a lean to one side makes the mean large.
        total += placed[i].labelY - placed[i].tickY;
    }
    QVERIFY(placed.front().labelY >= height / 2 - Tolerance);
    QVERIFY(placed.back().labelY <= 6000 - height / 2 + Tolerance);
    // Crowds spread both ways around their frequencies; pushing every label one way only
    // would leave them all far below.
    QVERIFY(std::abs(total) / double(placed.size()) < 5 * height);
}

void TestBandMapLayout::bandsFromTheFilterAndTheSettings_data()
{
    QTest::addColumn<QString>("saved");
    QTest::addColumn<QStringList>("expected"); // empty: follows the band filter
    QTest::newRow("nothing saved") << "" << QStringList();
    // The saved order does not count: 40m comes first because its frequency is lower.
    QTest::newRow("two bands in frequency order") << "20m,40m" << QStringList{"40m", "20m"};
    QTest::newRow("any case and blanks") << " 160M , 2m" << QStringList{"160m", "2m"};
    QTest::newRow("unknown bands left out") << "20m,11m,?" << QStringList{"20m"};
    // When no known name is left, the result is the same as with nothing saved, and the band
    // filter decides.
    QTest::newRow("only unknown bands") << "11m,?" << QStringList();
    QTest::newRow("60m between 80m and 40m") << "40m,60m,80m" << QStringList{"80m", "60m", "40m"};
}

void TestBandMapLayout::bandsFromTheFilterAndTheSettings()
{
    QFETCH(QString, saved);
    QFETCH(QStringList, expected);
    const std::optional<QStringList> bands = BandMapLayout::savedBands(saved);
    // value_or makes "no choice saved" and an empty list look alike, which is why the tables can
    // write both as an empty list.
    QCOMPARE(bands.value_or(QStringList()), expected);
    // Round trip: the text written for a choice must read back as the same choice.
    if (bands)
        QCOMPARE(BandMapLayout::savedBands(BandMapLayout::bandsText(*bands)), bands);

    // The band filter's boxes by number: "?" (0) never makes a column, 60m (17) sits by frequency.
    std::vector<bool> boxes(18, false);
    // The index is the band's number. By number the order would be 40m, 20m, 60m, while the result
    // expected below goes by frequency.
    boxes[0] = true;
    boxes[3] = true;  // 40m
    boxes[17] = true; // 60m
    boxes[5] = true;  // 20m
    QCOMPARE(BandMapLayout::checkedBands(boxes), (QStringList{"60m", "40m", "20m"}));
    // With all 18 boxes checked, box 0 still drops out, which leaves the 17 named bands.
    QCOMPARE(BandMapLayout::checkedBands(std::vector<bool>(18, true)), BandMapLayout::bandNames());
    QCOMPARE(BandMapLayout::bandNames().size(), 17);
}

void TestBandMapLayout::bandEdgesComeFromTheBandPlan()
{
    BandModeTable plan;
    // The 20m segments are out of order on purpose: the band's edges are the lowest start and the
    // highest end, 14,000 and 14,350, not those of the first or last line. "20M" in the plan also
    // has to match the "20m" asked for.
    plan.loadFromContent("14070,14112,RTTY,20M\n14000,14070,CW,20M\n14112,14350,USB,20M\n7000,7300,LSB,40M\n",
                         nullptr);
    const std::vector<BandMapLayout::Band> bands = BandMapLayout::bandsOf(plan, {"20m", "15m", "40m"});
    // The plan has no 15m: no column for it; the others in frequency order.
    QCOMPARE(bands.size(), size_t(2));
    QCOMPARE(bands[0], (BandMapLayout::Band{"40m", 7000, 7300}));
    QCOMPARE(bands[1], (BandMapLayout::Band{"20m", 14000, 14350}));
}

void TestBandMapLayout::scaleStep_data()
{
    QTest::addColumn<double>("pixelsPerKHz");
    QTest::addColumn<double>("step");
    // At 1.71 pixels a kHz a step of 10 gives 17 pixels, under the 30 asked for, and a step of 20
    // gives 34.
    QTest::newRow("a whole HF band in 600 px") << 600.0 / 350 << 20.0;
    // Exactly the least distance is enough, so the step does not grow to 2.
    QTest::newRow("one kHz is 30 px") << 30.0 << 1.0;
    QTest::newRow("one kHz is 7 px") << 7.0 << 5.0;
    QTest::newRow("zoomed right in") << 500.0 << 0.1;
    QTest::newRow("a microwave band") << 600.0 / 150000 << 10000.0;
}

void TestBandMapLayout::scaleStep()
{
    QFETCH(double, pixelsPerKHz);
    QFETCH(double, step);
    // The second argument is the least distance in pixels between two marks.
    QCOMPARE(BandMapLayout::scaleStep(pixelsPerKHz, 30), step);
}

void TestBandMapLayout::fadingByAge_data()
{
    QTest::addColumn<int>("ageSeconds"); // -1: unknown
    QTest::addColumn<int>("fadeMinutes");
    QTest::addColumn<double>("opacity");
    QTest::newRow("new") << 0 << 30 << 1.0;
    // Opacity falls in a straight line from 1 to FaintOpacity, so half the time gives the value
    // midway between the two.
    QTest::newRow("half way") << 15 * 60 << 30 << 0.625;
    QTest::newRow("faint at the fade time") << 30 * 60 << 30 << BandMapLayout::FaintOpacity;
    QTest::newRow("and faint after it") << 3 * 3600 << 30 << BandMapLayout::FaintOpacity;
    QTest::newRow("a shorter fade") << 5 * 60 << 10 << 0.625;
    // A negative age counts as new rather than going above full opacity.
    QTest::newRow("a clock behind the entry") << -60 << 30 << 1.0;
    // A fade time of 0 switches fading off, whatever the age.
    QTest::newRow("no fading") << 3 * 3600 << 0 << 1.0;
    QTest::newRow("unknown age") << -1 << 30 << BandMapLayout::FaintOpacity;
}

void TestBandMapLayout::fadingByAge()
{
    QFETCH(int, ageSeconds);
    QFETCH(int, fadeMinutes);
    QFETCH(double, opacity);
    // Only -1 stands for an unknown age. The row with -60 passes a real negative age.
    const std::optional<qint64> age =
        ageSeconds == -1 ? std::nullopt : std::optional<qint64>(qint64(ageSeconds));
    QCOMPARE(BandMapLayout::opacityOf(age, fadeMinutes), opacity);
}

void TestBandMapLayout::zoomKeepsThePointerFrequencyInPlace_data()
{
    QTest::addColumn<Range>("shown");
    QTest::addColumn<double>("anchor");
    QTest::addColumn<double>("factor");
    QTest::addColumn<Range>("expected");
    const Range band{14000, 14350};
    QTest::newRow("in around the middle") << band << 14175.0 << 2.0 << Range{14087.5, 14262.5};
    // The anchor keeps its share of the width: 25 kHz below and 75 above shrink by 4 to 6.25 and
    // 18.75.
    QTest::newRow("in around a quarter")
        << Range{14000, 14100} << 14025.0 << 4.0 << Range{14018.75, 14043.75};
    // The width would become 400 kHz, more than the band's 350, so the whole band is shown.
    QTest::newRow("out beyond the band edge stops at the edge")
        << Range{14000, 14100} << 14010.0 << 0.25 << Range{14000, 14350};
    // Around the anchor this would be 14,260 to 14,360. The range keeps its width of 100 and
    // slides down by 10, so here the anchor does move.
    QTest::newRow("out near the top edge slides into the band")
        << Range{14300, 14350} << 14340.0 << 0.5 << Range{14250, 14350};
    // A tenth of 4 kHz would be 0.4, so the width is held at 2, still around the anchor.
    QTest::newRow("no narrower than two kHz")
        << Range{14020, 14024} << 14022.0 << 10.0 << Range{14021, 14023};
}

void TestBandMapLayout::zoomKeepsThePointerFrequencyInPlace()
{
    QFETCH(Range, shown);
    QFETCH(double, anchor);
    QFETCH(double, factor);
    QFETCH(Range, expected);
    const Range zoomed = BandMapLayout::zoomedAround(shown, anchor, factor, Range{14000, 14350});
    QVERIFY2(std::abs(zoomed.lowKHz - expected.lowKHz) < Tolerance
                 && std::abs(zoomed.highKHz - expected.highKHz) < Tolerance,
             qPrintable(QStringLiteral("%1..%2").arg(zoomed.lowKHz).arg(zoomed.highKHz)));
}

void TestBandMapLayout::scrollingStaysInsideTheBand()
{
    const Range band{7000, 7300};
    // The brackets around each expected Range keep the macro from splitting it at its comma.
    QCOMPARE(BandMapLayout::scrolledBy({7100, 7150}, 20, band), (Range{7120, 7170}));
    // The shift is cut at the edge and not the range: it stays 50 kHz wide.
    QCOMPARE(BandMapLayout::scrolledBy({7100, 7150}, -500, band), (Range{7000, 7050}));
    QCOMPARE(BandMapLayout::scrolledBy({7100, 7150}, 500, band), (Range{7250, 7300}));
    // A range wider than the band (a plan that changed) becomes the band.
    QCOMPARE(BandMapLayout::scrolledBy({6900, 7400}, 0, band), band);
}

// The layout needs no widgets, so a core application without a display is enough. The moc file is
// included because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestBandMapLayout)
#include "tst_bandmaplayout.moc"
