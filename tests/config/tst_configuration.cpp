/*
 * Checks ConfigurationStore against real settings files in temporary folders: what it loads from
 * an empty or prepared store, what it writes, and which values it logs as bad. init() builds a
 * fresh chain of folders, bus, log, store, vault, parameters and configuration for each test run,
 * data rows included. Tests change m_parameters and save or load through m_configuration, then
 * look at the raw text in m_store or load into a second, new ParameterSet, where a changed value
 * can only have come from storage. m_log separates loads that complain from loads that stay
 * silent.
 */
#include "PrivateSessionBus.h"

#include "common/ErrorLog.h"
#include "common/LocaleInfo.h"
#include "config/ConfigurationStore.h"
#include "config/PasswordVault.h"
#include "config/SettingsKeys.h"
#include "config/SettingsStore.h"
#include "support/ManualClock.h"
#include "support/TestSupport.h"

#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <optional>

using namespace tallyburn;

// QtTest runs the private slots as tests, puts init() and cleanup() around each run, and takes the
// rows for a test from the slot of the same name ending in _data.
class TestConfiguration : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void emptyStoreGivesTheDefaults();
    void firstRunDecisions();
    void clusterAndIrcRowsRoundTrip();
    void checkStatesAreStoredAsDigits();
    void setupDefaultHostsFillsAndSaves();
    void badNumbersAreLoggedAndKeepTheField_data();
    void badNumbersAreLoggedAndKeepTheField();
    void storedNumbersLoadAsTheirReadersTakeThem_data();
    void storedNumbersLoadAsTheirReadersTakeThem();
    void numbersAreSavedAsTheyAreRead();
    void operatorLocationName_data();
    void operatorLocationName();
    void transceiverKeysRoundTrip_data();
    void transceiverKeysRoundTrip();
    void badTransceiverValuesFallBackAndAreLogged_data();
    void badTransceiverValuesFallBackAndAreLogged();

private:
    std::unique_ptr<test::TempFolders> m_folders;
    std::unique_ptr<test::PrivateSessionBus> m_bus;
    std::unique_ptr<ManualClock> m_clock;
    std::unique_ptr<ErrorLog> m_log;
    // A fixed US English locale makes texts such as "1,000" and "15.9" read the same on every
    // machine.
    LocaleInfo m_locale{QLocale(QLocale::English, QLocale::UnitedStates)};
    std::unique_ptr<SettingsStore> m_store;
    std::unique_ptr<PasswordVault> m_vault;
    std::unique_ptr<ParameterSet> m_parameters;
    std::unique_ptr<ConfigurationStore> m_configuration;
};

void TestConfiguration::init()
{
    m_folders = std::make_unique<test::TempFolders>();
    m_bus = std::make_unique<test::PrivateSessionBus>();
    // On failure QVERIFY returns from init() and QtTest does not run the test method, which would
    // otherwise meet pointers that are still null.
    QVERIFY(m_bus->isRunning());
    m_clock = std::make_unique<ManualClock>(QDateTime(QDate(2026, 12, 20), QTime(14, 5), Qt::UTC));
    m_log = std::make_unique<ErrorLog>(m_folders->home() + QStringLiteral("/ErrorLog.txt"), *m_clock);
    m_store = std::make_unique<SettingsStore>(m_folders->configRoot(), m_log.get());
    // The vault gets the private bus rather than the user's session bus; no KeyringDaemon is
    // started on it.
    m_vault = std::make_unique<PasswordVault>(
        m_bus->connection(), m_folders->configRoot() + QStringLiteral("/Corvalet/Tallyburn.key"));
    m_parameters = std::make_unique<ParameterSet>();
    m_configuration = std::make_unique<ConfigurationStore>(*m_store, *m_vault, *m_parameters, m_locale,
                                                           m_folders->home(), m_log.get());
}

