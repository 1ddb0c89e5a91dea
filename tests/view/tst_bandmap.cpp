// The band map over a real session and its spot file, offscreen: calls at their frequencies
// from the grid's rows, stacking, a click that acts as a click on the grid row, the columns
// from the band filter or the operator's ticks, fading with age, the radio's line and zoom.
#include "MainWindowRun.h"
#include "ScriptedNode.h"

#include "app/ui/SessionWindows.h"
#include "cluster/ClusterSubsystem.h"
#include "config/SettingsKeys.h"
#include "config/SettingsStore.h"
#include "knowledge/log/LogDatabaseModule.h"
#include "spots/SpotStore.h"
#include "view/DisplayModel.h"
#include "view/FilterState.h"
#include "view/GridFilter.h"
#include "view/SpotColors.h"
#include "view/ui/BandMapView.h"
#include "view/ui/BandMapWindow.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QTableView>
#include <QTest>
#include <QWheelEvent>

#include <cmath>

using namespace tallyburn;
using test::MainWindowRun;
using Sibling = SiblingLinks::Sibling;

namespace {

// The time that spots entered with "1430" carry, one minute before the 14:31 at which the run's
// clock starts. Tests that set an age add it to this value.
const QDateTime SpotTime(QDate(2026, 12, 21), QTime(14, 30), Qt::UTC);

// A run with its main window and band map, the map shown.
struct BandMapRun {
    MainWindowRun run;
    // Built over the session, window and sibling links held in run, so it is declared after run
    // and released before it.
    std::unique_ptr<BandMapWindow> bandMap;

    explicit BandMapRun(const test::TempFolders& folders, const QByteArray& extraIni = {})
        : run(folders, extraIni)
    {
    }
    ~BandMapRun() { bandMap.reset(); }

    // With show false the map is made but stays hidden, which the restart test needs. False also
    // comes back when the shown map is not exposed in time.
    bool start(bool show = true, int clockIntervalMs = 60000)
    {
        if (!run.start(clockIntervalMs))
            return false;
        bandMap = sessionwindows::makeBandMapWindow(*run.session, *run.window, run.siblings);
        if (show) {
            bandMap->present();
            if (!QTest::qWaitForWindowExposed(bandMap.get()))
                return false;
        }
        return true;
    }
    // Valid only after start() has made the map.
    BandMapView& view() const { return *bandMap->view(); }
    std::vector<BandMapView::Call> callsOn(const QString& band) const
    {
        // Keeps the order in which the view lists its calls; the tests index the result as running
        // from low to high frequency within a band.
        std::vector<BandMapView::Call> calls;
        for (const BandMapView::Call& call : view().calls())
            if (call.band == band)
                calls.push_back(call);
        return calls;
    }
    std::optional<BandMapView::Call> call(const QString& callsign) const
    {
        // Returns a copy of the first match, so its label and rowId stay readable after the view
        // has changed. Empty when the callsign is not on the map.
        for (const BandMapView::Call& c : view().calls())
            if (c.callsign == callsign)
                return c;
        return std::nullopt;
    }
};

void keepBands(Session& session, const QStringList& bands)
{
    const FilterBoxSet& set = filterBoxSet(FilterKind::Band);
    // Every box is set, not just the listed ones, so a band missing from the list is unchecked.
    // The filter is rebuilt and applied once, after the whole set has been changed.
    for (int box = 0; box < set.boxCount(); ++box)
        session.filters().setChecked(FilterKind::Band, box, bands.contains(set.labels[box]));
    session.filters().rebuild(FilterKind::Band);
    session.gridFilter().apply();
}

bool labelsOverlap(const std::vector<BandMapView::Call>& calls)
{
    // Each pair is compared once. Two labels overlap only when their common area has both height
    // and width above the tolerance, so labels that merely touch, or cross by a rounding error, do
    // not count.
    for (size_t i = 0; i < calls.size(); ++i)
        for (size_t j = i + 1; j < calls.size(); ++j)
            if (calls[i].label.intersected(calls[j].label).height() > 1e-6
                && calls[i].label.intersected(calls[j].label).width() > 1e-6)
                return true;
    return false;
}

} // namespace

