// Spots a network sends that are no spots at all: refused at the queue's network intake, with
// one log line per source and minute, while the operator's local notes keep their own rule.
#include "ParserFixture.h"

#include "cluster/parsing/ClusterIncoming.h"
#include "common/ErrorLog.h"
#include "config/ParameterSet.h"
#include "spots/SpotQueue.h"
#include "spots/SpotTextParsing.h"
#include "support/ManualClock.h"
#include "support/TestSupport.h"

#include <QTest>

using namespace tallyburn;
using namespace tallyburn::test;

// faultOfARequest puts its requests directly to networkSpotFault. The other tests go through a
// QueueFixture and look at what waits in the queue and what the log file holds.
class TestNetworkSpotIntake : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void faultOfARequest_data();
    void faultOfARequest();
    void clusterGarbageIsRefused_data();
    void clusterGarbageIsRefused();
    void refusalsFoldIntoOneLine();
    void localNotesKeepTheirRule();
};

namespace {

// Has to match the text of networkSpotFault word for word: it is compared whole in the request
// table and as the end of a log line in the folding test.
const QString kFrequencyFault =
    QStringLiteral("its frequency is not a positive number of at most 12 characters");
const QString kCallsignFault = QStringLiteral("its callsign holds no letter and no digit");

// One cluster window's intake feeding a real queue with no recorder behind it, so whatever
// passed the intake stays countable in the ring.
struct QueueFixture {
    // Members are built in this order and lean on earlier ones: the log needs the folder and the
    // clock, the queue needs the log, and incoming needs the settings, tables, clock and log.
    // Moving one up would hand over an object not yet built.
    TempFolders folders;
    // No test moves this clock, so the refusals of one test fall into the same minute and can
    // fold.
    ManualClock clock{QDateTime(QDate(2026, 12, 20), QTime(12, 35, 10), Qt::UTC)};
    ErrorLog log{folders.home() + QStringLiteral("/ErrorLog.txt"), clock};
    ParameterSet parameters;
    BandModeTable bands;
    LocaleInfo locale{QLocale(QLocale::English, QLocale::UnitedStates)};
    SpotQueue queue{log};
    ClusterIncoming incoming{1, parameters, bands, locale, clock, log};

    QueueFixture()
    {
        bands.loadFromContent(kTestBandPlan, nullptr);
        parameters.myCallsign = QStringLiteral("N0CALL");
        // Index 1 is the cluster number given to incoming above, and this caption is the source
        // named in the refusal line. It is set after incoming has been built, so incoming has to
        // see later changes in parameters.
        parameters.clusters[1].hostCaption = QStringLiteral("GB7DJK");
        incoming.setSpotQueue(&queue);
    }

    QStringList errorLines() const
    {
        // Reads the file afresh on each call, so a test can compare before and after logShutdown.
        // The filter also drops the empty piece after the last line break.
        QStringList out;
        for (const QString& line :
             QString::fromUtf8(readFile(log.pathname())).split(QStringLiteral("\r\n"))) {
            if (line.contains(QStringLiteral("program error")))
                out << line;
        }
        return out;
    }
};

QByteArray spotLine(const QByteArray& frequency, const QByteArray& callsign)
{
    return "DX de W3LPL:     " + frequency + "  " + callsign + "       up 2             1234Z FN20\r\n";
}

} // namespace

void TestNetworkSpotIntake::faultOfARequest_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("frequency");
    QTest::addColumn<QString>("callsign");
    QTest::addColumn<QString>("fault");
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const QLocale de(QLocale::German, QLocale::Germany);
    QTest::newRow("a spot") << us << "14,025.0"
                            << "DL1ABC" << QString();
    QTest::newRow("German notation") << de << "14.025,0"
                                     << "DL1ABC" << QString();
    QTest::newRow("lowest band") << us << "136.0"
                                 << "G3XYZ" << QString();
    // Separators count: nine digits, two commas and a point make 12 characters, which is still
    // accepted. 123,456,789.0 below has 13.
    QTest::newRow("twelve characters") << us << "12,345,678.9"
                                       << "DL1ABC" << QString();
    QTest::newRow("digits only callsign") << us << "14,025.0"
                                          << "4444" << QString();
    QTest::newRow("nine digits, formatted") << us << "123,456,789.0"
                                            << "DL1ABC" << kFrequencyFault;
    QTest::newRow("nine digits, raw") << us << "1234567890000"
                                      << "DL1ABC" << kFrequencyFault;
    QTest::newRow("zero") << us << "0"
                          << "DL1ABC" << kFrequencyFault;
    QTest::newRow("zero as formatted") << us << ".0"
                                       << "DL1ABC" << kFrequencyFault;
    QTest::newRow("a millionth") << us << "0.000001"
                                 << "DL1ABC" << kFrequencyFault;
    // Being positive is not enough: .5 is refused just like 0.000001, with the same fault text.
    QTest::newRow("half a kHz") << us << ".5"
                                << "DL1ABC" << kFrequencyFault;
    QTest::newRow("negative") << us << "-14025"
                              << "DL1ABC" << kFrequencyFault;
    QTest::newRow("no number") << us << "fourteen"
                               << "DL1ABC" << kFrequencyFault;
    QTest::newRow("empty") << us << ""
                           << "DL1ABC" << kFrequencyFault;
    // From here on the frequency is good, and in the rows above the callsign was. A row therefore
    // has one fault at most, and the table does not fix which would be reported first.
    QTest::newRow("slashes") << us << "14,025.0"
                             << "////" << kCallsignFault;
    QTest::newRow("dashes") << us << "14,025.0"
                            << "----" << kCallsignFault;
    QTest::newRow("SQL punctuation") << us << "14,025.0"
                                     << "\"'%;--" << kCallsignFault;
    QTest::newRow("empty callsign") << us << "14,025.0"
                                    << "" << kCallsignFault;
}