void TestConfiguration::cleanup()
{
    // Runs against the order of init(), because the configuration was given references to the
    // parameters, vault and store, and the store was given the log. m_clock is not reset here:
    // init() replaces it, and by then the log that was given it is gone.
    m_configuration.reset();
    m_parameters.reset();
    m_vault.reset();
    m_store.reset();
    m_log.reset();
    m_bus.reset();
    m_folders.reset();
}

void TestConfiguration::emptyStoreGivesTheDefaults()
{
    QSignalSpy changed(m_parameters.get(), &ParameterSet::changed);
    // These two fields are moved off their defaults first, so the checks for 15 and false below
    // prove that loading writes them and does not merely leave what a new ParameterSet holds.
    m_parameters->spotAgeConstraint = std::nullopt;
    m_parameters->wcyPropagation = true;
    m_configuration->loadSpotParameters();
    m_configuration->loadFilterParameters();
    m_configuration->loadSpotDatabasePathname();
    m_configuration->loadClusterSettings();
    m_configuration->loadDisplayParameters();
    m_configuration->loadWebParameters();
    // Asks for at least one signal, without fixing how many the six loads emit.
    QVERIFY(changed.count() > 0);

    QCOMPARE(m_parameters->spotAgeConstraint, std::optional<int>(15));
    QCOMPARE(m_parameters->spotCombinationTimeConstraint, std::optional<int>(60));
    QCOMPARE(m_parameters->spotCombinationFreqConstraint, std::optional<int>(2));
    QCOMPARE(m_parameters->freqFilterRange, std::optional<double>(60));
    // The default path is derived from the home folder passed to the ConfigurationStore
    // constructor.
    QCOMPARE(m_configuration->defaultSpotDatabasePathname(),
             m_folders->home() + QStringLiteral("/Databases/Spots.db"));
    QCOMPARE(m_parameters->spotDatabasePathname, m_configuration->defaultSpotDatabasePathname());
    QVERIFY(m_parameters->clusters[0].enabled);
    QVERIFY(!m_parameters->clusters[1].enabled);
    QVERIFY(!m_parameters->clusters[0].autoConnect);
    QCOMPARE(m_parameters->outgoingSpots, 0);
    QVERIFY(!m_parameters->wcyPropagation);
    QVERIFY(m_parameters->irc.enabled);
    QVERIFY(!m_parameters->irc.autoConnect);
    QCOMPARE(m_parameters->irc.password, QStringLiteral("lanmor"));
    QVERIFY(m_parameters->showTooltips);
    QVERIFY(!m_parameters->showSlashedZero);
    QCOMPARE(m_parameters->webServerPort, std::optional<int>(8080));
    // An absent key is a normal case: it gives the default and no log entry.
    QVERIFY(!m_log->hasLogged());
}

void TestConfiguration::firstRunDecisions()
{
    // An empty store yields neither a callsign nor a location, so both questions are due.
    m_configuration->loadGeneralSettings();
    QVERIFY(m_configuration->needsCallsign());
    QVERIFY(m_configuration->needsLocation());

    m_parameters->myCallsign = QStringLiteral("Q1AB");
    m_parameters->operatorLocation = 5;
    m_configuration->saveGeneralSettings();

    // The second ParameterSet starts out without the values set above, so Q1AB and 5 must have
    // travelled through the store.
    ParameterSet again;
    ConfigurationStore reload(*m_store, *m_vault, again, m_locale, m_folders->home());
    reload.loadGeneralSettings();
    QVERIFY(!reload.needsCallsign());
    QVERIFY(!reload.needsLocation());
    QCOMPARE(again.myCallsign, QStringLiteral("Q1AB"));
    QCOMPARE(reload.getOperatorLocationIndex(), 5);
    QCOMPARE(reload.operatorLocationName(), QStringLiteral("EU"));
}