// Qt Test runs the private slots in this order and feeds callsFadeWithAge from the slot of the
// same name ending in _data. Every test makes its own folders and run, so none depends on what
// another left behind.
class TestBandMap : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void callsStandAtTheirFrequencies();
    void crowdedCallsAreStackedWithoutOverlap();
    void newEntriesReachAShownMap();
    void aLargeViewIsReadFromItsNewestRows();
    void aClickOnACallActsAsAClickOnItsRow();
    void columnsFollowTheBandFilterUntilTicked();
    void ticksAndPlaceOutlastARestart();
    void callsFadeWithAge_data();
    void callsFadeWithAge();
    void callsTakeTheNeedColours();
    void spotsFromANodeStandColouredByTheLog();
    void radioLineWhileTheLinkIsUp();
    void wheelZoomsAroundThePointer();
};

void TestBandMap::callsStandAtTheirFrequencies()
{
    // Declared before the run so that it is destroyed after it; the folders must still exist while
    // the session is being taken down.
    test::TempFolders folders;
    BandMapRun map(folders);
    QVERIFY(map.start());
    map.run.spot("QA1AA", "14300.0", "1430");
    map.run.spot("QB2BB", "14010.0", "1430");
    map.run.spot("QC3CC", "14150.0", "1430");
    map.run.spot("QD4DD", "7020.0", "1430");
    // Spots pass through the queue and reach the model while events are processed, so the row
    // count is awaited before the map is read.
    QTRY_COMPARE(map.run.session->displayModel().rowCount(), 4);

    const std::vector<BandMapView::Call> on20 = map.callsOn("20m");
    QCOMPARE(on20.size(), size_t(3));
    // The calls were entered as 14300, 14010 and 14150 kHz; they come back by frequency, not in
    // order of arrival.
    QCOMPARE(on20[0].callsign, QStringLiteral("QB2BB"));
    QCOMPARE(on20[1].callsign, QStringLiteral("QC3CC"));
    QCOMPARE(on20[2].callsign, QStringLiteral("QA1AA"));
    for (const BandMapView::Call& call : on20) {
        // Apart as they are, each label stands level with its own frequency.
        QCOMPARE(call.tickY, map.view().heightOf("20m", call.kHz).value());
        QVERIFY(std::abs(call.label.center().y() - call.tickY) < 1e-6);
        QVERIFY(map.view().columnRect("20m").contains(call.label.topLeft()));
    }
    // Heights grow downwards, so the lowest frequency stands at the top of the column.
    QVERIFY(on20[0].tickY < on20[1].tickY && on20[1].tickY < on20[2].tickY);
    // The 40m call is in the 40m column, left of 20m.
    const std::vector<BandMapView::Call> on40 = map.callsOn("40m");
    QCOMPARE(on40.size(), size_t(1));
    QCOMPARE(on40[0].callsign, QStringLiteral("QD4DD"));
    QVERIFY(map.view().columnRect("40m").right() <= map.view().columnRect("20m").left());
    // The scale runs over the whole band from the band plan.
    QCOMPARE(map.view().shownRange("20m"), (BandMapLayout::Range{14000, 14350}));
}

