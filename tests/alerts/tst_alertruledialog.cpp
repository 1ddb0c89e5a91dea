/*
 * Drives the two alert rule dialogs through their widgets, found by object name, against a small
 * spot database. The four records go in before the first test and no test here adds more, so the
 * expected counts hold in whatever order the tests run. The single-rule dialog gets its counter as
 * a callback, and the tests that do not look at counts pass an empty one. The last test works from
 * the list dialog, which opens the single-rule dialog as its child and takes the rule over once
 * that is accepted.
 */
#include "alerts/AlertMatchCounter.h"
#include "alerts/ui/AlertRuleDialog.h"
#include "alerts/ui/AlertRulesDialog.h"
#include "view/SpotTestDatabase.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

using namespace tallyburn;

namespace {

// The frequency stays 14025.0 whatever the band, so the 40M record carries it too. That does no
// harm here because the expressions compare the Band text and not the frequency.
SpotRecord entry(const QString& callsign, const QString& band, const QString& countryProgress)
{
    SpotRecord r;
    r.set(SpotField::Callsign, callsign);
    r.set(SpotField::Band, band);
    r.set(SpotField::Frequency, 14025.0);
    r.set(SpotField::CountryProgress, countryProgress);
    return r;
}

} // namespace

class TestAlertRuleDialog : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void countsMatchesWhileTyping_data();
    void countsMatchesWhileTyping();
    void refusesExpressionThatDoesNotParse();
    void givesBackTheEditedRule();
    void listAddsEditsAndRemovesRules();

private:
    std::unique_ptr<test::SpotTestDatabase> m_db;
};

void TestAlertRuleDialog::initTestCase()
{
    m_db = std::make_unique<test::SpotTestDatabase>();
    QVERIFY(m_db->isOpen());
    // The expected counts come from this mix: CountryProgress = 'U' finds VP8PJ and 3Y0J, and
    // adding Band = '20M' leaves VP8PJ alone. The loop copies each record because the elements of
    // an initializer list are const.
    for (SpotRecord r : {entry("VP8PJ", "20M", "U"), entry("3Y0J", "40M", "U"), entry("K1AA", "20M", "F"),
                         entry("O'NEIL", "20M", "W")})
        QVERIFY(m_db->insert(r));
}

void TestAlertRuleDialog::countsMatchesWhileTyping_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("count");
    QTest::addColumn<bool>("error");

    QTest::newRow("country never worked") << "CountryProgress = 'U'"
                                          << "matches now: 2 entries" << false;
    QTest::newRow("and a band") << "CountryProgress = 'U' AND Band = '20M'"
                                << "matches now: 1 entries" << false;
    QTest::newRow("a quote is a value, not SQL") << "Callsign = 'O''NEIL'"
                                                 << "matches now: 1 entries" << false;
    QTest::newRow("empty matches all") << ""
                                       << "matches now: 4 entries" << false;
    QTest::newRow("does not parse") << "CountryProgress = "
                                    << "matches now: - entries" << true;
}

// Types a good expression first, so the label has left its initial text before the row's own
// expression goes in. In the empty row keyClicks() sends no key at all, and clear() is the edit
// that has to take the count from 1 to 4.
void TestAlertRuleDialog::countsMatchesWhileTyping()
{
    QFETCH(QString, expression);
    QFETCH(QString, count);
    QFETCH(bool, error);
    AlertMatchCounter counter(m_db->database());
    // The callback holds the counter by reference, so the counter is declared first and is
    // destroyed after the dialog.
    AlertRuleDialog dialog(AlertRule{}, [&counter](const FilterExpression& e) { return counter.count(e); });
    auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("expressionEdit"));
    auto* label = dialog.findChild<QLabel*>(QStringLiteral("matchCountLabel"));
    auto* errorLabel = dialog.findChild<QLabel*>(QStringLiteral("errorLabel"));
    QVERIFY(edit && label && errorLabel);
    dialog.show();
    edit->setFocus();
    QTest::keyClicks(edit, QStringLiteral("Callsign = 'K1AA'"));
    QTRY_COMPARE(label->text(), QStringLiteral("matches now: 1 entries"));
    edit->clear();
    QTest::keyClicks(edit, expression);
    QTRY_COMPARE(label->text(), count);
    // Read without waiting: once the label shows the row's count, the error text must already
    // agree with it.
    QCOMPARE(!errorLabel->text().isEmpty(), error);
}

void TestAlertRuleDialog::refusesExpressionThatDoesNotParse()
{
    AlertRule rule;
    rule.name = QStringLiteral("bad");
    rule.expression = QStringLiteral("Band = '20M' AND");
    AlertRuleDialog dialog(rule, {});
    dialog.show();
    auto* buttons = dialog.findChild<QDialogButtonBox*>(QStringLiteral("dialogButtonBox"));
    auto* errorLabel = dialog.findChild<QLabel*>(QStringLiteral("errorLabel"));
    QVERIFY(buttons && errorLabel);
    // Whatever was shown on opening is wiped, so the text found below can only come from the click
    // on OK.
    errorLabel->clear();
    QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
    QVERIFY(dialog.isVisible());
    // Rejected is also the result of a dialog that has not been closed yet, so the visibility
    // check above is what tells a refused OK from a cancelled dialog.
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    // The user sees the parser's own message, unchanged.
    QCOMPARE(errorLabel->text(), FilterExpression::parse(rule.expression).errorMessage());
    QVERIFY(!errorLabel->text().isEmpty());
}

