/*
 * Checks how a filter state turns checkbox states into filter text, without opening a window.
 * Boxes and group buttons change box states, a rebuild turns these into one expression and one
 * caption word per kind, and applyMain() joins the parts with a main filter such as a call or a
 * frequency. The tests therefore follow the order change, rebuild, apply, and some look at the
 * state before the rebuild to pin that order. Expressions are compared as exact text, and several
 * are also run through the parser. Settings keys and the fixed tables behind the boxes are checked
 * as well.
 */
#include "view/FilterExpression.h"
#include "view/FilterState.h"

#include <QtTest>

using namespace tallyburn;

namespace {

// Starts from all boxes clear and sets the listed ones, so boxesFrom(18, {5, 7}) gives 18 entries
// with only 5 and 7 true. The numbers are not range checked: each must lie from 0 to count - 1.
std::vector<bool> boxesFrom(int count, std::initializer_list<int> checked)
{
    std::vector<bool> boxes(static_cast<size_t>(count), false);
    for (int b : checked)
        boxes[static_cast<size_t>(b)] = true;
    return boxes;
}

// Looks a button up by object name, so the tests do not depend on its place in the table. A name
// that is not there gives -1, which boxTables() would turn into a huge size_t index for at().
int buttonIndex(FilterKind kind, const QString& name)
{
    const auto& buttons = filterBoxSet(kind).buttons;
    for (size_t i = 0; i < buttons.size(); ++i)
        if (buttons[i].objectName == name)
            return static_cast<int>(i);
    return -1;
}

} // namespace

// QtTest runs the private slots in the order declared, and a slot named with _data fills the table
// for the slot it is named after.
class FilterStateTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void buildPart_data();
    void buildPart();
    void caption_data();
    void caption();
    void mainFilters_data();
    void mainFilters();
    void frequencyRangeMustBeANumber();
    void groupButtonsOnlyAddBoxes();
    void settingsRoundTrip();
    void boxTables();
};

void FilterStateTest::buildPart_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<std::vector<bool>>("boxes");
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("word");
    const int band = int(FilterKind::Band), mode = int(FilterKind::Mode), origin = int(FilterKind::Origin);

    QTest::newRow("all bands") << band << std::vector<bool>(18, true) << "TRUE"
                               << "";
    // With no box checked the part matches nothing, yet it still has a word, because it does
    // restrict the spots.
    QTest::newRow("no band") << band << std::vector<bool>(18, false) << "FALSE"
                             << "Band";
    QTest::newRow("20m and 15m") << band << boxesFrom(18, {5, 7}) << "((BAND = '20M') OR (BAND = '15M'))"
                                 << "Band";
    // Terms follow the box numbers, not the order on screen: box 0 is shown last in the window but
    // comes first here.
    QTest::newRow("unknown and 1.25m")
        << band << boxesFrom(18, {0, 12}) << "((BAND = '?') OR (BAND = '1.25M'))"
        << "Band";
    QTest::newRow("60m alone") << band << boxesFrom(18, {17}) << "((BAND = '60M'))"
                               << "Band";
    QTest::newRow("one mode") << mode << boxesFrom(10, {4}) << "((MODE = 'CW'))"
                              << "Mode";
    QTest::newRow("all modes") << mode << std::vector<bool>(10, true) << "TRUE"
                               << "";
    // Origin differs from band and mode: each area has a field of its own tested for 'Y', so boxes
    // 0, 1 and 5 name UN, NAE and EU.
    QTest::newRow("origin areas") << origin << boxesFrom(9, {0, 1, 5})
                                  << "((UN = 'Y') OR (NAE = 'Y') OR (EU = 'Y'))"
                                  << "Origin";
    QTest::newRow("no origin") << origin << std::vector<bool>(9, false) << "FALSE"
                               << "Origin";
}

void FilterStateTest::buildPart()
{
    QFETCH(int, kind);
    QFETCH(std::vector<bool>, boxes);
    QFETCH(QString, expression);
    QFETCH(QString, word);
    const FilterState::Part part = FilterState::buildPart(FilterKind(kind), boxes);
    QCOMPARE(part.expression, expression);
    QCOMPARE(part.word, word);
    QVERIFY(FilterExpression::parse(part.expression).isValid());
}