void TestBandMap::crowdedCallsAreStackedWithoutOverlap()
{
    test::TempFolders folders;
    BandMapRun map(folders);
    QVERIFY(map.start());
    // Eight calls within 1 kHz: far closer than a label's height on a whole-band scale.
    for (int i = 0; i < 8; ++i)
        map.run.spot(QStringLiteral("QA%1XY").arg(i), QStringLiteral("14175.%1").arg(i), "1430");
    QTRY_COMPARE(map.run.session->displayModel().rowCount(), 8);
    const std::vector<BandMapView::Call> calls = map.callsOn("20m");
    QCOMPARE(calls.size(), size_t(8));
    QVERIFY(!labelsOverlap(calls));
    // The middle of the crowd: the calls run from 14175.0 to 14175.7 kHz, and half of 0.7 is 0.35.
    const double tick = map.view().heightOf("20m", 14175.35).value();
    for (size_t i = 0; i < calls.size(); ++i) {
        QCOMPARE(calls[i].callsign, QStringLiteral("QA%1XY").arg(i));
        // Only the labels are moved by stacking. The tick stays at the call's true frequency,
        // however far its label has been pushed.
        QCOMPARE(calls[i].tickY, map.view().heightOf("20m", calls[i].kHz).value());
        if (i > 0)
            QVERIFY(calls[i].label.top() >= calls[i - 1].label.bottom() - 1e-6);
    }
    // Stacked around their frequencies: the crowd's middle is where the calls are.
    const double middle = (calls.front().label.top() + calls.back().label.bottom()) / 2;
    // One label's height is a tight limit here. If the first of eight equal labels stayed level
    // with the crowd and the rest were piled below it, the middle would be about 3.5 heights too
    // low.
    QVERIFY(std::abs(middle - tick) < calls[0].label.height());
}

void TestBandMap::newEntriesReachAShownMap()
{
    test::TempFolders folders;
    BandMapRun map(folders);
    QVERIFY(map.start());
    // One call is on the map before the bursts, so they have to join existing rows rather than
    // fill an empty view.
    map.run.spot("QA1AA", "14020.0", "1430");
    QTRY_VERIFY(map.call("QA1AA"));
    // Bursts of a drain pass each arrive as one ranged insertion.
    for (int burst = 0; burst < 2; ++burst) {
        // The first burst covers 14000.0 to 14149.0 kHz and the second 14150.0 to 14299.0, all
        // inside 20m. With QA1AA the rows come to 151 and then 301.
        for (int i = burst * 150; i < (burst + 1) * 150; ++i)
            map.run.spot(QStringLiteral("QB%1").arg(i), QString::number(14000.0 + i, 'f', 1), "1430");
        QTRY_COMPARE(map.run.session->displayModel().rowCount(), 151 + burst * 150);
    }
    QCOMPARE(map.callsOn("20m").size(), size_t(301));
    // A filter change replaces the rows: the map shows only what passes.
    map.run.session->filters().applyMain(FilterState::byCallsign("QA1AA"));
    // The map is read straight after this call without waiting, so the test also requires the new
    // rows to reach it before apply() returns.
    map.run.session->gridFilter().apply();
    QCOMPARE(map.view().calls().size(), size_t(1));
    QCOMPARE(map.view().calls()[0].callsign, QStringLiteral("QA1AA"));
}

void TestBandMap::aLargeViewIsReadFromItsNewestRows()
{
    test::TempFolders folders;
    BandMapRun map(folders);
    QVERIFY(map.start());
    // More entries than the map reads at once, the newest last, committed as one pass.
    SpotStore& store = map.run.session->spotStore();
    // The records go straight into the store, so that one commit delivers all of them instead of
    // many passes of the queue.
    QVERIFY(store.beginChange());
    for (int i = 0; i < 10050; ++i) {
        SpotRecord r;
        r.set(SpotField::Callsign, QStringLiteral("QA%1").arg(i));
        // Steps of 0.1 kHz that wrap after 3500 entries: i = 3499 gives 14349.9 and i = 3500 gives
        // 14000.0 again, so no entry leaves the 20m band.
        r.set(SpotField::Frequency, 14000.0 + (i % 3500) / 10.0);
        // Entry 0 is 10050 seconds older than SpotTime and entry 10049 one second older, so a
        // higher number always means a newer entry.
        const QDateTime last = SpotTime.addSecs(-10050 + i);
        r.set(SpotField::FirstTime, last);
        r.set(SpotField::LastTime, last);
        r.set(SpotField::SpotTime, last);
        r.set(SpotField::Band, QStringLiteral("20M"));
        r.set(SpotField::Mode, QStringLiteral("CW"));
        r.set(SpotField::Index, qint32(i + 1));
        QVERIFY(store.addEntry(r));
    }
    QVERIFY(store.commitChange());
    QCOMPARE(map.run.session->displayModel().rowCount(), 10050);
    const std::vector<BandMapView::Call> calls = map.view().calls();
    // Of 10050 entries the 50 oldest, QA0 to QA49, are left out, which makes QA50 the oldest call
    // on the map.
    QCOMPARE(calls.size(), size_t(10000));
    QVERIFY(map.call("QA10049"));
    QVERIFY(map.call("QA50"));
    QVERIFY(!map.call("QA49"));
    // Recorded after that, a call joins them.
    map.run.spot("QB1XY", "14020.0", "1430");
    QTRY_VERIFY(map.call("QB1XY"));
}

