/*
 * Tests the alert engine, the wording of its notices and the storage of its rules. The engine
 * tests run on a manual clock: StreamPlayer turns short text steps into engine calls and collects
 * each fired notice as text, so a whole scenario is two string lists, steps and expected notices.
 * Time passes only through "t" steps and held notices are flushed by "f", so no test waits. The
 * storage tests write to a temporary directory and read back through a new store where persistence
 * matters.
 */
#include "alerts/AlertEngine.h"
#include "alerts/AlertRule.h"
#include "config/SettingsStore.h"
#include "support/ManualClock.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace tallyburn;

namespace {

// Prefix and frequency are the same for all entries, so under the country rule only the progress
// letter decides a match.
SpotRecord entry(qint64 rowId, const QString& callsign, const QString& countryProgress)
{
    SpotRecord r;
    r.rowId = rowId;
    r.set(SpotField::Callsign, callsign);
    r.set(SpotField::DXCCPrefix, QStringLiteral("VP8"));
    r.set(SpotField::Frequency, 14025.0);
    r.set(SpotField::CountryProgress, countryProgress);
    return r;
}

// Plays a stream of steps on the engine and writes what it announced, one text a notice:
//   "+<row> <call> <progress>"  a new entry
//   "~<row> <call> <progress>"  the entry changed (a combined report, an award update)
//   "t<seconds>"                the clock moves on
//   "f"                         the summary timer runs
//   "r"                         the entries are reset
// A notice is written "<call>" for one entry, "sum <n>: <calls>" for a summary.
class StreamPlayer {
public:
    explicit StreamPlayer(AlertEngine& engine, ManualClock& clock) : m_engine(engine), m_clock(clock)
    {
        // The lambda captures this player, so the player must be alive whenever the engine fires.
        // The tests declare it after the engine and make no engine calls once it is gone.
        QObject::connect(&engine, &AlertEngine::alertFired, &engine, [this](const AlertNotice& n) {
            QStringList calls;
            for (const SpotRecord& e : n.entries)
                calls << e.text(SpotField::Callsign);
            // Writes entryCount rather than the number of calls listed, as a summary may name
            // fewer entries than it counts.
            m_notices << (n.summary ? QStringLiteral("sum %1: %2").arg(n.entryCount).arg(calls.join(u','))
                                    : calls.join(u','));
        });
    }

    void play(const QStringList& steps)
    {
        for (const QString& step : steps) {
            // "+1 VP8A U" gives the words "1", "VP8A" and "U". Calls and progress therefore cannot
            // contain a space, and a missing word would index past the list.
            const QStringList words = step.mid(1).split(u' ');
            switch (step.at(0).unicode()) {
            case '+':
                m_engine.onEntryAdded(entry(words[0].toLongLong(), words[1], words[2]));
                break;
            case '~':
                // The record before the change is passed blank, so the expected notices cannot
                // depend on its fields; the row id is what ties the change to the earlier entry.
                m_engine.onEntryChanged(SpotRecord(), entry(words[0].toLongLong(), words[1], words[2]));
                break;
            case 't':
                m_clock.advanceSeconds(words[0].toLongLong());
                break;
            case 'f':
                m_engine.sendDueSummaries();
                break;
            case 'r':
                m_engine.onEntriesReset();
                break;
            default:
                // QFAIL returns from play() only: the calling test is marked failed but carries
                // on.
                QFAIL(qPrintable(QStringLiteral("bad step ") + step));
            }
        }
    }
    QStringList notices() const { return m_notices; }

private:
    AlertEngine& m_engine;
    ManualClock& m_clock;
    QStringList m_notices;
};

AlertRule countryNeverWorked()
{
    AlertRule rule;
    rule.name = QStringLiteral("country never worked");
    rule.expression = QStringLiteral("CountryProgress = 'U'");
    // Both actions are set, so the same rule serves the notice tests and the mark test.
    rule.actions = AlertRule::Notification | AlertRule::Mark;
    return rule;
}

} // namespace

