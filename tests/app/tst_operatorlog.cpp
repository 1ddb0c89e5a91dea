// The operator's log end to end: an ADIF export imported with the real command into a new
// program folder, then a run whose new entries carry the log's award progress and worked
// flags next to the DXCC prefix of the shipped country file.
#include "app/Session.h"
#include "config/FirstRunPrompts.h"
#include "knowledge/log/LogDatabaseModule.h"
#include "spots/SpotQueue.h"
#include "support/CollectedMessages.h"
#include "support/ManualClock.h"
#include "support/TestSupport.h"
#include "view/DisplayModel.h"

#include <QProcess>
#include <QTest>

using namespace tallyburn;

namespace {

using test::CollectedMessages;

// ADIF counts characters: the number in a tag is the length of the value after it, as in
// <CALL:4>3Y0J, so an edited value needs its number changed too. The records mix upper and lower
// case in tags and bands, and just three carry a received confirmation: JA1XYZ and 3Y0J through
// LoTW, DL1ABC by QSL_RCVD.
const char* const Export = R"(Exported by another logger
<ADIF_VER:5>3.1.4 <EOH>
<call:6>JA1XYZ <band:3>20m <mode:2>CW <qso_date:8>20250102 <time_on:4>1200 <LOTW_QSL_RCVD:1>Y <eor>
<CALL:6>DL1ABC <BAND:3>40M <MODE:3>SSB <QSO_DATE:8>20250103 <QSL_RCVD:1>Y <EOR>
<Call:6>VU2TMP <Band:3>15m <Mode:3>FT8 <QSO_DATE:8>20250104 <EOR>
<CALL:4>3Y0J <BAND:3>20m <MODE:2>CW <QSO_DATE:8>20230205 <DXCC:2>24 <LOTW_QSL_RCVD:1>Y <EOR>
<CALL:5>FT5WQ <BAND:3>10m <MODE:2>CW <QSO_DATE:8>20220101 <EOR>
)";

} // namespace

class TestOperatorLog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void newEntriesCarryTheLogsAwardState_data();
    void newEntriesCarryTheLogsAwardState();
};

// Progress follows the entity, while the worked flags follow the call itself. BandSought and
// ModeSought are Y in every row, so they don't tell the rows apart.
void TestOperatorLog::newEntriesCarryTheLogsAwardState_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("frequency");
    QTest::addColumn<QString>("band");
    QTest::addColumn<QString>("mode");
    // DXCCPrefix, BandProgress, ModeProgress, CountryProgress, BandWorked, ModeWorked,
    // CountryWorked, BandSought, ModeSought
    QTest::addColumn<QStringList>("expected");
    // Splits at every single blank, so two blanks in a row would add an empty entry and the
    // comparison with the nine actual values would fail.
    const auto list = [](const char* text) { return QString::fromLatin1(text).split(QLatin1Char(' ')); };
    QTest::newRow("worked and confirmed through LoTW") << "JA1XYZ"
                                                       << "14025.0"
                                                       << "20M"
                                                       << "CW" << list("JA F F F Y Y Y Y Y");
    // JA2AAA is not in the export, but JA1XYZ is confirmed there on 20m CW. The country is
    // therefore F, while 40M and SSB are still U and all three worked flags are N.
    QTest::newRow("entity confirmed on another band") << "JA2AAA"
                                                      << "7150.0"
                                                      << "40M"
                                                      << "SSB" << list("JA U U F N N N Y Y");
    // DL1ABC is logged and confirmed on 40M SSB alone. Spotted on 20M CW, it keeps F and Y for the
    // country but gets U and N for band and mode.
    QTest::newRow("call worked in another mode") << "DL1ABC"
                                                 << "14010.0"
                                                 << "20M"
                                                 << "CW" << list("DL U U F N N Y Y Y");
    // The FT8 contact earns the band and the country a W, not an F, because its record has no
    // confirmation. For the RTTY spot the mode stays U and N.
    QTest::newRow("FT8 counts in no mode family") << "VU2TMP"
                                                  << "21074.0"
                                                  << "15M"
                                                  << "RTTY" << list("VU W U W Y N Y Y Y");
    // A sub-entity of the country file (Bouvet is 3Y/b there) under the prefix spots carry.
    QTest::newRow("rare entity confirmed on the band") << "3Y0J"
                                                       << "14025.0"
                                                       << "20M"
                                                       << "CW" << list("3Y-B F F F Y Y Y Y Y");
    // This record has no DXCC field, so its entity has to come from the call. Without a
    // confirmation it stops at W.
    QTest::newRow("rare entity logged without its number") << "FT5WQ"
                                                           << "28025.0"
                                                           << "10M"
                                                           << "CW" << list("FT-W W W W Y Y Y Y Y");
    QTest::newRow("entity not in the log") << "ZS6ABC"
                                           << "14020.0"
                                           << "20M"
                                           << "CW" << list("ZS U U U N N N Y Y");
}