void TestNetworkSpotIntake::faultOfARequest()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, frequency);
    QFETCH(QString, callsign);
    QFETCH(QString, fault);
    const LocaleInfo info(locale);
    SpotRequest request;
    request.callsign = callsign;
    request.frequency = frequency;
    // No fault arrives as an empty optional, which value_or turns into the empty string used by
    // the good rows.
    QCOMPARE(networkSpotFault(request, info).value_or(QString()), fault);
}

void TestNetworkSpotIntake::clusterGarbageIsRefused_data()
{
    QTest::addColumn<QByteArray>("frequency");
    QTest::addColumn<QByteArray>("callsign");
    QTest::addColumn<bool>("refused");
    QTest::newRow("a spot") << QByteArray("14025.0") << QByteArray("DL1ABC") << false;
    // A node's frequency is a decimal token; an integer one makes no spot line at all.
    QTest::newRow("nine-digit frequency") << QByteArray("123456789.0") << QByteArray("DL1ABC") << true;
    QTest::newRow("0") << QByteArray("0.0") << QByteArray("DL1ABC") << true;
    QTest::newRow("0.") << QByteArray("0.") << QByteArray("DL1ABC") << true;
    QTest::newRow("0.000001") << QByteArray("0.000001") << QByteArray("DL1ABC") << true;
    QTest::newRow(".5") << QByteArray(".5") << QByteArray("DL1ABC") << true;
    QTest::newRow("////") << QByteArray("14025.0") << QByteArray("////") << true;
    QTest::newRow("----") << QByteArray("14025.0") << QByteArray("----") << true;
    QTest::newRow("\"'%;--") << QByteArray("14025.0") << QByteArray("\"'%;--") << true;
}

void TestNetworkSpotIntake::clusterGarbageIsRefused()
{
    QFETCH(QByteArray, frequency);
    QFETCH(QByteArray, callsign);
    QFETCH(bool, refused);
    QueueFixture f;
    const QByteArray line = spotLine(frequency, callsign);
    f.incoming.processIncoming(QByteArrayView(line));
    QCOMPARE(f.queue.waitingCount(), refused ? 0 : 1);
    const QStringList errors = f.errorLines();
    // An empty queue alone would also fit a line that was never recognised as a spot. The log line
    // shows that the spot was parsed, reached the queue and was refused there.
    QCOMPARE(errors.size(), refused ? 1 : 0);
    if (refused) {
        QVERIFY2(
            errors[0].contains(QStringLiteral(
                "program error 0 in module SpotDatabaseModule.EnqueueSpot: a spot from GB7DJK is refused: ")),
            qPrintable(errors[0]));
    }
}

void TestNetworkSpotIntake::refusalsFoldIntoOneLine()
{
    QueueFixture f;
    for (int i = 0; i < 50; ++i) {
        // Fifty different frequencies, 100000000.0 to 100000049.0, so folding cannot depend on
        // equal spots. As sent they have 11 characters; grouped, as in 100,000,000.0, they have 13
        // and exceed the limit of 12.
        const QByteArray line = spotLine(QByteArray::number(100000000 + i) + ".0", "DL1ABC");
        f.incoming.processIncoming(QByteArrayView(line));
    }
    const QByteArray good = spotLine("14025.0", "DL1ABC");
    // A good spot from the same source still gets through, so earlier refusals do not block the
    // node.
    f.incoming.processIncoming(QByteArrayView(good));
    QCOMPARE(f.queue.waitingCount(), 1);
    QCOMPARE(f.errorLines().size(), 1);
    // The first refusal is written at once and the other 49 are held back. The shutdown writes the
    // held count, so the file has to be read again afterwards.
    f.log.logShutdown();
    const QStringList errors = f.errorLines();
    QCOMPARE(errors.size(), 2);
    QVERIFY2(errors[1].endsWith(kFrequencyFault + QStringLiteral(" (repeated 49 times)")),
             qPrintable(errors[1]));
}

void TestNetworkSpotIntake::localNotesKeepTheirRule()
{
    // No radio linked: a local note has 0 kHz, and the operator may note whatever he likes.
    QueueFixture f;
    SpotRequest note;
    // Both this callsign and the 0.0 below are refused when they come from a node. Here network is
    // set to local and the request goes straight to enqueueSpot, which has to accept it without a
    // log line.
    note.callsign = QStringLiteral("----");
    note.frequency = QStringLiteral("0.0");
    note.network = QStringLiteral("local");
    f.queue.enqueueSpot(note);
    QCOMPARE(f.queue.waitingCount(), 1);
    QVERIFY(f.errorLines().isEmpty());
}

QTEST_GUILESS_MAIN(TestNetworkSpotIntake)
#include "tst_networkspotintake.moc"
