// The alert rules of a whole run: read from the settings at start-up, edited through the
// rules dialog over the run's spot database, saved for the next run and fired at once.
#include "alerts/AlertEngine.h"
#include "alerts/ui/AlertRuleDialog.h"
#include "alerts/ui/AlertRulesDialog.h"
#include "app/ui/SessionWindows.h"
#include "spots/SpotStore.h"
#include "view/DisplayModel.h"
#include "view/GuiSessionFixture.h"
#include "view/ui/MainWindow.h"
#include "view/ui/SpotGridProxy.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

using namespace tallyburn;

// Each test builds its own fixture from ini text, so no rule passes from one test to the next.
// Rules are numbered from zero: RuleCount=1 goes with the Rule0 keys.
class TestAlertRuleSession : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void rulesEditedInTheDialogAreSavedAndFired();
    void gridMarksEntriesOfMarkingRules();
    void alertsButtonOpensTheRules();
};

// Follows one rule through its whole life: typed in the dialog, counted against stored spots,
// handed to the engine, fired by a new spot and read back after a restart.
void TestAlertRuleSession::rulesEditedInTheDialogAreSavedAndFired()
{
    test::GuiSessionFixture run("[Alerts]\nRuleCount=1\nRule0Name=6M\nRule0Expression=Band = '6M'\n");
    QVERIFY(run.session->start());
    QCOMPARE(run.session->alerts().rules().size(), size_t(1));
    run.spot(QStringLiteral("JA1XYZ"), QStringLiteral("14025.0"), QStringLiteral("20M"), QStringLiteral("CW"),
             QStringLiteral("EU"));
    run.spot(QStringLiteral("VU2TMP"), QStringLiteral("14029.0"), QStringLiteral("20M"), QStringLiteral("CW"),
             QStringLiteral("EU"));
    // Both spots must be stored before the dialog opens, as the match count below is taken over
    // the stored entries.
    QTRY_COMPARE(run.session->spotStore().entryCount(), qint64(2));

    // The dialog deletes itself after closing. The QPointer turns null at that moment, which the
    // test waits for below, where a plain pointer would dangle.
    QPointer<AlertRulesDialog> rules = sessionwindows::openAlertRules(*run.session, nullptr);
    QTest::mouseClick(rules->findChild<QPushButton*>(QStringLiteral("addButton")), Qt::LeftButton);
    auto* rule = rules->findChild<AlertRuleDialog*>(QStringLiteral("alertRuleDialog"));
    QVERIFY(rule);
    rule->findChild<QLineEdit*>(QStringLiteral("nameEdit"))->setText(QStringLiteral("JA"));
    // Only JA1XYZ is stored so far, so the count is 1. JA2ABC is left for later, as the spot that
    // has to fire the rule.
    QTest::keyClicks(rule->findChild<QLineEdit*>(QStringLiteral("expressionEdit")),
                     QStringLiteral("Callsign = 'JA1XYZ' OR Callsign = 'JA2ABC'"));
    QTRY_COMPARE(rule->findChild<QLabel*>(QStringLiteral("matchCountLabel"))->text(),
                 QStringLiteral("matches now: 1 entries"));
    // The order matters: accepting the inner dialog puts the rule into the list, and accepting the
    // outer one then hands the whole list to the session.
    rule->accept();
    rules->accept();
    QTRY_VERIFY(rules.isNull());
    QCOMPARE(run.session->alerts().rules().size(), size_t(2));

    // Set up after the first two spots, so it records only what the new one causes. JA2ABC on 40M
    // matches the JA rule but not the 6M rule, hence exactly one signal.
    QSignalSpy fired(&run.session->alerts(), &AlertEngine::alertFired);
    run.spot(QStringLiteral("JA2ABC"), QStringLiteral("7010.0"), QStringLiteral("40M"), QStringLiteral("CW"),
             QStringLiteral("EU"));
    QTRY_COMPARE(fired.size(), 1);
    QCOMPARE(fired.at(0).at(0).value<AlertNotice>().ruleName, QStringLiteral("JA"));

    // The session has to be started again after restart(), and it is fetched through run.session
    // again instead of through a kept reference.
    run.restart();
    QVERIFY(run.session->start());
    const std::vector<AlertRule> reread = run.session->alerts().rules();
    QCOMPARE(reread.size(), size_t(2));
    QCOMPARE(reread[1].name, QStringLiteral("JA"));
    // The quotes, blanks and equals signs of the expression must come through the settings file
    // unchanged.
    QCOMPARE(reread[1].expression, QStringLiteral("Callsign = 'JA1XYZ' OR Callsign = 'JA2ABC'"));
}