// The import runs as a separate process on the same home and configuration folders that the
// session opens afterwards, so the two share the log through the disk alone.
void TestOperatorLog::newEntriesCarryTheLogsAwardState()
{
    QFETCH(QString, call);
    QFETCH(QString, frequency);
    QFETCH(QString, band);
    QFETCH(QString, mode);
    QFETCH(QStringList, expected);

    // New folders for each row, so the log holds the export and nothing left by the row before.
    test::TempFolders folders;
    // With callsign and location known the session has nothing to ask. The text ends in a newline
    // so that the port setting begins on a line of its own.
    test::writeFile(folders.configRoot() + QStringLiteral("/Corvalet/Tallyburn.ini"),
                    QByteArray("[General]\nCallsign=W1XYZ\nOperatorLocation=1\n")
                        + test::kEphemeralWebPortIni);
    const QString adif = folders.dir.path() + QStringLiteral("/export.adi");
    test::writeFile(adif, Export);
    QProcess import;
    import.start(QStringLiteral(TALLYBURN_EXECUTABLE),
                 {QStringLiteral("--import-adif"), adif, QStringLiteral("--home"), folders.home(),
                  QStringLiteral("--config-dir"), folders.configRoot()});
    // The exit code means something only once the process has ended; a failed start or a run over
    // 30 seconds stops the test here.
    QVERIFY(import.waitForFinished(30000));
    QVERIFY2(import.exitCode() == 0, import.readAllStandardError().constData());

    ManualClock clock(QDateTime(QDate(2026, 12, 21), QTime(14, 35), Qt::UTC));
    CollectedMessages messages;
    UnattendedPrompts prompts;
    Session session({folders.home(), folders.configRoot()}, clock, messages, prompts);
    QVERIFY(session.start());
    // Checked before the spot goes in, so that a log which did not open shows up here and not as
    // nine wrong values.
    QVERIFY(session.log().isLogOpen());
    // The date is written in the session's own pattern, and 1434Z is one minute before the clock's
    // 14:35.
    session.spotQueue().enqueueSpot(
        call, frequency, QStringLiteral("1434Z"), QDate(2026, 12, 21).toString(session.spotDatePattern()),
        QStringLiteral("K1ABC"), QStringLiteral("NODE"), band, mode, QStringLiteral("NA-E"), QString());
    // The row arrives while events are processed, so this waits for it; recordAt(0) is
    // dereferenced only after that.
    QTRY_COMPARE(session.displayModel().rowCount(), 1);
    const SpotRecord entry = *session.displayModel().recordAt(0);
    // The order must match the words of the expected column, since the lists are compared position
    // by position.
    const QStringList actual{entry.text(SpotField::DXCCPrefix),    entry.text(SpotField::BandProgress),
                             entry.text(SpotField::ModeProgress),  entry.text(SpotField::CountryProgress),
                             entry.text(SpotField::BandWorked),    entry.text(SpotField::ModeWorked),
                             entry.text(SpotField::CountryWorked), entry.text(SpotField::BandSought),
                             entry.text(SpotField::ModeSought)};
    QCOMPARE(actual, expected);
    QVERIFY2(messages.texts.isEmpty(), qPrintable(messages.texts.join(QLatin1Char('\n'))));
}

QTEST_GUILESS_MAIN(TestOperatorLog)
#include "tst_operatorlog.moc"