void TestConfiguration::clusterAndIrcRowsRoundTrip()
{
    for (int row = 0; row < 4; ++row) {
        ClusterRow& cluster = m_parameters->clusters[row];
        // Host, port and caption carry the row number, for example node2.example, 7302 and "Node
        // 2", so a value stored under another row's key shows up as a mismatch.
        cluster.hostName = QStringLiteral("node%1.example").arg(row);
        cluster.hostPort = 7300 + row;
        cluster.hostCaption = QStringLiteral("Node %1").arg(row);
        // Row 2 has no user name and only row 1 has a password, "pw-1", which checks that empty
        // texts come back empty and do not pick up a neighbour's value.
        cluster.userName = row == 2 ? QString() : QStringLiteral("Q1AB");
        cluster.password = row == 1 ? QStringLiteral("pw-%1").arg(row) : QString();
        cluster.hostCmd = QStringLiteral("set/name Op<enter>");
        // Enabled runs off, on, off, on. Rows 0 and 1 are thus the reverse of their defaults, so a
        // stored 0 must win over row 0's default of on.
        cluster.enabled = row % 2 == 1;
        cluster.autoConnect = row == 3;
    }
    m_parameters->outgoingSpots = 3;
    m_parameters->wcyPropagation = true;
    // Filled by position, so a field inserted into IrcFields shifts everything after it. The flags
    // are enabled (false), autoConnect (true) and, last, useTls (true), each the opposite of its
    // default.
    m_parameters->irc = IrcFields{QStringLiteral("irc.example"),
                                  QStringLiteral("CQDX"),
                                  QStringLiteral("Spots"),
                                  QStringLiteral("Q1AB"),
                                  QStringLiteral("Ann"),
                                  QStringLiteral("irc-pw"),
                                  false,
                                  true,
                                  QStringList{QStringLiteral("RELAY"), QStringLiteral("DXS")},
                                  QStringLiteral("Q7DX"),
                                  true};
    m_configuration->saveClusterSettings();

    ParameterSet loaded;
    // Only the ParameterSet and the ConfigurationStore are new; the store and vault objects are
    // the ones that took the save, so reading with fresh ones is not covered here.
    ConfigurationStore reload(*m_store, *m_vault, loaded, m_locale, m_folders->home());
    reload.loadClusterSettings();
    for (int row = 0; row < 4; ++row) {
        const ClusterRow& expected = m_parameters->clusters[row];
        const ClusterRow& got = loaded.clusters[row];
        QCOMPARE(got.hostName, expected.hostName);
        QCOMPARE(got.hostPort, expected.hostPort);
        QCOMPARE(got.hostCaption, expected.hostCaption);
        QCOMPARE(got.userName, expected.userName);
        QCOMPARE(got.password, expected.password);
        QCOMPARE(got.hostCmd, expected.hostCmd);
        QCOMPARE(got.enabled, expected.enabled);
        QCOMPARE(got.autoConnect, expected.autoConnect);
    }
    QCOMPARE(loaded.outgoingSpots, 3);
    QVERIFY(loaded.wcyPropagation);
    QCOMPARE(loaded.irc.hostName, QStringLiteral("irc.example"));
    QCOMPARE(loaded.irc.channel, QStringLiteral("CQDX"));
    QCOMPARE(loaded.irc.hostCaption, QStringLiteral("Spots"));
    QCOMPARE(loaded.irc.userName, QStringLiteral("Q1AB"));
    QCOMPARE(loaded.irc.firstName, QStringLiteral("Ann"));
    QCOMPARE(loaded.irc.password, QStringLiteral("irc-pw"));
    QVERIFY(!loaded.irc.enabled);
    QVERIFY(loaded.irc.autoConnect);
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    QCOMPARE(loaded.irc.botNicks, (QStringList{QStringLiteral("RELAY"), QStringLiteral("DXS")}));
    QCOMPARE(loaded.irc.botCallsign, QStringLiteral("Q7DX"));
    QVERIFY(loaded.irc.useTls);
}