void TestAlertRuleDialog::givesBackTheEditedRule()
{
    AlertRule rule;
    rule.name = QStringLiteral("6M");
    rule.expression = QStringLiteral("Band = '6M'");
    rule.actions = AlertRule::Notification;
    AlertRuleDialog dialog(rule, {});
    dialog.show();
    // Before any edit the dialog must hand back an equal rule, so that opening it does not alter
    // anything by itself.
    QCOMPARE(dialog.rule(), rule);
    dialog.findChild<QCheckBox*>(QStringLiteral("markCheckBox"))->setChecked(true);
    dialog.findChild<QCheckBox*>(QStringLiteral("enabledCheckBox"))->setChecked(false);
    // The blanks at both ends are there to be trimmed: " 6M openings " comes back as "6M
    // openings", with the inner blank kept.
    dialog.findChild<QLineEdit*>(QStringLiteral("nameEdit"))->setText(QStringLiteral(" 6M openings "));
    QTest::mouseClick(
        dialog.findChild<QDialogButtonBox*>(QStringLiteral("dialogButtonBox"))->button(QDialogButtonBox::Ok),
        Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    AlertRule expected = rule;
    expected.name = QStringLiteral("6M openings");
    expected.enabled = false;
    // Actions are flags that combine: ticking the mark box adds Mark and leaves Notification set.
    expected.actions = AlertRule::Notification | AlertRule::Mark;
    QCOMPARE(dialog.rule(), expected);
}

void TestAlertRuleDialog::listAddsEditsAndRemovesRules()
{
    AlertRule first;
    first.name = QStringLiteral("6M");
    first.expression = QStringLiteral("Band = '6M'");
    AlertMatchCounter counter(m_db->database());
    AlertRulesDialog dialog({first}, [&counter](const FilterExpression& e) { return counter.count(e); });
    dialog.show();
    auto* list = dialog.findChild<QListWidget*>(QStringLiteral("rulesList"));
    QVERIFY(list);
    QCOMPARE(list->count(), 1);

    // Add: the rule dialog opens, shows its count, and OK puts the rule in the list.
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("addButton")), Qt::LeftButton);
    // The click returns while the rule dialog is still open, so the dialog must not run a blocking
    // event loop of its own; otherwise the test could not reach into it.
    auto* ruleDialog = dialog.findChild<AlertRuleDialog*>(QStringLiteral("alertRuleDialog"));
    QVERIFY(ruleDialog);
    ruleDialog->findChild<QLineEdit*>(QStringLiteral("nameEdit"))->setText(QStringLiteral("new country"));
    QTest::keyClicks(ruleDialog->findChild<QLineEdit*>(QStringLiteral("expressionEdit")),
                     QStringLiteral("CountryProgress = 'U'"));
    QTRY_COMPARE(ruleDialog->findChild<QLabel*>(QStringLiteral("matchCountLabel"))->text(),
                 QStringLiteral("matches now: 2 entries"));
    ruleDialog->accept();
    // No event loop runs between accept() and this check, so the list has to be updated during
    // accept().
    QCOMPARE(list->count(), 2);
    QCOMPARE(dialog.rules().back().name, QStringLiteral("new country"));
    QCOMPARE(dialog.rules().back().expression, QStringLiteral("CountryProgress = 'U'"));
    // The edit step below looks up its dialog by the same object name, so the first one must be
    // gone by then or findChild() could return it.
    QTRY_VERIFY(!dialog.findChild<AlertRuleDialog*>(QStringLiteral("alertRuleDialog")));

    // Edit the first: a refused expression leaves the rule as it was.
    list->setCurrentRow(0);
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("editButton")), Qt::LeftButton);
    ruleDialog = dialog.findChild<AlertRuleDialog*>(QStringLiteral("alertRuleDialog"));
    QVERIFY(ruleDialog);
    ruleDialog->findChild<QLineEdit*>(QStringLiteral("expressionEdit"))->setText(QStringLiteral("Band ="));
    ruleDialog->accept();
    // The refused accept() keeps this same dialog open, which is why the pointer can be used again
    // to correct the expression.
    QVERIFY(ruleDialog->isVisible());
    ruleDialog->findChild<QLineEdit*>(QStringLiteral("expressionEdit"))
        ->setText(QStringLiteral("Band = '2M'"));
    ruleDialog->accept();
    // The edited rule replaces the old one in its place and is not appended.
    QCOMPARE(dialog.rules().front().expression, QStringLiteral("Band = '2M'"));

    // Remove the first.
    list->setCurrentRow(0);
    // Removal works on the current row, so the row is selected first.
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("removeButton")), Qt::LeftButton);
    QCOMPARE(list->count(), 1);
    // The list widget and the rule vector must shrink together, leaving the added rule as the
    // first.
    QCOMPARE(dialog.rules().size(), size_t(1));
    QCOMPARE(dialog.rules().front().name, QStringLiteral("new country"));
}

QTEST_MAIN(TestAlertRuleDialog)
#include "tst_alertruledialog.moc"
