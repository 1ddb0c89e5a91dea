// The band, mode and origin filter windows over a running session: their controls, what a
// click does to the grid, the ignore flag, the group buttons, and what is kept across runs.
#include "GuiSessionFixture.h"

#include "app/ui/SessionWindows.h"
#include "config/SettingsStore.h"
#include "view/DisplayModel.h"
#include "view/FilterState.h"
#include "view/ui/FilterWindow.h"
#include "view/ui/FilterWindows.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

using namespace tallyburn;

// Test data columns hold their values through Qt's meta-type system, which is why the enum is
// declared to it. The macro has to stand outside any namespace, hence the full name.
Q_DECLARE_METATYPE(tallyburn::FilterKind)

namespace {

// The default is an empty string, so a key that was never written reads as empty.
// shutdownClosesTheWindows() relies on that to tell that a position was saved.
QString windowsSetting(Session& session, const QString& key)
{
    return session.settings().get(QStringLiteral("Tallyburn"), QStringLiteral("Windows"), key, QString());
}

// Three spots: 20m CW from Europe, 40m SSB from the North American East, 160m CW from Asia.
void recordThreeSpots(test::GuiSessionFixture& f)
{
    // Bands and areas all differ while two spots share CW, so switching one box off leaves a known
    // set. The spots may not reach the grid at once: callers wait with QTRY_COMPARE for three rows
    // before they touch a filter.
    f.spot(QStringLiteral("QA1AA"), QStringLiteral("14025.0"), QStringLiteral("20M"), QStringLiteral("CW"),
           QStringLiteral("EU"));
    f.spot(QStringLiteral("QA2BB"), QStringLiteral("7150.0"), QStringLiteral("40M"), QStringLiteral("SSB"),
           QStringLiteral("NA-E"));
    f.spot(QStringLiteral("QA3CC"), QStringLiteral("1825.0"), QStringLiteral("160M"), QStringLiteral("CW"),
           QStringLiteral("AS"));
}

} // namespace

// Each test has its own session. The order of the locals matters: fixture, parent widget, then
// windows, so that on leaving scope the windows go first, before the parent and the session they
// were made from. The session is started before the windows are made.
class TestFilterWindows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void boxesLabelsExplanationsAndOrder_data();
    void boxesLabelsExplanationsAndOrder();
    void bandAndOriginWindowsHaveAFixedBorderWithoutMaximise();
    void groupButtonsCarryTheirCaptionsAndExplanations();
    void clickingABoxAppliesThatWindowsFilter_data();
    void clickingABoxAppliesThatWindowsFilter();
    void clickedBoxGetsTheFocus();
    void ignoreFlagSuppressesClicks();
    void groupButtonsSetTheBoxesAndApplyOnce();
    void modeAndOriginGroupButtons();
    void boxesPersistAcrossARestart();
    void closeBoxHidesAndKeepsThePosition();
    void anOutOfSightPositionIsBroughtBack();
    void eachWindowKeepsItsPlaceUnderItsOwnKeys_data();
    void eachWindowKeepsItsPlaceUnderItsOwnKeys();
    void showFilterWindowShowsItInNormalState();
    void shutdownClosesTheWindows();
};

// Labels are listed as they stand on screen, not by box number, so '?' comes last although it is
// box 0. An explanation entry is a box number, a colon and the expected tooltip; "4:" expects an
// empty one.
void TestFilterWindows::boxesLabelsExplanationsAndOrder_data()
{
    QTest::addColumn<FilterKind>("kind");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("labelsLeftToRight");
    QTest::addColumn<QStringList>("someExplanations"); // box: text
    QTest::newRow("band") << FilterKind::Band << QStringLiteral("Tallyburn Band Filter")
                          << QStringList{"160m", "80m", "60m", "40m",   "30m",  "20m",  "17m",  "15m",  "12m",
                                         "10m",  "6m",  "2m",  "1.25m", "70cm", "33cm", "23cm", "12cm", "?"}
                          << QStringList{"0:check to show spots whose band is unknown",
                                         "1:check to show 160m spots",
                                         "2:check to show  80m spots",
                                         "12:check to show 1.25m spots",
                                         "16:check to show 12cm spots",
                                         "17:check to show 60m spots"};
    QTest::newRow("mode") << FilterKind::Mode << QStringLiteral("Tallyburn Mode Filter")
                          << QStringList{"SSB", "AM", "FM", "CW", "RTTY", "PSK", "MFSK", "HELL", "SSTV", "?"}
                          << QStringList{"0:", "4:"};
    QTest::newRow("origin") << FilterKind::Origin << QStringLiteral("Tallyburn Origin Filter")
                            << QStringList{"NA-E", "NA-M", "NA-W", "SA", "EU", "AF", "AS", "OC", "?"}
                            << QStringList{"0:check to show spots from unknown locations",
                                           "1:check to show spots from the North American East",
                                           "2:check to show spots from the North American Midwest",
                                           "3:check to show spots from the North American West",
                                           "4:check to show spots from South America",
                                           "5:check to show spots from Europe",
                                           "6:check to show spots from Africa",
                                           "7:check to show spots from Asia",
                                           "8:check to show spots from Oceania"};
}