void TestBandMap::aClickOnACallActsAsAClickOnItsRow()
{
    test::TempFolders folders;
    BandMapRun map(folders);
    QVERIFY(map.start());
    map.run.window->show();
    // The click below needs a laid-out grid, because its position comes from the rectangle of a
    // visible cell.
    QVERIFY(QTest::qWaitForWindowExposed(map.run.window.get()));
    map.run.spot("QA1BC", "14195.0", "1430", "SSB");
    map.run.spot("QB2CD", "14025.0", "1430", "CW");
    map.run.spot("QC3DE", "14030.0", "1430", "CW");
    QTableView* grid = map.run.window->grid();
    QTRY_COMPARE(grid->model()->rowCount(), 3);
    map.run.siblings.setLinkUp(Sibling::Logger, true);

    // What a click on the grid row of QA1BC asks of the siblings.
    const DisplayModel& model = map.run.session->displayModel();
    // A copy taken before any click: both the row and the place clicked on the map later come from
    // it.
    const std::optional<BandMapView::Call> qa1bc = map.call("QA1BC");
    QVERIFY(qa1bc);
    const int qa1bcRow = model.rowOfRowId(qa1bc->rowId);
    // The row number found in displayModel() is used as it stands in the grid's model, so the two
    // must number their rows alike.
    const QRect rect = grid->visualRect(grid->model()->index(qa1bcRow, int(SpotField::Notes)));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, rect.center());
    const QStringList byGrid = map.run.siblings.sent;
    // The spot's mode is SSB, but the request names the sideband: 14195.0 goes out with USB.
    QCOMPARE(byGrid, QStringList({"freqmode   14195.0|USB", "newcallsign QA1BC"}));

    // The grid's current row moves elsewhere; then QA1BC is clicked on the map.
    map.run.find<QLineEdit>("callsignEdit")->clear();
    grid->setCurrentIndex(grid->model()->index(model.rowOfRowId(map.call("QC3DE")->rowId), 0));
    // Emptied after the current row has moved, so that nothing sent by the move itself is counted.
    // With the callsign field cleared too, what is checked next can only come from the click on
    // the map.
    map.run.siblings.sent.clear();
    QTest::mouseClick(&map.view(), Qt::LeftButton, {}, qa1bc->label.center().toPoint());
    QCOMPARE(map.run.siblings.sent, byGrid);
    QCOMPARE(grid->currentIndex().row(), qa1bcRow);
    QCOMPARE(map.run.find<QLineEdit>("callsignEdit")->text(), QStringLiteral("QA1BC"));

    // A click beside every call does nothing; the map still acts while the main window is
    // minimised, where the grid cannot be clicked.
    map.run.siblings.sent.clear();
    // The bottom left corner of the view, two pixels in from each edge, where no label stands.
    QTest::mouseClick(&map.view(), Qt::LeftButton, {}, QPoint(2, map.view().height() - 2));
    QVERIFY(map.run.siblings.sent.isEmpty());
    map.run.window->showMinimized();
    // Looked up again rather than kept from before, so that the click lands where the label is
    // now.
    const std::optional<BandMapView::Call> qb2cd = map.call("QB2CD");
    QTest::mouseClick(&map.view(), Qt::LeftButton, {}, qb2cd->label.center().toPoint());
    QCOMPARE(map.run.siblings.sent, QStringList({"freqmode   14025.0|CW", "newcallsign QB2CD"}));
}

