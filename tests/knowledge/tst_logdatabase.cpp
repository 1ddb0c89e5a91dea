/*
 * Checks the module that answers from a logging program's SQLite file what was already worked or
 * confirmed, and the annotator that turns those answers into one record per spot. A test that
 * needs a log writes a small one, opens it with openLog() and compares the answers. Others change,
 * damage or replace the file while it is open and wait for the module to read it again. Settings
 * run alongside: the log's pathname is saved when an open succeeds, and award slots count only
 * after loadAwardSettings() or initializeLog().
 */
#include "LogTestFiles.h"

#include "common/ErrorLog.h"
#include "config/SettingsKeys.h"
#include "config/SettingsStore.h"
#include "knowledge/dxcc/DxccResolver.h"
#include "knowledge/log/LogDatabaseModule.h"
#include "knowledge/log/LogSpotAnnotator.h"
#include "support/ManualClock.h"
#include "support/TestSupport.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>

#include <cstdio>

using namespace tallyburn;
using namespace tallyburn::test;

namespace {

// Members are constructed in the order written and later ones use earlier ones: the error log
// needs folder and clock, the module needs settings and error log. Reordering them would hand over
// objects that do not exist yet.
struct LogFixture {
    TempFolders folders;
    ManualClock clock{QDateTime(QDate(2024, 3, 1), QTime(12, 0), Qt::UTC)};
    ErrorLog errorLog{folders.home() + QStringLiteral("/ErrorLog.txt"), clock};
    SettingsStore settings{folders.configRoot()};
    LogDatabaseModule module{settings, errorLog};
    // Only a pathname: there is no file until a test writes one.
    QString logPath = folders.home() + QStringLiteral("/Log.db");

    // Read back through the store, so a test sees what was saved and not what the module
    // remembers.
    QString logSetting() { return settings.get(settings::logPathname()); }
    QByteArray errorLines() { return readFile(errorLog.pathname()); }
};

// One entity "K" with the given band values, and a few QSOs of QA1BC, one of a callsign
// with an apostrophe.
void openStandardLog(LogFixture& f, const QStringList& bands = {}, const QStringList& families = {})
{
    // Both lists go by position: bands run from 160M at 0 over 20M at 4 to 2M at 10, and families
    // are phone, CW, RTTY and PSK. KH6 gets a row without values, so an entity that is present but
    // unworked can be asked for.
    QVERIFY(writeLog(f.logPath, {{QStringLiteral("K"), bands, families}, {QStringLiteral("KH6"), {}, {}}},
                     {{QStringLiteral("QA1BC"), QStringLiteral("20M"), QStringLiteral("SSB")},
                      {QStringLiteral("QA1BC"), QStringLiteral("70CM"), QStringLiteral("FM")},
                      {QStringLiteral("QA2FT"), QStringLiteral("20M"), QStringLiteral("FT8")},
                      {QStringLiteral("QA1'BC"), QStringLiteral("15M"), QStringLiteral("CW")}}));
    f.module.openLog(f.logPath);
    QVERIFY(f.module.isLogOpen());
}

// Long enough for the periodic check (every 5 s) where the system's report of a change is
// missed: the tests wait for the change, never for a time.
constexpr int ChangeNoticed = 15000;

// Fills up with empty strings and never shortens, so a value added behind lands at a known
// position: ten entries and then F put the F at index 10, the 2M field.
QStringList padded(const QStringList& values, int size)
{
    QStringList out = values;
    while (out.size() < size)
        out << QStringLiteral("");
    return out;
}

} // namespace

// There is no init() here: a test that needs a module makes its own LogFixture, and a data-driven
// one makes it anew for each row, so no settings, files or error lines carry over.
class TestLogDatabase : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void countryProgress_data();
    void countryProgress();
    void bandProgress_data();
    void bandProgress();
    void modeProgress_data();
    void modeProgress();
    void prefixComparesWithoutCase();
    void absentEntityIsUnknown();
    void callWorked_data();
    void callWorked();
    void awardIndexes_data();
    void awardIndexes();
    void awardSettings();
    void malformedAwardSettingKeepsTheSlotsAfterIt();
    void digitalDxccReadsTheRttyAward_data();
    void digitalDxccReadsTheRttyAward();
    void digitalDxccSettingIsKept();
    void withoutLogEverythingIsUnknown();
    void openLogWritesTheSettingOnlyOnSuccess_data();
    void openLogWritesTheSettingOnlyOnSuccess();
    void emptyPathnameClosesAndClearsTheSetting();
    void initializeLogOpensTheLogOfTheSetting();
    void readsWithoutWritingAndSeesTheWritersChanges();
    void theLogIsNeverHeldAndFollowsItsWriter_data();
    void theLogIsNeverHeldAndFollowsItsWriter();
    void aDamagedLogKeepsWhatWasRead();
    void aReadOfALogNoLongerOpenIsDropped();
    void newLogOfSameNameInOtherCaseReopens();
    void newLogOfOtherFileAsks();
    void namesDifferingInCaseOnlyButTwoFilesAsk();
    void annotatorAnswersFromTheLog_data();
    void annotatorAnswersFromTheLog();
    void annotatorWithoutPrefixSource();
    void logWithoutSpotModeIsLookedUpByMode();
};

// The country's answer is the best over all band fields: a V or F anywhere gives F, otherwise R, Q
// or W gives W, and with none of these it is U.
void TestLogDatabase::countryProgress_data()
{
    QTest::addColumn<QStringList>("bands");
    QTest::addColumn<QStringList>("families");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty, R, empty") << QStringList{"", "R", ""} << QStringList() << "W";
    QTest::newRow("W then V") << QStringList{"W", "V"} << QStringList() << "F";
    QTest::newRow("all empty") << QStringList() << QStringList() << "U";
    QTest::newRow("Q is worked") << QStringList{"", "", "Q"} << QStringList() << "W";
    // W stands at index 0 and F at index 10, so the scan must neither stop at the first worked
    // band nor leave out the last.
    QTest::newRow("F on the last band, 2M") << padded({"W"}, 10) + QStringList{"F"} << QStringList() << "F";
    // X is passed over here, although bandProgress() expects the same letter to count as worked
    // when its band is asked for directly.
    QTest::newRow("X is ignored") << QStringList{"X", "X"} << QStringList() << "U";
    QTest::newRow("lower-case f is no confirmation") << QStringList{"f", "w"} << QStringList() << "U";
    QTest::newRow("mode families are not scanned") << QStringList() << QStringList{"F", "F", "F", "F"} << "U";
}

