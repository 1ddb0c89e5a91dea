// The explanation switch over plain windows: what shows, and that no text is ever touched.
#include "common/ui/ExplanationFilter.h"
#include "support/ExplanationProbe.h"

#include <QPushButton>
#include <QTest>
#include <QToolTip>

#include <memory>
#include <vector>

using namespace tallyburn;
using namespace tallyburn::test;

namespace {

// A window of controls, each with its explanation as its tool tip (empty: none).
class Window {
public:
    // The window owns the buttons as their parent. They are numbered by the count before each is
    // added, so the names begin with Control0 and match the index that control() takes.
    explicit Window(const QStringList& texts)
    {
        for (const QString& text : texts) {
            auto* control = new QPushButton(&m_window);
            control->setObjectName(QStringLiteral("Control%1").arg(m_controls.size()));
            control->setToolTip(text);
            m_controls.push_back(control);
        }
    }

    // The index is not checked, so it has to be below the number of texts the window was built
    // from.
    QPushButton& control(int index) const { return *m_controls[size_t(index)]; }
    // The texts the controls carry, whether or not they show.
    QStringList texts() const
    {
        QStringList all;
        for (const QPushButton* control : m_controls)
            all << control->toolTip();
        return all;
    }
    // What each control shows when the mouse lingers over it; empty for nothing.
    QStringList shown() const
    {
        // A silent control adds an empty string instead of being left out, so the result lines up
        // with texts() and can be compared with the same lists.
        QStringList all;
        for (QPushButton* control : m_controls)
            all << (explanationShown(*control) ? control->toolTip() : QString());
        return all;
    }

private:
    QWidget m_window;
    std::vector<QPushButton*> m_controls;
};

// The empty text in the middle stands for a control without an explanation, which must stay silent
// whichever way the switch is set.
const QStringList mainTexts{QStringLiteral("click to sort"), QString(), QStringLiteral("filter expression")};
const QStringList clusterTexts{QStringLiteral("connect"), QStringLiteral("disconnect")};
// One empty entry per control: this list fits mainTexts, and the next one clusterTexts.
const QStringList nothingOf3{QString(), QString(), QString()};
const QStringList nothingOf2{QString(), QString()};

} // namespace

class TestExplanationFilter : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void shownAtStartupChangesNothing();
    void hiddenAtStartupSilencesEveryWindow();
    void restoreGivesEachWindowItsOwnTexts();
    void alikeWindowsKeepTheirOwnTexts();
    void aWindowMadeLaterFollowsTheSwitch();
    void aWindowGoneIsLeftAlone();
    void aRequestTakenDoesNotReachTheParent();
};

void TestExplanationFilter::shownAtStartupChangesNothing()
{
    // The filter is given a function that reads the switch, not its value. The flag is captured by
    // reference, so setting it later is enough, and it is declared first so that it outlives the
    // filter.
    bool on = true;
    const ExplanationFilter filter([&on] { return on; });
    Window main(mainTexts);
    QVERIFY(filter.explanationsShown());
    QCOMPARE(main.shown(), mainTexts);
    QCOMPARE(main.texts(), mainTexts);
}

void TestExplanationFilter::hiddenAtStartupSilencesEveryWindow()
{
    bool on = false;
    const ExplanationFilter filter([&on] { return on; });
    // The windows are never handed to the filter; it has to catch the requests of whatever widgets
    // the application has.
    Window main(mainTexts);
    Window cluster(clusterTexts);
    QVERIFY(!filter.explanationsShown());
    QCOMPARE(main.shown(), nothingOf3);
    QCOMPARE(cluster.shown(), nothingOf2);
    // Silenced, not removed.
    QCOMPARE(main.texts(), mainTexts);
    QCOMPARE(cluster.texts(), clusterTexts);
}

