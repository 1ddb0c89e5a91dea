// The explanation switch over the real windows: "Display"/"ShowTooltips" at start-up, and
// bringing the explanations back as the configuration window's box does.
#include "GuiSessionFixture.h"

#include "app/ui/SessionWindows.h"
#include "common/ui/ExplanationFilter.h"
#include "config/ParameterSet.h"
#include "support/ExplanationProbe.h"
#include "view/ui/FilterWindow.h"
#include "view/ui/FilterWindows.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

using namespace tallyburn;

namespace {

// Every explanation that the controls of a window (not of the windows it owns) show.
QStringList explanationsOf(const QWidget& window)
{
    // findChildren also descends into windows that are children of this one, so the window() test
    // is what keeps their controls out. The object name in front of each text tells which control
    // differs when a comparison of lists fails.
    QStringList texts;
    const auto all = window.findChildren<QWidget*>();
    for (QWidget* w : all)
        if (w->window() == &window && !w->toolTip().isEmpty() && test::explanationShown(*w))
            texts << w->objectName() + QStringLiteral(": ") + w->toolTip();
    return texts;
}

// The switch as the windowed program sets it up.
std::unique_ptr<ExplanationFilter> switchOf(Session& session)
{
    // The filter gets a function that reads the setting through a reference, not a copy of its
    // value, so a later change in the parameters counts at once. The session therefore has to
    // outlive the filter; in the tests the fixture is declared first and destroyed last.
    return std::make_unique<ExplanationFilter>(
        [&parameters = session.parameters()] { return parameters.showTooltips; });
}

// A stand-in for the main window's controls, as they carry explanations.
struct MainWindowStandIn {
    QWidget window;
    MainWindowStandIn()
    {
        // The controls are children of the window, which deletes them. Their two texts are the 2
        // that shownByDefault expects.
        auto* field = new QLineEdit(&window);
        field->setObjectName(QStringLiteral("filterEdit"));
        field->setToolTip(QStringLiteral("expression used to filter the spot database display"));
        auto* clear = new QPushButton(QStringLiteral("X"), &window);
        clear->setObjectName(QStringLiteral("clearFilterButton"));
        clear->setToolTip(QStringLiteral("click to reset"));
    }
};

} // namespace

class TestTooltips : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void shownByDefault();
    void hiddenAtStartupWhenTheSettingSaysSo();
    void restoreBringsThemBack();
};

void TestTooltips::shownByDefault()
{
    test::GuiSessionFixture f;
    QVERIFY(f.session->start());
    const auto explanations = switchOf(*f.session);
    MainWindowStandIn main;
    const auto ownedWindows = sessionwindows::makeFilterWindows(*f.session, &main.window);
    FilterWindows& windows = *ownedWindows;
    QVERIFY(explanations->explanationsShown());
    QCOMPARE(explanationsOf(main.window).size(), 2);
    // The 18 are the bandCheck boxes that restoreBringsThemBack counts by name; the other 9 are
    // further controls, vhfBandButton among them.
    QCOMPARE(explanationsOf(windows.band()).size(), 18 + 9);
    QCOMPARE(explanationsOf(windows.origin()).size(), 9 + 2);
}

void TestTooltips::hiddenAtStartupWhenTheSettingSaysSo()
{
    test::GuiSessionFixture f("[Display]\nShowTooltips=False\n");
    QVERIFY(f.session->start());
    const auto explanations = switchOf(*f.session);
    MainWindowStandIn main;
    const auto ownedWindows = sessionwindows::makeFilterWindows(*f.session, &main.window);
    FilterWindows& windows = *ownedWindows;
    QVERIFY(!explanations->explanationsShown());
    // Comparing with an empty list instead of a size lets a failure show a text that got through.
    QCOMPARE(explanationsOf(main.window), QStringList());
    QCOMPARE(explanationsOf(windows.band()), QStringList());
    QCOMPARE(explanationsOf(windows.origin()), QStringList());
}

void TestTooltips::restoreBringsThemBack()
{
    test::GuiSessionFixture f("[Display]\nShowTooltips=False\n");
    QVERIFY(f.session->start());
    const auto explanations = switchOf(*f.session);
    MainWindowStandIn main;
    const auto ownedWindows = sessionwindows::makeFilterWindows(*f.session, &main.window);
    FilterWindows& windows = *ownedWindows;
    // What the configuration window's box does when it is checked.
    f.session->parameters().showTooltips = true;
    // Nothing is rebuilt or told of the change: the same switch and the same windows, made while
    // the setting was off, must answer differently now.
    QVERIFY(explanations->explanationsShown());
    auto* field = main.window.findChild<QLineEdit*>(QStringLiteral("filterEdit"));
    // The control carries its text although its window was made with explanations off; the setting
    // decides whether a text shows, not whether it is there.
    QCOMPARE(field->toolTip(), QStringLiteral("expression used to filter the spot database display"));
    QVERIFY(test::explanationShown(*field));
    auto* vhf = windows.band().findChild<QPushButton*>(QStringLiteral("vhfBandButton"));
    QCOMPARE(vhf->toolTip(), QStringLiteral("click to show  6m, 2m, and 1.25m spots"));
    QVERIFY(test::explanationShown(*vhf));
    // The count is checked first, because the loop below would pass without testing anything if no
    // box were found.
    QCOMPARE(windows.band().findChildren<QCheckBox*>(QStringLiteral("bandCheck")).size(), 18);
    for (QCheckBox* box : windows.band().findChildren<QCheckBox*>(QStringLiteral("bandCheck"))) {
        QVERIFY(box->toolTip().startsWith(QLatin1String("check to show ")));
        QVERIFY(test::explanationShown(*box));
    }
    QCOMPARE(explanationsOf(windows.origin()).size(), 9 + 2);

    // And cleared again.
    f.session->parameters().showTooltips = false;
    // Going back to off shows that the switch does not hold on to an earlier answer.
    QCOMPARE(explanationsOf(windows.band()), QStringList());
    QCOMPARE(explanationsOf(main.window), QStringList());
}

// Widgets need a full QApplication, hence not the guiless main.
QTEST_MAIN(TestTooltips)
#include "tst_tooltips.moc"
