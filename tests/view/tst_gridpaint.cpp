// What the spot grid paints, over a real session offscreen: the grid's own delegate draws
// exactly what the style draws for the same rows (texts, need colours, the bold font, marks,
// cut-off texts, the selected and current row), also after entries change under it, after
// a burst, and after the colours or the font change.
#include "MainWindowRun.h"

#include "spots/SpotQueue.h"
#include "spots/SpotStore.h"
#include "view/DisplayModel.h"
#include "view/SpotColors.h"
#include "view/SpotGridColumns.h"
#include "view/ui/SpotGridProxy.h"

#include <QHeaderView>
#include <QImage>
#include <QScreen>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTest>

using namespace tallyburn;
using test::MainWindowRun;

namespace {

// The grid as it paints itself, and as the style's own delegate paints the same rows.
QImage painted(QTableView* grid)
{
    return grid->viewport()->grab().toImage();
}

// What the screen shows of the grid's rows: the window's backing store, as last flushed.
QImage onScreen(QTableView* grid)
{
    QWidget* viewport = grid->viewport();
    const QPoint at = viewport->mapTo(viewport->window(), QPoint(0, 0));
    return viewport->screen()
        ->grabWindow(viewport->window()->winId(), at.x(), at.y(), viewport->width(), viewport->height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

QImage paintedByTheStyle(QTableView* grid)
{
    QAbstractItemDelegate* own = grid->itemDelegate();
    QStyledItemDelegate plain;
    grid->setItemDelegate(&plain);
    const QImage image = painted(grid);
    grid->setItemDelegate(own);
    return image;
}

// Where the two differ, for the failure message.
QByteArray firstDifference(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return "sizes differ";
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                return QByteArray("first difference at ") + QByteArray::number(x) + ','
                       + QByteArray::number(y);
    return {};
}

QString cell(const QTableView* grid, int row, SpotField field)
{
    return grid->model()->index(row, int(field)).data().toString();
}

} // namespace

class TestGridPaint : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void drawsWhatTheStyleDraws_data();
    void drawsWhatTheStyleDraws();
    void changedRowsShowTheirNewText_data();
    void changedRowsShowTheirNewText();
};

void TestGridPaint::drawsWhatTheStyleDraws_data()
{
    QTest::addColumn<QString>("situation");
    QTest::newRow("following the newest row") << "following";
    QTest::newRow("the operator's row, focused") << "focused";
    QTest::newRow("a marked row") << "marked";
    QTest::newRow("texts cut off in narrow columns") << "narrow";
    QTest::newRow("a new need colour") << "colour";
    QTest::newRow("another grid font") << "font";
}

void TestGridPaint::drawsWhatTheStyleDraws()
{
    QFETCH(QString, situation);
    test::TempFolders folders;
    MainWindowRun run(folders);
    QVERIFY(run.start());
    run.window->resize(1000, 420);
    run.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(run.window.get()));
    Session& s = *run.session;
    const QStringList needs[] = {
        {"N", "N", "F", "F", "W", "N", "N", "N"}, // unconfirmed
        {"N", "N", "F", "F", "W", "N", "N", "Y"}, // unneeded
        {"N", "N", "U", "U", "F", "N", "N", "N"}, // confirmed: black
        {"Y", "Y", "F", "U", "F", "N", "N", "N"}, // unworked
    };
    for (int i = 0; i < 24; ++i)
        test::addEntryWithNeed(s, QStringLiteral("QA%1BC").arg(i), 14025.0 + s.spotStore().entryCount(),
                               needs[i % 4],
                               i % 3 == 0 ? QStringLiteral("up %1 <b>&amp; QSX</b>").arg(i) : QString());
    QTableView* grid = run.window->grid();
    QTRY_COMPARE(grid->model()->rowCount(), 24);
    auto* proxy = qobject_cast<SpotGridProxy*>(grid->model());
    QVERIFY(proxy);

    if (situation == u"focused") {
        run.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(run.window.get()));
        grid->setFocus();
        grid->setCurrentIndex(grid->model()->index(20, int(SpotField::Notes)));
        QVERIFY(grid->hasFocus());
    } else if (situation == u"marked") {
        const qint64 marked = s.displayModel().rowIdAt(21);
        proxy->setRowMarker([marked](qint64 rowId) { return rowId == marked; });
    } else if (situation == u"narrow") {
        grid->horizontalHeader()->resizeSection(int(SpotField::Notes), 40);
        grid->horizontalHeader()->resizeSection(int(SpotField::Frequency), 30);
    } else if (situation == u"colour") {
        (void)painted(grid); // the rows are formatted in the old colours first
        s.spotColors().setSpotColor(2, RgbColor{0, 160, 0});
    } else if (situation == u"font") {
        (void)painted(grid);
        QFont font = grid->font();
        font.setPointSize(font.pointSize() + 3);
        run.window->setGridFont(font);
    }
    const QImage own = painted(grid);
    const QImage style = paintedByTheStyle(grid);
    QVERIFY2(own == style, firstDifference(own, style).constData());
    // ...and drew the plain rows itself, from texts laid out once.
    const int top = grid->rowAt(0);
    QVERIFY(top >= 0 && top != grid->currentIndex().row());
    QVERIFY(!proxy->lookOf(top)->glyphs[size_t(SpotField::Callsign)].text().isEmpty());
    if (situation == u"colour")
        QCOMPARE(grid->model()->index(23, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(0, 160, 0));
}