class TestAlertEngine : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void firesOnSpotStreams_data();
    void firesOnSpotStreams();
    void rulesThatCannotFire_data();
    void rulesThatCannotFire();
    void keepsStateOfUnchangedRulesAcrossEdits();
    void marksMatchingEntries();
    void noticeNamesCallFrequencyEntityAndNeed();
    void rulesRoundTripThroughSettings();
    void handEditedSettingsStayBounded();
};

void TestAlertEngine::firesOnSpotStreams_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("expected");

    // The entries come at 0, 11 and 21 s. The last gap is exactly 10 s, which pins the boundary:
    // the limit is over at 10 s, not only after it.
    QTest::newRow("new entities more than 10 s apart: one notice each")
        << QStringList{"+1 VP8A U", "t11", "+2 VP8B U", "t10", "+3 VP8C U"}
        << QStringList{"VP8A", "VP8B", "VP8C"};
    QTest::newRow("entries that do not match fire nothing")
        << QStringList{"+1 K1AA W", "+2 K1AB F", "+3 K1AC ?"} << QStringList{};
    // VP8B is held at 2 s, the other two at 5 s. The first "f" runs at 9 s and sends nothing, the
    // second at 10 s and sends all three.
    QTest::newRow("within 10 s: held, then one summary")
        << QStringList{"+1 VP8A U", "t2", "+2 VP8B U", "t3", "+3 VP8C U", "+4 VP8D U", "t4", "f", "t1", "f"}
        << QStringList{"VP8A", "sum 3: VP8B,VP8C,VP8D"};
    QTest::newRow("one held entry is sent alone, not as a summary")
        << QStringList{"+1 VP8A U", "t9", "+2 VP8B U", "t1", "f"} << QStringList{"VP8A", "VP8B"};
    // The summary goes out at 10 s. VP8D at 15 s is held although the first notice is 15 s old,
    // and goes at 20 s, ten seconds after the summary.
    QTest::newRow("the summary restarts the limit")
        << QStringList{"+1 VP8A U", "+2 VP8B U", "+3 VP8C U", "t10", "f", "t5", "+4 VP8D U", "t5", "f"}
        << QStringList{"VP8A", "sum 2: VP8B,VP8C", "VP8D"};
    // No "f" here: the arrival of VP8C at 12 s itself sends the overdue VP8B with it.
    QTest::newRow("a due summary not yet sent takes the next entry along")
        << QStringList{"+1 VP8A U", "+2 VP8B U", "t12", "+3 VP8C U"}
        << QStringList{"VP8A", "sum 2: VP8B,VP8C"};
    // A goes out at once and the eleven entries B to L are held. Ten are named, and L shows only
    // in the count.
    QTest::newRow("a summary lists ten calls and counts the rest")
        << QStringList{"+1 A U", "+2 B U", "+3 C U",  "+4 D U",  "+5 E U",  "+6 F U", "+7 G U",
                       "+8 H U", "+9 I U", "+10 J U", "+11 K U", "+12 L U", "t10",    "f"}
        << QStringList{"A", "sum 11: B,C,D,E,F,G,H,I,J,K"};
    // The 20 s pauses put every change outside the rate limit, so silence here can only mean that
    // the entry is remembered as matched. The next two rows use them in the same way.
    QTest::newRow("fires once per entry while it keeps matching")
        << QStringList{"+1 VP8A U", "t20", "~1 VP8A U", "t20", "~1 VP8A U"} << QStringList{"VP8A"};
    QTest::newRow("a combined report that makes it match fires")
        << QStringList{"+1 VP8A W", "t20", "~1 VP8A U", "t20", "~1 VP8A U"} << QStringList{"VP8A"};
    QTest::newRow("re-arms when the entry stops matching")
        << QStringList{"+1 VP8A U", "t20", "~1 VP8A W", "t20", "~1 VP8A U"} << QStringList{"VP8A", "VP8A"};
    // VP8B no longer matches at 10 s but is sent all the same: holding a notice keeps it, and
    // later changes do not withdraw it.
    QTest::newRow("an entry that stops matching while held is still summed")
        << QStringList{"+1 VP8A U", "+2 VP8B U", "~2 VP8B W", "t10", "f"} << QStringList{"VP8A", "VP8B"};
    QTest::newRow("nothing before the limit is over")
        << QStringList{"+1 VP8A U", "+2 VP8B U", "t9", "f"} << QStringList{"VP8A"};
    // Row 1 is sent as a change, not as a new entry, and still fires: after the reset the engine
    // no longer knows it as matched.
    QTest::newRow("a reset forgets what matched")
        << QStringList{"+1 VP8A U", "t20", "r", "~1 VP8A U"} << QStringList{"VP8A", "VP8A"};
}

