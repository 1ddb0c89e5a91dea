// The explanation switch over windows that are only lists of texts.
#include "common/ExplanationTarget.h"
#include "common/TooltipStore.h"

#include <QTest>

using namespace tallyburn;

namespace {

// A window reduced to a list, where control n is entry n, so a test can compare all texts at once.
// Setting a text replaces an entry in place, and the number of controls stays the same.
class FakeWindow final : public ExplanationTarget {
public:
    explicit FakeWindow(QStringList texts) : texts(std::move(texts)) {}
    QStringList texts;
    int controlCount() const override { return static_cast<int>(texts.size()); }
    // value() gives an empty text for an index out of range, whereas the [] in setExplanation
    // needs a valid one.
    QString explanation(int control) const override { return texts.value(control); }
    void setExplanation(int control, const QString& text) override { texts[control] = text; }
};

// The empty middle entry is a control without an explanation. It has to keep its place, or the
// text after it would return to the wrong control.
const QStringList mainTexts{QStringLiteral("click to sort"), QString(), QStringLiteral("filter expression")};
const QStringList clusterTexts{QStringLiteral("connect"), QStringLiteral("disconnect")};

} // namespace

// The usual order is to add the windows, set the startup state with initializeTooltips, then
// switch with removeTooltips and restoreTooltips. Windows are passed by reference and changed by
// later calls, so each must outlive the store's use of it or be taken out with removeWindow.
class TestTooltipStore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void shownAtStartupChangesNothing();
    void hiddenAtStartupClearsEveryWindow();
    void restoreGivesEachWindowItsOwnList();
    void alikeWindowsShareTheListOfTheFirst();
    void aWindowMadeLaterFollowsTheSwitch();
    void aWindowGoneIsLeftAlone();
};

void TestTooltipStore::shownAtStartupChangesNothing()
{
    TooltipStore store;
    FakeWindow main(mainTexts);
    store.addWindow(QStringLiteral("SpotDatabaseUI"), main);
    store.initializeTooltips(true);
    QVERIFY(store.explanationsShown());
    QCOMPARE(main.texts, mainTexts);
    // The list is kept even while the texts are shown, since a later removal needs it for the way
    // back.
    QCOMPARE(store.storedList(QStringLiteral("SpotDatabaseUI")), mainTexts);
}

void TestTooltipStore::hiddenAtStartupClearsEveryWindow()
{
    TooltipStore store;
    FakeWindow main(mainTexts);
    FakeWindow cluster(clusterTexts);
    store.addWindow(QStringLiteral("SpotDatabaseUI"), main);
    store.addWindow(QStringLiteral("ClusterUI"), cluster);
    store.initializeTooltips(false);
    QVERIFY(!store.explanationsShown());
    // Hiding blanks each text but keeps the entries, so the three controls are still three.
    QCOMPARE(main.texts, (QStringList{QString(), QString(), QString()}));
    QCOMPARE(cluster.texts, (QStringList{QString(), QString()}));
}

void TestTooltipStore::restoreGivesEachWindowItsOwnList()
{
    TooltipStore store;
    FakeWindow main(mainTexts);
    FakeWindow cluster(clusterTexts);
    store.addWindow(QStringLiteral("SpotDatabaseUI"), main);
    store.addWindow(QStringLiteral("ClusterUI"), cluster);
    store.initializeTooltips(false);
    store.restoreTooltips();
    QVERIFY(store.explanationsShown());
    QCOMPARE(main.texts, mainTexts);
    QCOMPARE(cluster.texts, clusterTexts);
    // Off and on again from the configuration window's box.
    store.removeTooltips();
    QCOMPARE(cluster.texts, (QStringList{QString(), QString()}));
    // The second round shows that hiding did not overwrite the stored list with the blank texts.
    store.restoreTooltips();
    QCOMPARE(cluster.texts, clusterTexts);
}

void TestTooltipStore::alikeWindowsShareTheListOfTheFirst()
{
    TooltipStore store;
    FakeWindow first(clusterTexts);
    // Added under the same name as the first window but with other texts. After the restore it
    // shows the first window's list and its own texts are gone.
    FakeWindow second({QStringLiteral("changed by its own slot"), QString()});
    store.addWindow(QStringLiteral("ClusterUI"), first);
    store.addWindow(QStringLiteral("ClusterUI"), second);
    store.initializeTooltips(false);
    store.restoreTooltips();
    QCOMPARE(first.texts, clusterTexts);
    QCOMPARE(second.texts, clusterTexts);
}

void TestTooltipStore::aWindowMadeLaterFollowsTheSwitch()
{
    TooltipStore store;
    store.initializeTooltips(false);
    FakeWindow late(mainTexts);
    store.addWindow(QStringLiteral("BandFilterUI"), late);
    // The switch is already off, so the window is cleared as it is added. Its texts must be stored
    // before that, or the restore below would bring back blanks.
    QCOMPARE(late.texts, (QStringList{QString(), QString(), QString()}));
    store.restoreTooltips();
    QCOMPARE(late.texts, mainTexts);

    FakeWindow shown(clusterTexts);
    store.addWindow(QStringLiteral("OriginFilterUI"), shown);
    // With the switch on, adding leaves the texts alone. Going off and on again shows that they
    // were stored all the same.
    QCOMPARE(shown.texts, clusterTexts);
    store.removeTooltips();
    store.restoreTooltips();
    QCOMPARE(shown.texts, clusterTexts);
}

void TestTooltipStore::aWindowGoneIsLeftAlone()
{
    TooltipStore store;
    FakeWindow kept(mainTexts);
    store.addWindow(QStringLiteral("SpotDatabaseUI"), kept);
    {
        FakeWindow gone(clusterTexts);
        store.addWindow(QStringLiteral("ClusterUI"), gone);
        store.initializeTooltips(true);
        // The window is destroyed at the end of this block while the store lives on. Without this
        // call removeTooltips below would write to an object that no longer exists.
        store.removeWindow(gone);
    }
    store.removeTooltips();
    store.restoreTooltips();
    QCOMPARE(kept.texts, mainTexts);
}

QTEST_GUILESS_MAIN(TestTooltipStore)
#include "tst_tooltipstore.moc"