void TestLogDatabase::countryProgress()
{
    QFETCH(QStringList, bands);
    QFETCH(QStringList, families);
    QFETCH(QString, expected);
    LogFixture f;
    openStandardLog(f, bands, families);
    QCOMPARE(f.module.getCountryProgress(QStringLiteral("K")), expected);
}

// A single field is judged more loosely than the whole country: V and F are confirmed, and X or a
// lower-case v still count as worked.
void TestLogDatabase::bandProgress_data()
{
    QTest::addColumn<QString>("value"); // of the 20M field
    QTest::addColumn<QString>("band");
    QTest::addColumn<QString>("expected");
    QTest::newRow("X counts as worked") << "X"
                                        << "20M"
                                        << "W";
    QTest::newRow("V") << "V"
                       << "20M"
                       << "F";
    QTest::newRow("F") << "F"
                       << "20M"
                       << "F";
    QTest::newRow("W") << "W"
                       << "20M"
                       << "W";
    QTest::newRow("lower-case v is only worked") << "v"
                                                 << "20M"
                                                 << "W";
    QTest::newRow("empty") << ""
                           << "20M"
                           << "U";
    QTest::newRow("field name in any case") << "F"
                                            << "20m"
                                            << "F";
    // 60M and 70CM are bands, only without a field in Progress, so they answer U. A band that is
    // not known at all, the question mark in the last row, gives a question mark back.
    QTest::newRow("60M has no field") << "F"
                                      << "60M"
                                      << "U";
    QTest::newRow("70CM has no field") << "F"
                                       << "70CM"
                                       << "U";
    QTest::newRow("unknown band") << "F"
                                  << "?"
                                  << "?";
}

void TestLogDatabase::bandProgress()
{
    QFETCH(QString, value);
    QFETCH(QString, band);
    QFETCH(QString, expected);
    LogFixture f;
    // Index 4 is the 20M field. The other ten stay empty, so an answer taken from the wrong field
    // would show up as U.
    openStandardLog(f, {"", "", "", "", value});
    QCOMPARE(f.module.getBandProgress(QStringLiteral("K"), band), expected);
}

// SSB, USB, LSB, AM and FM share the phone family, the first value of the list; CW, RTTY and PSK
// have one each. The letters are read as for a band, so R and X count as worked.
void TestLogDatabase::modeProgress_data()
{
    QTest::addColumn<QStringList>("families");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("expected");
    QTest::newRow("usb is upper-cased to the phone family") << QStringList{"F"} << "usb"
                                                            << "F";
    QTest::newRow("SSB") << QStringList{"W"} << "SSB"
                         << "W";
    QTest::newRow("LSB") << QStringList{"V"} << "LSB"
                         << "F";
    QTest::newRow("AM") << QStringList{"R"} << "AM"
                        << "W";
    QTest::newRow("fm") << QStringList{""} << "fm"
                        << "U";
    QTest::newRow("CW") << QStringList{"", "F"} << "CW"
                        << "F";
    QTest::newRow("RTTY") << QStringList{"", "", "X"} << "RTTY"
                          << "W";
    QTest::newRow("psk") << QStringList{"", "", "", ""} << "psk"
                         << "U";
    // All four families are confirmed, and FT8 still gives a question mark: a mode outside the
    // families is unknown, not unworked.
    QTest::newRow("FT8 is in no family") << QStringList{"F", "F", "F", "F"} << "FT8"
                                         << "?";
    QTest::newRow("no mode") << QStringList{"F", "F", "F", "F"} << ""
                             << "?";
}

void TestLogDatabase::modeProgress()
{
    QFETCH(QStringList, families);
    QFETCH(QString, mode);
    QFETCH(QString, expected);
    LogFixture f;
    openStandardLog(f, {}, families);
    QCOMPARE(f.module.getModeProgress(QStringLiteral("K"), mode), expected);
}

void TestLogDatabase::prefixComparesWithoutCase()
{
    LogFixture f;
    openStandardLog(f, {"", "", "", "", "V"}, {"W"});
    // U and not a question mark shows that the row KH6 was found under its lower-case name; it
    // just holds no values.
    QCOMPARE(f.module.getBandProgress(QStringLiteral("kh6"), QStringLiteral("20M")), QStringLiteral("U"));
    QCOMPARE(f.module.getCountryProgress(QStringLiteral("k")), QStringLiteral("F"));
    QCOMPARE(f.module.getModeProgress(QStringLiteral("k"), QStringLiteral("SSB")), QStringLiteral("W"));
}

// A question mark means that the entity has no row, U that it has one with nothing worked. K is
// marked F on 160M and in phone, so an answer from the wrong row would be noticed.
void TestLogDatabase::absentEntityIsUnknown()
{
    LogFixture f;
    openStandardLog(f, {"F"}, {"F"});
    QCOMPARE(f.module.getCountryProgress(QStringLiteral("ZL")), QStringLiteral("?"));
    QCOMPARE(f.module.getBandProgress(QStringLiteral("ZL"), QStringLiteral("160M")), QStringLiteral("?"));
    QCOMPARE(f.module.getModeProgress(QStringLiteral("ZL"), QStringLiteral("SSB")), QStringLiteral("?"));
    // An apostrophe in a prefix is a value like any other.
    QCOMPARE(f.module.getCountryProgress(QStringLiteral("K' OR '1'='1")), QStringLiteral("?"));
    // An entity that is not there is no error, so nothing may be logged.
    QCOMPARE(f.errorLines(), QByteArray());
}