void TestAlertEngine::firesOnSpotStreams()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, expected);
    ManualClock clock(QDateTime(QDate(2026, 12, 21), QTime(18, 0), Qt::UTC));
    AlertEngine engine(clock);
    engine.setRules({countryNeverWorked()});
    StreamPlayer player(engine, clock);
    player.play(steps);
    QCOMPARE(player.notices(), expected);
}

void TestAlertEngine::rulesThatCannotFire_data()
{
    // A disabled rule and a broken one are both silent, but only the broken one reports an error;
    // `parses` tells them apart.
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("expression");
    QTest::addColumn<bool>("parses");

    QTest::newRow("disabled") << false << "CountryProgress = 'U'" << true;
    QTest::newRow("does not parse") << true << "CountryProgress = " << false;
    QTest::newRow("unknown field") << true << "Country = 'U'" << false;
}

void TestAlertEngine::rulesThatCannotFire()
{
    QFETCH(bool, enabled);
    QFETCH(QString, expression);
    QFETCH(bool, parses);
    ManualClock clock(QDateTime(QDate(2026, 12, 21), QTime(18, 0), Qt::UTC));
    AlertEngine engine(clock);
    AlertRule rule = countryNeverWorked();
    rule.enabled = enabled;
    rule.expression = expression;
    engine.setRules({rule});
    QCOMPARE(engine.ruleError(0).isEmpty(), parses);
    StreamPlayer player(engine, clock);
    // Both entries would fire under the unmodified rule, being 20 s apart, so an empty list proves
    // that the rule is off.
    player.play({"+1 VP8A U", "t20", "+2 VP8B U"});
    QVERIFY(player.notices().isEmpty());
}

void TestAlertEngine::keepsStateOfUnchangedRulesAcrossEdits()
{
    ManualClock clock(QDateTime(QDate(2026, 12, 21), QTime(18, 0), Qt::UTC));
    AlertEngine engine(clock);
    AlertRule other;
    other.name = QStringLiteral("CW");
    other.expression = QStringLiteral("Mode = 'CW'");
    engine.setRules({countryNeverWorked()});
    StreamPlayer player(engine, clock);
    player.play({"+1 VP8A U", "t20"});
    // The country rule keeps its place and text while a second rule joins it. Row 1 must stay
    // silent on the next change, as its match is carried over; entry() sets no mode for the new
    // rule to find.
    engine.setRules({countryNeverWorked(), other});
    player.play({"~1 VP8A U", "t20"});
    QCOMPARE(player.notices(), QStringList{"VP8A"});
    // A rule whose expression changed starts afresh.
    AlertRule changed = countryNeverWorked();
    // 14025 is above 14000, so row 1 matches the new expression as well. The second notice
    // therefore comes from forgotten state, not from a different result.
    changed.expression = QStringLiteral("CountryProgress = 'U' AND Frequency > 14000");
    engine.setRules({changed});
    player.play({"~1 VP8A U"});
    QCOMPARE(player.notices(), (QStringList{"VP8A", "VP8A"}));
}

