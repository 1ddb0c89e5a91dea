// The main window over a real session, offscreen: its controls, the grid's texts and
// colours, the filter and sort buttons, the grid's positioning, the spotting buttons and
// what it keeps between runs.
#include "MainWindowRun.h"
#include "ScriptedNode.h"

#include "cluster/parsing/Propagation.h"
#include "common/ErrorLog.h"
#include "common/LocaleInfo.h"
#include "common/Version.h"
#include "config/SettingsKeys.h"
#include "config/SettingsStore.h"
#include "spots/SpotQueue.h"
#include "spots/SpotStore.h"
#include "view/DisplayModel.h"
#include "view/FilterState.h"
#include "view/MainCaption.h"
#include "view/SpotColors.h"
#include "view/SpotGridColumns.h"

#include <QAbstractButton>
#include <QApplication>
#include <QColor>
#include <QFont>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

using namespace tallyburn;
using test::MainWindowRun;
using Sibling = SiblingLinks::Sibling;

namespace {

// The foreground colours the row test expects: blue for unconfirmed, red for unworked, and black
// for both unneeded and confirmed. Since two states share black, a black row alone does not show
// which of them it is.
const QColor Black(0, 0, 0);
const QColor Blue(0, 0, 255);
const QColor Red(255, 0, 0);

// Reads the text through the grid's own model with the display role, so tests compare what is
// painted, not the stored value. The field number is the model's column, so a column moved in the
// header is still found here.
QString cell(const QTableView* grid, int row, SpotField field)
{
    return grid->model()->index(row, int(field)).data().toString();
}

// Names the current entry by its row id, because its row number changes when entries above it
// move. The grid's row is handed straight to the display model, which holds only while the grid
// shows that model's rows one to one. Without a current entry the result is -1.
qint64 currentRowId(const MainWindowRun& run)
{
    const QModelIndex current = run.window->grid()->currentIndex();
    return current.isValid() ? run.session->displayModel().rowIdAt(current.row()) : -1;
}

} // namespace

// Drives the main window through a MainWindowRun, which brings the session, clock, sibling links
// and opener that the tests steer and inspect. Qt Test calls the private slots one after another,
// and the slot ending in _data feeds rows to its namesake. A test makes its own temporary folders
// before the run, so the run is destroyed first and no settings pass from one test to the next.
// Spots go in through the run and turn up in the grid only once events have been handled, hence
// the waiting QTRY checks on row counts before a test looks at cells.
class TestMainWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void controlsCarryTheirNamesCaptionsAndExplanations();
    void transceiverButtonsFollowTheLink();
    void captionShowsClockLinksLogAndErrors();
    void captionFollowsTheSiblingLinks();
    void propagationReportIsShown();
    void gridCaptionsAndFormats();
    void rowsAreColouredByNeed();
    void mainFilterButtonsAndCaption();
    void frequencyFilterUsesTheRadio();
    void sortButtonsMakeTheRightEntryCurrent();
    void navigationButtons();
    void busyFlagIgnoresAClickDuringARunningOne();
    void gridFollowsNewEntriesAtTheNewestRow();
    void gridKeepsTheOperatorsRowOtherwise();
    void burstShowsEveryEntryInOrder_data();
    void burstShowsEveryEntryInOrder();
    void clickingAnEntryTunesAndLooksUp();
    void telnetSpotsThroughTheOutgoingCluster();
    void localButtonRecordsANote();
    void callsignBoxCtrlDeleteEmptiesIt();
    void helpButtonOpensTheIndexPage();
    void configAndFilterWindowButtonsAsk();
    void columnLayoutPersistsAcrossARestart();
    void columnMenuHidesAndShowsColumns();
    void defaultColumnsShowTheirValuesWhole();
    void windowSnapsBackBelowSixRows();
    void currentEntryStaysInViewWhenTheWindowShrinks();
    void keyboardStartsInTheCallsignBox();
    void windowPlaceIsRestoredWithinTheScreen();
};

// Holds the window's fixed wording and start-up state against tables keyed by object name. The
// other tests look controls up by these same names, so a renamed control fails here with its name
// in the message.
void TestMainWindow::controlsCarryTheirNamesCaptionsAndExplanations()
{
    test::TempFolders folders;
    MainWindowRun run(folders);
    QVERIFY(run.start());
    QCOMPARE(run.window->objectName(), QStringLiteral("mainWindow"));
    QCOMPARE(run.window->windowTitle(), QStringLiteral("Spot Database"));

    // One expected control. The name doubles as the failure message of QVERIFY2, which takes a
    // plain C string, so the texts stay char pointers and are turned into QString only for the
    // comparison.
    struct Control {
        const char* name;
        const char* caption;
        const char* tip;
    };
    // The texts are compared character for character, including the two spaces in the Local tip
    // and the space before the comma in the X tip. Changing the spacing on one side only makes the
    // comparison fail.
    const Control buttons[] = {
        {"telnetButton", "Telnet",
         "click to spot callsign at transceiver's current frequency via designated Telnet DX Cluster"},
        {"localButton", "Local",
         "click to create a  local spot database entry for Callsign on transceiver's current frequency"},
        {"configButton", "Config", "click to display the spot database configuration window"},
        {"helpButton", "Help", "click to view online help"},
        {"alertsButton", "Alerts", "click to display the alert rules (Ctrl+Shift+A)"},
        {"firstSpotButton", "", "click to select the first entry in the spot database"},
        {"previousSpotButton", "", "click to select the previous entry in the spot database"},
        {"nextSpotButton", "", "click to select the next entry in the spot database"},
        {"lastSpotButton", "", "click to select the last entry in the spot database"},
        {"sortFirstRadio", "First",
         "click to display the spot database in ascending order of time first spotted"},
        {"sortLastRadio", "Last",
         "click to display the spot database in ascending order of time last spotted"},
        {"sortCallRadio", "Call", "click to display the spot database in ascending Callsign order"},
        {"clearFilterButton", "X",
         "click to reset spot database Need, Call, DXCC , or Freq filter (does not reset Band or Origin "
         "filters)"},
        {"needFilterButton", "Need", "click to display only spots for unworked DXCC entities"},
        {"callFilterButton", "Call", "click to display only spots of the specified callsign"},
        {"dxccFilterButton", "DXCC",
         "click to display only spots for stations from the specified DXCC entity"},
        {"frequencyFilterButton", "Freq",
         "click to display only spots that occurred near the transceiver's current frequency (\"near\" is "
         "defined by "
         "the \"frequency filter range\" parameter)"},
        {"bandFilterButton", "Band", "display the Band Filter settings window"},
        {"originFilterButton", "Origin", "display the Origin Filter settings window"},
    };
    for (const Control& c : buttons) {
        // Looking up QAbstractButton covers the push buttons and the sort radio buttons in one
        // table, since both derive from it.
        auto* b = run.find<QAbstractButton>(QString::fromLatin1(c.name));
        // The null check has to come before the text is read: a missing control then fails with
        // its name instead of crashing the whole test program.
        QVERIFY2(b, c.name);
        QCOMPARE(b->text(), QString::fromLatin1(c.caption));
        QCOMPARE(b->toolTip(), QString::fromLatin1(c.tip));
    }
    // Only the presence of this button is checked; the table above has no entry for its caption or
    // tip.
    QVERIFY(run.find<QAbstractButton>(QStringLiteral("modeFilterButton")));
    // The caption member stays empty for the boxes and is not read in the loop below. For
    // callsignEdit the empty tip is an expectation: the box must have no tool tip.
    const Control boxes[] = {
        {"sfiEdit", "", "last reported solar flux"},
        {"aIndexEdit", "", "last report geomagnetic A index"},
        {"kIndexEdit", "", "last reported geomagnetic K index"},
        {"filterEdit", "", "expression used to filter the spot database display"},
        {"callsignEdit", "", ""},
    };
    for (const Control& c : boxes) {
        auto* box = run.find<QLineEdit>(QString::fromLatin1(c.name));
        QVERIFY2(box, c.name);
        QCOMPARE(box->toolTip(), QString::fromLatin1(c.tip));
    }
    for (const char* name : {"sfiEdit", "aIndexEdit", "kIndexEdit"}) {
        auto* box = run.find<QLineEdit>(QString::fromLatin1(name));
        QVERIFY(box->isReadOnly());
        // The alignment is a set of flags that may also hold a vertical part, so the right-hand
        // bit is tested on its own instead of comparing the whole value.
        QVERIFY(box->alignment() & Qt::AlignRight);
    }
    QVERIFY(run.find<QLineEdit>(QStringLiteral("callsignEdit"))->font().bold());
    QCOMPARE(run.find<QGroupBox>(QStringLiteral("spotFrame"))->title(),
             QStringLiteral("Spot callsign and notes"));
    QCOMPARE(run.find<QGroupBox>(QStringLiteral("sortFrame"))->title(), QStringLiteral("Sort"));
    // No filter is active at the start, which the title shows as "All". Likewise the propagation
    // title below has no date or time until a report has come in.
    QCOMPARE(run.find<QGroupBox>(QStringLiteral("filterFrame"))->title(), QStringLiteral("Filter: All"));
    QCOMPARE(run.find<QGroupBox>(QStringLiteral("propagationFrame"))->title(), QStringLiteral("WWV @ Z"));
    QVERIFY(run.find<QTableView>(QStringLiteral("spotGrid")));
    // The spot frame holds the spotting controls.
    auto* spotFrame = run.find<QGroupBox>(QStringLiteral("spotFrame"));
    // findChild searches the whole subtree, so a control may sit in a nested widget inside the
    // frame and still count as held by it.
    for (const char* name : {"telnetButton", "callsignEdit", "localButton"})
        QVERIFY(spotFrame->findChild<QWidget*>(QString::fromLatin1(name)));
    auto* filterFrame = run.find<QGroupBox>(QStringLiteral("filterFrame"));
    for (const char* name :
         {"filterEdit", "clearFilterButton", "needFilterButton", "callFilterButton", "dxccFilterButton",
          "frequencyFilterButton", "bandFilterButton", "modeFilterButton", "originFilterButton"})
        QVERIFY(filterFrame->findChild<QWidget*>(QString::fromLatin1(name)));
    // At start-up "Last" is selected.
    QVERIFY(run.find<QRadioButton>(QStringLiteral("sortLastRadio"))->isChecked());
}