void TestFilterWindows::boxesLabelsExplanationsAndOrder()
{
    QFETCH(FilterKind, kind);
    QFETCH(QString, title);
    QFETCH(QStringList, labelsLeftToRight);
    QFETCH(QStringList, someExplanations);
    test::GuiSessionFixture f;
    QVERIFY(f.session->start());
    QWidget main;
    const auto ownedWindows = sessionwindows::makeFilterWindows(*f.session, &main);
    FilterWindows& windows = *ownedWindows;
    FilterWindow& w = windows.window(kind);
    QCOMPARE(w.windowTitle(), title);
    QVERIFY(!w.isVisible()); // loaded hidden
    // The layout gives the boxes and labels their final places when the window is shown, so
    // geometry is read only after exposure.
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));

    const QString boxName = w.boxSet().boxName;
    const QString labelName = w.boxSet().labelName;
    // The boxes share one object name and the labels another. Counting by name therefore also
    // catches an extra box that the loop below, which goes by number, would miss.
    QCOMPARE(w.findChildren<QCheckBox*>(boxName).size(), labelsLeftToRight.size());
    QCOMPARE(w.findChildren<QLabel*>(labelName).size(), labelsLeftToRight.size());

    // Left to right by position on the screen, and each label under its own box.
    QList<QPair<int, QString>> byX;
    for (int i = 0; i < labelsLeftToRight.size(); ++i) {
        QCheckBox* box = w.box(i);
        QLabel* label = w.label(i);
        QVERIFY(box && label);
        QVERIFY2(box->isChecked(), qPrintable(QString::number(i)));
        // The label must lie below its box and span the box's middle. geometry() is relative to
        // the parent widget, so the comparison holds only while both have the same parent.
        QVERIFY(label->geometry().top() >= box->geometry().bottom());
        QVERIFY(label->geometry().left() <= box->geometry().center().x());
        QVERIFY(label->geometry().right() >= box->geometry().center().x());
        // mapTo() gives the place within the window, whatever container the box sits in. Pairs
        // sort by x first, which puts the label texts in screen order.
        byX << qMakePair(box->mapTo(&w, QPoint(0, 0)).x(), label->text());
    }
    std::sort(byX.begin(), byX.end());
    QStringList order;
    for (const auto& [x, text] : byX)
        order << text;
    QCOMPARE(order, labelsLeftToRight);

    for (const QString& entry : someExplanations) {
        // Splits at the first colon: "12:check to show 1.25m spots" gives box 12 and the rest as
        // tooltip.
        const int colon = entry.indexOf(u':');
        const int box = entry.left(colon).toInt();
        QCOMPARE(w.box(box)->toolTip(), entry.mid(colon + 1));
    }
}