void TestGridPaint::changedRowsShowTheirNewText_data()
{
    QTest::addColumn<bool>("later");     // respotted in a later minute: the entry moves to the end
    QTest::addColumn<int>("readingRow"); // -1: the operator follows the newest row
    QTest::newRow("same minute, following") << false << -1;
    QTest::newRow("later minute, following") << true << -1;
    QTest::newRow("same minute, reading") << false << 8;
    QTest::newRow("later minute, reading") << true << 8;
}

void TestGridPaint::changedRowsShowTheirNewText()
{
    QFETCH(bool, later);
    QFETCH(int, readingRow);
    test::TempFolders folders;
    MainWindowRun run(folders);
    QVERIFY(run.start());
    run.window->resize(1000, 420);
    run.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(run.window.get()));
    QTableView* grid = run.window->grid();
    DisplayModel& model = run.session->displayModel();
    for (int i = 0; i < 20; ++i)
        run.spot(QStringLiteral("QA%1BC").arg(i), QString::number(14000 + 3 * i) + QStringLiteral(".0"),
                 QStringLiteral("1430"), QStringLiteral("CW"), QStringLiteral("first %1").arg(i));
    QTRY_COMPARE(model.rowCount(), 20);
    qint64 reading = -1;
    if (readingRow >= 0) {
        grid->setCurrentIndex(grid->model()->index(readingRow, 0));
        reading = model.rowIdAt(readingRow);
    }
    // Every row is painted (and so formatted) before the entries change.
    (void)painted(grid);

    // In one burst, several passes: entries spotted again with new notes, and new ones.
    if (later)
        run.clock.advanceSeconds(60);
    const QString hhmm = later ? QStringLiteral("1431") : QStringLiteral("1430");
    SpotQueue& queue = run.session->spotQueue();
    constexpr int Burst = 300;
    for (int i = 0; i < Burst; ++i) {
        if (!queue.hasRoom())
            QTRY_VERIFY(queue.hasRoom());
        if (i % 50 == 0) {
            const int again = 10 + i / 50; // QA10BC ... QA15BC
            run.spot(QStringLiteral("QA%1BC").arg(again),
                     QString::number(14000 + 3 * again) + QStringLiteral(".0"), hhmm, QStringLiteral("CW"),
                     QStringLiteral("again %1").arg(again));
        } else {
            run.spot(QStringLiteral("QC%1DE").arg(i), QString::number(7000 + i) + QStringLiteral(".0"), hhmm);
        }
    }
    QTRY_COMPARE(model.rowCount(), 20 + Burst - Burst / 50);

    // The respotted entries show their new notes wherever they are now.
    for (int again = 10; again < 16; ++again) {
        int row = -1;
        for (int r = 0; r < model.rowCount(); ++r)
            if (cell(grid, r, SpotField::Callsign) == QStringLiteral("QA%1BC").arg(again))
                row = r;
        QVERIFY(row >= 0);
        QCOMPARE(cell(grid, row, SpotField::Notes), QStringLiteral("again %1").arg(again));
        if (later)
            QVERIFY(row >= 20 - 6);
        else
            QCOMPARE(row, again);
    }
    if (readingRow >= 0) {
        QCOMPARE(model.rowIdAt(grid->currentIndex().row()), reading);
    } else {
        QCOMPARE(grid->currentIndex().row(), model.rowCount() - 1);
        QVERIFY(grid->viewport()->rect().intersects(grid->visualRect(grid->currentIndex())));
    }
    // What is on the screen is what the style would draw of the rows as they are now: no
    // row keeps the look it had before it changed or moved.
    if (readingRow >= 0) {
        // Scrolled to show the respotted entries.
        const int row = later ? model.rowCount() - 1 : 12;
        grid->scrollTo(grid->model()->index(row, 0));
    }
    const QImage own = painted(grid);
    const QImage style = paintedByTheStyle(grid);
    QVERIFY2(own == style, firstDifference(own, style).constData());
    // The repaints held during the burst were let go: the screen shows the rows as they are.
    QTRY_VERIFY(grid->updatesEnabled());
    QTRY_COMPARE(onScreen(grid), own.convertToFormat(QImage::Format_RGB32));
}

QTEST_MAIN(TestGridPaint)
#include "tst_gridpaint.moc"