// The three buttons that need the radio's frequency must follow its link both ways. The first loop
// matters as much as the others: without it, buttons that start out enabled would pass the second
// loop unnoticed.
void TestMainWindow::transceiverButtonsFollowTheLink()
{
    test::TempFolders folders;
    MainWindowRun run(folders);
    QVERIFY(run.start());
    const QStringList names{"frequencyFilterButton", "telnetButton", "localButton"};
    for (const QString& name : names)
        QVERIFY(!run.find<QAbstractButton>(name)->isEnabled());
    // The buttons are read straight after the call with no event loop in between, so the window
    // has to react to the link change synchronously.
    run.siblings.setLinkUp(Sibling::TransceiverControl, true);
    for (const QString& name : names)
        QVERIFY(run.find<QAbstractButton>(name)->isEnabled());
    run.siblings.setLinkUp(Sibling::TransceiverControl, false);
    for (const QString& name : names)
        QVERIFY(!run.find<QAbstractButton>(name)->isEnabled());
}

void TestMainWindow::captionShowsClockLinksLogAndErrors()
{
    test::TempFolders folders;
    MainWindowRun run(folders);
    QVERIFY(run.start(10));
    // The month name depends on the language, so the expected text is formatted with the session's
    // own locale. It is worked out once and compared several times, which holds as long as the
    // run's clock stays within the same minute.
    const QString clock =
        run.session->locale().locale().toString(run.clock.utcNow(), QStringLiteral("dd-MMM-yyyy HH:mm"));
    const QString head =
        QStringLiteral("Tallyburn ") + versionString() + QStringLiteral(" @ ") + clock + QStringLiteral(" Z");
    // The first tick replaces "Spot Database".
    QTRY_COMPARE(run.window->windowTitle(), head + QStringLiteral(" (no award checking)"));
    // TLV stands for the transceiver link and ORL for the prefix display, separated by a comma
    // inside one pair of brackets.
    run.siblings.setLinkUp(Sibling::TransceiverControl, true);
    run.siblings.setLinkUp(Sibling::PrefixDisplay, true);
    QCOMPARE(run.window->windowTitle(), head + QStringLiteral(" [TLV,ORL] (no award checking)"));
    // Both links go down first so that the bracketed part is gone and the next comparison sees the
    // error text alone. That text takes the place of "(no award checking)" rather than following
    // it.
    run.siblings.setLinkUp(Sibling::TransceiverControl, false);
    run.siblings.setLinkUp(Sibling::PrefixDisplay, false);
    run.session->errorLog().logError(5, QStringLiteral("SpotDatabaseUI.FetchRowStyle"),
                                     QStringLiteral("test"));
    QCOMPARE(run.window->windowTitle(), head + QStringLiteral(" - see error log in ") + folders.home()
                                            + QStringLiteral("/ErrorLog.txt"));
    // The clock moves on with the ticks.
    run.clock.advanceSeconds(60);
    // Nothing but a tick brings the new minute into the caption, so the check polls. It looks only
    // for the clock part, and the expected text is built afresh at each attempt.
    QTRY_VERIFY(run.window->windowTitle().contains(
        run.session->locale().locale().toString(run.clock.utcNow(), QStringLiteral("dd-MMM-yyyy HH:mm"))));
}

// Raises links one by one and reads the caption directly after each change. There is no wait for a
// tick, so a link change has to rebuild the caption by itself.
void TestMainWindow::captionFollowsTheSiblingLinks()
{
    test::TempFolders folders;
    MainWindowRun run(folders);
    QVERIFY(run.start());
    const QString clock =
        run.session->locale().locale().toString(run.clock.utcNow(), QStringLiteral("dd-MMM-yyyy HH:mm"));
    const QString head =
        QStringLiteral("Tallyburn ") + versionString() + QStringLiteral(" @ ") + clock + QStringLiteral(" Z");
    // Linked siblings show in the order of their numbers, whatever the order they came up in.
    run.siblings.setLinkUp(Sibling::PrefixDisplay, true);
    QCOMPARE(run.window->windowTitle(), head + QStringLiteral(" [ORL] (no award checking)"));
    run.siblings.setLinkUp(Sibling::TransceiverControl, true);
    QCOMPARE(run.window->windowTitle(), head + QStringLiteral(" [TLV,ORL] (no award checking)"));
    run.siblings.setLinkUp(Sibling::Logger, true);
    QCOMPARE(run.window->windowTitle(), head + QStringLiteral(" [TLV,BRM,ORL] (no award checking)"));
    // One link is dropped through markLinkDown and the other two through setLinkUp with false.
    // Both ways must take the name out of the caption, and the brackets vanish with the last name.
    run.siblings.markLinkDown(Sibling::TransceiverControl);
    run.siblings.setLinkUp(Sibling::Logger, false);
    run.siblings.setLinkUp(Sibling::PrefixDisplay, false);
    QCOMPARE(run.window->windowTitle(), head + QStringLiteral(" (no award checking)"));
}

// Feeds two reports through the session's propagation object and reads the boxes and the frame
// title at once. The second report must replace the first one's values in the same three boxes.
void TestMainWindow::propagationReportIsShown()
{
    test::TempFolders folders;
    MainWindowRun run(folders);
    QVERIFY(run.start());
    // The date part is written in the session's own date format, as the caption is derived from
    // this text. Of the time 14:18:00 the title keeps 1418Z, without colon and seconds.
    const QString time =
        run.session->locale().formatSpotDate(QDate(2026, 12, 21)) + QStringLiteral(" 14:18:00");
    run.session->propagation().updatePropagation(QStringLiteral("151"), QStringLiteral("5"),
                                                 QStringLiteral("2"), time);
    QCOMPARE(run.find<QLineEdit>(QStringLiteral("sfiEdit"))->text(), QStringLiteral("151"));
    QCOMPARE(run.find<QLineEdit>(QStringLiteral("aIndexEdit"))->text(), QStringLiteral("5"));
    QCOMPARE(run.find<QLineEdit>(QStringLiteral("kIndexEdit"))->text(), QStringLiteral("2"));
    const QString title = run.find<QGroupBox>(QStringLiteral("propagationFrame"))->title();
    QCOMPARE(title, run.session->propagation().caption());
    // Only the day and the time are fixed here, because the month name between them depends on the
    // locale. The whole title is still covered by the comparison with the propagation object's
    // caption.
    QVERIFY2(title.startsWith(QStringLiteral("WWV @ 21-")) && title.endsWith(QStringLiteral(" 1418Z")),
             qPrintable(title));

    // The first call names no source and is titled WWV; passing Wcy changes the title to WCY. The
    // time is the same in both, so the prefix is the only part of the title that should differ.
    run.session->propagation().updatePropagation(QStringLiteral("112"), QStringLiteral("10"),
                                                 QStringLiteral("3"), time, PropagationSource::Wcy);
    QCOMPARE(run.find<QLineEdit>(QStringLiteral("sfiEdit"))->text(), QStringLiteral("112"));
    const QString wcyTitle = run.find<QGroupBox>(QStringLiteral("propagationFrame"))->title();
    QVERIFY2(wcyTitle.startsWith(QStringLiteral("WCY @ 21-")) && wcyTitle.endsWith(QStringLiteral(" 1418Z")),
             qPrintable(wcyTitle));
}