void TestAlertRuleSession::gridMarksEntriesOfMarkingRules()
{
    test::GuiSessionFixture run("[Alerts]\nRuleCount=1\nRule0Name=JA\nRule0Expression=Callsign = 'JA1XYZ'\n"
                                "Rule0Actions=mark\n");
    QVERIFY(run.session->start());
    Session& session = *run.session;
    MainWindow window(sessionwindows::mainWindowServices(session), session.siblingLinks());
    sessionwindows::connectMainWindow(session, window);
    // Connected before the spots arrive, so that the marks are followed from the first entry.
    sessionwindows::connectAlertRules(session, window);
    window.show();
    run.spot(QStringLiteral("JA1XYZ"), QStringLiteral("14025.0"), QStringLiteral("20M"), QStringLiteral("CW"),
             QStringLiteral("EU"));
    run.spot(QStringLiteral("VU2TMP"), QStringLiteral("14029.0"), QStringLiteral("20M"), QStringLiteral("CW"),
             QStringLiteral("EU"));
    DisplayModel& model = session.displayModel();
    QTRY_COMPARE(model.rowCount(), 2);
    QAbstractItemModel* grid = window.grid()->model();
    // Finds the row by callsign, so the test does not depend on the order of the entries. It uses
    // the row number of the display model in the grid's model as well, which holds only while both
    // keep the same row order.
    const auto background = [&](const QString& call) {
        for (int row = 0; row < model.rowCount(); ++row) {
            if (model.recordAt(row)->text(SpotField::Callsign) == call)
                return grid->data(grid->index(row, int(SpotField::Callsign)), Qt::BackgroundRole);
        }
        // A valid value on purpose: a callsign without a row then fails the checks for an invalid
        // background instead of passing them.
        return QVariant(QStringLiteral("no row"));
    };
    QCOMPARE(background(QStringLiteral("JA1XYZ")).value<QColor>(), SpotGridProxy::kMarkColor);
    QVERIFY(!background(QStringLiteral("VU2TMP")).isValid());

    // A rule that stops marking takes its marks off the grid, repainting the row.
    QSignalSpy repaints(grid, &QAbstractItemModel::dataChanged);
    // rules() is copied, changed and handed back whole, since setRules() replaces the full set.
    std::vector<AlertRule> rules = session.alerts().rules();
    rules[0].actions = AlertRule::Notification;
    session.alerts().setRules(rules);
    // Checked without waiting, so the repaint has to be signalled during setRules(). One signal is
    // expected, as one of the two rows was marked.
    QCOMPARE(repaints.size(), 1);
    QVERIFY(!background(QStringLiteral("JA1XYZ")).isValid());
}

void TestAlertRuleSession::alertsButtonOpensTheRules()
{
    test::GuiSessionFixture run("[Alerts]\nRuleCount=1\nRule0Name=6M\nRule0Expression=Band = '6M'\n");
    QVERIFY(run.session->start());
    Session& session = *run.session;
    MainWindow window(sessionwindows::mainWindowServices(session), session.siblingLinks());
    sessionwindows::connectMainWindow(session, window);
    sessionwindows::connectAlertRules(session, window);
    window.show();
    // The positions compared below are settled only once the window has been laid out and shown.
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // In the top row, right of Help.
    auto* help = window.findChild<QPushButton*>(QStringLiteral("helpButton"));
    auto* alerts = window.findChild<QPushButton*>(QStringLiteral("alertsButton"));
    QVERIFY(alerts);
    QCOMPARE(alerts->text(), QStringLiteral("Alerts"));
    QVERIFY(!alerts->toolTip().isEmpty());
    QCOMPARE(alerts->y(), help->y());
    QVERIFY(alerts->x() > help->x());

    // Makes sure that the dialog found after the click was opened by that click.
    QVERIFY(!window.findChild<AlertRulesDialog*>());
    QTest::mouseClick(alerts, Qt::LeftButton);
    QPointer<AlertRulesDialog> rules =
        window.findChild<AlertRulesDialog*>(QStringLiteral("alertRulesDialog"));
    QVERIFY(rules);
    QTRY_VERIFY(rules->isVisible());
    // The same dialog as the shortcut's: the rules of the run, and Cancel leaves them be.
    QCOMPARE(rules->rules().size(), size_t(1));
    rules->reject();
    QTRY_VERIFY(rules.isNull());
    QCOMPARE(session.alerts().rules().size(), size_t(1));
}

QTEST_MAIN(TestAlertRuleSession)
#include "tst_alertrulesession.moc"