void TestConfiguration::checkStatesAreStoredAsDigits()
{
    // Nothing is loaded in this test, so the flags not set here, irc.enabled and irc.useTls, are
    // saved as a new ParameterSet holds them: on and off.
    m_parameters->clusters[2].enabled = true;
    m_parameters->clusters[0].enabled = false;
    m_parameters->irc.autoConnect = true;
    m_configuration->saveClusterSettings();
    QCOMPARE(m_store->get(settings::clusterEnabled(2)), QStringLiteral("1"));
    QCOMPARE(m_store->get(settings::clusterEnabled(0)), QStringLiteral("0"));
    QCOMPARE(m_store->get(settings::ircAutoConnect()), QStringLiteral("1"));
    QCOMPARE(m_store->get(settings::ircEnabled()), QStringLiteral("1"));
    // TLS is off until the operator checks it.
    QCOMPARE(m_store->get(settings::ircUseTls()), QStringLiteral("0"));
    // Looks at the file itself, past the store's own reading. Section and key names stand there in
    // lower case, although other tests save under "Cluster" and "ClusterEnabled1".
    const QByteArray file = test::readFile(m_store->filePath(QStringLiteral("Tallyburn")));
    QVERIFY(file.contains("[cluster]\n"));
    QVERIFY(file.contains("clusterenabled2=1\n"));
    QVERIFY(file.contains("clusteroutgoingspots=0\n"));
}

void TestConfiguration::setupDefaultHostsFillsAndSaves()
{
    m_parameters->myCallsign = QStringLiteral("Q1AB");
    // Leftovers in the last row check that the setup overwrites what is there: both the user name
    // and the auto-connect mark have to be gone afterwards.
    m_parameters->clusters[3].autoConnect = true;
    m_parameters->clusters[3].userName = QStringLiteral("left over");
    m_configuration->setupDefaultHosts();

    const QList<int> ports{23, 23, 23, 41112};
    for (int row = 0; row < 4; ++row) {
        const ClusterRow& cluster = m_parameters->clusters[row];
        // Host names and captions are only required to be present, so the default hosts can change
        // without touching this test; ports, commands and check states are fixed.
        QVERIFY(!cluster.hostName.isEmpty());
        QVERIFY(!cluster.hostCaption.isEmpty());
        QCOMPARE(cluster.hostPort, std::optional<int>(ports.at(row)));
        QCOMPARE(cluster.userName, QString());
        QCOMPARE(cluster.password, QString());
        QCOMPARE(cluster.hostCmd, row == 2 ? QStringLiteral("DXC") : QString());
        // Only the first row comes out enabled and connecting by itself.
        QCOMPARE(cluster.enabled, row == 0);
        QCOMPARE(cluster.autoConnect, row == 0);
    }
    QCOMPARE(m_parameters->outgoingSpots, 0);
    QVERIFY(!m_parameters->irc.hostName.isEmpty());
    QCOMPARE(m_parameters->irc.channel, QStringLiteral("CQDX"));
    QCOMPARE(m_parameters->irc.hostCaption, QStringLiteral("CQDX"));
    // The callsign serves as both IRC user name and first name, which is why it has to be set
    // before setupDefaultHosts() runs.
    QCOMPARE(m_parameters->irc.userName, QStringLiteral("Q1AB"));
    QCOMPARE(m_parameters->irc.firstName, QStringLiteral("Q1AB"));
    QVERIFY(m_parameters->irc.enabled);
    QVERIFY(m_parameters->irc.autoConnect);

    // Saved at once: a fresh load sees the factory set.
    ParameterSet loaded;
    ConfigurationStore reload(*m_store, *m_vault, loaded, m_locale, m_folders->home());
    reload.loadClusterSettings();
    QCOMPARE(loaded.clusters[3].hostPort, std::optional<int>(41112));
    QCOMPARE(loaded.clusters[2].hostCmd, QStringLiteral("DXC"));
    QVERIFY(loaded.clusters[0].autoConnect);
    QVERIFY(!loaded.clusters[3].autoConnect);
    QCOMPARE(loaded.irc.userName, QStringLiteral("Q1AB"));
    QVERIFY(loaded.irc.autoConnect);
    QCOMPARE(loaded.irc.password, QStringLiteral("lanmor"));
}