// Band and mode are separate questions: callWorkedOnBand() gets no mode and callWorkedInMode() no
// band, so two different QSOs can answer them for one callsign.
void TestLogDatabase::callWorked_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("band");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("worked");
    QTest::addColumn<bool>("onBand");
    QTest::addColumn<bool>("inMode");
    QTest::newRow("as logged") << "QA1BC"
                               << "20M"
                               << "SSB" << true << true << true;
    QTest::newRow("letter case aside") << "qa1bc"
                                       << "20m"
                                       << "ssb" << true << true << true;
    // A QSO keeps its band as text, so 70CM can be found here although Progress has no field for
    // it.
    QTest::newRow("a band without a Progress field") << "QA1BC"
                                                     << "70CM"
                                                     << "CW" << true << true << false;
    QTest::newRow("other band and mode") << "QA1BC"
                                         << "40M"
                                         << "CW" << true << false << false;
    // USB is not folded into SSB for a callsign, whereas getModeProgress() puts both in the phone
    // family.
    QTest::newRow("the mode as the spot carries it, no family") << "QA1BC"
                                                                << "20M"
                                                                << "USB" << true << true << false;
    // The apostrophe has to reach the query as part of the value; a statement with the call pasted
    // in would break at it.
    QTest::newRow("apostrophe in the call") << "QA1'BC"
                                            << "15M"
                                            << "CW" << true << true << true;
    QTest::newRow("apostrophe, other band") << "QA1'BC"
                                            << "20M"
                                            << "SSB" << true << false << false;
    QTest::newRow("criteria pasted in a call find nothing") << "x') OR ('1'='1"
                                                            << "20M"
                                                            << "SSB" << false << false << false;
    QTest::newRow("not in the log") << "QA9ZZ"
                                    << "20M"
                                    << "SSB" << false << false << false;
    // Callsigns are compared whole: QA1B begins the logged QA1BC and must still not be found.
    QTest::newRow("a prefix of a logged call") << "QA1B"
                                               << "20M"
                                               << "SSB" << false << false << false;
}

void TestLogDatabase::callWorked()
{
    QFETCH(QString, call);
    QFETCH(QString, band);
    QFETCH(QString, mode);
    QFETCH(bool, worked);
    QFETCH(bool, onBand);
    QFETCH(bool, inMode);
    LogFixture f;
    openStandardLog(f);
    QCOMPARE(f.module.callWorked(call), worked);
    QCOMPARE(f.module.callWorkedOnBand(call, band), onBand);
    QCOMPARE(f.module.callWorkedInMode(call, mode), inMode);
}

// Band slots run from 3 for 160M to 13 for 2M, mode slots from 14 for phone to 17 for PSK, and -1
// means no slot. Letter case counts here, unlike in the Progress lookups, so 20m and usb have
// none.
void TestLogDatabase::awardIndexes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("bandIndex");
    QTest::addColumn<int>("modeIndex");
    QTest::newRow("160M") << "160M" << 3 << -1;
    QTest::newRow("20M") << "20M" << 7 << -1;
    QTest::newRow("2M") << "2M" << 13 << -1;
    QTest::newRow("20m lower case") << "20m" << -1 << -1;
    QTest::newRow("60M") << "60M" << -1 << -1;
    QTest::newRow("70CM") << "70CM" << -1 << -1;
    QTest::newRow("USB") << "USB" << -1 << 14;
    QTest::newRow("usb lower case") << "usb" << -1 << -1;
    QTest::newRow("FM") << "FM" << -1 << 14;
    QTest::newRow("CW") << "CW" << -1 << 15;
    QTest::newRow("RTTY") << "RTTY" << -1 << 16;
    QTest::newRow("PSK") << "PSK" << -1 << 17;
    QTest::newRow("FT8") << "FT8" << -1 << -1;
}

void TestLogDatabase::awardIndexes()
{
    QFETCH(QString, text);
    QFETCH(int, bandIndex);
    QFETCH(int, modeIndex);
    QCOMPARE(LogDatabaseModule::awardBandIndex(text), bandIndex);
    QCOMPARE(LogDatabaseModule::awardModeIndex(text), modeIndex);
}

void TestLogDatabase::awardSettings()
{
    LogFixture f;
    // Until the settings are read no award counts as sought, not even one whose default is 1.
    QVERIFY(!f.module.awardSought(7)); // nothing read yet
    f.settings.save(settings::award(QStringLiteral("20M")), QStringLiteral("0"));
    // Blanks around the number are allowed, so this reads as 1.
    f.settings.save(settings::award(QStringLiteral("RTTY")), QStringLiteral(" 1 "));
    f.settings.save(settings::award(QStringLiteral("PSK")), QStringLiteral("2"));
    QVERIFY(f.module.loadAwardSettings());
    QVERIFY(f.module.awardSought(3));   // 160M, default 1
    QVERIFY(!f.module.awardSought(7));  // 20M
    QVERIFY(f.module.awardSought(16));  // RTTY
    QVERIFY(!f.module.awardSought(17)); // PSK: only 1 is sought
    // -1 is what the index functions return for a band or mode without a slot, so it has to be
    // accepted and answered with no. 0 and 18 lie outside the slots 3 to 17.
    QVERIFY(!f.module.awardSought(-1));
    QVERIFY(!f.module.awardSought(0));
    QVERIFY(!f.module.awardSought(18));
    // A band without a Progress field has no award slot.
    QVERIFY(!f.module.awardSought(LogDatabaseModule::awardBandIndex(QStringLiteral("70CM"))));
    QVERIFY(!f.module.awardSought(LogDatabaseModule::awardBandIndex(QStringLiteral("60M"))));
}