// Puts one spot through the session and checks how its fields come out as grid text. The
// expectations use the session's locale for separators and month names, so they hold under any
// language setting.
void TestMainWindow::gridCaptionsAndFormats()
{
    test::TempFolders folders;
    MainWindowRun run(folders);
    QVERIFY(run.start());
    run.spot(QStringLiteral("QA1BC"), QStringLiteral("14025.0"), QStringLiteral("1430"), QStringLiteral("CW"),
             QStringLiteral("up 2"));
    QTableView* grid = run.window->grid();
    QTRY_COMPARE(grid->model()->rowCount(), 1);
    QCOMPARE(grid->model()->columnCount(), SpotFieldCount);
    QStringList captions;
    for (int c = 0; c < SpotFieldCount; ++c)
        captions << grid->model()->headerData(c, Qt::Horizontal).toString();
    // The first twelve captions and the last one are compared; the ones between them are not. A
    // new field placed among the first twelve shifts this list and has to be added to it.
    QCOMPARE(captions.mid(0, 12),
             QStringList({"Callsign", "Prefix", "Frequency", "FirstTime", "LastTime", "RcvdTime", "Source",
                          "Notes", "Network", "Band", "Mode", "LastOrigin"}));
    QCOMPARE(captions.last(), QStringLiteral("CountryWorked"));

    const QLocale locale = run.session->locale().locale();
    // The frequency is padded on the left and shows one decimal. With a comma and a point as
    // separators, 14025.0 reads as two spaces followed by 14,025.0, ten characters in all.
    QCOMPARE(cell(grid, 0, SpotField::Frequency), QStringLiteral("  14") + locale.groupSeparator()
                                                      + QStringLiteral("025") + locale.decimalPoint() + u'0');
    // The spot gives only the time 1430, so the date in this text is not taken from the spot's own
    // fields. An entry spotted once has the same first and last time.
    const QString when = locale.toString(QDateTime(QDate(2026, 12, 21), QTime(14, 30), Qt::UTC),
                                         QStringLiteral("dd-MMM-yy HHmm"));
    QCOMPARE(cell(grid, 0, SpotField::FirstTime), when);
    QCOMPARE(cell(grid, 0, SpotField::LastTime), when);
    // The received time is 1431, a minute later than the 1430 in the spot, which shows that the
    // column is not a copy of the spot's own time. Only the end is checked, as the date before it
    // depends on the locale.
    QVERIFY2(cell(grid, 0, SpotField::SpotTime).endsWith(QStringLiteral(" 1431")),
             qPrintable(cell(grid, 0, SpotField::SpotTime)));
    QCOMPARE(cell(grid, 0, SpotField::Callsign), QStringLiteral("QA1BC"));
    QCOMPARE(cell(grid, 0, SpotField::Notes), QStringLiteral("up 2"));
    QCOMPARE(cell(grid, 0, SpotField::Origin), QStringLiteral("NA-E"));
    QVERIFY(grid->model()->index(0, 0).data(Qt::FontRole).value<QFont>().bold());
    // The grid shows the display model's own rows: nothing is copied.
    QCOMPARE(grid->model()->rowCount(), run.session->displayModel().rowCount());
    QVERIFY(!(grid->model()->flags(grid->model()->index(0, 0)) & Qt::ItemIsEditable));
}

// Adds four entries with set need values and reads the colour of their rows. The entries are added
// one after another, and rows 0 to 3 are expected in that same order.
void TestMainWindow::rowsAreColouredByNeed()
{
    test::TempFolders folders;
    MainWindowRun run(folders);
    QVERIFY(run.start());
    Session& s = *run.session;
    // This entry and the next differ only in the last of the eight values, N here and Y there.
    // That one value turns the expected colour from blue to black.
    test::addEntryWithNeed(s, QStringLiteral("QA1AA"), 14025.0,
                           {"N", "N", "F", "F", "W", "N", "N", "N"}); // unconfirmed
    test::addEntryWithNeed(s, QStringLiteral("QA1AB"), 14025.0,
                           {"N", "N", "F", "F", "W", "N", "N", "Y"}); // unneeded
    test::addEntryWithNeed(s, QStringLiteral("QA1AC"), 14025.0,
                           {"N", "N", "U", "U", "F", "N", "N", "N"}); // confirmed: black
    test::addEntryWithNeed(s, QStringLiteral("QA1AD"), 14025.0,
                           {"Y", "Y", "F", "U", "F", "N", "N", "N"}); // unworked
    QTableView* grid = run.window->grid();
    QTRY_COMPARE(grid->model()->rowCount(), 4);
    // The colour is read from the Notes column as a sample of the row. It is fetched from the
    // model anew at each call, so the same lambda shows the colours before and after a change.
    const auto colourOfRow = [grid](int row) {
        return grid->model()->index(row, int(SpotField::Notes)).data(Qt::ForegroundRole).value<QColor>();
    };
    QCOMPARE(colourOfRow(0), Blue);
    QCOMPARE(colourOfRow(1), Black);
    QCOMPARE(colourOfRow(2), Black);
    QCOMPARE(colourOfRow(3), Red);

    // A new Unneeded colour repaints the unneeded row, never the confirmed one.
    QSignalSpy repaint(grid->model(), &QAbstractItemModel::dataChanged);
    // Rows 1 and 2 are both black at this point, and green is none of the colours expected so far.
    // If row 1 alone turns green, the model tells unneeded from confirmed by state and not by
    // colour.
    s.spotColors().setSpotColor(0, RgbColor{0, 255, 0});
    // The model may announce the change in one range or in several, so the count has only a lower
    // limit. Without any signal the view would keep painting the old colour although the model
    // already returns the new one.
    QVERIFY(repaint.count() >= 1);
    QCOMPARE(colourOfRow(1), QColor(0, 255, 0));
    QCOMPARE(colourOfRow(2), Black);
    s.spotColors().resetSpotColors();
    QCOMPARE(colourOfRow(1), Black);
}

// Goes through the main filter buttons in one session, checking the stored expression, the frame
// title and the rows left. The steps build on each other: the text left in the box and the state
// of the window filters carry over to the next click.
void TestMainWindow::mainFilterButtonsAndCaption()
{
    test::TempFolders folders;
    MainWindowRun run(folders);
    QVERIFY(run.start());
    run.window->show();
    // A widget has keyboard focus only inside the active window, so hasFocus further down would
    // fail if the window were merely shown.
    QVERIFY(QTest::qWaitForWindowActive(run.window.get()));
    run.spot(QStringLiteral("QA1BC"), QStringLiteral("14025.0"), QStringLiteral("1430"));
    run.spot(QStringLiteral("QB2CD"), QStringLiteral("14030.0"), QStringLiteral("1430"));
    QTRY_COMPARE(run.session->displayModel().rowCount(), 2);
    auto* field = run.find<QLineEdit>(QStringLiteral("filterEdit"));
    auto* frame = run.find<QGroupBox>(QStringLiteral("filterFrame"));
    FilterState& filters = run.session->filters();

    field->setText(QStringLiteral("qa1bc"));
    run.find<QAbstractButton>(QStringLiteral("callFilterButton"))->click();
    // The expression keeps the text as typed while the title shows it in capitals. One row remains
    // although the entry is QA1BC, so the match on the callsign ignores case.
    QCOMPARE(filters.mainFilter().expression, QStringLiteral("Callsign = 'qa1bc'"));
    QCOMPARE(frame->title(), QStringLiteral("Filter: [Call=QA1BC]"));
    QCOMPARE(run.session->displayModel().rowCount(), 1);
    QVERIFY(field->hasFocus());
    // The whole text is left selected, so the next typed character replaces the old filter text.
    QCOMPARE(field->selectedText(), QStringLiteral("qa1bc"));

    // A quote is matched literally.
    field->setText(QStringLiteral("O'BRIEN"));
    run.find<QAbstractButton>(QStringLiteral("callFilterButton"))->click();
    QCOMPARE(filters.mainFilter().expression, QStringLiteral("Callsign = 'O''BRIEN'"));
    QCOMPARE(frame->title(), QStringLiteral("Filter: [Call=O'BRIEN]"));
    QCOMPARE(run.session->displayModel().rowCount(), 0);

    // With a band box clear, the caption names both; an empty box removes the main filter.
    filters.setChecked(FilterKind::Band, 5, false);
    filters.rebuild(FilterKind::Band);
    field->setText(QStringLiteral("QA1BC"));
    run.find<QAbstractButton>(QStringLiteral("callFilterButton"))->click();
    QCOMPARE(frame->title(), QStringLiteral("Filter: Band and [Call=QA1BC]"));
    field->clear();
    run.find<QAbstractButton>(QStringLiteral("callFilterButton"))->click();
    QCOMPARE(filters.mainFilter().expression, QString());
    QCOMPARE(frame->title(), QStringLiteral("Filter: Band"));

    // Checking the box again takes the band part out, so the titles that follow name the main
    // filter alone.
    filters.setChecked(FilterKind::Band, 5, true);
    filters.rebuild(FilterKind::Band);
    field->setText(QStringLiteral("qa"));
    run.find<QAbstractButton>(QStringLiteral("dxccFilterButton"))->click();
    QCOMPARE(filters.mainFilter().expression, QStringLiteral("DXCCPrefix = 'qa'"));
    QCOMPARE(frame->title(), QStringLiteral("Filter: [DXCC=QA]"));

    // The box still holds "qa", but the Need filter takes nothing from it. An entry passes when
    // either pair matches: with BandSought Y and BandProgress U it is shown even if its mode is
    // not sought.
    run.find<QAbstractButton>(QStringLiteral("needFilterButton"))->click();
    QCOMPARE(filters.mainFilter().expression,
             QStringLiteral("((BandSought = 'Y') and (BandProgress = 'U')) or ((ModeSought = 'Y') and "
                            "(ModeProgress = 'U'))"));
    QCOMPARE(frame->title(), QStringLiteral("Filter: [Needed]"));

    // X resets the main filter and keeps the window filters.
    filters.setChecked(FilterKind::Origin, 5, false);
    filters.rebuild(FilterKind::Origin);
    // The origin expression is noted before the click and compared after it, so this test does not
    // need to spell out how that expression looks.
    const QString originPart = filters.part(FilterKind::Origin).expression;
    run.find<QAbstractButton>(QStringLiteral("clearFilterButton"))->click();
    QCOMPARE(filters.mainFilter().expression, QString());
    QCOMPARE(filters.mainFilter().label, QStringLiteral("All"));
    QCOMPARE(filters.part(FilterKind::Origin).expression, originPart);
    QCOMPARE(frame->title(), QStringLiteral("Filter: Origin"));
    // The filter state and the display model each hold the filter text. This comparison proves
    // that the click brought the model in step and did not change the title alone.
    QCOMPARE(run.session->displayModel().filter().text(), filters.combinedExpression());
}