void TestConfiguration::badNumbersAreLoggedAndKeepTheField_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("field"); // 0 location, 1 outgoing row, 2 row 1 enabled
    QTest::newRow("location not a number") << "General"
                                           << "OperatorLocation"
                                           << "EU" << 0;
    // 8 is the highest location with a name, so 9 is the first value above the range.
    QTest::newRow("location out of range") << "General"
                                           << "OperatorLocation"
                                           << "9" << 0;
    // There are four cluster rows, 0 to 3, so 4 is the first index past the end.
    QTest::newRow("outgoing row out of range") << "Cluster"
                                               << "ClusterOutgoingSpots"
                                               << "4" << 1;
    QTest::newRow("check state not a number") << "Cluster"
                                              << "ClusterEnabled1"
                                              << "yes" << 2;
}

void TestConfiguration::badNumbersAreLoggedAndKeepTheField()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, text);
    QFETCH(int, field);
    // Saving straight through SettingsStore puts the text in as it stands, without the formatting
    // that ConfigurationStore applies to its typed fields.
    QVERIFY(m_store->save(QStringLiteral("Tallyburn"), section, key, text));
    // Known values set before loading make "keeps the field" testable: 2 and true differ from the
    // defaults of 0 and off, so a fall back to the default would be noticed.
    m_parameters->operatorLocation = 3;
    m_parameters->outgoingSpots = 2;
    m_parameters->clusters[1].enabled = true;
    m_configuration->loadGeneralSettings();
    m_configuration->loadClusterSettings();
    // Only the field of the current row is compared, since the keys of the other two are not
    // stored in that run.
    if (field == 0)
        QCOMPARE(m_parameters->operatorLocation, 3);
    if (field == 1)
        QCOMPARE(m_parameters->outgoingSpots, 2);
    if (field == 2)
        QVERIFY(m_parameters->clusters[1].enabled);
    QVERIFY(m_log->hasLogged());
    // The entry must quote the rejected text, so that the operator can find it in the settings.
    QVERIFY(test::readFile(m_log->pathname()).contains(text.toUtf8()));
}

namespace {

// NaN is unequal even to itself, so the test has to detect it with std::isnan and not by
// comparison.
constexpr double kNoNumber = std::numeric_limits<double>::quiet_NaN();

// Lets the integer fields share one map and one comparison with the fractional filter range; a
// 32-bit int fits a double exactly, so nothing is lost.
std::optional<double> widened(std::optional<int> value)
{
    return value ? std::optional<double>(*value) : std::nullopt;
}

} // namespace