// Slots are read in order and reading ends at the bad one. 160M at 3 takes its new 0, 40M at 5
// keeps the earlier 1, and so does 20M at 7, although its setting now says 0.
void TestLogDatabase::malformedAwardSettingKeepsTheSlotsAfterIt()
{
    LogFixture f;
    // The first load puts every slot at its default of 1, so a value that was kept can be told
    // from one that was read again.
    QVERIFY(f.module.loadAwardSettings()); // all sought
    f.settings.save(settings::award(QStringLiteral("160M")), QStringLiteral("0"));
    f.settings.save(settings::award(QStringLiteral("40M")), QStringLiteral("yes"));
    f.settings.save(settings::award(QStringLiteral("20M")), QStringLiteral("0"));
    QVERIFY(!f.module.loadAwardSettings());
    // The message has to name the setting, or the operator could not find the one to correct.
    QVERIFY(f.module.lastError().contains(QLatin1String("Award40M")));
    QVERIFY(!f.module.awardSought(3)); // read before the bad one
    QVERIFY(f.module.awardSought(5));  // 40M keeps its value
    QVERIFY(f.module.awardSought(7));  // 20M, after it, too
}

// A module without a log answers like one whose log lacks the entity or the callsign: a question
// mark for progress, false for worked. Callers need not ask isLogOpen() first.
void TestLogDatabase::withoutLogEverythingIsUnknown()
{
    LogFixture f;
    QVERIFY(!f.module.isLogOpen());
    QCOMPARE(f.module.logSimpleName(), QString());
    QCOMPARE(f.module.getCountryProgress(QStringLiteral("K")), QStringLiteral("?"));
    QCOMPARE(f.module.getBandProgress(QStringLiteral("K"), QStringLiteral("20M")), QStringLiteral("?"));
    QCOMPARE(f.module.getModeProgress(QStringLiteral("K"), QStringLiteral("SSB")), QStringLiteral("?"));
    QVERIFY(!f.module.callWorked(QStringLiteral("QA1BC")));
    QVERIFY(!f.module.callWorkedOnBand(QStringLiteral("QA1BC"), QStringLiteral("20M")));
    QVERIFY(!f.module.callWorkedInMode(QStringLiteral("QA1BC"), QStringLiteral("SSB")));
}

void TestLogDatabase::openLogWritesTheSettingOnlyOnSuccess_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("opens");
    QTest::newRow("a log") << "log" << true;
    QTest::newRow("missing file") << "missing" << false;
    QTest::newRow("not a database") << "text" << false;
    // This file does have a QSOs table with the usual columns, but no Progress table, so one
    // fitting table is not enough.
    QTest::newRow("a database without the log's tables") << "other" << false;
    QTest::newRow("a folder") << "folder" << false;
}

void TestLogDatabase::openLogWritesTheSettingOnlyOnSuccess()
{
    QFETCH(QString, kind);
    QFETCH(bool, opens);
    LogFixture f;
    const QString previous = f.folders.home() + QStringLiteral("/Previous.db");
    // Only the name matters, no such file is made. A refused open has to leave it in the settings,
    // a successful one replaces it.
    f.settings.save(settings::logPathname(), previous);
    if (kind == QLatin1String("log"))
        QVERIFY(writeLog(f.logPath, {{QStringLiteral("K"), {}, {}}}, {}));
    else if (kind == QLatin1String("text"))
        writeFile(f.logPath, "<CALL:5>QA1BC<EOR>");
    else if (kind == QLatin1String("other"))
        QVERIFY(execOn(f.logPath, QStringLiteral("CREATE TABLE QSOs (Call TEXT, Band TEXT, Mode TEXT)")));
    else if (kind == QLatin1String("folder"))
        QVERIFY(QDir().mkpath(f.logPath));
    // Taken once the file is in place and before the open, so anything the open wrote would show.
    const QByteArray before = readFile(f.logPath);

    QSignalSpy changed(&f.module, &LogDatabaseModule::logStateChanged);
    f.module.openLog(f.logPath);
    QCOMPARE(f.module.isLogOpen(), opens);
    QCOMPARE(f.logSetting(), opens ? f.logPath : previous);
    QCOMPARE(f.module.logSimpleName(), opens ? QStringLiteral("Log.db") : QString());
    QCOMPARE(f.module.logPathname(), opens ? f.logPath : QString());
    // Success or failure, the state is announced exactly once, so a listener hears of a refused
    // open as well.
    QCOMPARE(changed.count(), 1);
    // No file is made where there was none, none is changed, and nothing is logged.
    QCOMPARE(QFileInfo::exists(f.logPath), kind != QLatin1String("missing"));
    QCOMPARE(readFile(f.logPath), before);
    QCOMPARE(f.errorLines(), QByteArray());
}

// An empty pathname is a request to close and not a failed open: the setting is cleared, whereas a
// refused file leaves the previous name in it.
void TestLogDatabase::emptyPathnameClosesAndClearsTheSetting()
{
    LogFixture f;
    openStandardLog(f);
    QCOMPARE(f.logSetting(), f.logPath);
    f.module.openLog(QString());
    QVERIFY(!f.module.isLogOpen());
    QCOMPARE(f.module.logSimpleName(), QString());
    QCOMPARE(f.logSetting(), QString());
    QCOMPARE(f.module.getCountryProgress(QStringLiteral("K")), QStringLiteral("?"));
}

// initializeLog() reads the award settings and opens the log named in the settings in one call, so
// nothing here calls openLog() or loadAwardSettings().
void TestLogDatabase::initializeLogOpensTheLogOfTheSetting()
{
    LogFixture f;
    QVERIFY(writeLog(f.logPath, {{QStringLiteral("K"), {"W"}, {}}}, {}));
    f.settings.save(settings::logPathname(), f.logPath);
    f.settings.save(settings::award(QStringLiteral("CW")), QStringLiteral("0"));
    f.module.initializeLog();
    QVERIFY(f.module.isLogOpen());
    QCOMPARE(f.module.logSimpleName(), QStringLiteral("Log.db"));
    QCOMPARE(f.module.getCountryProgress(QStringLiteral("K")), QStringLiteral("W"));
    // Slot 14 is phone, left at its default; slot 15 is CW, saved as 0 above.
    QVERIFY(f.module.awardSought(14));
    QVERIFY(!f.module.awardSought(15));

    // A malformed award setting is logged, and the log is opened all the same.
    f.settings.save(settings::award(QStringLiteral("160M")), QStringLiteral("x"));
    // A second module on the same store begins with nothing read, as the next run of the program
    // would.
    LogDatabaseModule second(f.settings, f.errorLog);
    second.initializeLog();
    QVERIFY(second.isLogOpen());
    QVERIFY(f.errorLines().contains("LogDatabaseModule.InitializeLog"));
}