// An empty expression means that caption() skips the comparison of the combined text for that row.
void FilterStateTest::caption_data()
{
    QTest::addColumn<QList<int>>("clearBands");
    QTest::addColumn<bool>("clearMode");
    QTest::addColumn<bool>("clearOrigin");
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("expression");

    QTest::newRow("nothing") << QList<int>{} << false << false << ""
                             << "Filter: All"
                             << "TRUE AND TRUE AND TRUE";
    QTest::newRow("call with clear band") << QList<int>{0, 1} << false << false << "qa1bc"
                                          << "Filter: Band and [Call=QA1BC]"
                                          << "";
    // The main filter goes in front in its own parentheses, followed by band, mode and origin.
    // Without one, as in the first row, just the three parts remain.
    QTest::newRow("call alone") << QList<int>{} << false << false << "QA1BC"
                                << "Filter: [Call=QA1BC]"
                                << "(Callsign = 'QA1BC') AND TRUE AND TRUE AND TRUE";
    QTest::newRow("all parts") << QList<int>{3} << true << true << ""
                               << "Filter: Band and Mode and Origin"
                               << "";
    QTest::newRow("mode and origin with call") << QList<int>{} << true << true << "x"
                                               << "Filter: Mode and Origin and [Call=X]"
                                               << "";
    QTest::newRow("empty call clears") << QList<int>{} << false << false << ""
                                       << "Filter: All"
                                       << "";
}

void FilterStateTest::caption()
{
    QFETCH(QList<int>, clearBands);
    QFETCH(bool, clearMode);
    QFETCH(bool, clearOrigin);
    QFETCH(QString, call);
    QFETCH(QString, caption);
    QFETCH(QString, expression);
    FilterState state;
    for (int b : clearBands)
        state.setChecked(FilterKind::Band, b, false);
    // The flag is inverted: clearMode false writes true, which is what box 2 holds already in a
    // new state.
    state.setChecked(FilterKind::Mode, 2, !clearMode);
    state.setChecked(FilterKind::Origin, 8, !clearOrigin);
    // Box states take effect only when the part is rebuilt.
    QCOMPARE(state.caption(), QStringLiteral("Filter: All"));
    state.rebuildAll();
    // applyMain() both stores the main filter and returns the joined text, so it has to run before
    // the caption is read. An empty call gives no main filter and the caption names none.
    const QString combined = state.applyMain(FilterState::byCallsign(call));
    QCOMPARE(state.caption(), caption);
    if (!expression.isEmpty())
        QCOMPARE(combined, expression);
    QVERIFY(FilterExpression::parse(combined).isValid());
}

void FilterStateTest::mainFilters_data()
{
    QTest::addColumn<FilterState::MainFilter>("filter");
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("label");
    QTest::newRow("need") << FilterState::byNeed()
                          << "((BandSought = 'Y') and (BandProgress = 'U')) or ((ModeSought = 'Y') and "
                             "(ModeProgress = 'U'))"
                          << "Needed";
    QTest::newRow("call") << FilterState::byCallsign("qa1bc") << "Callsign = 'qa1bc'"
                          << "Call=QA1BC";
    // Quotes are doubled in the expression so that they do not end the literal: the three in O'H''
    // become six, and one more closes it. The label keeps the text as typed.
    QTest::newRow("call with quotes") << FilterState::byCallsign("O'H''") << "Callsign = 'O''H'''''"
                                      << "Call=O'H''";
    QTest::newRow("dxcc") << FilterState::byDxcc("f") << "DXCCPrefix = 'f'"
                          << "DXCC=F";
    // An empty prefix is no filter at all, not a test for an empty field, and looks the same as
    // noMainFilter().
    QTest::newRow("empty dxcc") << FilterState::byDxcc("") << ""
                                << "All";
    QTest::newRow("X") << FilterState::noMainFilter() << ""
                       << "All";
    // The limits are centre minus and plus range, both exclusive: 14025.3 - 60 = 13965.3 and
    // 14025.3 + 60 = 14085.3. The lower one is not cut off at zero, so 30 with 60 gives -30 in the
    // next row.
    QTest::newRow("freq") << *FilterState::byFrequency(14025.3, 60)
                          << "(Frequency > 13965.3) AND (Frequency < 14085.3)"
                          << "Freq=14025.3 +/- 60";
    // The range arrives as a number (the settings layer read " 60 " as 60), so the label
    // shows the number, not the stored text.
    QTest::newRow("freq below range")
        << *FilterState::byFrequency(30, 60) << "(Frequency > -30) AND (Frequency < 90)"
        << "Freq=30 +/- 60";
    // Seven digits and a fraction must survive; the six significant digits QString::number() gives
    // by default would lose them.
    QTest::newRow("freq fraction range") << *FilterState::byFrequency(1000000.5, 0.25)
                                         << "(Frequency > 1000000.25) AND (Frequency < 1000000.75)"
                                         << "Freq=1000000.5 +/- 0.25";
}

