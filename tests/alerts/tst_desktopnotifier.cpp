/*
 * Runs alert notices through a real D-Bus daemon of the test's own, so the user's desktop is not
 * involved. In the first test entries go into the engine, its signal reaches the notifier, and the
 * notifier calls a fake notification service on the private bus, which records what it was asked
 * to show. The second test leaves the service out and expects an entry in the error log. Time
 * comes from a manual clock, so the spacing of the alerts is exact.
 */
#include "FakeNotificationService.h"
#include "alerts/AlertEngine.h"
#include "alerts/DesktopNotifier.h"
#include "common/ErrorLog.h"
#include "config/PrivateSessionBus.h"
#include "support/ManualClock.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

using namespace tallyburn;
using tallyburn::test::FakeNotificationService;
using tallyburn::test::PrivateSessionBus;

namespace {

SpotRecord newEntity(qint64 rowId, const QString& callsign, double frequency, const QString& prefix)
{
    SpotRecord r;
    r.rowId = rowId;
    r.set(SpotField::Callsign, callsign);
    r.set(SpotField::Frequency, frequency);
    r.set(SpotField::DXCCPrefix, prefix);
    r.set(SpotField::CountryProgress, QStringLiteral("U"));
    r.set(SpotField::CountryWorked, QStringLiteral("N"));
    return r;
}

// The notifier's side of the bus: a connection of its own, as the program's would be.
class NotifierConnection {
public:
    // Qt returns the existing connection when a name is already in use, so the UUID is what makes
    // this one separate. m_name must stay declared before m_bus, because members are initialised
    // in that order and the connection needs the name.
    explicit NotifierConnection(const QString& address)
        : m_name(QStringLiteral("notifier-") + QUuid::createUuid().toString(QUuid::WithoutBraces)),
          m_bus(QDBusConnection::connectToBus(address, m_name))
    {
    }
    // Qt keeps connections in a process-wide table by name, so letting go of m_bus alone would not
    // close this one.
    ~NotifierConnection() { QDBusConnection::disconnectFromBus(m_name); }
    QDBusConnection bus() const { return m_bus; }

private:
    QString m_name;
    QDBusConnection m_bus;
};

} // namespace

class TestDesktopNotifier : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void countryNeverWorkedPopsOneNotificationPerEntryAndOneSummary();
    void missingServiceIsLoggedNotFatal();
};

void TestDesktopNotifier::countryNeverWorkedPopsOneNotificationPerEntryAndOneSummary()
{
    PrivateSessionBus bus;
    QVERIFY2(bus.isRunning(), "dbus-daemon is needed for this test");
    FakeNotificationService service(bus.connection());
    QVERIFY(service.start());
    NotifierConnection side(bus.address());
    QVERIFY(side.bus().isConnected());

    QTemporaryDir dir;
    ManualClock clock(QDateTime(QDate(2026, 12, 21), QTime(18, 0), Qt::UTC));
    ErrorLog errorLog(dir.filePath(QStringLiteral("ErrorLog.txt")), clock);
    DesktopNotifier notifier(side.bus(), errorLog);
    AlertEngine engine(clock);
    AlertRule rule;
    rule.name = QStringLiteral("country never worked");
    rule.expression = QStringLiteral("CountryProgress = 'U'");
    engine.setRules({rule});
    connect(&engine, &AlertEngine::alertFired, &notifier, &DesktopNotifier::show);

    // Entry 1 at 0 s and entry 2 at 11 s each pop at once. Entries 3 and 4, at 14 s and 17 s, come
    // too soon after the second and are held back. At 21 s, 10 s after the second,
    // sendDueSummaries() sends both in one summary.
    engine.onEntryAdded(newEntity(1, QStringLiteral("VP8PJ"), 14023.5, QStringLiteral("VP8/h")));
    clock.advanceSeconds(11);
    engine.onEntryAdded(newEntity(2, QStringLiteral("3Y0J"), 7005.0, QStringLiteral("3Y/b")));
    clock.advanceSeconds(3);
    engine.onEntryAdded(newEntity(3, QStringLiteral("FT8WW"), 21025.0, QStringLiteral("FT/c")));
    clock.advanceSeconds(3);
    engine.onEntryAdded(newEntity(4, QStringLiteral("ZL9HR"), 18075.0, QStringLiteral("ZL9")));
    clock.advanceSeconds(4);
    engine.sendDueSummaries();

    // The calls travel over the bus, so they are waited for. Three is two single notifications and
    // one summary.
    QTRY_COMPARE(service.shown().size(), size_t(3));
    const auto& shown = service.shown();
    QCOMPARE(shown[0].application, QStringLiteral("Tallyburn"));
    QCOMPARE(shown[0].summary, QStringLiteral("country never worked"));
    QCOMPARE(shown[0].body, QStringLiteral("VP8PJ on 14023.5 kHz, VP8/h (country never worked)"));
    QCOMPARE(shown[1].body, QStringLiteral("3Y0J on 7005.0 kHz, 3Y/b (country never worked)"));
    QCOMPARE(shown[2].summary, QStringLiteral("country never worked: 2 more entries"));
    QCOMPARE(shown[2].body, QStringLiteral("FT8WW, ZL9HR"));
    QCOMPARE(shown[2].timeout, DesktopNotifier::ExpireMilliseconds);
    // The log file appears with its first entry, so its absence means that nothing was logged.
    QVERIFY(!QFile::exists(errorLog.pathname()));
}

void TestDesktopNotifier::missingServiceIsLoggedNotFatal()
{
    PrivateSessionBus bus;
    QVERIFY2(bus.isRunning(), "dbus-daemon is needed for this test");
    QTemporaryDir dir;
    ManualClock clock(QDateTime(QDate(2026, 12, 21), QTime(18, 0), Qt::UTC));
    ErrorLog errorLog(dir.filePath(QStringLiteral("ErrorLog.txt")), clock);
    // The bus runs but nobody on it offers the notification service.
    DesktopNotifier notifier(bus.connection(), errorLog);
    AlertNotice notice;
    notice.ruleName = QStringLiteral("anything");
    notice.entries.push_back(newEntity(1, QStringLiteral("VP8PJ"), 14023.5, QStringLiteral("VP8/h")));
    notice.entryCount = 1;
    notifier.show(notice);
    // The failure may be reported after show() has returned, so the test waits for the log file to
    // appear before reading it.
    QTRY_VERIFY(QFile::exists(errorLog.pathname()));
    QFile file(errorLog.pathname());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().contains("DesktopNotifier.Show"));
}

QTEST_GUILESS_MAIN(TestDesktopNotifier)
#include "tst_desktopnotifier.moc"