void TestExplanationFilter::restoreGivesEachWindowItsOwnTexts()
{
    bool on = false;
    const ExplanationFilter filter([&on] { return on; });
    Window main(mainTexts);
    Window cluster(clusterTexts);
    // Nothing tells the filter that the flag has changed, so it has to ask again for each request
    // instead of remembering an answer.
    on = true;
    QVERIFY(filter.explanationsShown());
    QCOMPARE(main.shown(), mainTexts);
    QCOMPARE(cluster.shown(), clusterTexts);
    // Off and on again from the configuration window's box.
    on = false;
    QCOMPARE(cluster.shown(), nothingOf2);
    on = true;
    QCOMPARE(cluster.shown(), clusterTexts);
}

void TestExplanationFilter::alikeWindowsKeepTheirOwnTexts()
{
    bool on = false;
    const ExplanationFilter filter([&on] { return on; });
    Window first(clusterTexts);
    Window second(clusterTexts);
    // The text changes while explanations are off. A filter that kept copies and put them back
    // would restore "connect" over the new text, and the second window would fail below.
    second.control(0).setToolTip(QStringLiteral("changed by its own slot"));
    on = true;
    QCOMPARE(first.shown(), clusterTexts);
    QCOMPARE(second.shown(), (QStringList{QStringLiteral("changed by its own slot"), clusterTexts[1]}));
}

void TestExplanationFilter::aWindowMadeLaterFollowsTheSwitch()
{
    bool on = false;
    const ExplanationFilter filter([&on] { return on; });
    Window late(mainTexts);
    QCOMPARE(late.shown(), nothingOf3);
    on = true;
    QCOMPARE(late.shown(), mainTexts);

    // The other way round: this window is made while explanations are on, and has to fall silent
    // and come back just as one made while they were off.
    Window shown(clusterTexts);
    QCOMPARE(shown.shown(), clusterTexts);
    on = false;
    QCOMPARE(shown.shown(), nothingOf2);
    on = true;
    QCOMPARE(shown.shown(), clusterTexts);
}

void TestExplanationFilter::aWindowGoneIsLeftAlone()
{
    bool on = true;
    const ExplanationFilter filter([&on] { return on; });
    Window kept(mainTexts);
    {
        // The window is destroyed at the end of the scope, before the switch moves. A filter that
        // kept a list of windows would then reach for one that no longer exists.
        auto gone = std::make_unique<Window>(clusterTexts);
        QCOMPARE(gone->shown(), clusterTexts);
    }
    on = false;
    QCOMPARE(kept.shown(), nothingOf3);
    on = true;
    QCOMPARE(kept.shown(), mainTexts);
}

void TestExplanationFilter::aRequestTakenDoesNotReachTheParent()
{
    // A control without an explanation shows that of the widget it sits in; while the switch
    // is off, neither appears.
    bool on = false;
    const ExplanationFilter filter([&on] { return on; });
    QWidget frame;
    frame.setToolTip(QStringLiteral("the frame's explanation"));
    // The button has no tool tip of its own, so Qt passes an unanswered request on to the frame,
    // which has one.
    auto* plain = new QPushButton(&frame);
    // Hiding can take effect after a delay, hence the wait. A tip still open from an earlier test
    // would make the checks below fail for the wrong reason.
    QToolTip::hideText();
    QTRY_VERIFY(!QToolTip::isVisible());
    QVERIFY(!explanationShown(*plain));
    // While off, the request has to be consumed and not just left unanswered, because an
    // unanswered one travels on to the frame and opens its tip.
    QVERIFY(!QToolTip::isVisible());
    on = true;
    QVERIFY(!explanationShown(*plain)); // reaches the button, which has nothing to show
    // explanationShown gives false for the button with the switch on or off, so only the visible
    // tip tells the two cases apart.
    QVERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), QStringLiteral("the frame's explanation"));
}

// Needs the full application object, since buttons and tool tips are widgets.
QTEST_MAIN(TestExplanationFilter)
#include "tst_explanationfilter.moc"