void FilterStateTest::mainFilters()
{
    QFETCH(FilterState::MainFilter, filter);
    QFETCH(QString, expression);
    QFETCH(QString, label);
    QCOMPARE(filter.expression, expression);
    QCOMPARE(filter.label, label);
    QVERIFY(FilterExpression::parse(filter.expression).isValid());
}

void FilterStateTest::frequencyRangeMustBeANumber()
{
    // Range texts that are no number ("", "sixty", "60 kHz", "1e999", "nan") never get here:
    // the settings layer reads them as no range (tests/config), and the window leaves the
    // filter as it is. What does get here must still be finite.
    QVERIFY(!FilterState::byFrequency(14025.0, qInf()));
    QVERIFY(!FilterState::byFrequency(14025.0, qQNaN()));
    QVERIFY(!FilterState::byFrequency(qQNaN(), 60));
}

void FilterStateTest::groupButtonsOnlyAddBoxes()
{
    FilterState state;
    // This button is the exception to adding: it clears the boxes, which gives the next steps a
    // known start.
    state.pressGroupButton(FilterKind::Band, buttonIndex(FilterKind::Band, "noBandButton"));
    for (int b = 0; b < 18; ++b)
        QVERIFY(!state.isChecked(FilterKind::Band, b));
    state.setChecked(FilterKind::Band, 5, true);
    state.pressGroupButton(FilterKind::Band, buttonIndex(FilterKind::Band, "topBandButton"));
    state.rebuild(FilterKind::Band);
    QCOMPARE(state.part(FilterKind::Band).expression, QStringLiteral("((BAND = '160M') OR (BAND = '20M'))"));
    state.pressGroupButton(FilterKind::Band, buttonIndex(FilterKind::Band, "allBandButton"));
    state.rebuild(FilterKind::Band);
    QCOMPARE(state.part(FilterKind::Band).expression, QStringLiteral("TRUE"));
    QCOMPARE(state.part(FilterKind::Band).word, QString());

    // A main filter survives a window change, and X leaves the windows alone.
    state.applyMain(FilterState::byCallsign("QA1BC"));
    state.pressGroupButton(FilterKind::Origin, buttonIndex(FilterKind::Origin, "noAreaButton"));
    state.rebuild(FilterKind::Origin);
    // Passing the stored main filter back in joins it with the freshly rebuilt origin part. The
    // call stays in front and the last TRUE has become FALSE.
    QCOMPARE(state.applyMain(state.mainFilter()),
             QStringLiteral("(Callsign = 'QA1BC') AND TRUE AND TRUE AND FALSE"));
    state.applyMain(FilterState::noMainFilter());
    QCOMPARE(state.caption(), QStringLiteral("Filter: Origin"));
}

