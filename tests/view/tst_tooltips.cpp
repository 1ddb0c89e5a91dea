// The explanation switch over the real windows: "Display"/"ShowTooltips" at start-up, and
// restoring the texts as the configuration window's box does.
#include "GuiSessionFixture.h"

#include "common/TooltipStore.h"
#include "common/ui/WindowExplanations.h"
#include "view/ui/BandFilterUI.h"
#include "app/ui/SessionWindows.h"
#include "view/ui/FilterWindows.h"
#include "view/ui/OriginFilterUI.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace tallyburn;

namespace {

// Every explanation that the controls of a window (not of the windows it owns) show.
QStringList explanationsOf(const QWidget& window)
{
    QStringList texts;
    const auto all = window.findChildren<QWidget*>();
    for (const QWidget* w : all)
        if (w->window() == &window && !w->toolTip().isEmpty())
            texts << w->objectName() + QStringLiteral(": ") + w->toolTip();
    return texts;
}

// A stand-in for the main window's controls, as they carry explanations.
struct MainWindowStandIn {
    QWidget window;
    MainWindowStandIn()
    {
        auto* field = new QLineEdit(&window);
        field->setObjectName(QStringLiteral("FilterField"));
        field->setToolTip(QStringLiteral("expression used to filter the spot database display"));
        auto* clear = new QPushButton(QStringLiteral("X"), &window);
        clear->setObjectName(QStringLiteral("FilterClearCmd"));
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
    MainWindowStandIn main;
    WindowExplanations mainExplanations(f.session->tooltips(), QStringLiteral("SpotDatabaseUI"), main.window);
    const auto ownedWindows = sessionwindows::makeFilterWindows(*f.session, &main.window);
    FilterWindows& windows = *ownedWindows;
    QVERIFY(f.session->tooltips().explanationsShown());
    QCOMPARE(explanationsOf(main.window).size(), 2);
    QCOMPARE(explanationsOf(windows.band()).size(), 17 + 9);
    QCOMPARE(explanationsOf(windows.origin()).size(), 9 + 2);
}

void TestTooltips::hiddenAtStartupWhenTheSettingSaysSo()
{
    test::GuiSessionFixture f("[Display]\nShowTooltips=False\n");
    QVERIFY(f.session->start());
    MainWindowStandIn main;
    WindowExplanations mainExplanations(f.session->tooltips(), QStringLiteral("SpotDatabaseUI"), main.window);
    const auto ownedWindows = sessionwindows::makeFilterWindows(*f.session, &main.window);
    FilterWindows& windows = *ownedWindows;
    QVERIFY(!f.session->tooltips().explanationsShown());
    QCOMPARE(explanationsOf(main.window), QStringList());
    QCOMPARE(explanationsOf(windows.band()), QStringList());
    QCOMPARE(explanationsOf(windows.origin()), QStringList());
}

void TestTooltips::restoreBringsThemBack()
{
    test::GuiSessionFixture f("[Display]\nShowTooltips=False\n");
    QVERIFY(f.session->start());
    MainWindowStandIn main;
    WindowExplanations mainExplanations(f.session->tooltips(), QStringLiteral("SpotDatabaseUI"), main.window);
    const auto ownedWindows = sessionwindows::makeFilterWindows(*f.session, &main.window);
    FilterWindows& windows = *ownedWindows;
    f.session->tooltips().restoreTooltips();
    QVERIFY(f.session->tooltips().explanationsShown());
    QCOMPARE(main.window.findChild<QLineEdit*>(QStringLiteral("FilterField"))->toolTip(),
             QStringLiteral("expression used to filter the spot database display"));
    QCOMPARE(windows.band().findChild<QPushButton*>(QStringLiteral("VHFBandCmd"))->toolTip(),
             QStringLiteral("click to show  6m, 2m, and 1.25m spots"));
    QCOMPARE(windows.band().findChildren<QCheckBox*>(QStringLiteral("SpotCheck")).size(), 17);
    for (const QCheckBox* box : windows.band().findChildren<QCheckBox*>(QStringLiteral("SpotCheck")))
        QVERIFY(box->toolTip().startsWith(QLatin1String("check to show ")));
    QCOMPARE(explanationsOf(windows.origin()).size(), 9 + 2);

    f.session->tooltips().removeTooltips();
    QCOMPARE(explanationsOf(windows.band()), QStringList());
    QCOMPARE(explanationsOf(main.window), QStringList());
}

QTEST_MAIN(TestTooltips)
#include "tst_tooltips.moc"