void TestLogDatabase::readsWithoutWritingAndSeesTheWritersChanges()
{
    LogFixture f;
    openStandardLog(f, {"", "", "", "", "W"});
    const QByteArray hash = QCryptographicHash::hash(readFile(f.logPath), QCryptographicHash::Sha256);
    // Repeats the three kinds of lookup, by country, by band and by callsign, so that a write by
    // any of them would change the hash.
    for (int i = 0; i < 20; ++i) {
        f.module.getCountryProgress(QStringLiteral("K"));
        f.module.getBandProgress(QStringLiteral("K"), QStringLiteral("20M"));
        f.module.callWorkedInMode(QStringLiteral("QA1BC"), QStringLiteral("SSB"));
    }
    QCOMPARE(QCryptographicHash::hash(readFile(f.logPath), QCryptographicHash::Sha256), hash);

    // The logging program confirms the contact while the log is open here: the file's
    // change is noticed and the log read again.
    QVERIFY(execOn(f.logPath, QStringLiteral("UPDATE Progress SET \"20M\" = 'V' WHERE Prefix = 'K'")));
    QVERIFY(execOn(f.logPath,
                   QStringLiteral("INSERT INTO QSOs (Call, Band, Mode) VALUES ('QA2XY', '40M', 'CW')")));
    // The QTRY macros keep the event loop running while they wait; in a plain sleep neither the
    // change report nor the periodic check would be delivered.
    QTRY_COMPARE_WITH_TIMEOUT(f.module.getBandProgress(QStringLiteral("K"), QStringLiteral("20M")),
                              QStringLiteral("F"), ChangeNoticed);
    QTRY_VERIFY_WITH_TIMEOUT(f.module.callWorkedOnBand(QStringLiteral("QA2XY"), QStringLiteral("40M")),
                             ChangeNoticed);
}

void TestLogDatabase::theLogIsNeverHeldAndFollowsItsWriter_data()
{
    QTest::addColumn<bool>("replaced");
    QTest::addColumn<bool>("watcherOnly");
    // Written in place, or replaced by a new file of the same name (which a watcher of the
    // file alone loses); noticed by the system's report or only by the periodic check.
    QTest::newRow("in place") << false << false;
    QTest::newRow("replaced") << true << false;
    QTest::newRow("replaced, periodic check") << true << true;
}

void TestLogDatabase::theLogIsNeverHeldAndFollowsItsWriter()
{
    QFETCH(bool, replaced);
    QFETCH(bool, watcherOnly);
    LogFixture f;
    openStandardLog(f, {"", "", "", "", "W"}, {"F"});
    // Cuts the interval so that the periodic check comes round at once; the other rows keep the
    // normal one.
    if (watcherOnly)
        f.module.setFileCheckInterval(50);
    // Asked before the change, so the lookups have been used by the time the writer comes, and so
    // F can later come only from a new read.
    QCOMPARE(f.module.getBandProgress(QStringLiteral("K"), QStringLiteral("20M")), QStringLiteral("W"));
    QVERIFY(f.module.callWorkedOnBand(QStringLiteral("QA1BC"), QStringLiteral("20M")));
    QVERIFY(!f.module.callWorked(QStringLiteral("QA9ZZ")));
    if (replaced) {
        // The new log is written under another name in the same folder and then moved over the old
        // one, so a reader finds either the old file or the finished new one.
        const QString next = f.logPath + QStringLiteral(".new");
        QVERIFY(writeLog(next, {{QStringLiteral("K"), {"", "", "", "", "F"}, {}}},
                         {{QStringLiteral("QA9ZZ"), QStringLiteral("40M"), QStringLiteral("CW")}}));
        // std::rename() replaces an existing file on POSIX systems, where QFile::rename() refuses
        // to.
        QVERIFY(std::rename(QFile::encodeName(next).constData(), QFile::encodeName(f.logPath).constData())
                == 0);
    } else {
        // No lock of this program's is in the writer's way, whatever was looked up.
        QVERIFY(execOn(f.logPath, QStringLiteral("UPDATE Progress SET \"20M\" = 'F' WHERE Prefix = 'K'")));
        QVERIFY(execOn(f.logPath, QStringLiteral("DELETE FROM QSOs WHERE Call = 'QA1BC'")));
        QVERIFY(execOn(f.logPath,
                       QStringLiteral("INSERT INTO QSOs (Call, Band, Mode) VALUES ('QA9ZZ', '40M', 'CW')")));
    }
    // Only the band is waited for. Once it shows F, the QSOs below are checked without a further
    // wait, so Progress and QSOs must come from the same read.
    QTRY_COMPARE_WITH_TIMEOUT(f.module.getBandProgress(QStringLiteral("K"), QStringLiteral("20M")),
                              QStringLiteral("F"), ChangeNoticed);
    QVERIFY(f.module.callWorkedOnBand(QStringLiteral("qa9zz"), QStringLiteral("40m")));
    QVERIFY(!f.module.callWorked(QStringLiteral("QA1BC")));
    QVERIFY(f.module.isLogOpen());
    QVERIFY(f.errorLines().isEmpty());
}