void TestBandMap::columnsFollowTheBandFilterUntilTicked()
{
    test::TempFolders folders;
    BandMapRun map(folders);
    QVERIFY(map.start());
    // Every band box is checked in a new run: a column for every band of the plan.
    QCOMPARE(map.bandMap->bands().size(), 17);
    QCOMPARE(map.view().bands(), map.bandMap->bands());
    QVERIFY(map.bandMap->followsBandFilter());

    // Three boxes stay checked but only two columns follow, because "?" names no band of the plan.
    // The columns come out as 40m, 20m, not in the order given here.
    keepBands(*map.run.session, {"20m", "40m", "?"});
    QCOMPARE(map.bandMap->bands(), (QStringList{"40m", "20m"}));
    auto* menu = map.bandMap->findChild<QMenu*>("bandMenu");
    QVERIFY(menu);
    // Finds the entry by its text each time, so no QAction pointer is kept while the menu changes.
    // It returns null for an unknown text, and the callers use the result unchecked.
    const auto action = [menu](const QString& text) {
        for (QAction* a : menu->actions())
            if (a->text() == text)
                return a;
        // The cast is needed because both returns of the lambda must have the same type; a bare
        // nullptr would not compile.
        return static_cast<QAction*>(nullptr);
    };
    QVERIFY(action("20m")->isChecked() && !action("15m")->isChecked());
    QVERIFY(action("Follow Band Filter")->isChecked());

    // Ticking 15m in the menu keeps the columns as they are now, plus 15m.
    action("15m")->trigger();
    QCOMPARE(map.bandMap->bands(), (QStringList{"40m", "20m", "15m"}));
    QVERIFY(!map.bandMap->followsBandFilter());
    QVERIFY(!action("Follow Band Filter")->isChecked());
    // The setting holds the ticked bands in column order, joined by commas. It stays empty while
    // the columns follow the filter, as the end of this test checks.
    QCOMPARE(map.run.session->settings().get(settings::bandMapBands()), QStringLiteral("40m,20m,15m"));
    // With bands ticked the filter no longer moves the columns. The change is not lost, though:
    // once the map follows again, 10m is the column shown.
    keepBands(*map.run.session, {"10m"});
    QCOMPARE(map.bandMap->bands(), (QStringList{"40m", "20m", "15m"}));

    // The last band cannot be unticked.
    map.bandMap->tickBands({"20m"});
    // The untick is refused and the entry must also show its tick again, since triggering a
    // checkable action flips it first.
    action("20m")->trigger();
    QCOMPARE(map.bandMap->bands(), QStringList{"20m"});
    QVERIFY(action("20m")->isChecked());

    action("Follow Band Filter")->trigger();
    QVERIFY(map.bandMap->followsBandFilter());
    QCOMPARE(map.bandMap->bands(), QStringList{"10m"});
    QCOMPARE(map.run.session->settings().get(settings::bandMapBands()), QString());
}

void TestBandMap::ticksAndPlaceOutlastARestart()
{
    test::TempFolders folders;
    QSize size;
    {
        BandMapRun map(folders);
        QVERIFY(map.start());
        map.bandMap->tickBands({"17m", "80m"});
        map.bandMap->resize(333, 555);
        // Read back rather than taken as 333 by 555, because a window may limit the size it is
        // given.
        size = map.bandMap->size();
        map.run.window->close(); // the shutdown saves the place and that the map is open
    }
    {
        BandMapRun again(folders);
        // Left hidden, so that only showIfOpenLastRun() can bring the map up.
        QVERIFY(again.start(/*show=*/false));
        // Ticked as 17m, 80m in the first run and restored in column order.
        QCOMPARE(again.bandMap->bands(), (QStringList{"80m", "17m"}));
        QVERIFY(!again.bandMap->followsBandFilter());
        QVERIFY(!again.bandMap->isVisible());
        again.bandMap->showIfOpenLastRun();
        QVERIFY(again.bandMap->isVisible());
        QCOMPARE(again.bandMap->size(), size);
        // Closed by the operator: not shown in the next run.
        again.bandMap->close();
        // Comes after the map has been closed, so the state saved at shutdown is that of a closed
        // map.
        again.run.window->close();
    }
    BandMapRun third(folders);
    QVERIFY(third.start(/*show=*/false));
    third.bandMap->showIfOpenLastRun();
    QVERIFY(!third.bandMap->isVisible());
}