void TestConfiguration::storedNumbersLoadAsTheirReadersTakeThem_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value"); // NaN: no number, which the field's reader refuses at its use
    const auto row = [](const char* name, const char* section, const char* key, const char* text,
                        double value) {
        QTest::newRow(name) << QString::fromLatin1(section) << QString::fromLatin1(key)
                            << QString::fromUtf8(text) << value;
    };
    row("age", "Spot", "SpotAgeConstraint", "30", 30);
    row("age with blanks", "Spot", "SpotAgeConstraint", " 30 ", 30);
    // The age drops its fraction, 15.9 giving 15, while the combination time further down rounds.
    row("age fraction truncated", "Spot", "SpotAgeConstraint", "15.9", 15);
    row("age negative", "Spot", "SpotAgeConstraint", "-5", -5);
    // The comma is the group separator of m_locale, so this depends on the fixed US English
    // locale.
    row("age grouped in the user's notation", "Spot", "SpotAgeConstraint", "1,000", 1000);
    // A stored empty text is not the same as an absent key: it means no number, whereas an absent
    // key gives the default of 15.
    row("age empty", "Spot", "SpotAgeConstraint", "", kNoNumber);
    row("age letters", "Spot", "SpotAgeConstraint", "1x5", kNoNumber);
    // 3000000000 exceeds 2147483647, the largest 32-bit int, and must give no number instead of a
    // wrapped one.
    row("age beyond an int", "Spot", "SpotAgeConstraint", "3000000000", kNoNumber);
    row("time", "Spot", "SpotCombinationTimeConstraint", "90", 90);
    // Halves go to the even neighbour: 60.5 gives 60 and 61.5 gives 62. Truncation would fail the
    // second row with 61, and rounding halves up would fail the first with 61.
    row("time half to even", "Spot", "SpotCombinationTimeConstraint", "60.5", 60);
    row("time rounded up", "Spot", "SpotCombinationTimeConstraint", "61.5", 62);
    // 40000 is above 32767, the largest signed 16-bit value, yet loading passes it on unchanged.
    row("time beyond 16 bits kept for the recorder", "Spot", "SpotCombinationTimeConstraint", "40000", 40000);
    row("frequency limit letters", "Spot", "SpotCombinationFreqConstraint", "two", kNoNumber);
    row("range", "Spot", "FreqFilterRangeKey", "30", 30);
    row("range fraction", "Spot", "FreqFilterRangeKey", "0.25", 0.25);
    row("range with blanks", "Spot", "FreqFilterRangeKey", " 60 ", 60);
    row("range word", "Spot", "FreqFilterRangeKey", "sixty", kNoNumber);
    row("range with unit", "Spot", "FreqFilterRangeKey", "60 kHz", kNoNumber);
    // 1e999 is beyond the largest double, about 1.8e308, and an infinite range counts as no
    // number.
    row("range infinite", "Spot", "FreqFilterRangeKey", "1e999", kNoNumber);
    row("range empty", "Spot", "FreqFilterRangeKey", "", kNoNumber);
    // Ports are read more strictly than ages: blanks around the digits pass, but a sign or a
    // decimal part does not, so "+23" and "23.0" give no number. The range is not checked at load,
    // which is why 0 and 65536 come through.
    row("port", "Cluster", "ClusterPort2", "7300", 7300);
    row("port with blanks", "Cluster", "ClusterPort2", " 23 ", 23);
    row("port zero kept for the connection", "Cluster", "ClusterPort2", "0", 0);
    row("port above 65535 kept for the connection", "Cluster", "ClusterPort2", "65536", 65536);
    row("port word", "Cluster", "ClusterPort2", "telnet", kNoNumber);
    row("port signed", "Cluster", "ClusterPort2", "+23", kNoNumber);
    row("port decimal", "Cluster", "ClusterPort2", "23.0", kNoNumber);
    row("web port", "WebServer", "WebServerPort", "8080", 8080);
    row("web port letters", "WebServer", "WebServerPort", "x", kNoNumber);
    row("web count empty", "WebServer", "WebSpotCount", "", kNoNumber);
    row("web refresh", "WebServer", "WebRefreshInterval", "120", 120);
}

void TestConfiguration::storedNumbersLoadAsTheirReadersTakeThem()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, text);
    QFETCH(double, value);
    QVERIFY(m_store->save(QStringLiteral("Tallyburn"), section, key, text));
    // All four loads run for every row, although just one key is stored, so the silence checked at
    // the end covers the defaults of the other fields too.
    m_configuration->loadSpotParameters();
    m_configuration->loadFilterParameters();
    m_configuration->loadClusterSettings();
    m_configuration->loadWebParameters();
    // Leads from the stored key to the field it loads into. A data row with a key that has no
    // entry here makes fields.at() throw std::out_of_range.
    const std::map<QString, std::optional<double>> fields{
        {QStringLiteral("SpotAgeConstraint"), widened(m_parameters->spotAgeConstraint)},
        {QStringLiteral("SpotCombinationTimeConstraint"),
         widened(m_parameters->spotCombinationTimeConstraint)},
        {QStringLiteral("SpotCombinationFreqConstraint"),
         widened(m_parameters->spotCombinationFreqConstraint)},
        {QStringLiteral("FreqFilterRangeKey"), m_parameters->freqFilterRange},
        {QStringLiteral("ClusterPort2"), widened(m_parameters->clusters[2].hostPort)},
        {QStringLiteral("WebServerPort"), widened(m_parameters->webServerPort)},
        {QStringLiteral("WebSpotCount"), widened(m_parameters->webSpotCount)},
        {QStringLiteral("WebRefreshInterval"), widened(m_parameters->webRefreshInterval)},
    };
    const std::optional<double> loaded = fields.at(key);
    // For a NaN row the field must be empty; if it is not, the message shows the number that got
    // in.
    if (std::isnan(value))
        QVERIFY2(!loaded, qPrintable(QString::number(loaded.value_or(0))));
    else
        QCOMPARE(loaded, std::optional<double>(value));
    // Silent at load: the recorder, the filter and the connection report it where it bites.
    QVERIFY(!m_log->hasLogged());
}