// A read that fails must not take away what the operator already sees: the log still counts as
// open, 20M stays at W and the known QSO is still found, while the failure goes to the error log.
void TestLogDatabase::aDamagedLogKeepsWhatWasRead()
{
    LogFixture f;
    openStandardLog(f, {"", "", "", "", "W"});
    f.module.setFileCheckInterval(50);
    writeFile(f.logPath, QByteArray("no longer a log, and longer than it was before its writer failed"));
    QTRY_VERIFY(f.errorLines().contains("LogDatabaseModule.RefreshLog"));
    QVERIFY(f.module.isLogOpen());
    QCOMPARE(f.module.getBandProgress(QStringLiteral("K"), QStringLiteral("20M")), QStringLiteral("W"));
    QVERIFY(f.module.callWorkedOnBand(QStringLiteral("QA1BC"), QStringLiteral("20M")));
    // Tried again at every check, logged once; a good file again is read.
    const QString next = f.logPath + QStringLiteral(".new");
    QVERIFY(writeLog(next, {{QStringLiteral("K"), {"", "", "", "", "F"}, {}}}, {}));
    QVERIFY(std::rename(QFile::encodeName(next).constData(), QFile::encodeName(f.logPath).constData()) == 0);
    // F stands only in the new file, so this answer proves that the module went on trying after
    // the failure.
    QTRY_COMPARE(f.module.getBandProgress(QStringLiteral("K"), QStringLiteral("20M")), QStringLiteral("F"));
    QCOMPARE(f.errorLines().count("LogDatabaseModule.RefreshLog"), 1);
}

void TestLogDatabase::aReadOfALogNoLongerOpenIsDropped()
{
    LogFixture f;
    openStandardLog(f, {"", "", "", "", "W"});
    // The two logs differ where it can be seen: 20M is W in the first and F in this one, and only
    // the first has a QSO of QA1BC.
    const QString other = f.folders.home() + QStringLiteral("/Other.db");
    QVERIFY(writeLog(other, {{QStringLiteral("K"), {"", "", "", "", "F"}, {}}}, {}));
    // Set up before the first refresh, so that a signal from the read to be dropped would be
    // counted.
    QSignalSpy read(&f.module, &LogDatabaseModule::logRead);
    // A read of the first log under way when the operator picks another: what it finds must
    // not replace the other log's tables. The second refresh waits for the first read.
    f.module.refreshLog();
    f.module.openLog(other);
    // Asked without a wait: openLog() has the new tables ready when it returns, whereas
    // refreshLog() finishes later and reports with logRead.
    QCOMPARE(f.module.getBandProgress(QStringLiteral("K"), QStringLiteral("20M")), QStringLiteral("F"));
    f.module.refreshLog();
    QVERIFY(read.wait());
    // Two reads were started and one signal arrived: the read of the first log ended in silence,
    // and the one counted belongs to Other.db.
    QCOMPARE(read.count(), 1);
    QCOMPARE(f.module.logPathname(), other);
    QCOMPARE(f.module.getBandProgress(QStringLiteral("K"), QStringLiteral("20M")), QStringLiteral("F"));
    QVERIFY(!f.module.callWorked(QStringLiteral("QA1BC")));
}

// No file LOG.DB exists, only Log.db, so the announced name is taken for the log already open. It
// is reopened under its own spelling, and the setting keeps that spelling too.
void TestLogDatabase::newLogOfSameNameInOtherCaseReopens()
{
    LogFixture f;
    openStandardLog(f);
    QSignalSpy changed(&f.module, &LogDatabaseModule::logStateChanged);
    QSignalSpy asked(&f.module, &LogDatabaseModule::newLogChoiceRequested);
    f.module.announceNewLog(f.folders.home() + QStringLiteral("/LOG.DB"));
    // announceNewLog() only remembers the pathname; checkNewLog() then decides whether to reopen
    // or to ask.
    QCOMPARE(f.module.pendingLogPathname(), f.folders.home() + QStringLiteral("/LOG.DB"));
    f.module.checkNewLog();
    QCOMPARE(asked.count(), 0);
    QCOMPARE(changed.count(), 1); // reopened
    QVERIFY(f.module.isLogOpen());
    QCOMPARE(f.module.logPathname(), f.logPath);
    QCOMPARE(f.logSetting(), f.logPath);
}

// Asking changes nothing yet: until openLog() is called the old log stays open and K answers U
// from it, not F from the new file.
void TestLogDatabase::newLogOfOtherFileAsks()
{
    LogFixture f;
    openStandardLog(f);
    const QString other = f.folders.home() + QStringLiteral("/Contest.db");
    QVERIFY(writeLog(other, {{QStringLiteral("K"), {"F"}, {}}}, {}));
    QSignalSpy asked(&f.module, &LogDatabaseModule::newLogChoiceRequested);
    QSignalSpy changed(&f.module, &LogDatabaseModule::logStateChanged);
    f.module.announceNewLog(other);
    f.module.checkNewLog();
    QCOMPARE(asked.count(), 1);
    // The signal carries the open log's pathname first and the announced one second, and the
    // choice below relies on that order.
    QCOMPARE(asked.first().at(0).toString(), f.logPath);
    QCOMPARE(asked.first().at(1).toString(), other);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(f.module.logPathname(), f.logPath);
    QCOMPARE(f.module.getCountryProgress(QStringLiteral("K")), QStringLiteral("U"));
    // The operator picks Brinmark's log.
    f.module.openLog(asked.first().at(1).toString());
    QCOMPARE(f.module.getCountryProgress(QStringLiteral("K")), QStringLiteral("F"));
    QCOMPARE(f.logSetting(), other);
}

// Here LOG.db really exists beside Log.db, which takes a file system that tells letter case apart.
// Names that are alike except for case must not hide that these are two logs, so the operator is
// asked.
void TestLogDatabase::namesDifferingInCaseOnlyButTwoFilesAsk()
{
    LogFixture f;
    openStandardLog(f);
    const QString other = f.folders.home() + QStringLiteral("/LOG.db");
    QVERIFY(writeLog(other, {}, {}));
    QSignalSpy asked(&f.module, &LogDatabaseModule::newLogChoiceRequested);
    f.module.announceNewLog(other);
    f.module.checkNewLog();
    QCOMPARE(asked.count(), 1);
}