// Two spots lie on either side of the filter's edge. Around 14020 with a range of 60 the filter
// spans 13960 to 14080, so 14025 stays and 14130 goes.
void TestMainWindow::frequencyFilterUsesTheRadio()
{
    test::TempFolders folders;
    MainWindowRun run(folders);
    QVERIFY(run.start());
    run.spot(QStringLiteral("QA1BC"), QStringLiteral("14025.0"), QStringLiteral("1430"));
    run.spot(QStringLiteral("QB2CD"), QStringLiteral("14130.0"), QStringLiteral("1430"));
    QTRY_COMPARE(run.session->displayModel().rowCount(), 2);
    auto* freq = run.find<QAbstractButton>(QStringLiteral("frequencyFilterButton"));
    auto* frame = run.find<QGroupBox>(QStringLiteral("filterFrame"));
    // The link has to be up before the clicks, because click() does nothing on a disabled button
    // and the button is disabled while the link is down.
    run.siblings.setLinkUp(Sibling::TransceiverControl, true);
    // A readout that cannot be read as a number must leave the filter as it was. This comes before
    // the valid readout, while the title still says All, so a wrongly applied filter would show.
    run.siblings.setReadout(QStringLiteral("no number"), QStringLiteral("CW"));
    freq->click();
    QCOMPARE(frame->title(), QStringLiteral("Filter: All"));
    run.siblings.setReadout(QStringLiteral("14020.0"), QStringLiteral("CW"));
    freq->click();
    // The range of 60 is not set anywhere in this test, so it is the value a run starts with.
    // byFrequency returns something to be dereferenced, not the filter itself.
    QCOMPARE(run.session->filters().mainFilter(), *FilterState::byFrequency(14020.0, 60));
    QCOMPARE(frame->title(), QStringLiteral("Filter: [Freq=14020 +/- 60]"));
    QCOMPARE(run.session->displayModel().rowCount(), 1);
    QCOMPARE(cell(run.window->grid(), 0, SpotField::Callsign), QStringLiteral("QA1BC"));
}

// The three calls are chosen so that the orders differ: by time they run ZZ1A, AA1B, MM1C, and by
// call AA1B, MM1C, ZZ1A. Sorting by call makes the first row current, while sorting by a time
// makes the last row current, where the newest entry is.
void TestMainWindow::sortButtonsMakeTheRightEntryCurrent()
{
    test::TempFolders folders;
    MainWindowRun run(folders);
    QVERIFY(run.start());
    run.spot(QStringLiteral("ZZ1A"), QStringLiteral("14025.0"), QStringLiteral("1428"));
    run.spot(QStringLiteral("AA1B"), QStringLiteral("14030.0"), QStringLiteral("1429"));
    run.spot(QStringLiteral("MM1C"), QStringLiteral("14035.0"), QStringLiteral("1430"));
    QTRY_COMPARE(run.session->displayModel().rowCount(), 3);
    QTableView* grid = run.window->grid();
    auto* byCall = run.find<QRadioButton>(QStringLiteral("sortCallRadio"));
    byCall->click();
    QVERIFY(byCall->isChecked());
    QCOMPARE(run.session->displayModel().sortField(), SpotField::Callsign);
    QCOMPARE(cell(grid, 0, SpotField::Callsign), QStringLiteral("AA1B"));
    QCOMPARE(grid->currentIndex().row(), 0);
    // In Qt the current index and the selection are separate things. Without this check a row
    // could be current and still not be highlighted.
    QVERIFY(grid->selectionModel()->isRowSelected(0, QModelIndex()));

    run.find<QRadioButton>(QStringLiteral("sortFirstRadio"))->click();
    QCOMPARE(run.session->displayModel().sortField(), SpotField::FirstTime);
    QCOMPARE(grid->currentIndex().row(), 2);
    QCOMPARE(cell(grid, 2, SpotField::Callsign), QStringLiteral("MM1C"));

    run.find<QRadioButton>(QStringLiteral("sortLastRadio"))->click();
    // With one spot for each call, sorting by first or by last time gives the same row order. The
    // model's sort field is therefore what shows that the button took effect.
    QCOMPARE(run.session->displayModel().sortField(), SpotField::LastTime);
    QCOMPARE(grid->currentIndex().row(), 2);
    QVERIFY(!byCall->isChecked());
}

// Steps through four entries with the arrow buttons and checks that both ends hold: going back
// from row 0 stays at 0, and going on from row 3 stays at 3, without wrapping round.
void TestMainWindow::navigationButtons()
{
    test::TempFolders folders;
    MainWindowRun run(folders);
    QVERIFY(run.start());
    // The calls run from QA0BC to QA3BC on frequencies from 14010.0 to 14025.0. Different calls
    // give four separate entries instead of one that is spotted again.
    for (int i = 0; i < 4; ++i)
        run.spot(QStringLiteral("QA%1BC").arg(i), QString::number(14010 + 5 * i) + QStringLiteral(".0"),
                 QStringLiteral("1430"));
    QTRY_COMPARE(run.session->displayModel().rowCount(), 4);
    QTableView* grid = run.window->grid();
    const auto press = [&run](const char* name) {
        run.find<QAbstractButton>(QString::fromLatin1(name))->click();
    };
    press("firstSpotButton");
    QCOMPARE(grid->currentIndex().row(), 0);
    press("previousSpotButton"); // already at the first: stays there
    QCOMPARE(grid->currentIndex().row(), 0);
    press("nextSpotButton");
    QCOMPARE(grid->currentIndex().row(), 1);
    // From row 1 this goes to row 2 and the next press returns to row 1, so the pair checks a step
    // back that is not stopped by the first row.
    press("nextSpotButton");
    press("previousSpotButton");
    QCOMPARE(grid->currentIndex().row(), 1);
    press("lastSpotButton");
    QCOMPARE(grid->currentIndex().row(), 3);
    press("nextSpotButton"); // past the end: the last
    QCOMPARE(grid->currentIndex().row(), 3);
}