void TestConfiguration::numbersAreSavedAsTheyAreRead()
{
    m_parameters->spotAgeConstraint = 25;
    // The test mixes plain numbers with two that are absent and one that is negative, because
    // saving has to keep all of these apart.
    m_parameters->spotCombinationTimeConstraint = std::nullopt;
    m_parameters->spotCombinationFreqConstraint = -3;
    // 0.25 is exact in binary, so it can be compared for equality after the trip through text.
    m_parameters->freqFilterRange = 0.25;
    m_parameters->clusters[1].hostPort = 7300;
    m_parameters->clusters[2].hostPort = std::nullopt;
    m_configuration->saveSpotParameters();
    m_configuration->saveFilterParameters();
    m_configuration->saveClusterSettings();
    QCOMPARE(m_store->get(settings::spotAgeConstraint()), QStringLiteral("25"));
    // A null QString equals an empty text and could also mean a missing key. The reload below
    // settles it: a missing key would load as the default of 60, while the stored empty text loads
    // as no number.
    QCOMPARE(m_store->get(settings::spotCombinationTimeConstraint()), QString());
    QCOMPARE(m_store->get(settings::spotCombinationFreqConstraint()), QStringLiteral("-3"));
    QCOMPARE(m_store->get(settings::freqFilterRange()), QStringLiteral("0.25"));
    QCOMPARE(m_store->get(settings::clusterPort(1)), QStringLiteral("7300"));
    QCOMPARE(m_store->get(settings::clusterPort(2)), QString());

    ParameterSet loaded;
    ConfigurationStore reload(*m_store, *m_vault, loaded, m_locale, m_folders->home());
    reload.loadSpotParameters();
    reload.loadFilterParameters();
    reload.loadClusterSettings();
    QCOMPARE(loaded.spotAgeConstraint, std::optional<int>(25));
    QCOMPARE(loaded.spotCombinationTimeConstraint, std::optional<int>());
    // A negative limit comes back as it was, since neither saving nor loading checks its range.
    QCOMPARE(loaded.spotCombinationFreqConstraint, std::optional<int>(-3));
    QCOMPARE(loaded.freqFilterRange, std::optional<double>(0.25));
    QCOMPARE(loaded.clusters[1].hostPort, std::optional<int>(7300));
    QCOMPARE(loaded.clusters[2].hostPort, std::optional<int>());
}

void TestConfiguration::operatorLocationName_data()
{
    QTest::addColumn<int>("location");
    QTest::addColumn<QString>("name");
    // 0 stands for no location chosen and shares the "?" with numbers above 8.
    QTest::newRow("none") << 0 << "?";
    QTest::newRow("NA-E") << 1 << "NA-E";
    QTest::newRow("NA-W") << 3 << "NA-W";
    QTest::newRow("SA") << 4 << "SA";
    QTest::newRow("OC") << 8 << "OC";
    QTest::newRow("out of range") << 9 << "?";
}