void TestFilterWindows::bandAndOriginWindowsHaveAFixedBorderWithoutMaximise()
{
    test::GuiSessionFixture f;
    QVERIFY(f.session->start());
    QWidget main;
    const auto ownedWindows = sessionwindows::makeFilterWindows(*f.session, &main);
    FilterWindows& windows = *ownedWindows;
    for (FilterKind kind : {FilterKind::Band, FilterKind::Origin}) {
        FilterWindow& w = windows.window(kind);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(!(w.windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(w.windowFlags() & Qt::WindowCloseButtonHint);
        // Equal minimum and maximum sizes are what stops the user from resizing the window.
        QCOMPARE(w.minimumSize(), w.maximumSize());
    }
    QVERIFY(windows.mode().windowFlags() & Qt::WindowMaximizeButtonHint);
}

void TestFilterWindows::groupButtonsCarryTheirCaptionsAndExplanations()
{
    test::GuiSessionFixture f;
    QVERIFY(f.session->start());
    QWidget main;
    const auto ownedWindows = sessionwindows::makeFilterWindows(*f.session, &main);
    FilterWindows& windows = *ownedWindows;
    // Each row holds window name, button name, caption and tooltip. Tooltips are compared exactly,
    // including the double space in some band texts and the empty texts of the mode buttons.
    const QList<QStringList> expected{
        {"bandFilterWindow", "noBandButton", "None", "click to show spots on no bands"},
        {"bandFilterWindow", "topBandButton", "Top", "click to show 160m spots"},
        {"bandFilterWindow", "lowBandButton", "Low", "click to show 80m, 60m, and 40m spots"},
        {"bandFilterWindow", "triBandButton", "Tri", "click to show  20m, 15m, and 10m spots"},
        {"bandFilterWindow", "warcBandButton", "Warc", "click to show  30m, 17m, and 12m spots"},
        {"bandFilterWindow", "vhfBandButton", "VHF", "click to show  6m, 2m, and 1.25m spots"},
        {"bandFilterWindow", "uhfBandButton", "UHF", "click to show 70cm, 33cm, and 23cm spots"},
        {"bandFilterWindow", "microBandButton", "Micro", "click to show 12cm spots"},
        {"bandFilterWindow", "allBandButton", "All", "click to show spots on all bands"},
        {"modeFilterWindow", "noModeButton", "None", ""},
        {"modeFilterWindow", "allModeButton", "All", ""},
        {"originFilterWindow", "noAreaButton", "None", "click to show spots from no locations"},
        {"originFilterWindow", "allAreaButton", "All", "click to show spots from all locations"},
    };
    for (const QStringList& row : expected) {
        // A name that is neither band nor mode falls through to origin; the objectName comparison
        // below catches a misspelt row.
        FilterWindow* w = row[0] == QLatin1String("bandFilterWindow")   ? &windows.band()
                          : row[0] == QLatin1String("modeFilterWindow") ? &windows.mode()
                                                                        : &windows.origin();
        QCOMPARE(w->objectName(), row[0]);
        auto* button = w->findChild<QPushButton*>(row[1]);
        QVERIFY2(button, qPrintable(row[1]));
        QCOMPARE(button->text(), row[2]);
        QCOMPARE(button->toolTip(), row[3]);
    }
}

void TestFilterWindows::clickingABoxAppliesThatWindowsFilter_data()
{
    QTest::addColumn<FilterKind>("kind");
    QTest::addColumn<int>("box");
    QTest::addColumn<QString>("remaining"); // callsigns the grid still shows
    QTest::addColumn<QString>("caption");
    // QA2BB is the 40m spot, so unchecking box 3 leaves the other two. Box 4 (CW) takes away QA1AA
    // and QA3CC, and box 5 (EU) takes away QA1AA.
    QTest::newRow("40m off") << FilterKind::Band << 3 << QStringLiteral("QA1AA QA3CC")
                             << QStringLiteral("Filter: Band");
    QTest::newRow("CW off") << FilterKind::Mode << 4 << QStringLiteral("QA2BB")
                            << QStringLiteral("Filter: Mode");
    QTest::newRow("EU off") << FilterKind::Origin << 5 << QStringLiteral("QA2BB QA3CC")
                            << QStringLiteral("Filter: Origin");
}

void TestFilterWindows::clickingABoxAppliesThatWindowsFilter()
{
    QFETCH(FilterKind, kind);
    QFETCH(int, box);
    QFETCH(QString, remaining);
    QFETCH(QString, caption);
    test::GuiSessionFixture f;
    QVERIFY(f.session->start());
    recordThreeSpots(f);
    DisplayModel& model = f.session->displayModel();
    QTRY_COMPARE(model.rowCount(), 3);

    QWidget main;
    const auto ownedWindows = sessionwindows::makeFilterWindows(*f.session, &main);
    FilterWindows& windows = *ownedWindows;
    QSignalSpy applied(&windows, &FilterWindows::filterApplied);
    FilterWindow& w = windows.window(kind);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCheckBox* target = w.box(box);
    // Sends a press and release at the middle of the box, so the whole path from mouse to grid is
    // covered. The window has to be on screen first.
    QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
    QVERIFY(!target->isChecked());

    QStringList shown;
    for (int row = 0; row < model.rowCount(); ++row)
        shown << model.recordAt(row)->text(SpotField::Callsign);
    // The order of rows in the grid is not part of this test, so the callsigns are sorted before
    // they are compared.
    shown.sort();
    QCOMPARE(shown.join(u' '), remaining);
    // One click, one signal. Its argument is the caption, and the session's own filter state must
    // agree with it.
    QCOMPARE(applied.count(), 1);
    QCOMPARE(applied.at(0).at(0).toString(), caption);
    QCOMPARE(f.session->filters().caption(), caption);

    // Checking it again shows everything and names no filter.
    QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
    // Compared without waiting: the filter has to be applied by the time the click returns.
    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(applied.last().at(0).toString(), QStringLiteral("Filter: All"));
}

void TestFilterWindows::clickedBoxGetsTheFocus()
{
    test::GuiSessionFixture f;
    QVERIFY(f.session->start());
    QWidget main;
    const auto ownedWindows = sessionwindows::makeFilterWindows(*f.session, &main);
    FilterWindows& windows = *ownedWindows;
    windows.showFilterWindow(FilterKind::Band);
    // focusWidget() looks at the active window, so being merely visible is not enough here.
    QVERIFY(QTest::qWaitForWindowActive(&windows.band()));
    QCheckBox* box = windows.band().box(9);
    box->setFocusPolicy(Qt::TabFocus); // a mouse click alone would not move the focus to it
    // Rules out that the box had the focus from the start, which would make the last check pass
    // for nothing.
    QCOMPARE(QApplication::focusWidget() == box, false);
    // click() sends no mouse event and moves no focus by itself. If the box has the focus
    // afterwards, the window's handling of the click put it there.
    box->click();
    QCOMPARE(QApplication::focusWidget(), box);
}

void TestFilterWindows::ignoreFlagSuppressesClicks()
{
    test::GuiSessionFixture f;
    QVERIFY(f.session->start());
    recordThreeSpots(f);
    QTRY_COMPARE(f.session->displayModel().rowCount(), 3);
    QWidget main;
    const auto ownedWindows = sessionwindows::makeFilterWindows(*f.session, &main);
    FilterWindows& windows = *ownedWindows;
    QSignalSpy applied(&windows, &FilterWindows::filterApplied);
    FilterWindow& band = windows.band();
    QVERIFY(!band.ignoreClicks()); // cleared once the filters are loaded

    band.setIgnoreClicks(true);
    QVERIFY(band.ignoreClicks());
    // With the flag set the click still changes the box and its stored state, but no part is
    // rebuilt, so grid, signal count and expression stay as they were.
    band.box(5)->click();
    QCOMPARE(applied.count(), 0);
    QCOMPARE(f.session->displayModel().rowCount(), 3);
    QCOMPARE(f.session->filters().part(FilterKind::Band).expression, QStringLiteral("TRUE"));
    // What the window shows is still what SaveFilters writes.
    QVERIFY(!f.session->filters().isChecked(FilterKind::Band, 5));

    band.setIgnoreClicks(false);
    // The rebuild reads the current state of all band boxes, so the suppressed change to box 5
    // takes effect here too. With 20m and 40m both off, just the 160m spot is left.
    band.box(3)->click();
    QCOMPARE(applied.count(), 1);
    QCOMPARE(f.session->displayModel().rowCount(), 1); // neither 20m nor 40m

    FilterWindow& mode = windows.mode();
    mode.setIgnoreClicks(true);
    QVERIFY(mode.ignoreClicks());
    FilterWindow& origin = windows.origin();
    // Each window has a flag of its own: the band flag is off at this point, yet the origin click
    // adds no signal and the count stays 1.
    origin.setIgnoreClicks(true);
    QVERIFY(origin.ignoreClicks());
    origin.box(7)->click();
    QCOMPARE(applied.count(), 1);
}

void TestFilterWindows::groupButtonsSetTheBoxesAndApplyOnce()
{
    test::GuiSessionFixture f;
    QVERIFY(f.session->start());
    recordThreeSpots(f);
    QTRY_COMPARE(f.session->displayModel().rowCount(), 3);
    QWidget main;
    const auto ownedWindows = sessionwindows::makeFilterWindows(*f.session, &main);
    FilterWindows& windows = *ownedWindows;
    QSignalSpy applied(&windows, &FilterWindows::filterApplied);
    FilterWindow& band = windows.band();
    FilterState& filters = f.session->filters();

    // Eighteen boxes change but filterApplied comes once; a signal for each box would filter the
    // grid again and again.
    band.findChild<QPushButton*>(QStringLiteral("noBandButton"))->click();
    QCOMPARE(applied.count(), 1);
    for (int i = 0; i < 18; ++i)
        QVERIFY(!band.box(i)->isChecked());
    QCOMPARE(filters.part(FilterKind::Band).expression, QStringLiteral("FALSE"));
    QCOMPARE(f.session->displayModel().rowCount(), 0);
    QCOMPARE(applied.last().at(0).toString(), QStringLiteral("Filter: Band"));
    // A flag left set by the button would make the next single click do nothing.
    QVERIFY(!band.ignoreClicks());

    band.box(5)->click(); // only 20m
    QCOMPARE(f.session->displayModel().rowCount(), 1);
    // Adds 160m to the 20m already checked and touches no other box, so the grid goes from one
    // spot to two.
    band.findChild<QPushButton*>(QStringLiteral("topBandButton"))->click();
    QVERIFY(band.box(1)->isChecked());
    QVERIFY(band.box(5)->isChecked());
    QVERIFY(!band.box(3)->isChecked());
    QCOMPARE(filters.part(FilterKind::Band).expression,
             QStringLiteral("((BAND = '160M') OR (BAND = '20M'))"));
    QCOMPARE(f.session->displayModel().rowCount(), 2);

    applied.clear();
    band.findChild<QPushButton*>(QStringLiteral("allBandButton"))->click();
    QCOMPARE(applied.count(), 1);
    for (int i = 0; i < 18; ++i)
        QVERIFY(band.box(i)->isChecked());
    QCOMPARE(filters.part(FilterKind::Band).expression, QStringLiteral("TRUE"));
    QCOMPARE(filters.combinedExpression(), QStringLiteral("TRUE AND TRUE AND TRUE"));
    QCOMPARE(applied.last().at(0).toString(), QStringLiteral("Filter: All"));
    QCOMPARE(f.session->displayModel().rowCount(), 3);

    // The group buttons add, so None has to come first; otherwise Tri would leave the boxes
    // checked by All as they were.
    band.findChild<QPushButton*>(QStringLiteral("noBandButton"))->click();
    band.findChild<QPushButton*>(QStringLiteral("triBandButton"))->click();
    QCOMPARE(filters.part(FilterKind::Band).expression,
             QStringLiteral("((BAND = '20M') OR (BAND = '15M') OR (BAND = '10M'))"));

    // The Call filter and a band filter combine, and the caption names both.
    filters.applyMain(FilterState::byCallsign(QStringLiteral("qa1aa")));
    // Unchecks 15m, which rebuilds the band part and applies it with the call set above. The call
    // was given in lower case: the label shows it in capitals and the search still finds QA1AA, on
    // 20m, one of the two bands left.
    band.box(7)->click();
    QCOMPARE(applied.last().at(0).toString(), QStringLiteral("Filter: Band and [Call=QA1AA]"));
    QCOMPARE(f.session->displayModel().rowCount(), 1);
}

void TestFilterWindows::modeAndOriginGroupButtons()
{
    test::GuiSessionFixture f;
    QVERIFY(f.session->start());
    recordThreeSpots(f);
    QTRY_COMPARE(f.session->displayModel().rowCount(), 3);
    QWidget main;
    const auto ownedWindows = sessionwindows::makeFilterWindows(*f.session, &main);
    FilterWindows& windows = *ownedWindows;
    FilterState& filters = f.session->filters();

    // A part that is FALSE empties the grid whatever the other two parts say, because the parts
    // are joined with AND.
    windows.mode().findChild<QPushButton*>(QStringLiteral("noModeButton"))->click();
    QCOMPARE(filters.part(FilterKind::Mode).expression, QStringLiteral("FALSE"));
    QCOMPARE(f.session->displayModel().rowCount(), 0);
    windows.mode().findChild<QPushButton*>(QStringLiteral("allModeButton"))->click();
    QCOMPARE(filters.part(FilterKind::Mode).expression, QStringLiteral("TRUE"));

    windows.origin().findChild<QPushButton*>(QStringLiteral("noAreaButton"))->click();
    QCOMPARE(filters.caption(), QStringLiteral("Filter: Origin"));
    windows.origin().box(7)->click(); // Asia
    QCOMPARE(filters.part(FilterKind::Origin).expression, QStringLiteral("((AS = 'Y'))"));
    QCOMPARE(f.session->displayModel().rowCount(), 1);
    windows.origin().findChild<QPushButton*>(QStringLiteral("allAreaButton"))->click();
    QCOMPARE(f.session->displayModel().rowCount(), 3);
    QCOMPARE(filters.caption(), QStringLiteral("Filter: All"));
}

void TestFilterWindows::boxesPersistAcrossARestart()
{
    test::GuiSessionFixture f;
    QVERIFY(f.session->start());
    {
        // The inner block destroys these windows before the session they were made from is
        // restarted.
        QWidget main;
        const auto ownedWindows = sessionwindows::makeFilterWindows(*f.session, &main);
        FilterWindows& windows = *ownedWindows;
        // All three boxes start checked, so these clicks clear 40m, the unknown mode and Oceania.
        windows.band().box(3)->click();
        windows.mode().box(0)->click();
        windows.origin().box(8)->click();
        f.session->shutdown(); // SaveFilters
    }
    QCOMPARE(f.session->settings().get(QStringLiteral("Tallyburn"), QStringLiteral("Spot"),
                                       QStringLiteral("BandFilter3"), QString()),
             QStringLiteral("0"));
    // Untouched boxes are written too, as 1, not just the ones that differ from the default.
    QCOMPARE(f.session->settings().get(QStringLiteral("Tallyburn"), QStringLiteral("Spot"),
                                       QStringLiteral("BandFilter4"), QString()),
             QStringLiteral("1"));

    f.restart();
    QVERIFY(f.session->start()); // LoadFilters
    QWidget main;
    const auto ownedWindows = sessionwindows::makeFilterWindows(*f.session, &main);
    FilterWindows& windows = *ownedWindows;
    QVERIFY(!windows.band().box(3)->isChecked());
    QVERIFY(windows.band().box(4)->isChecked());
    QVERIFY(!windows.mode().box(0)->isChecked());
    QVERIFY(!windows.origin().box(8)->isChecked());
    QVERIFY(windows.origin().box(7)->isChecked());
    QVERIFY(!windows.band().ignoreClicks());
    // Nothing was clicked since the restart. loadSettings() alone leaves the parts at TRUE, so
    // this caption shows that they were rebuilt by the time the windows were ready.
    QCOMPARE(f.session->filters().caption(), QStringLiteral("Filter: Band and Mode and Origin"));
}

void TestFilterWindows::closeBoxHidesAndKeepsThePosition()
{
    test::GuiSessionFixture f;
    QVERIFY(f.session->start());
    {
        QWidget main;
        const auto ownedWindows = sessionwindows::makeFilterWindows(*f.session, &main);
        FilterWindows& windows = *ownedWindows;
        FilterWindow& band = windows.band();
        windows.showFilterWindow(FilterKind::Band);
        QVERIFY(QTest::qWaitForWindowExposed(&band));
        band.move(123, 87);
        // The window system may carry out a move with a delay, and closing before it arrives could
        // save the old place.
        QTRY_COMPARE(band.pos(), QPoint(123, 87));
        // Closing hides the window and does not delete it: the reference band is used again below.
        QVERIFY(band.close());
        QVERIFY(!band.isVisible());
        QCOMPARE(windowsSetting(*f.session, QStringLiteral("BandFilterUILeft")), QStringLiteral("123"));
        QCOMPARE(windowsSetting(*f.session, QStringLiteral("BandFilterUITop")), QStringLiteral("87"));
        // Shown again, it is the same window with the same boxes.
        band.box(2)->click();
        windows.showFilterWindow(FilterKind::Band);
        QVERIFY(band.isVisible());
        QVERIFY(!band.box(2)->isChecked());
    }
    // A second set of windows in the same session reads the position saved by the first one's
    // close. The first set is gone by now, thanks to the block.
    QWidget main;
    const auto ownedWindows = sessionwindows::makeFilterWindows(*f.session, &main);
    FilterWindows& windows = *ownedWindows;
    QCOMPARE(windows.band().pos(), QPoint(123, 87));
}

void TestFilterWindows::anOutOfSightPositionIsBroughtBack()
{
    test::GuiSessionFixture f("[Windows]\nOriginFilterUILeft=99999\nOriginFilterUITop=40\n");
    QVERIFY(f.session->start());
    QWidget main;
    const auto ownedWindows = sessionwindows::makeFilterWindows(*f.session, &main);
    FilterWindows& windows = *ownedWindows;
    // Left 99999 lies beyond the screen and is replaced by 0, while top 40 is in sight and is
    // kept.
    QCOMPARE(windows.origin().pos(), QPoint(0, 40));
}

void TestFilterWindows::eachWindowKeepsItsPlaceUnderItsOwnKeys_data()
{
    QTest::addColumn<FilterKind>("kind");
    QTest::addColumn<QString>("keyPrefix");
    QTest::newRow("band") << FilterKind::Band << QStringLiteral("BandFilterUI");
    QTest::newRow("mode") << FilterKind::Mode << QStringLiteral("ModeFilterUI");
    QTest::newRow("origin") << FilterKind::Origin << QStringLiteral("OriginFilterUI");
}

// The keys are those of the settings files operators already have, whatever the windows'
// class and object names are.
void TestFilterWindows::eachWindowKeepsItsPlaceUnderItsOwnKeys()
{
    QFETCH(FilterKind, kind);
    QFETCH(QString, keyPrefix);
    // The stored place (50, 60) and the later one (70, 80) share no number, so a swap of left and
    // top, or a value that was read but never written back, would show.
    test::GuiSessionFixture f("[Windows]\n" + keyPrefix.toLatin1() + "Left=50\n" + keyPrefix.toLatin1()
                              + "Top=60\n");
    QVERIFY(f.session->start());
    QWidget main;
    const auto ownedWindows = sessionwindows::makeFilterWindows(*f.session, &main);
    FilterWindow& w = ownedWindows->window(kind);
    // The place is restored when the window is made, before it is first shown.
    QCOMPARE(w.pos(), QPoint(50, 60));
    ownedWindows->showFilterWindow(kind);
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.move(70, 80);
    QTRY_COMPARE(w.pos(), QPoint(70, 80));
    QVERIFY(w.close());
    QCOMPARE(windowsSetting(*f.session, keyPrefix + QStringLiteral("Left")), QStringLiteral("70"));
    QCOMPARE(windowsSetting(*f.session, keyPrefix + QStringLiteral("Top")), QStringLiteral("80"));
}

void TestFilterWindows::showFilterWindowShowsItInNormalState()
{
    test::GuiSessionFixture f;
    QVERIFY(f.session->start());
    QWidget main;
    const auto ownedWindows = sessionwindows::makeFilterWindows(*f.session, &main);
    FilterWindows& windows = *ownedWindows;
    FilterWindow& mode = windows.mode();
    mode.showMinimized();
    // Makes sure the window really is minimised, or the last check would prove nothing.
    QVERIFY(mode.windowState() & Qt::WindowMinimized);
    windows.showFilterWindow(FilterKind::Mode);
    QVERIFY(mode.isVisible());
    QVERIFY(!(mode.windowState() & Qt::WindowMinimized));
}

void TestFilterWindows::shutdownClosesTheWindows()
{
    test::GuiSessionFixture f;
    QVERIFY(f.session->start());
    QWidget main;
    const auto ownedWindows = sessionwindows::makeFilterWindows(*f.session, &main);
    FilterWindows& windows = *ownedWindows;
    windows.showFilterWindow(FilterKind::Origin);
    QVERIFY(QTest::qWaitForWindowExposed(&windows.origin()));
    // Shutdown has to reach a window that is still open, close it and store its place, though the
    // user never closed it. The FilterWindows object itself lives on, which is why the window can
    // be queried afterwards.
    f.session->shutdown();
    QVERIFY(!windows.origin().isVisible());
    QVERIFY(!windowsSetting(*f.session, QStringLiteral("OriginFilterUILeft")).isEmpty());
}

// Widgets need a QApplication, which this macro creates; QTEST_GUILESS_MAIN, which suits tests
// without windows, would not do.
QTEST_MAIN(TestFilterWindows)
#include "tst_filterwindows.moc"