namespace {

// "prefix band mode country", then Y or N for band and mode sought and for worked on the
// band, in the mode and at all.
QString annotationText(const SpotAnnotation& a)
{
    // For example "K F W F YY YYY": prefix K, band confirmed, mode worked, country confirmed, both
    // awards sought, and the callsign worked on the band, in the mode and at all.
    const auto yn = [](bool b) { return b ? QLatin1Char('Y') : QLatin1Char('N'); };
    return QStringList{a.dxccPrefix, a.bandProgress, a.modeProgress, a.countryProgress}.join(u' ') + u' '
           + yn(a.bandSought) + yn(a.modeSought) + u' ' + yn(a.bandWorked) + yn(a.modeWorked)
           + yn(a.countryWorked);
}

// Callsigns of QA are in entity "K", written with blanks around it; no other is found.
struct RecordingPrefixes : SpotPrefixSource {
    // Records every callsign asked, so a test can tell a lookup that was made from one that was
    // skipped.
    QStringList asked;
    QString lookupSpotPrefix(const QString& call) override
    {
        asked << call;
        // The expected texts begin with a bare K, so the annotator has to trim the blanks.
        return call.startsWith(QLatin1String("QA")) ? QStringLiteral("  K ") : QString();
    }
};

} // namespace

void TestLogDatabase::annotatorAnswersFromTheLog_data()
{
    // "callsign band mode", and the prefix an earlier entry remembered, if any.
    QTest::addColumn<QString>("spot");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("lookedUp");
    // K: 20M confirmed, PHONE worked; QA1BC worked on 20M in SSB, QA1'BC on 15M in CW.
    QTest::newRow("worked there and so") << QStringLiteral("QA1BC 20M SSB") << "K F W F YY YYY" << true;
    // K has no value on 40M or for CW, hence U twice, while the country is F from 20M. The
    // callsign is in the log, but neither on that band nor in that mode, which gives NNY.
    QTest::newRow("worked elsewhere") << QStringLiteral("QA1BC 40M CW") << "K U U F YY NNY" << true;
    // A mode without a family has no award slot either, so the second sought letter turns to N.
    QTest::newRow("a mode of no family") << QStringLiteral("QA1BC 20M FT8") << "K F ? F YN YNY" << true;
    // The logged FT8 QSO counts for an MFSK spot in this log; logWithoutSpotModeIsLookedUpByMode()
    // has the log in which it does not.
    QTest::newRow("an FT8 QSO for an MFSK spot")
        << QStringLiteral("QA2FT 20M MFSK") << "K F ? F YN YYY" << true;
    QTest::newRow("apostrophe in the callsign")
        << QStringLiteral("QA1'BC 20M SSB") << "K F W F YY NNY" << true;
    // Without a prefix all three progress letters are question marks. The awards are still sought,
    // because they depend on band and mode and not on the entity.
    QTest::newRow("unknown entity") << QStringLiteral("ZL1AA 20M SSB") << "? ? ? ? YY NNN" << true;
    // The fourth word is the remembered prefix, which spares the lookup. countryWorked stays N
    // though K is confirmed: it tells whether this callsign is in the log, not whether the entity
    // is.
    QTest::newRow("remembered prefix") << QStringLiteral("ZL1AA 20M SSB K") << "K F W F YY NNN" << false;
    QTest::newRow("remembered as it is")
        << QStringLiteral("QA1BC 20M SSB KH6") << "KH6 U U U YY YYY" << false;
}

void TestLogDatabase::annotatorAnswersFromTheLog()
{
    QFETCH(QString, spot);
    QFETCH(QString, expected);
    QFETCH(bool, lookedUp);
    const QStringList words = spot.split(u' ');
    LogFixture f;
    openStandardLog(f, {"", "", "", "", "V"}, {"W"});
    QVERIFY(f.module.loadAwardSettings());
    RecordingPrefixes prefixes;
    LogSpotAnnotator annotator(f.module, &prefixes);
    SpotAnnotator& a = annotator;
    // value(3) gives an empty string when the row has only three words, where words[3] would be
    // out of range.
    QCOMPARE(annotationText(a.annotate(words[0], words[1], words[2], words.value(3))), expected);
    // Either the row's callsign was asked exactly once or nothing was asked at all.
    QCOMPARE(prefixes.asked, lookedUp ? QStringList{words[0]} : QStringList());
}

// Without a source no prefix can be found, so the progress letters are question marks, but the
// worked letters still come from the QSOs, which need only the callsign.
void TestLogDatabase::annotatorWithoutPrefixSource()
{
    LogFixture f;
    openStandardLog(f, {"", "", "", "", "V"}, {"W"});
    QVERIFY(f.module.loadAwardSettings());
    LogSpotAnnotator bare(f.module);
    QCOMPARE(annotationText(
                 bare.annotate(QStringLiteral("QA1BC"), QStringLiteral("20M"), QStringLiteral("SSB"), {})),
             QStringLiteral("? ? ? ? YY YYY"));
}