void TestConfiguration::operatorLocationName()
{
    QFETCH(int, location);
    QFETCH(QString, name);
    // Set directly and not loaded, because loading refuses a 9 and the name lookup would never see
    // it.
    m_parameters->operatorLocation = location;
    QCOMPARE(m_configuration->operatorLocationName(), name);
}

void TestConfiguration::transceiverKeysRoundTrip_data()
{
    // Passed as an int, so the enum needs no metatype declaration to serve as a test column.
    QTest::addColumn<int>("source");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("storedSource");
    QTest::newRow("none") << int(TransceiverFields::Source::None) << "127.0.0.1" << 4532 << "none";
    QTest::newRow("sibling") << int(TransceiverFields::Source::Sibling) << "radio.local" << 4533 << "sibling";
    // A host text with a port of its own is kept whole next to the separate port field, so 4600
    // and 65535 are both stored. 65535 is also the highest port there is.
    QTest::newRow("rigctld host:port")
        << int(TransceiverFields::Source::Rigctld) << "shack.example.org:4600" << 65535 << "rigctld";
}

void TestConfiguration::transceiverKeysRoundTrip()
{
    QFETCH(int, source);
    QFETCH(QString, host);
    QFETCH(int, port);
    QFETCH(QString, storedSource);
    m_parameters->transceiver = {static_cast<TransceiverFields::Source>(source), host, port};
    m_configuration->saveTransceiverSettings();
    // The source is stored as a word and not as the enum's number, so reordering the enum does not
    // change the meaning of existing settings.
    QCOMPARE(m_store->get(settings::transceiverSource()), storedSource);
    QCOMPARE(m_store->get(settings::rigctldHost()), host);
    QCOMPARE(m_store->get(settings::rigctldPort()), QString::number(port));

    ParameterSet loaded;
    // This second store gets the log as well, so the last check also covers the reload: a
    // complaint about values just saved would fail the test.
    ConfigurationStore again(*m_store, *m_vault, loaded, m_locale, m_folders->home(), m_log.get());
    again.loadTransceiverSettings();
    QCOMPARE(int(loaded.transceiver.source), source);
    QCOMPARE(loaded.transceiver.rigctldHost, host);
    QCOMPARE(loaded.transceiver.rigctldPort, port);
    QVERIFY(!m_log->hasLogged());
}

void TestConfiguration::badTransceiverValuesFallBackAndAreLogged_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");
    // The words seen in the round trip are none, sibling and rigctld; "hamlib" is not one of them.
    QTest::newRow("unknown source") << "Source"
                                    << "hamlib";
    QTest::newRow("port not a number") << "RigctldPort"
                                       << "45x2";
    // Here 0 and 70000 are refused at load, unlike the cluster ports, where 0 and 65536 are loaded
    // as they are.
    QTest::newRow("port zero") << "RigctldPort"
                               << "0";
    QTest::newRow("port too big") << "RigctldPort"
                                  << "70000";
}

void TestConfiguration::badTransceiverValuesFallBackAndAreLogged()
{
    QFETCH(QString, key);
    QFETCH(QString, text);
    QVERIFY(m_store->save(QStringLiteral("Tallyburn"), QStringLiteral("Transceiver"), key, text));
    // None and 1 differ from the factory values Sibling and 4532, so the test notices if a bad
    // text merely leaves the field alone, which is what the location and cluster settings do.
    m_parameters->transceiver = {TransceiverFields::Source::None, QStringLiteral("x"), 1};
    m_configuration->loadTransceiverSettings();
    // The factory values, where the run could otherwise link to nothing at all.
    if (key == u"Source")
        QCOMPARE(m_parameters->transceiver.source, TransceiverFields::Source::Sibling);
    else
        QCOMPARE(m_parameters->transceiver.rigctldPort, 4532);
    QVERIFY(m_log->hasLogged());
    QVERIFY(test::readFile(m_log->pathname()).contains(text.toUtf8()));
}

// The guiless main creates a QCoreApplication, so the tests need no display. The moc output is
// included below because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestConfiguration)
#include "tst_configuration.moc"