void TestBandMap::callsFadeWithAge_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<int>("ageSeconds");
    QTest::addColumn<double>("opacity");
    QTest::newRow("new") << QByteArray() << 0 << 1.0;
    // 15 of 30 minutes is half the fade, and 0.625 is the midpoint between 1 and 0.25. The row
    // with a 10 minute fade reaches the same value after 5 minutes.
    QTest::newRow("half of the default 30 minutes") << QByteArray() << 15 * 60 << 0.625;
    // 40 minutes is past the end of the fade, where the opacity stays at its lowest value instead
    // of falling further.
    QTest::newRow("faint after 30 minutes") << QByteArray() << 40 * 60 << BandMapLayout::FaintOpacity;
    QTest::newRow("a fade of 10 minutes") << QByteArray("[BandMap]\nFadeMinutes=10\n") << 5 * 60 << 0.625;
    // Text that is no number falls back to the default of 30 minutes, so 15 minutes give 0.625
    // again.
    QTest::newRow("a fade that is no number")
        << QByteArray("[BandMap]\nFadeMinutes=soon\n") << 15 * 60 << 0.625;
}

void TestBandMap::callsFadeWithAge()
{
    QFETCH(QByteArray, ini);
    QFETCH(int, ageSeconds);
    QFETCH(double, opacity);
    test::TempFolders folders;
    BandMapRun map(folders, ini);
    QVERIFY(map.start());
    map.run.spot("QA1AA", "14020.0", "1430");
    QTRY_VERIFY(map.call("QA1AA"));
    // Sets the age exactly: 900 seconds put the clock at 14:45 for a spot of 14:30. The map is
    // read at once, so the opacity has to come from the clock at the moment of reading.
    map.run.clock.set(SpotTime.addSecs(ageSeconds));
    const BandMapView::Call call = *map.call("QA1AA");
    QCOMPARE(call.opacity, opacity);
    // The tolerance allows for the rounding of alpha, which QColor stores as an integer.
    QVERIFY(std::abs(call.color.alphaF() - opacity) < 0.01);
}

void TestBandMap::callsTakeTheNeedColours()
{
    test::TempFolders folders;
    BandMapRun map(folders);
    QVERIFY(map.start());
    // The three entries differ only in the fifth value, CountryProgress: U here, then W, then F.
    // The different colours expected below therefore come from that field alone.
    test::addEntryWithNeed(*map.run.session, "QA1UN", 14010, {"N", "N", {}, {}, "U", {}, {}, "N"});
    ;
    test::addEntryWithNeed(*map.run.session, "QA1WK", 14020, {"N", "N", {}, {}, "W", {}, {}, "N"});
    ;
    test::addEntryWithNeed(*map.run.session, "QA1CF", 14030, {"N", "N", {}, {}, "F", {}, {}, "N"});
    ;
    QTRY_COMPARE(map.view().calls().size(), size_t(3));
    map.run.clock.set(SpotTime);
    const SpotColors& colors = map.run.session->spotColors();
    // Drops the alpha, so that fading with age cannot upset a comparison of colours.
    const auto rgb = [](const QColor& c) { return QColor(c.red(), c.green(), c.blue()); };
    const auto need = [&colors](int level) {
        const RgbColor c = colors.spotColor(level);
        return QColor(c.red, c.green, c.blue);
    };
    // U takes the colour of level 2 and W that of level 1, while F is drawn in plain black.
    QCOMPARE(rgb(map.call("QA1UN")->color), need(2));
    QCOMPARE(rgb(map.call("QA1WK")->color), need(1));
    QCOMPARE(rgb(map.call("QA1CF")->color), QColor(Qt::black));
}