void TestLogDatabase::logWithoutSpotModeIsLookedUpByMode()
{
    // A log of an earlier version: QSOs has no SpotMode, so Mode answers the mode lookup, as
    // it did; the file is only read.
    LogFixture f;
    // One statement to a string, in an order where each finds its table already made. Progress has
    // no band or mode fields here, and the log must open all the same.
    for (const char* sql :
         {"CREATE TABLE QSOs (Id INTEGER PRIMARY KEY, Call TEXT NOT NULL COLLATE NOCASE, Band TEXT NOT NULL "
          "DEFAULT '' COLLATE NOCASE, Mode TEXT NOT NULL DEFAULT '' COLLATE NOCASE)",
          "CREATE INDEX QSOsCallMode ON QSOs (Call, Mode)",
          "CREATE TABLE Progress (Prefix TEXT NOT NULL PRIMARY KEY COLLATE NOCASE, DXCC INTEGER, Entity "
          "TEXT)",
          "INSERT INTO Progress VALUES ('K', 291, 'United States')",
          "INSERT INTO QSOs (Call, Band, Mode) VALUES ('QA1BC', '20M', 'SSB'), ('QA2FT', '20M', 'FT8')"})
        QVERIFY2(execOn(f.logPath, QLatin1String(sql)), sql);
    const QByteArray before = readFile(f.logPath);
    f.module.openLog(f.logPath);
    QVERIFY(f.module.isLogOpen());
    QVERIFY(f.module.callWorkedInMode(QStringLiteral("qa1bc"), QStringLiteral("ssb")));
    QVERIFY(!f.module.callWorkedInMode(QStringLiteral("QA1BC"), QStringLiteral("CW")));
    // Mode holds FT8, so FT8 is found. MFSK in the next check is not, because this log has nothing
    // that links the two.
    QVERIFY(f.module.callWorkedInMode(QStringLiteral("QA2FT"), QStringLiteral("FT8")));
    QVERIFY(!f.module.callWorkedInMode(QStringLiteral("QA2FT"), QStringLiteral("MFSK")));
    QVERIFY(f.module.callWorkedOnBand(QStringLiteral("QA2FT"), QStringLiteral("20M")));
    // Closed before the bytes are compared, so a write that waited for the close would be caught
    // too.
    f.module.closeLog();
    QCOMPARE(readFile(f.logPath), before);
}

void TestLogDatabase::digitalDxccReadsTheRttyAward_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("digital");
    QTest::addColumn<QString>("modeProgress");
    QTest::addColumn<bool>("modeSought");
    // K: PHONE confirmed, CW not worked, RTTY worked, PSK confirmed; the PSK award is not
    // pursued, the others are.
    QTest::newRow("MFSK, off: no family") << "MFSK" << false << "?" << false;
    QTest::newRow("MFSK, on: RTTY") << "MFSK" << true << "W" << true;
    QTest::newRow("PSK, off: PSK") << "PSK" << false << "F" << false;
    QTest::newRow("PSK, on: RTTY") << "PSK" << true << "W" << true;
    QTest::newRow("RTTY, off") << "RTTY" << false << "W" << true;
    QTest::newRow("RTTY, on") << "RTTY" << true << "W" << true;
    QTest::newRow("CW, off") << "CW" << false << "U" << true;
    QTest::newRow("CW, on") << "CW" << true << "U" << true;
    QTest::newRow("SSB, on") << "SSB" << true << "F" << true;
    // Progress reads the mode upper-cased, the award slot letter case and all, as without it.
    QTest::newRow("psk, on") << "psk" << true << "W" << false;
    // Switching it on does not gather in every remaining mode: HELL and an unknown mode stay
    // without family and slot.
    QTest::newRow("HELL, on: still none") << "HELL" << true << "?" << false;
    QTest::newRow("unknown mode, on") << "?" << true << "?" << false;
}

void TestLogDatabase::digitalDxccReadsTheRttyAward()
{
    QFETCH(QString, mode);
    QFETCH(bool, digital);
    QFETCH(QString, modeProgress);
    QFETCH(bool, modeSought);
    LogFixture f;
    // Both settings are saved before loadAwardSettings(), which is where the module takes them
    // over.
    f.settings.save(settings::award(QStringLiteral("PSK")), QStringLiteral("0"));
    f.settings.save(settings::awardDigital(), digital ? QStringLiteral("1") : QStringLiteral("0"));
    QVERIFY(f.module.loadAwardSettings());
    QCOMPARE(f.module.digitalDxcc(), digital);
    // Phone F, CW empty, RTTY W and PSK V: the rows tell PSK's own family from RTTY's by F against
    // W.
    openStandardLog(f, {},
                    {QStringLiteral("F"), QStringLiteral(""), QStringLiteral("W"), QStringLiteral("V")});

    // Through the recorder's one call, as a new entry of the mode is annotated.
    LogSpotAnnotator annotator(f.module);
    SpotAnnotator& a = annotator;
    // K is passed as the remembered prefix, so the annotator can do without a prefix source.
    const SpotAnnotation annotation =
        a.annotate(QStringLiteral("QA9XYZ"), QStringLiteral("20M"), mode, QStringLiteral("K"));
    QCOMPARE(annotation.modeProgress, modeProgress);
    QCOMPARE(annotation.modeSought, modeSought);
    // No band holds a value, so this is U in every row: the setting acts on the mode alone.
    QCOMPARE(annotation.bandProgress, QStringLiteral("U"));
    QVERIFY(!annotation.modeWorked);
}

void TestLogDatabase::digitalDxccSettingIsKept()
{
    LogFixture f;
    QVERIFY(f.module.loadAwardSettings());
    QVERIFY(!f.module.digitalDxcc()); // off unless set
    // Takes effect in the module and is saved in the same call, with no need to load again.
    f.module.setDigitalDxcc(true);
    QVERIFY(f.module.digitalDxcc());
    QCOMPARE(f.settings.get(settings::awardDigital()), QStringLiteral("1"));
    // Beside the award settings of the logging program, read by the next run.
    QVERIFY(QString::fromUtf8(readFile(f.folders.configRoot() + QStringLiteral("/Corvalet/Brinmark.ini")))
                .contains(QLatin1String("awarddigital=1")));
    // Another module on the same store: it knows the value only from its own load, as the next run
    // will.
    LogDatabaseModule next(f.settings, f.errorLog);
    QVERIFY(next.loadAwardSettings());
    QVERIFY(next.digitalDxcc());
    // A damaged award slot does not keep the digital setting from being read.
    f.settings.save(settings::award(QStringLiteral("160M")), QStringLiteral("yes"));
    f.module.setDigitalDxcc(false);
    // The load fails at 160M, and next had true from before, so the false below shows that the
    // digital setting was still read.
    QVERIFY(!next.loadAwardSettings());
    QVERIFY(!next.digitalDxcc());
}

// The tests need an event loop for signals and timers but no display, so the variant with a
// QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestLogDatabase)
#include "tst_logdatabase.moc"