// Makes three other buttons click while the Need button's handler is still running and expects
// them to have no effect. Afterwards the same buttons must work again, which shows that the busy
// flag is released.
void TestMainWindow::busyFlagIgnoresAClickDuringARunningOne()
{
    test::TempFolders folders;
    MainWindowRun run(folders);
    QVERIFY(run.start());
    for (int i = 0; i < 3; ++i)
        run.spot(QStringLiteral("QA%1BC").arg(i), QString::number(14010 + 5 * i) + QStringLiteral(".0"),
                 QStringLiteral("1430"));
    QTRY_COMPARE(run.session->displayModel().rowCount(), 3);
    // Clicks that arrive while the Need filter's requery runs, as a nested event would
    // deliver them.
    bool nested = false;
    // The signal arrives while the model is requerying inside the Need click, so the three clicks
    // below run before that click has returned. The lambda refers to local variables, so the
    // connection must not outlive them.
    const auto connection = connect(&run.session->displayModel(), &DisplayModel::requeried, this, [&] {
        if (nested)
            return;
        nested = true;
        run.find<QAbstractButton>(QStringLiteral("sortCallRadio"))->click();
        run.find<QAbstractButton>(QStringLiteral("firstSpotButton"))->click();
        run.find<QAbstractButton>(QStringLiteral("clearFilterButton"))->click();
    });
    run.find<QAbstractButton>(QStringLiteral("needFilterButton"))->click();
    // The connection goes before the later clicks, which requery the model too and are meant to
    // run undisturbed.
    disconnect(connection);
    // Without this check the test would pass even if the signal never came and no nested click was
    // made.
    QVERIFY(nested);
    QCOMPARE(run.session->displayModel().sortField(), SpotField::LastTime);
    // A click checks a radio button before any handler decides on it. For Last to be checked here,
    // the window has to put the mark back when it ignores the click, or the buttons would disagree
    // with the sort in force.
    QVERIFY(run.find<QRadioButton>(QStringLiteral("sortLastRadio"))->isChecked());
    QVERIFY(!run.find<QRadioButton>(QStringLiteral("sortCallRadio"))->isChecked());
    QCOMPARE(run.session->filters().mainFilter().label, QStringLiteral("Needed"));

    // Once it has finished, the next click runs.
    run.find<QAbstractButton>(QStringLiteral("clearFilterButton"))->click();
    QCOMPARE(run.session->filters().mainFilter().label, QStringLiteral("All"));
    run.find<QAbstractButton>(QStringLiteral("sortCallRadio"))->click();
    QCOMPARE(run.session->displayModel().sortField(), SpotField::Callsign);
}

// Nobody selects a row in this test, so the grid is expected to follow the newest entry from the
// start. The current row goes from 29 to 30 when the entry after the first thirty arrives.
void TestMainWindow::gridFollowsNewEntriesAtTheNewestRow()
{
    test::TempFolders folders;
    MainWindowRun run(folders);
    QVERIFY(run.start());
    run.window->resize(1000, 420);
    run.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(run.window.get()));
    QTableView* grid = run.window->grid();
    for (int i = 0; i < 30; ++i)
        run.spot(QStringLiteral("QA%1BC").arg(i), QString::number(14000 + 3 * i) + QStringLiteral(".0"),
                 QStringLiteral("1430"));
    // A spot does not reach the model within the call that sends it, so the count is polled. Once
    // it is right, the current row is compared without waiting and must already be the newest.
    QTRY_COMPARE(run.session->displayModel().rowCount(), 30);
    QCOMPARE(grid->currentIndex().row(), 29);
    run.spot(QStringLiteral("QB9XY"), QStringLiteral("14200.0"), QStringLiteral("1431"));
    QTRY_COMPARE(run.session->displayModel().rowCount(), 31);
    QCOMPARE(grid->currentIndex().row(), 30);
    QCOMPARE(cell(grid, 30, SpotField::Callsign), QStringLiteral("QB9XY"));
    // The newest row is in view.
    QTRY_VERIFY(grid->viewport()->rect().intersects(grid->visualRect(grid->model()->index(30, 0))));
}

// Puts the current entry in the middle of the list, away from the newest row, and checks that
// arriving spots disturb neither the entry nor its place on the screen. The row number is allowed
// to change; the row id and the height on the screen are not.
void TestMainWindow::gridKeepsTheOperatorsRowOtherwise()
{
    test::TempFolders folders;
    MainWindowRun run(folders);
    QVERIFY(run.start());
    run.window->resize(1000, 420);
    run.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(run.window.get()));
    QTableView* grid = run.window->grid();
    for (int i = 0; i < 30; ++i)
        run.spot(QStringLiteral("QA%1BC").arg(i), QString::number(14000 + 3 * i) + QStringLiteral(".0"),
                 QStringLiteral("1430"));
    QTRY_COMPARE(run.session->displayModel().rowCount(), 30);
    // The operator reads row 12, scrolled to show rows from 10.
    grid->verticalScrollBar()->setValue(10);
    grid->setCurrentIndex(grid->model()->index(12, 0));
    // The id tells whether the same entry is still current, and the y position tells whether it
    // stayed put on the screen. Either one could hold while the other fails.
    const qint64 reading = currentRowId(run);
    const int y = grid->visualRect(grid->currentIndex()).y();

    // A new entry arrives at the end...
    run.spot(QStringLiteral("QB9XY"), QStringLiteral("14200.0"), QStringLiteral("1431"));
    QTRY_COMPARE(run.session->displayModel().rowCount(), 31);
    QCOMPARE(currentRowId(run), reading);
    QCOMPARE(grid->currentIndex().row(), 12);
    QCOMPARE(grid->visualRect(grid->currentIndex()).y(), y);

    // ...and an entry above the operator's is spotted again and moves to the end: the
    // operator's entry stays current and where it was on the screen.
    run.clock.advanceSeconds(60);
    run.spot(QStringLiteral("QA2BC"), QStringLiteral("14006.5"), QStringLiteral("1432"));
    QTRY_COMPARE(cell(grid, 30, SpotField::Callsign), QStringLiteral("QA2BC"));
    QCOMPARE(run.session->displayModel().rowCount(), 31);
    QCOMPARE(currentRowId(run), reading);
    QCOMPARE(grid->currentIndex().row(), 11);
    QCOMPARE(grid->visualRect(grid->currentIndex()).y(), y);
}

// The same burst is run for both behaviours of the grid. The number is the row the operator is
// reading, and a negative one means that no row is chosen before the burst.
void TestMainWindow::burstShowsEveryEntryInOrder_data()
{
    QTest::addColumn<int>("readingRow"); // -1: the operator follows the newest row
    QTest::newRow("following") << -1;
    QTest::newRow("reading") << 12;
}

// Sends 300 spots on top of 30 entries and checks three things: no spot is lost or out of order,
// the model announces them in blocks, and the current row follows or stays as the data row asks.
void TestMainWindow::burstShowsEveryEntryInOrder()
{
    QFETCH(int, readingRow);
    test::TempFolders folders;
    MainWindowRun run(folders);
    QVERIFY(run.start());
    run.window->resize(1000, 420);
    run.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(run.window.get()));
    QTableView* grid = run.window->grid();
    DisplayModel& model = run.session->displayModel();
    for (int i = 0; i < 30; ++i)
        run.spot(QStringLiteral("QA%1BC").arg(i), QString::number(14000 + 3 * i) + QStringLiteral(".0"),
                 QStringLiteral("1430"));
    QTRY_COMPARE(model.rowCount(), 30);
    qint64 reading = -1;
    int y = 0;
    if (readingRow >= 0) {
        // Only the reading case touches the grid here. In the other case the current row is left
        // where the first thirty entries put it, on the newest row.
        grid->verticalScrollBar()->setValue(10);
        grid->setCurrentIndex(grid->model()->index(readingRow, 0));
        reading = currentRowId(run);
        y = grid->visualRect(grid->currentIndex()).y();
    }
    // The two spies are attached after the first thirty entries have arrived, so their counts
    // cover the burst alone and can be compared with each other.
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy passes(&run.session->spotStore(), &SpotStore::noticesPublished);

    // More than one pass holds: the queue is filled whenever it has room, as a node's
    // stream fills it.
    constexpr int Burst = 300;
    SpotQueue& queue = run.session->spotQueue();
    for (int i = 0; i < Burst; ++i) {
        // QTRY_VERIFY runs the event loop while it waits, which lets the queue empty. A plain loop
        // on hasRoom would block the very events that make room.
        if (!queue.hasRoom())
            QTRY_VERIFY(queue.hasRoom());
        run.spot(QStringLiteral("QC%1DE").arg(i), QString::number(7000 + i) + QStringLiteral(".0"),
                 QStringLiteral("1430"));
    }
    QTRY_COMPARE(model.rowCount(), 30 + Burst);
    // Each pass reached the grid as one range of new rows, not one row a spot.
    QVERIFY(passes.count() >= 2);
    QCOMPARE(inserted.count(), passes.count());
    // Spot i must stand in row 30 + i: QC0DE in row 30 and QC299DE in row 329. A lost or swapped
    // spot shows up at the first row that does not fit.
    for (int i = 0; i < Burst; ++i)
        QCOMPARE(cell(grid, 30 + i, SpotField::Callsign), QStringLiteral("QC%1DE").arg(i));
    if (readingRow >= 0) {
        // The new rows are appended below, so the operator's entry keeps its row number here,
        // unlike in the test where an entry above it moves away.
        QCOMPARE(currentRowId(run), reading);
        QCOMPARE(grid->currentIndex().row(), readingRow);
        QCOMPARE(grid->visualRect(grid->currentIndex()).y(), y);
    } else {
        QCOMPARE(grid->currentIndex().row(), 30 + Burst - 1);
    }
    // Repaints held during the burst are let go at the next display tick, and what is
    // painted then shows the newest row when following.
    QTRY_VERIFY(grid->updatesEnabled());
    // Row 329 is 30 + 300 - 1 written out, the last row after the burst. It has to be changed
    // together with the size of the burst.
    if (readingRow < 0)
        QVERIFY(grid->viewport()->rect().intersects(grid->visualRect(grid->model()->index(329, 0))));
}