void TestBandMap::spotsFromANodeStandColouredByTheLog()
{
    // The operator's log holds JA1XYZ confirmed on 20 m CW; ZS is an entity never worked.
    test::ScriptedNode node;
    test::TempFolders folders;
    // Written before the run is made, because MainWindowRun leaves an existing settings file
    // alone. The node already exists at this point, as its port number goes into the text.
    test::writeFile(folders.configRoot() + QStringLiteral("/Corvalet/Tallyburn.ini"),
                    "[General]\nCallsign=W1XYZ\nOperatorLocation=1\n[Cluster]\nClusterEnabled0=1\n"
                    "ClusterAutoConnect0=1\nClusterHost0=127.0.0.1\nClusterPort0="
                        + QByteArray::number(node.port()) + "\nIRCEnabled=0\n" + test::kEphemeralWebPortIni);
    const QString adif = folders.dir.path() + QStringLiteral("/export.adi");
    // The number in an ADIF tag is the length of its value, such as 6 for JA1XYZ, so a changed
    // value needs a changed number.
    test::writeFile(adif, "<ADIF_VER:5>3.1.4 <EOH>\n<call:6>JA1XYZ <band:3>20m <mode:2>CW "
                          "<qso_date:8>20250102 <LOTW_QSL_RCVD:1>Y <eor>\n");
    // The import is a process of its own over the same two folders. It must end before the session
    // starts, so that the session finds the log when it opens.
    QProcess import;
    import.start(QStringLiteral(TALLYBURN_EXECUTABLE),
                 {QStringLiteral("--import-adif"), adif, QStringLiteral("--home"), folders.home(),
                  QStringLiteral("--config-dir"), folders.configRoot()});
    QVERIFY(import.waitForFinished(30000));
    QVERIFY2(import.exitCode() == 0, import.readAllStandardError().constData());

    BandMapRun map(folders);
    // A clock interval of 100 ms instead of a minute, together with the short link interval set
    // next, lets the session dial the node well within the 15 seconds allowed.
    QVERIFY(map.start(true, 100));
    map.run.session->clusters().setLinkInterval(100);
    QVERIFY(map.run.session->log().isLogOpen());
    QTRY_COMPARE_WITH_TIMEOUT(node.connectionCount(), 1, 15000);
    // None of these lines names a band or a mode, so the band has to be worked out from the
    // frequency: 7012.0 puts ZS6DEF in the 40m column.
    node.send(0, "\r\nDX de K1ABC:     14025.0  JA1XYZ       cq                            1430Z\r\n"
                 "DX de K1ABC:     14010.0  ZS6ABC       up 1                          1430Z\r\n"
                 "DX de K1ABC:      7012.0  ZS6DEF                                     1430Z\r\n");
    QTRY_COMPARE(map.view().calls().size(), size_t(3));

    // At their frequencies, in their bands' columns.
    const std::vector<BandMapView::Call> twenty = map.callsOn(QStringLiteral("20m"));
    QCOMPARE(twenty.size(), size_t(2));
    QVERIFY(map.call("ZS6DEF") && map.call("ZS6DEF")->band == QStringLiteral("40m"));
    for (const BandMapView::Call& call : twenty)
        QCOMPARE(call.tickY, map.view().heightOf("20m", call.kHz).value());
    QCOMPARE(map.call("ZS6ABC")->kHz, 14010.0);
    QVERIFY(map.call("ZS6ABC")->tickY < map.call("JA1XYZ")->tickY); // the scale runs down the column

    // Coloured as the grid colours their rows: the confirmed station plain, the new entity in
    // the need colour of a country never worked.
    const SpotColors& colors = map.run.session->spotColors();
    const auto rgb = [](const QColor& c) { return QColor(c.red(), c.green(), c.blue()); };
    // Level 2 is the colour that callsTakeTheNeedColours expects for U.
    const RgbColor never = colors.spotColor(2);
    QCOMPARE(rgb(map.call("ZS6ABC")->color), QColor(never.red, never.green, never.blue));
    QCOMPARE(rgb(map.call("ZS6DEF")->color), QColor(never.red, never.green, never.blue));
    QCOMPARE(rgb(map.call("JA1XYZ")->color), QColor(Qt::black));
    QAbstractItemModel* grid = map.run.window->grid()->model();
    const DisplayModel& model = map.run.session->displayModel();
    for (const char* callsign : {"JA1XYZ", "ZS6ABC"}) {
        const int row = model.rowOfRowId(map.call(QString::fromLatin1(callsign))->rowId);
        // A row without a foreground colour gives an invalid QColor, which reads as 0, 0, 0 and so
        // still compares equal to black.
        const QColor shown = grid->index(row, 0).data(Qt::ForegroundRole).value<QColor>();
        QCOMPARE(rgb(map.call(QString::fromLatin1(callsign))->color), rgb(shown));
    }
}