void FilterStateTest::settingsRoundTrip()
{
    FilterState state;
    // One pair per box, in the order band, mode, origin. With 18 band boxes at 0 to 17, index 18
    // is the first mode box.
    const auto defaults = state.settingsValues();
    QCOMPARE(defaults.size(), 18 + 10 + 9);
    QCOMPARE(defaults.first(), qMakePair(QStringLiteral("BandFilter0"), QStringLiteral("1")));
    QCOMPARE(defaults.at(18).first, QStringLiteral("ModeFilter0"));
    QCOMPARE(defaults.last().first, QStringLiteral("OriginFilter8"));

    QHash<QString, QString> stored{
        {"BandFilter3", "0"}, {"ModeFilter9", "0"}, {"OriginFilter0", "0"}, {"BandFilter4", "garbage"}};
    FilterState loaded;
    // A key missing from the hash yields an empty string, which has to load as checked, like the
    // unreadable value.
    loaded.loadSettings([&stored](const QString& key) { return stored.value(key); });
    QVERIFY(!loaded.isChecked(FilterKind::Band, 3));
    QVERIFY(loaded.isChecked(FilterKind::Band, 4)); // unreadable counts as the default
    // Settings written before the 60m box existed show 60m spots.
    QVERIFY(loaded.isChecked(FilterKind::Band, 17));
    QVERIFY(!loaded.isChecked(FilterKind::Mode, 9));
    QVERIFY(!loaded.isChecked(FilterKind::Origin, 0));
    QVERIFY(loaded.isChecked(FilterKind::Origin, 1));
    QCOMPARE(loaded.part(FilterKind::Band).expression, QStringLiteral("TRUE")); // not rebuilt yet

    QHash<QString, QString> saved;
    for (const auto& [key, value] : loaded.settingsValues())
        saved.insert(key, value);
    QCOMPARE(saved.value("BandFilter3"), QStringLiteral("0"));
    QCOMPARE(saved.value("BandFilter4"), QStringLiteral("1"));
    QCOMPARE(saved.value("BandFilter17"), QStringLiteral("1"));
    QCOMPARE(saved.value("ModeFilter9"), QStringLiteral("0"));
    QCOMPARE(saved.value("OriginFilter0"), QStringLiteral("0"));
}

void FilterStateTest::boxTables()
{
    const FilterBoxSet& band = filterBoxSet(FilterKind::Band);
    QCOMPARE(band.boxCount(), 18);
    QCOMPARE(band.windowTitle, QStringLiteral("Tallyburn Band Filter"));
    QCOMPARE(band.labels.at(12), QStringLiteral("1.25m"));
    QCOMPARE(band.explanations.at(0), QStringLiteral("check to show spots whose band is unknown"));
    QCOMPARE(band.explanations.at(2), QStringLiteral("check to show  80m spots"));
    QCOMPARE(band.explanations.at(16), QStringLiteral("check to show 12cm spots"));
    // The layout order is separate from the box numbers, which are part of the settings keys.
    // Renumbering a box would make stored values apply to another one.
    QCOMPARE(band.layoutOrder.back(), 0);
    // 60m takes the next free number and sits between 80m and 40m.
    QCOMPARE(band.labels.at(17), QStringLiteral("60m"));
    QCOMPARE(band.settingsKey(17), QStringLiteral("BandFilter17"));
    QCOMPARE(band.explanations.at(17), QStringLiteral("check to show 60m spots"));
    QCOMPARE(band.layoutOrder.at(2), 17);
    const FilterGroupButton& low = band.buttons.at(size_t(buttonIndex(FilterKind::Band, "lowBandButton")));
    QCOMPARE(low.boxes, (std::vector<int>{2, 17, 3}));
    const FilterGroupButton& tri = band.buttons.at(size_t(buttonIndex(FilterKind::Band, "triBandButton")));
    QCOMPARE(tri.boxes, (std::vector<int>{5, 7, 9}));
    QCOMPARE(tri.explanation, QStringLiteral("click to show  20m, 15m, and 10m spots"));
    QCOMPARE(band.buttons.size(), size_t(9));

    const FilterBoxSet& mode = filterBoxSet(FilterKind::Mode);
    QCOMPARE(mode.labels, (QStringList{"?", "SSB", "AM", "FM", "CW", "RTTY", "PSK", "MFSK", "HELL", "SSTV"}));
    QCOMPARE(mode.settingsKey(9), QStringLiteral("ModeFilter9"));

    const FilterBoxSet& origin = filterBoxSet(FilterKind::Origin);
    QCOMPARE(origin.condition(0), QStringLiteral("(UN = 'Y')"));
    QCOMPARE(origin.condition(3), QStringLiteral("(NAW = 'Y')"));
    QCOMPARE(origin.explanations.at(2),
             QStringLiteral("check to show spots from the North American Midwest"));
    // Origin boxes run from 0 to 8, so 9 is the first number out of range and must give an empty
    // name.
    QCOMPARE(originBoxField(9), QString());
}

QTEST_GUILESS_MAIN(FilterStateTest)
#include "tst_filterstate.moc"