// Clicks two rows with the mouse and reads the messages recorded for the sibling programs. What is
// sent for the callsign depends on whether the logger is linked; the frequency message comes first
// in both cases.
void TestMainWindow::clickingAnEntryTunesAndLooksUp()
{
    test::TempFolders folders;
    MainWindowRun run(folders);
    QVERIFY(run.start());
    run.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(run.window.get()));
    run.spot(QStringLiteral("QA1BC"), QStringLiteral("14195.0"), QStringLiteral("1430"),
             QStringLiteral("SSB"));
    run.spot(QStringLiteral("QB2CD"), QStringLiteral("14025.0"), QStringLiteral("1430"),
             QStringLiteral("CW"));
    QTableView* grid = run.window->grid();
    QTRY_COMPARE(grid->model()->rowCount(), 2);
    // The click is a real mouse event at the centre of the Notes cell. It needs a shown window,
    // because the cell's rectangle on the viewport is what aims it.
    const auto clickRow = [grid](int row) {
        const QRect rect = grid->visualRect(grid->model()->index(row, int(SpotField::Notes)));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, rect.center());
    };

    // With the logger linked, the callsign goes out as one newcallsign message. The transceiver
    // link is not raised in this test, and freqmode is recorded all the same.
    run.siblings.setLinkUp(Sibling::Logger, true);
    clickRow(0);
    QCOMPARE(run.find<QLineEdit>(QStringLiteral("callsignEdit"))->text(), QStringLiteral("QA1BC"));
    // SSB becomes the band plan's sideband; the thousands separator goes, the leading spaces stay.
    QCOMPARE(run.siblings.sent, QStringList({"freqmode   14195.0|USB", "newcallsign QA1BC"}));

    // The record is emptied so that the next list holds the second click alone. Without the
    // logger, a lookup and a request for QSL information take the place of newcallsign.
    run.siblings.sent.clear();
    run.siblings.setLinkUp(Sibling::Logger, false);
    clickRow(1);
    QCOMPARE(run.find<QLineEdit>(QStringLiteral("callsignEdit"))->text(), QStringLiteral("QB2CD"));
    QCOMPARE(run.siblings.sent, QStringList({"freqmode   14025.0|CW", "lookup QB2CD", "getqslinfo QB2CD"}));

    // Nothing happens while the window is minimised.
    run.siblings.sent.clear();
    run.window->showMinimized();
    QTRY_VERIFY(run.window->isMinimized());
    // A minimised window cannot be clicked with the mouse, so the signal is emitted directly. That
    // proves the handler itself checks the window's state.
    Q_EMIT grid->clicked(grid->model()->index(0, 0));
    QVERIFY(run.siblings.sent.isEmpty());
}

// Runs a scripted cluster node on this machine and compares the bytes it receives. The node is
// made before the run, because its port goes into the settings text, and it is destroyed after the
// run that is connected to it.
void TestMainWindow::telnetSpotsThroughTheOutgoingCluster()
{
    test::ScriptedNode node;
    node.setGreeting("login: ");
    test::TempFolders folders;
    MainWindowRun run(folders,
                      QStringLiteral("[Cluster]\nClusterEnabled0=1\nClusterAutoConnect0=1\n"
                                     "ClusterHost0=127.0.0.1\nClusterPort0=%1\nClusterCaption0=TESTNODE\n"
                                     "ClusterUsername0=<mycall>\nClusterOutgoingSpots=0\n")
                          .arg(node.port())
                          .toUtf8());
    QVERIFY(run.start(10));
    // Connecting over a socket can take longer than the usual wait of QTRY_COMPARE, so this one
    // step gets ten seconds.
    QTRY_COMPARE_WITH_TIMEOUT(node.connectionCount(), 1, 10000);
    // The placeholder in the user name reaches the node as W1XYZ. The login has to be over before
    // the first click, as the comparison further down expects the login line followed directly by
    // the spot.
    QTRY_COMPARE(node.received(0), QByteArray("W1XYZ\r\n"));

    auto* callsign = run.find<QLineEdit>(QStringLiteral("callsignEdit"));
    auto* telnet = run.find<QAbstractButton>(QStringLiteral("telnetButton"));
    run.siblings.setLinkUp(Sibling::TransceiverControl, true);
    // The whole number 14083 goes out with one decimal as 14083.0. The spaces round the call are
    // dropped, and as nothing follows the call, the mode RTTY is added both to the spot and to the
    // text in the box.
    run.siblings.setReadout(QStringLiteral("14083"), QStringLiteral("RTTY"));
    callsign->setText(QStringLiteral("  QA1BC "));
    telnet->click();
    QTRY_COMPARE(node.received(0), QByteArray("W1XYZ\r\nDX 14083.0 QA1BC RTTY\r\n"));
    QCOMPARE(callsign->text(), QStringLiteral("QA1BC RTTY"));

    // A comment keeps the text as it is.
    run.siblings.setReadout(QStringLiteral("14083.44"), QStringLiteral("RTTY"));
    callsign->setText(QStringLiteral("QA1BC tnx"));
    telnet->click();
    // What the node received keeps growing over the test, so from here on only the end of it is
    // compared.
    QTRY_VERIFY(node.received(0).endsWith("DX 14083.4 QA1BC tnx\r\n"));
    QCOMPARE(callsign->text(), QStringLiteral("QA1BC tnx"));

    // A frequency that is no number goes out as the link gave it.
    run.siblings.setReadout(QStringLiteral("?"), QStringLiteral("CW"));
    callsign->setText(QStringLiteral("QA1BC"));
    telnet->click();
    QTRY_VERIFY(node.received(0).endsWith("DX ? QA1BC\r\n"));
}

// Types a call with a note, first with the radio link down and then with it up. Only the second
// click may make an entry, and its fields show how the typed text and the radio's readout are
// taken apart.
void TestMainWindow::localButtonRecordsANote()
{
    test::TempFolders folders;
    MainWindowRun run(folders);
    QVERIFY(run.start());
    auto* local = run.find<QAbstractButton>(QStringLiteral("localButton"));
    run.find<QLineEdit>(QStringLiteral("callsignEdit"))->setText(QStringLiteral("qa1bc up 2"));
    run.siblings.setReadout(QStringLiteral("14025"), QStringLiteral("CW"));
    QTest::mouseClick(local, Qt::LeftButton); // disabled while the link is down
    // Events already posted are handled before the count is read, so that an entry made by way of
    // them would show up here.
    QCoreApplication::sendPostedEvents();
    QCOMPARE(run.session->spotStore().entryCount(), 0);

    run.siblings.setLinkUp(Sibling::TransceiverControl, true);
    run.siblings.setReadout(QStringLiteral("14025"), QStringLiteral("CW"));
    local->click();
    QTRY_COMPARE(run.session->displayModel().rowCount(), 1);
    // The record is copied out of the model, so the comparisons below do not depend on the model
    // keeping it in place.
    const SpotRecord entry = *run.session->displayModel().recordAt(0);
    // The typed text "qa1bc up 2" is split at the first space: the call is put in capitals and the
    // rest becomes the note unchanged. Band 20M follows from the frequency 14025, mode and
    // frequency come from the readout.
    QCOMPARE(entry.text(SpotField::Callsign), QStringLiteral("QA1BC"));
    QCOMPARE(entry.text(SpotField::Notes), QStringLiteral("up 2"));
    QCOMPARE(entry.text(SpotField::Band), QStringLiteral("20M"));
    QCOMPARE(entry.text(SpotField::Network), QStringLiteral("local"));
    QCOMPARE(entry.text(SpotField::Source), QStringLiteral("W1XYZ"));
    QCOMPARE(entry.text(SpotField::Mode), QStringLiteral("CW"));
    QCOMPARE(entry.frequency(), 14025.0);
}