void TestBandMap::radioLineWhileTheLinkIsUp()
{
    test::TempFolders folders;
    BandMapRun map(folders);
    QVERIFY(map.start());
    // No line before the link is up, although the 20m and 40m columns are already there.
    QVERIFY(!map.view().radioLine());
    map.run.siblings.setLinkUp(Sibling::TransceiverControl, true);
    map.run.siblings.setReadout("14030.5", "CW");
    const auto line = map.view().radioLine();
    QVERIFY(line);
    // The line is a pair: the band whose column it crosses, and its height there on the same scale
    // as the calls.
    QCOMPARE(line->first, QStringLiteral("20m"));
    QCOMPARE(line->second, map.view().heightOf("20m", 14030.5).value());
    // A frequency outside every column, and a link that goes down, leave no line.
    map.run.siblings.setReadout("27555.0", "USB");
    QVERIFY(!map.view().radioLine());
    map.run.siblings.setReadout("7010.0", "CW");
    QCOMPARE(map.view().radioLine()->first, QStringLiteral("40m"));
    // The last readout, 7010.0, still lies inside the 40m column, so it is the lost link alone
    // that removes the line.
    map.run.siblings.setLinkUp(Sibling::TransceiverControl, false);
    QVERIFY(!map.view().radioLine());
}

void TestBandMap::wheelZoomsAroundThePointer()
{
    test::TempFolders folders;
    BandMapRun map(folders);
    QVERIFY(map.start());
    // Two columns, one to zoom and one to show that it is left alone.
    map.bandMap->tickBands({"20m", "40m"});
    BandMapView& view = map.view();
    const QRectF column = view.columnRect("20m");
    const double y = view.heightOf("20m", 14070).value();
    const QPointF at(column.center().x(), y);
    const auto wheel = [&view, at](int notches, Qt::KeyboardModifiers modifiers = {}) {
        // One notch is 120 units of angle, positive for zooming in. sendEvent() delivers the event
        // before it returns, so the view can be read directly afterwards.
        QWheelEvent event(at, view.mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                          modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&view, &event);
    };
    wheel(3);
    const BandMapLayout::Range zoomed = *view.shownRange("20m");
    // The whole band spans 350 kHz, so three notches must bring it below about 184 kHz, close to
    // half or less.
    QVERIFY(zoomed.span() < 350.0 / 1.9);
    // The frequency under the pointer stays under it.
    QVERIFY(std::abs(view.heightOf("20m", 14070).value() - y) < 1e-6);
    // Each column zooms on its own.
    QCOMPARE(view.shownRange("40m"), (BandMapLayout::Range{7000, 7300}));
    // With Shift the wheel scrolls: up shows lower frequencies.
    wheel(1, Qt::ShiftModifier);
    // There is room to scroll: 14070 lies a fifth of the way down the band, so a span under 184
    // kHz around it starts above 14033, not at the band edge.
    QVERIFY(view.shownRange("20m")->lowKHz < zoomed.lowKHz);
    QCOMPARE(view.shownRange("20m")->span(), zoomed.span());
    // Zoomed right out it is the whole band again.
    wheel(-40);
    // Far more notches than were zoomed in. The range stops at the band edges, and the scrolling
    // done before leaves no offset.
    QCOMPARE(view.shownRange("20m"), (BandMapLayout::Range{14000, 14350}));
}

// Makes a main() with a QApplication, which the windows need. The moc output is included below
// because the Q_OBJECT class is declared in this source file itself.
QTEST_MAIN(TestBandMap)
#include "tst_bandmap.moc"