void TestAlertEngine::marksMatchingEntries()
{
    ManualClock clock(QDateTime(QDate(2026, 12, 21), QTime(18, 0), Qt::UTC));
    AlertEngine engine(clock);
    AlertRule quiet = countryNeverWorked();
    // Differs from the first rule in its actions alone, so the mark removed at the end is due to
    // the action and not to the match.
    quiet.actions = AlertRule::Notification;
    engine.setRules({countryNeverWorked()});
    QSignalSpy marks(&engine, &AlertEngine::markChanged);
    StreamPlayer player(engine, clock);
    // Marks are not rate-limited: every matching entry is marked at once.
    player.play({"+1 VP8A U", "+2 VP8B U", "+3 K1AA W"});
    QVERIFY(engine.isMarked(1));
    QVERIFY(engine.isMarked(2));
    QVERIFY(!engine.isMarked(3));
    player.play({"~1 VP8A W"});
    QVERIFY(!engine.isMarked(1));
    // Three signals: on for row 1, on for row 2 and off for row 1. Row 3 never matched and adds
    // none.
    QCOMPARE(marks.size(), 3);
    QCOMPARE(marks.last().at(0).toLongLong(), 1);
    QCOMPARE(marks.last().at(1).toBool(), false);
    // A rule that no longer marks takes its marks away.
    engine.setRules({quiet});
    QVERIFY(!engine.isMarked(2));
    QCOMPARE(marks.last().at(0).toLongLong(), 2);
    QCOMPARE(marks.last().at(1).toBool(), false);
}

void TestAlertEngine::noticeNamesCallFrequencyEntityAndNeed()
{
    AlertNotice notice;
    notice.ruleName = QStringLiteral("country never worked");
    SpotRecord e = entry(1, QStringLiteral("VP8ABC"), QStringLiteral("U"));
    // Each progress field set to "U" adds its own phrase to the brackets. "country never worked"
    // appears twice in line(): once as the rule name, once from CountryProgress.
    e.set(SpotField::BandProgress, QStringLiteral("U"));
    notice.entries.push_back(e);
    notice.entryCount = 1;
    QCOMPARE(notice.title(), QStringLiteral("country never worked"));
    QCOMPARE(notice.body(),
             QStringLiteral("VP8ABC on 14025.0 kHz, VP8 (country never worked, band never worked)"));
    QCOMPARE(notice.line(),
             QStringLiteral("Tallyburn: alert: country never worked: VP8ABC on 14025.0 kHz, VP8 "
                            "(country never worked, band never worked)"));
}

void TestAlertEngine::rulesRoundTripThroughSettings()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    SettingsStore settings(dir.path());
    AlertRuleStore store(settings);
    QVERIFY(store.load().empty());
    AlertRule a = countryNeverWorked();
    AlertRule b;
    // The comma in the name and the doubled quote in the expression must come back from the
    // settings unchanged.
    b.name = QStringLiteral("6M, any");
    b.enabled = false;
    b.expression = QStringLiteral("Band = '6M' AND Callsign = 'O''BRIEN'");
    b.actions = AlertRule::Sound | AlertRule::Mark;
    QVERIFY(store.save({a, b}));
    // A second store on the same directory, so the comparison does not rest on what the first
    // holds in memory.
    SettingsStore reread(dir.path());
    QCOMPARE(AlertRuleStore(reread).load(), (std::vector<AlertRule>{a, b}));
    // Fewer rules: the count governs, the later keys are left unread.
    QVERIFY(store.save({b}));
    SettingsStore again(dir.path());
    QCOMPARE(AlertRuleStore(again).load(), std::vector<AlertRule>{b});
}

void TestAlertEngine::handEditedSettingsStayBounded()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    SettingsStore settings(dir.path());
    const QString app = QStringLiteral("Tallyburn");
    const QString section = QStringLiteral("Alerts");
    // The count is cut to MaxRules, so a damaged value cannot make load() build millions of rules.
    settings.save(app, section, QStringLiteral("RuleCount"), QStringLiteral("99999999"));
    // Action names are read regardless of case and of the space after a comma, and an unknown name
    // is skipped without losing the others.
    settings.save(app, section, QStringLiteral("Rule0Actions"), QStringLiteral("Sound, bogus,MARK"));
    const std::vector<AlertRule> rules = AlertRuleStore(settings).load();
    QCOMPARE(int(rules.size()), AlertRuleStore::MaxRules);
    QCOMPARE(rules[0].actions, AlertRule::Sound | AlertRule::Mark);
    // A count that is no number means no rules, even though a key for rule 0 is still there.
    settings.save(app, section, QStringLiteral("RuleCount"), QStringLiteral("many"));
    QVERIFY(AlertRuleStore(settings).load().empty());
}

// Runs on a core application without a GUI, so the tests need no display.
QTEST_GUILESS_MAIN(TestAlertEngine)
#include "tst_alertengine.moc"