// Checks that Ctrl+Delete clears the whole box and that the focus stays there for the next call.
void TestMainWindow::callsignBoxCtrlDeleteEmptiesIt()
{
    test::TempFolders folders;
    MainWindowRun run(folders);
    QVERIFY(run.start());
    run.window->show();
    QVERIFY(QTest::qWaitForWindowActive(run.window.get()));
    auto* box = run.find<QLineEdit>(QStringLiteral("callsignEdit"));
    box->setFocus();
    box->setText(QStringLiteral("QA1BC up 2"));
    // The cursor position matters. From the start of the text, the line edit's own Ctrl+Delete
    // removes only the first word and would leave "up 2", so an empty box shows that the window
    // handles the key itself.
    box->setCursorPosition(0);
    QTest::keyClick(box, Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(box->text(), QString());
    QVERIFY(box->hasFocus());
    run.window->setCallsign(QStringLiteral("QB2CD"));
    QCOMPARE(box->text(), QStringLiteral("QB2CD"));
}

void TestMainWindow::helpButtonOpensTheIndexPage()
{
    test::TempFolders folders;
    // The page is put into the home folder before the run starts, so it is there when the button
    // is pressed.
    test::writeFile(folders.home() + QStringLiteral("/Help/index.htm"), "<html></html>");
    MainWindowRun run(folders);
    QVERIFY(run.start());
    run.find<QAbstractButton>(QStringLiteral("helpButton"))->click();
    QCOMPARE(run.opener.opened.size(), 1);
    // Only the end of the path is compared, since the part before it is a temporary folder. The
    // run's opener keeps a list of what it was asked to open, and exactly one entry is expected.
    QVERIFY2(run.opener.opened.first().endsWith(QStringLiteral("/Help/index.htm")),
             qPrintable(run.opener.opened.first()));
}

// The window opens neither the configuration nor the filter windows in this test; it emits a
// signal and leaves the rest to whoever is connected. One signal serves three filter buttons, told
// apart by its argument.
void TestMainWindow::configAndFilterWindowButtonsAsk()
{
    test::TempFolders folders;
    MainWindowRun run(folders);
    QVERIFY(run.start());
    QSignalSpy config(run.window.get(), &MainWindow::configRequested);
    QSignalSpy filterWindow(run.window.get(), &MainWindow::filterWindowRequested);
    run.find<QAbstractButton>(QStringLiteral("configButton"))->click();
    QCOMPARE(config.count(), 1);
    for (const char* name : {"bandFilterButton", "modeFilterButton", "originFilterButton"})
        run.find<QAbstractButton>(QString::fromLatin1(name))->click();
    QCOMPARE(filterWindow.count(), 3);
    // The first index picks the emission and the second its argument. The emissions come in the
    // order in which the loop clicked the buttons: band, mode, origin.
    QCOMPARE(filterWindow.at(0).at(0).value<FilterKind>(), FilterKind::Band);
    QCOMPARE(filterWindow.at(1).at(0).value<FilterKind>(), FilterKind::Mode);
    QCOMPARE(filterWindow.at(2).at(0).value<FilterKind>(), FilterKind::Origin);
}

// Arranges the columns in one run and looks for the same arrangement in a second run over the same
// folders. The inner block destroys the first run before the second reads the settings.
void TestMainWindow::columnLayoutPersistsAcrossARestart()
{
    test::TempFolders folders;
    {
        MainWindowRun run(folders);
        QVERIFY(run.start());
        QHeaderView* header = run.window->grid()->horizontalHeader();
        const QFontMetrics metrics(run.window->grid()->font());
        // The default width holds the caption and the widest expected value whole.
        for (int c = 0; c < SpotFieldCount; ++c)
            for (const QString& sample :
                 SpotGridColumns::widthSamples(static_cast<SpotField>(c), run.session->locale().locale()))
                QVERIFY2(header->sectionSize(c) >= metrics.horizontalAdvance(sample) + 6, qPrintable(sample));
        QVERIFY(header->sectionsMovable());
        // moveSection takes positions on the screen while resizeSection takes the column's own
        // number. The call to visualIndex translates between them and keeps this line right
        // wherever the column stands.
        header->moveSection(header->visualIndex(int(SpotField::Callsign)), 5);
        header->resizeSection(int(SpotField::Notes), 123);
        // A sort keeps the arrangement.
        run.find<QAbstractButton>(QStringLiteral("sortCallRadio"))->click();
        QCOMPARE(header->visualIndex(int(SpotField::Callsign)), 5);
        QCOMPARE(header->sectionSize(int(SpotField::Notes)), 123);
        run.window->close(); // the shutdown saves the layout
        // The settings are read from the session that is just closing, so this shows that closing
        // wrote the width, before the second run depends on it.
        QCOMPARE(run.session->settings().get(settings::spotColumnWidth(int(SpotField::Notes), {})),
                 QStringLiteral("123"));
    }
    MainWindowRun again(folders);
    QVERIFY(again.start());
    QHeaderView* header = again.window->grid()->horizontalHeader();
    QCOMPARE(header->visualIndex(int(SpotField::Callsign)), 5);
    // With Callsign moved from the front to position 5, the columns it passed move one place to
    // the left, and DXCCPrefix becomes the first.
    QCOMPARE(header->logicalIndex(0), int(SpotField::DXCCPrefix));
    QCOMPARE(header->sectionSize(int(SpotField::Notes)), 123);

    // A move by the operator is written once the drag settles, without waiting for shutdown.
    header->moveSection(header->visualIndex(int(SpotField::Mode)), 0);
    // The stored value is the position on the screen, here 0 for the front. It is written some
    // time after the move, so the setting is polled while the window stays open.
    QTRY_COMPARE(again.session->settings().get(settings::spotFieldOrder(int(SpotField::Mode))),
                 QStringLiteral("0"));
}

// Follows the header's menu through hiding, saving, restoring and showing columns. It checks that
// a hidden column keeps its width over a restart and that at least one column stays visible.
void TestMainWindow::columnMenuHidesAndShowsColumns()
{
    test::TempFolders folders;
    // An action is found by the field number in its data. Its place in the menu is no help,
    // because that follows the order of the columns in the header. Without a match the result is
    // null.
    const auto actionFor = [](QMenu* menu, SpotField field) -> QAction* {
        for (QAction* action : menu->actions())
            if (action->data().toInt() == int(field))
                return action;
        return nullptr;
    };
    {
        MainWindowRun run(folders);
        QVERIFY(run.start());
        QHeaderView* header = run.window->grid()->horizontalHeader();
        auto* menu = run.find<QMenu>(QStringLiteral("columnMenu"));
        QVERIFY(menu);
        QCOMPARE(header->contextMenuPolicy(), Qt::CustomContextMenu);
        // Every column by its caption, none hidden at first.
        QCOMPARE(menu->actions().size(), SpotFieldCount);
        QCOMPARE(header->hiddenSectionCount(), 0);
        for (int c = 0; c < SpotFieldCount; ++c) {
            QAction* action = actionFor(menu, static_cast<SpotField>(c));
            QVERIFY(action);
            QCOMPARE(action->text(), SpotGridColumns::caption(static_cast<SpotField>(c)));
            QVERIFY(action->isCheckable() && action->isChecked());
        }
        // A width set just before the column is hidden is the one kept for it.
        header->moveSection(header->visualIndex(int(SpotField::Callsign)), 5);
        // The width and the hiding follow each other with no events in between. A header reports 0
        // as the size of a hidden section, so the 123 has to be kept separately or it would be
        // saved as 0.
        header->resizeSection(int(SpotField::Notes), 123);
        actionFor(menu, SpotField::Notes)->trigger();
        actionFor(menu, SpotField::Mode)->trigger();
        QVERIFY(header->isSectionHidden(int(SpotField::Notes)));
        QVERIFY(header->isSectionHidden(int(SpotField::Mode)));
        // The hidden columns are in the settings as soon as the actions have run, before the
        // window is closed.
        QCOMPARE(run.session->settings().get(settings::gridHiddenColumns()), QStringLiteral("Notes,Mode"));
        run.window->close();
        QCOMPARE(run.session->settings().get(settings::spotColumnWidth(int(SpotField::Notes), {})),
                 QStringLiteral("123"));
        QCOMPARE(run.session->settings().get(settings::spotFieldOrder(int(SpotField::Callsign))),
                 QStringLiteral("5"));
    }
    MainWindowRun again(folders);
    QVERIFY(again.start());
    QHeaderView* header = again.window->grid()->horizontalHeader();
    auto* menu = again.find<QMenu>(QStringLiteral("columnMenu"));
    QCOMPARE(header->hiddenSectionCount(), 2);
    QVERIFY(header->isSectionHidden(int(SpotField::Notes)));
    QVERIFY(header->isSectionHidden(int(SpotField::Mode)));
    QVERIFY(!actionFor(menu, SpotField::Notes)->isChecked());
    QCOMPARE(header->visualIndex(int(SpotField::Callsign)), 5);

    // A right click on the header opens the menu, its columns as they stand left to right.
    Q_EMIT header->customContextMenuRequested(QPoint(5, 5));
    QTRY_VERIFY(menu->isVisible());
    // Callsign was moved to position 5 and is found at entry 5 of the menu, so the entries are
    // ordered by the header's arrangement, not by field number.
    QCOMPARE(menu->actions().at(5)->data().toInt(), int(SpotField::Callsign));
    QCOMPARE(menu->actions().at(0)->data().toInt(), header->logicalIndex(0));
    menu->hide();

    // Shown again, the column comes back at the width it had.
    actionFor(menu, SpotField::Notes)->trigger();
    QVERIFY(!header->isSectionHidden(int(SpotField::Notes)));
    QCOMPARE(header->sectionSize(int(SpotField::Notes)), 123);
    QCOMPARE(again.session->settings().get(settings::gridHiddenColumns()), QStringLiteral("Mode"));

    // Hiding all but one: the last visible column cannot go.
    for (int c = 0; c < SpotFieldCount; ++c)
        if (c != int(SpotField::Callsign) && !header->isSectionHidden(c))
            actionFor(menu, static_cast<SpotField>(c))->trigger();
    QCOMPARE(header->hiddenSectionCount(), SpotFieldCount - 1);
    QAction* last = actionFor(menu, SpotField::Callsign);
    QVERIFY(!last->isEnabled());
    // Triggering a checkable action flips its check mark before the window can refuse. The mark,
    // the column and the number of hidden columns are all read afterwards, so a refusal has to
    // restore the mark as well.
    last->setEnabled(true); // even when asked anyway
    last->trigger();
    QVERIFY(!header->isSectionHidden(int(SpotField::Callsign)));
    QVERIFY(last->isChecked());
    QCOMPARE(header->hiddenSectionCount(), SpotFieldCount - 1);
}

// Uses long values to test the default widths: a seven-digit frequency with a decimal, a long note
// and a date in September. No saved layout exists in the fresh folders, so these are the widths a
// first start gives.
void TestMainWindow::defaultColumnsShowTheirValuesWhole()
{
    test::TempFolders folders;
    MainWindowRun run(folders);
    QVERIFY(run.start());
    // The clock is set to the minute the spot names, 2358, before the spot is sent.
    run.clock.set(QDateTime(QDate(2026, 9, 28), QTime(23, 58), Qt::UTC));
    run.spot(QStringLiteral("VP2EAA"), QStringLiteral("1296123.4"), QStringLiteral("2358"),
             QStringLiteral("RTTY"), QStringLiteral("up 2 QSX 1296125 tnx for new one"));
    QTRY_COMPARE(run.session->displayModel().rowCount(), 1);
    run.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(run.window.get()));
    QTableView* grid = run.window->grid();
    const QHeaderView* header = grid->horizontalHeader();
    for (int c = 0; c < SpotFieldCount; ++c) {
        // This local index hides the helper function of the same name for the rest of the loop.
        const QModelIndex cell = grid->model()->index(0, c);
        const QString text = cell.data().toString();
        const QString caption = grid->model()->headerData(c, Qt::Horizontal).toString();
        // Nothing is cut to "21-Dec-…", "RT…" or ".astOrigi".
        QVERIFY2(grid->fontMetrics().horizontalAdvance(text) + 6 <= header->sectionSize(c), qPrintable(text));
        // The caption is measured with the header's font, which need not be the grid's. A column
        // has to be wide enough for both its value and its caption.
        QVERIFY2(header->fontMetrics().horizontalAdvance(caption) + 6 <= header->sectionSize(c),
                 qPrintable(caption));
    }
}

void TestMainWindow::windowSnapsBackBelowSixRows()
{
    test::TempFolders folders;
    MainWindowRun run(folders);
    QVERIFY(run.start());
    run.window->resize(1000, 500);
    run.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(run.window.get()));
    QTableView* grid = run.window->grid();
    const int rowHeight = grid->verticalHeader()->defaultSectionSize();
    // Makes sure that the window starts with at least six rows, so that the correction below is
    // caused by the resize in this test.
    QTRY_VERIFY(grid->viewport()->height() / rowHeight >= 6);
    // The window's height less the grid's viewport is what the other controls take up. Adding
    // three row heights to that asks for a viewport of exactly three rows.
    run.window->resize(1000, run.window->height() - grid->viewport()->height() + 3 * rowHeight);
    // The product is cut to whole pixels: at a row height of 25 it is 187.5 and the viewport must
    // be 187 high.
    QTRY_COMPARE(grid->viewport()->height(), int(7.5 * rowHeight));
    // The height is read from the settings while the window is still open, so it is saved with the
    // correction and not only at shutdown.
    const QString savedHeight =
        run.session->settings().get(settings::windowGeometry("SpotDatabaseUI", "Height", {}));
    QCOMPARE(savedHeight, QString::number(run.window->height()));
}

// Shrinks the window by 280 pixels with the last of 40 entries current. Without scrolling, the
// last row would slip below the lower edge of the grid.
void TestMainWindow::currentEntryStaysInViewWhenTheWindowShrinks()
{
    test::TempFolders folders;
    MainWindowRun run(folders);
    QVERIFY(run.start());
    for (int i = 0; i < 40; ++i)
        test::addEntryWithNeed(*run.session, QStringLiteral("QA%1BC").arg(i), 14025.0, {});
    QTRY_COMPARE(run.session->displayModel().rowCount(), 40);
    run.window->resize(1000, 700);
    run.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(run.window.get()));
    QTableView* grid = run.window->grid();
    run.find<QAbstractButton>(QStringLiteral("lastSpotButton"))->click();
    QTRY_COMPARE(grid->currentIndex().row(), 39);
    // The row must be visible in full before the resize, too. Otherwise the check after it could
    // not tell a kept row from one that was out of view all along.
    QTRY_VERIFY(grid->viewport()->rect().contains(grid->visualRect(grid->currentIndex())));
    run.window->resize(1000, 420);
    QTRY_VERIFY(grid->viewport()->rect().contains(grid->visualRect(grid->currentIndex())));
}

void TestMainWindow::keyboardStartsInTheCallsignBox()
{
    test::TempFolders folders;
    MainWindowRun run(folders);
    QVERIFY(run.start());
    run.window->show();
    run.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(run.window.get()));
    // The application has a focus widget only while one of its windows is active, hence the wait
    // above.
    QTRY_COMPARE(QApplication::focusWidget(), run.find<QWidget>(QStringLiteral("callsignEdit")));
    // With this policy the read-only boxes take the focus by mouse but are left out when the
    // operator moves with Tab. A click is still useful for selecting and copying a value.
    for (const char* box : {"sfiEdit", "aIndexEdit", "kIndexEdit"})
        QCOMPARE(run.find<QWidget>(QString::fromLatin1(box))->focusPolicy(), Qt::ClickFocus);
}

// Starts one run from written settings with an impossible left edge, then moves the window and
// checks that a second run over the same folders brings it back to the new place.
void TestMainWindow::windowPlaceIsRestoredWithinTheScreen()
{
    test::TempFolders folders;
    {
        MainWindowRun run(folders,
                          "[Windows]\nSpotDatabaseUILeft=100000\nSpotDatabaseUITop=40\n"
                          "SpotDatabaseUIWidth=900\nSpotDatabaseUIHeight=520\nSpotDatabaseUIWindowState=0\n");
        QVERIFY(run.start());
        // A left edge beyond 95 % of the screen comes back at the screen's edge.
        QCOMPARE(run.window->pos(), QPoint(0, 40));
        QCOMPARE(run.window->size(), QSize(900, 520));
        run.window->move(30, 60);
        run.window->close();
    }
    // This run is given no settings text, so the place and size it restores are the ones saved
    // when the first window closed.
    MainWindowRun again(folders);
    QVERIFY(again.start());
    QCOMPARE(again.window->pos(), QPoint(30, 60));
    QCOMPARE(again.window->size(), QSize(900, 520));
}

// Provides main with a QApplication, which widgets need, and runs the test slots. The include
// after it is required because the class with Q_OBJECT is defined in this source and not in a
// header.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
