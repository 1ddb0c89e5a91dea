/*
 * Tests how a spot request becomes a row in the spot database. The recorder reads the report's
 * date and time, drops reports outside the age limit, searches the stored entries for one to
 * combine with, and otherwise adds a new entry annotated with prefix and award progress; a stored
 * change is then passed to the sibling programs as a plot message. Tests set the fixture's clock
 * and limits before recording, because both are consulted for a request, then inspect the entries,
 * the plot messages, the annotator's calls and the error log. Most call the recorder directly
 * through the fixture; others go through the queue.
 */
#include "SpotFixture.h"

#include "config/SettingsKeys.h"
#include "config/SettingsStore.h"
#include "knowledge/log/LogDatabaseModule.h"
#include "knowledge/log/LogSpotAnnotator.h"
#include "spots/LocalNote.h"
#include "spots/SpotTextParsing.h"

#include <QFile>
#include <QSignalSpy>
#include <QSqlError>
#include <QTest>

#include <cmath>
#include <limits>

using namespace tallyburn;
using namespace tallyburn::test;

namespace {

// Marks a limit without a value, since the data columns hold plain int. No row uses this number as
// a real limit, so it cannot be mistaken for one.
constexpr int kNoNumber = std::numeric_limits<int>::min();

} // namespace

using Sibling = SiblingLinks::Sibling;

// Tests that record build their own SpotFixture, so entries, log and clock settings do not carry
// over from one to the next. Qt Test pairs a slot with its table by the _data suffix, so the two
// must be renamed together.
class TestSpotRecorder : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void laterReportCombinesIntoFirstEntry();
    void duplicateChangesNothingButNewCommentUpdates();
    void newestFirstListingFoldsIntoTheNewestReport();
    void newEntryStoresItsAnnotation();
    void nearbyFrequencyMakesSecondEntryWithRememberedPrefix();
    void ageLimitAndFutureClamp_data();
    void ageLimitAndFutureClamp();
    void spotDateTimeReadsDateAndTime_data();
    void spotDateTimeReadsDateAndTime();
    void unusableDateOrTimeIsDiscardedSilently();
    void searchStopsAtFirstEntryOutsideWindow();
    void frequencyText_data();
    void frequencyText();
    void longTextsAreCutToTheirFields();
    void nonNumericParameterIsLoggedAndSpotDropped_data();
    void nonNumericParameterIsLoggedAndSpotDropped();
    void failingRequestRollsBackAlone();
    void failedCombinationBecomesNewEntry();
    void failureIsLoggedInTheWordsOfTheFailingStatement_data();
    void failureIsLoggedInTheWordsOfTheFailingStatement();
    void refusedBeginSaysWhy();
    void spotsWithoutADatabaseFoldIntoOneLine();
    void localButtonEnqueuesOperatorsNote();
    void localNoteBand_data();
    void localNoteBand();
    void defaultAnnotationWithoutLog();
    void fullDiskKeepsWhatIsStoredAndRecoversWhenSpaceReturns();
};

// The reports are 30 minutes and 1.5 kHz apart and differ in the case of the callsign, which must
// not keep them from combining.
void TestSpotRecorder::laterReportCombinesIntoFirstEntry()
{
    SpotFixture f;
    QSignalSpy changed(&f.store, &SpotStore::entryChanged);
    f.clock.set(utc(2004, 3, 5, 14, 30, 10));
    f.record(SpotFixture::spot(QStringLiteral("QA1BC"), QStringLiteral("14025.0"), QStringLiteral("1430Z")));
    f.clock.set(utc(2004, 3, 5, 15, 0, 5));
    f.record(SpotFixture::spot(QStringLiteral("qa1bc"), QStringLiteral("14026.5"), QStringLiteral("1500Z"),
                               QStringLiteral("up")));

    const QList<SpotRecord> all = f.entries();
    QCOMPARE(all.size(), 1);
    const SpotRecord& e = all.first();
    // FirstTime and LastTime come from the reports' own whole-minute times, while SpotTime is the
    // clock at recording and keeps its seconds.
    QCOMPARE(e.time(SpotField::FirstTime), utc(2004, 3, 5, 14, 30));
    QCOMPARE(e.time(SpotField::LastTime), utc(2004, 3, 5, 15, 0));
    QCOMPARE(e.time(SpotField::SpotTime), utc(2004, 3, 5, 15, 0, 5));
    QCOMPARE(e.frequency(), 14026.5);
    // The entry keeps the spelling of the report that created it; the plot message below carries
    // the callsign as just received.
    QCOMPARE(e.text(SpotField::Callsign), QStringLiteral("QA1BC"));
    // The spy was there for both reports, so a count of one shows that creating an entry does not
    // signal entryChanged.
    QCOMPARE(changed.size(), 1);
    QCOMPARE(f.siblings.plotFullCalls.size(), 2);
    // Positions in a plot message: 0 prefix, 1 band, 2 mode, 3 origin, 4 callsign, 5 frequency, 6
    // clock time, 7 entry index. Index 1 at the end shows that the message refers to the combined
    // entry.
    const QStringList second = f.siblings.plotFullCalls[1];
    QCOMPARE(second[0], QStringLiteral("QA"));
    QCOMPARE(second[4], QStringLiteral("qa1bc"));
    QCOMPARE(second[5], QStringLiteral("14026.5"));
    QCOMPARE(second[6], QStringLiteral("3/5/2004 15:00:05"));
    QCOMPARE(second[7], QStringLiteral("1"));
}

void TestSpotRecorder::duplicateChangesNothingButNewCommentUpdates()
{
    SpotFixture f;
    f.clock.set(utc(2004, 3, 5, 14, 30, 10));
    f.record(SpotFixture::spot(QStringLiteral("QA1BC"), QStringLiteral("14025.0"), QStringLiteral("1430Z"),
                               QStringLiteral("cq")));
    const SpotRecord first = f.entries().first();
    QSignalSpy changed(&f.store, &SpotStore::entryChanged);

    f.clock.set(utc(2004, 3, 5, 14, 30, 50));
    SpotRequest again = SpotFixture::spot(QStringLiteral("QA1BC"), QStringLiteral("14025.5"),
                                          QStringLiteral("1430Z"), QStringLiteral("cq"));
    f.record(again);
    // Whole records are compared, so a silent change of SpotTime to 14:30:50 would fail here as
    // well.
    QCOMPARE(f.entries().first(), first);
    QCOMPARE(f.siblings.plotFullCalls.size(), 1);
    QCOMPARE(changed.size(), 0);

    again.notes = QStringLiteral("listening up");
    again.spotter = QStringLiteral("QA2SP");
    again.network = QStringLiteral("Node2");
    again.origin = QStringLiteral("NA-E");
    f.record(again);
    const SpotRecord e = f.entries().first();
    QCOMPARE(e.text(SpotField::Notes), QStringLiteral("listening up"));
    QCOMPARE(e.frequency(), 14025.5);
    QCOMPARE(e.text(SpotField::Source), QStringLiteral("QA2SP"));
    QCOMPARE(e.text(SpotField::Network), QStringLiteral("Node2"));
    QCOMPARE(e.text(SpotField::Origin), QStringLiteral("NA-E"));
    QCOMPARE(e.time(SpotField::SpotTime), utc(2004, 3, 5, 14, 30, 50));
    // Both reports say 1430Z, so the time of the last report stays put although the entry was
    // rewritten.
    QCOMPARE(e.time(SpotField::LastTime), first.time(SpotField::LastTime));
    // The area fields gather every spotter's area.
    QCOMPARE(e.text(SpotField::NAE), QStringLiteral("Y"));
    // EU comes from the first report and must survive the change of Origin to NA-E.
    QCOMPARE(e.text(SpotField::EU), QStringLiteral("Y"));
    QCOMPARE(changed.size(), 1);
    QCOMPARE(f.siblings.plotFullCalls.size(), 2);
}

void TestSpotRecorder::newestFirstListingFoldsIntoTheNewestReport()
{
    // A node's listing (sh/dx) hands on the newest report first; folding it must keep the
    // newest report's fields and reach back in time only through FirstTime and the areas.
    SpotFixture f;
    // The oldest report is an hour behind the clock; under the fixture's usual limit of 15 minutes
    // it would be dropped before any search.
    f.parameters.age = 120; // a listing reaches back further than live spots do
    f.clock.set(utc(2004, 3, 5, 15, 0, 30));
    const auto report = [](const QString& kHz, const QString& time, const QString& notes,
                           const QString& spotter, const QString& origin) {
        SpotRequest r = SpotFixture::spot(QStringLiteral("QA1BC"), kHz, time, notes);
        r.spotter = spotter;
        r.origin = origin;
        return r;
    };
    f.record(report(QStringLiteral("14025.0"), QStringLiteral("1500Z"), QStringLiteral("newest"),
                    QStringLiteral("QA3NEW"), QStringLiteral("EU")));
    const SpotRecord newest = f.entries().first();
    // From here on the reports are older than the entry. FirstTime moves from 15:00 to 14:30 and
    // then to 14:00, while LastTime stays at 15:00.
    f.record(report(QStringLiteral("14025.5"), QStringLiteral("1430Z"), QStringLiteral("middle"),
                    QStringLiteral("QA2MID"), QStringLiteral("NA-E")));
    f.record(report(QStringLiteral("14024.5"), QStringLiteral("1400Z"), QStringLiteral("oldest"),
                    QStringLiteral("QA1OLD"), QStringLiteral("AS")));

    const QList<SpotRecord> all = f.entries();
    QCOMPARE(all.size(), 1);
    const SpotRecord& e = all.first();
    QCOMPARE(e.time(SpotField::FirstTime), utc(2004, 3, 5, 14, 0));
    QCOMPARE(e.time(SpotField::LastTime), utc(2004, 3, 5, 15, 0));
    QCOMPARE(e.frequency(), 14025.0);
    QCOMPARE(e.text(SpotField::Notes), QStringLiteral("newest"));
    QCOMPARE(e.text(SpotField::Source), QStringLiteral("QA3NEW"));
    QCOMPARE(e.text(SpotField::Origin), QStringLiteral("EU"));
    // Folding in an older report must not refresh SpotTime either, or the entry would look newly
    // reported.
    QCOMPARE(e.time(SpotField::SpotTime), newest.time(SpotField::SpotTime));
    for (const SpotField area : {SpotField::EU, SpotField::NAE, SpotField::AS})
        QCOMPARE(e.text(area), QStringLiteral("Y"));
    // Asks just that the area is not marked, whether the field holds null or some other text.
    QVERIFY(e.text(SpotField::OC) != QLatin1String("Y"));
    // One message for the new entry and one for each older report, since both widened FirstTime
    // and added an area.
    QCOMPARE(f.siblings.plotFullCalls.size(), 3);

    // An older report that widens nothing is a duplicate: nothing is written or sent.
    QSignalSpy changed(&f.store, &SpotStore::entryChanged);
    // 14:10 lies between FirstTime 14:00 and LastTime 15:00, and EU is already marked. The new
    // comment and spotter do not count, unlike in a report of the same minute as the last one.
    f.record(report(QStringLiteral("14025.0"), QStringLiteral("1410Z"), QStringLiteral("again"),
                    QStringLiteral("QA4DUP"), QStringLiteral("EU")));
    QCOMPARE(f.entries().first(), e);
    QCOMPARE(changed.size(), 0);
    QCOMPARE(f.siblings.plotFullCalls.size(), 3);
}

// Follows the annotator's answer into the stored fields and then into the plot message, so a
// swapped field shows up in one of the two.
void TestSpotRecorder::newEntryStoresItsAnnotation()
{
    SpotFixture f;
    // Mode and country are set as worked and band is left alone, so the three worked flags cannot
    // be mixed up unnoticed: N for band, Y for the others.
    f.annotator.answer.modeWorked = true;
    f.annotator.answer.countryWorked = true;
    f.record(SpotFixture::spot(QStringLiteral("qa1bc"), QStringLiteral("14025.0"), QStringLiteral("1500Z")));
    // The callsign as received, the band and mode as stored.
    QCOMPARE(f.annotator.calls, QStringList{QStringLiteral("annotate qa1bc 20M CW")});
    const SpotRecord e = f.entries().first();
    QCOMPARE(e.text(SpotField::Callsign), QStringLiteral("qa1bc"));
    QCOMPARE(e.text(SpotField::DXCCPrefix), QStringLiteral("QA"));
    QCOMPARE(e.text(SpotField::BandProgress), QStringLiteral("W"));
    QCOMPARE(e.text(SpotField::ModeProgress), QStringLiteral("U"));
    QCOMPARE(e.text(SpotField::CountryProgress), QStringLiteral("F"));
    QCOMPARE(e.text(SpotField::BandSought), QStringLiteral("Y"));
    QCOMPARE(e.text(SpotField::ModeSought), QStringLiteral("Y"));
    QCOMPARE(e.text(SpotField::BandWorked), QStringLiteral("N"));
    QCOMPARE(e.text(SpotField::ModeWorked), QStringLiteral("Y"));
    QCOMPARE(e.text(SpotField::CountryWorked), QStringLiteral("Y"));
    // A report without a comment is stored with one space in Notes instead of an empty text.
    QCOMPARE(e.text(SpotField::Notes), QStringLiteral(" "));
    QCOMPARE(e.text(SpotField::EU), QStringLiteral("Y"));
    // An area without a report stays null; it is not filled with N as the worked flags are.
    QVERIFY(e.value(SpotField::UN).isNull());
    QCOMPARE(e.index(), 1);
    QCOMPARE(f.siblings.plotFullCalls.first(),
             (QStringList{QStringLiteral("QA"), QStringLiteral("20M"), QStringLiteral("CW"),
                          QStringLiteral("EU"), QStringLiteral("qa1bc"), QStringLiteral("14025.0"),
                          QStringLiteral("3/5/2004 15:00:30"), QStringLiteral("1")}));
}

// The frequencies are 3 kHz apart, beyond the limit of 2, so the same callsign gets a second
// entry. The first entry still serves as the source of the prefix.
void TestSpotRecorder::nearbyFrequencyMakesSecondEntryWithRememberedPrefix()
{
    SpotFixture f;
    f.annotator.answer.dxccPrefix = QStringLiteral("QA1");
    f.record(SpotFixture::spot(QStringLiteral("QA1BC"), QStringLiteral("14025.0"), QStringLiteral("1450Z")));
    f.annotator.calls.clear();
    // Any fresh lookup would now answer WRONG, so finding QA1 in the second entry proves that the
    // stored prefix was reused.
    f.annotator.answer.dxccPrefix = QStringLiteral("WRONG");
    f.record(SpotFixture::spot(QStringLiteral("QA1BC"), QStringLiteral("14028.0"), QStringLiteral("1500Z")));
    const QList<SpotRecord> all = f.entries();
    QCOMPARE(all.size(), 2);
    QCOMPARE(all[1].text(SpotField::DXCCPrefix), QStringLiteral("QA1"));
    QCOMPARE(all[1].index(), 2);
    // The remembered prefix goes with the question, so nothing is looked up.
    QCOMPARE(f.annotator.calls, QStringList{QStringLiteral("annotate QA1BC 20M CW QA1")});
}

// Rows give the clock, the report's time and the expected outcome. The limit is 15 minutes in both
// directions, and an accepted report from the future is moved back to the clock's time.
void TestSpotRecorder::ageLimitAndFutureClamp_data()
{
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QString>("time");
    QTest::addColumn<bool>("recorded");
    QTest::addColumn<QDateTime>("firstTime");
    // An invalid QDateTime fills the last column of the refused rows; the test reads that column
    // only when an entry is expected.
    QTest::newRow("20 minutes old") << utc(2004, 3, 5, 12, 20, 5) << "1200Z" << false << QDateTime();
    QTest::newRow("15 minutes old is still young")
        << utc(2004, 3, 5, 12, 20, 5) << "1205Z" << true << utc(2004, 3, 5, 12, 5);
    // Seconds are not counted: 12:20:05 against 12:05 is 15 minutes and passes in the row above,
    // while 12:20:00 against 12:04 is 16 and fails.
    QTest::newRow("16 calendar minutes") << utc(2004, 3, 5, 12, 20, 0) << "1204Z" << false << QDateTime();
    // 12:10 is ahead of the clock, so both stored times become 12:00:30, seconds included, instead
    // of the reported minute.
    QTest::newRow("10 minutes ahead")
        << utc(2004, 3, 5, 12, 0, 30) << "1210Z" << true << utc(2004, 3, 5, 12, 0, 30);
    QTest::newRow("16 minutes ahead") << utc(2004, 3, 5, 12, 0, 30) << "1216Z" << false << QDateTime();
}

void TestSpotRecorder::ageLimitAndFutureClamp()
{
    QFETCH(QDateTime, now);
    QFETCH(QString, time);
    QFETCH(bool, recorded);
    QFETCH(QDateTime, firstTime);
    SpotFixture f;
    f.clock.set(now);
    f.record(SpotFixture::spot(QStringLiteral("QA1BC"), QStringLiteral("14025.0"), time));
    const QList<SpotRecord> all = f.entries();
    QCOMPARE(all.size(), recorded ? 1 : 0);
    if (recorded) {
        QCOMPARE(all[0].time(SpotField::FirstTime), firstTime);
        // For a new entry both times start out equal, so the clamp has to reach both of them.
        QCOMPARE(all[0].time(SpotField::LastTime), firstTime);
    }
    // Refusing a report for its age is normal operation. The log file does not even come into
    // being, in the refused rows as in the accepted ones.
    QVERIFY(!QFile::exists(f.log.pathname()));
}

// Valid rows state the UTC time to expect; an invalid QDateTime means that the texts must be
// refused.
void TestSpotRecorder::spotDateTimeReadsDateAndTime_data()
{
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("localeName");
    QTest::addColumn<QDateTime>("expected");
    // With en_US the month comes first, so 3/5 is the fifth of March; the German row below puts
    // the day first and gets the same date.
    QTest::newRow("pattern date") << "3/5/2004"
                                  << "1432Z"
                                  << "en_US" << utc(2004, 3, 5, 14, 32);
    QTest::newRow("European pattern") << "05.03.2004"
                                      << "2359"
                                      << "de_DE" << utc(2004, 3, 5, 23, 59);
    // English month names must be understood under any of the locales tried, here a German one.
    QTest::newRow("English month name") << "05-Mar-2004"
                                        << "1432Z"
                                        << "de_DE" << utc(2004, 3, 5, 14, 32);
    // The last two digits are added as minutes and not checked against 59: 00 hours and 75 minutes
    // give 01:15.
    QTest::newRow("minutes as a count") << "05-Mar-2004"
                                        << "0075"
                                        << "en_US" << utc(2004, 3, 5, 1, 15);
    // 24 hours and 60 minutes are 25 hours from midnight on March 5, which carries over to 01:00
    // on March 6.
    QTest::newRow("hours past midnight") << "3/5/2004"
                                         << "2460"
                                         << "en_US" << utc(2004, 3, 6, 1, 0);
    QTest::newRow("not a date") << "yesterday"
                                << "1432Z"
                                << "en_US" << QDateTime();
    QTest::newRow("impossible date") << "13/45/2004"
                                     << "1432Z"
                                     << "en_US" << QDateTime();
    QTest::newRow("letter in time") << "3/5/2004"
                                    << "14a2Z"
                                    << "en_US" << QDateTime();
    // The time needs four digits; with three it would be unclear whether 143 means 1:43 or 14:3.
    QTest::newRow("three digits") << "3/5/2004"
                                  << "143"
                                  << "en_US" << QDateTime();
    QTest::newRow("empty time") << "3/5/2004"
                                << ""
                                << "en_US" << QDateTime();
    // These characters are digits in Unicode, so a check by character class would let them
    // through; the reader must accept ASCII digits alone.
    QTest::newRow("non-ASCII digits") << "3/5/2004" << QString::fromUtf8("١٤٣٢") << "en_US" << QDateTime();
}

void TestSpotRecorder::spotDateTimeReadsDateAndTime()
{
    QFETCH(QString, date);
    QFETCH(QString, time);
    QFETCH(QString, localeName);
    QFETCH(QDateTime, expected);
    const QDateTime t = spotDateTime(date, time, LocaleInfo(QLocale(localeName)));
    // Validity is compared first, so a text wrongly accepted or refused fails as such and not as a
    // mismatch of two times.
    QCOMPARE(t.isValid(), expected.isValid());
    if (expected.isValid())
        QCOMPARE(t, expected);
}

// One report has an unreadable date and the other an unreadable time. Neither may leave an entry,
// a plot message or a log line behind.
void TestSpotRecorder::unusableDateOrTimeIsDiscardedSilently()
{
    SpotFixture f;
    f.record(SpotFixture::spot(QStringLiteral("QA1BC"), QStringLiteral("14025"), QStringLiteral("1500Z"), {},
                               QStringLiteral("someday")));
    f.record(SpotFixture::spot(QStringLiteral("QA1BC"), QStringLiteral("14025"), QStringLiteral("15h0Z")));
    QCOMPARE(f.entries().size(), 0);
    QCOMPARE(f.siblings.plotFullCalls.size(), 0);
    QVERIFY(!QFile::exists(f.log.pathname()));
}

// The search runs from the newest entry back and ends at the first one outside the time window,
// whatever its callsign. With the other station at 12:59, 56 minutes before 13:55, it goes on to
// QA1BC at 13:00 and combines: two entries. With 12:50, 65 minutes before, it ends there, QA1BC is
// not reached, and a third entry appears.
void TestSpotRecorder::searchStopsAtFirstEntryOutsideWindow()
{
    for (const bool laterEntryOutside : {false, true}) {
        SpotFixture f;
        f.clock.set(utc(2004, 3, 5, 13, 0, 10));
        f.record(
            SpotFixture::spot(QStringLiteral("QA1BC"), QStringLiteral("14025"), QStringLiteral("1300Z")));
        // Created later, but its report is older: 65 minutes before the coming report.
        const QString otherTime = laterEntryOutside ? QStringLiteral("1250Z") : QStringLiteral("1259Z");
        f.record(SpotFixture::spot(QStringLiteral("QA2XX"), QStringLiteral("7005"), otherTime));
        // The clock moves along with the report; otherwise 13:55 would be 55 minutes ahead and be
        // refused by the age limit.
        f.clock.set(utc(2004, 3, 5, 13, 55, 10));
        f.record(
            SpotFixture::spot(QStringLiteral("QA1BC"), QStringLiteral("14026"), QStringLiteral("1355Z")));
        QCOMPARE(f.entries().size(), laterEntryOutside ? 3 : 2);
    }
}

// Rows pair the frequency text with the number to be stored. A text that cannot be used still
// yields an entry, with frequency 0.
void TestSpotRecorder::frequencyText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("stored");
    QTest::newRow("plain") << "14025.5" << 14025.5;
    QTest::newRow("thousands separator") << "14,025.5" << 14025.5;
    // The length limit of twelve characters applies to the text, not to the value: one more zero
    // in the next row turns nearly the same frequency into 0.
    QTest::newRow("twelve characters") << "14025.000001" << 14025.000001;
    QTest::newRow("thirteen characters") << "14025.0000001" << 0.0;
    QTest::newRow("not a number") << "fourteen" << 0.0;
    QTest::newRow("empty") << "" << 0.0;
}

// Records the same report twice. The first shows what is stored, the second whether the stored
// number can be found again from the text.
void TestSpotRecorder::frequencyText()
{
    QFETCH(QString, text);
    QFETCH(double, stored);
    SpotFixture f;
    f.record(SpotFixture::spot(QStringLiteral("QA1BC"), text, QStringLiteral("1500Z")));
    const QList<SpotRecord> all = f.entries();
    QCOMPARE(all.size(), 1);
    QCOMPARE(all[0].frequency(), stored);

    // A text that is no number cannot be compared: the search gives up and a new entry
    // is made, with the prefix of the newest same-callsign entry and no lookup.
    f.annotator.calls.clear();
    f.record(
        SpotFixture::spot(QStringLiteral("QA1BC"), text, QStringLiteral("1500Z"), QStringLiteral("again")));
    // Repeats the combination rule to get the expected result. Thirteen characters may still parse
    // as 14025.0000001, but the stored value is 0, so the difference is far beyond 2 and a second
    // entry follows.
    const auto value = f.locale.parseUserNumber(text);
    const bool combines = value && std::abs(*value - stored) <= 2;
    QCOMPARE(f.entries().size(), combines ? 1 : 2);
    // Combining asks the annotator nothing; a new entry asks once and hands over the prefix QA
    // that the first entry stored.
    QCOMPARE(f.annotator.calls,
             combines ? QStringList() : QStringList{QStringLiteral("annotate QA1BC 20M CW QA")});
}

// The limits seen here are 13 characters for callsign, source and network, 30 for notes, 6 for
// band, and 4 for mode and origin. Longer text is cut at its end and the report is kept.
void TestSpotRecorder::longTextsAreCutToTheirFields()
{
    SpotFixture f;
    SpotRequest r = SpotFixture::spot(QStringLiteral("QA1BCDEFGHIJKLMN"), QStringLiteral("14025"),
                                      QStringLiteral("1500Z"), QString(40, QLatin1Char('n')));
    r.spotter = QStringLiteral("QA9SPOTTERLONG1");
    r.network = QStringLiteral("Cluster-Node14"); // a 14-character cluster caption
    r.band = QStringLiteral("160M-X");
    r.band += QStringLiteral("Y");
    r.mode = QStringLiteral("RTTYX");
    r.origin = QStringLiteral("NA-EX");
    f.record(r);
    QList<SpotRecord> all = f.entries();
    // On failure the error log is printed, because a refused insert would explain itself there.
    QVERIFY2(all.size() == 1, qPrintable(f.errorLog()));
    QCOMPARE(all[0].text(SpotField::Callsign), QStringLiteral("QA1BCDEFGHIJK"));
    QCOMPARE(all[0].text(SpotField::Source), QStringLiteral("QA9SPOTTERLON"));
    QCOMPARE(all[0].text(SpotField::Notes), QString(30, QLatin1Char('n')));
    QCOMPARE(all[0].text(SpotField::Network), QStringLiteral("Cluster-Node1"));
    QCOMPARE(all[0].text(SpotField::Band), QStringLiteral("160M-X"));
    QCOMPARE(all[0].text(SpotField::Mode), QStringLiteral("RTTY"));
    QCOMPARE(all[0].text(SpotField::Origin), QStringLiteral("NA-E"));

    // The same node reporting again combines as usual.
    SpotRequest again =
        SpotFixture::spot(QStringLiteral("QA7AB"), QStringLiteral("7010"), QStringLiteral("1500Z"));
    // Network and origin are passed on uncut, so they exceed their fields both when the entry is
    // created and when it is updated.
    again.network = r.network;
    again.origin = r.origin;
    f.record(again);
    // A new comment forces a real update; an identical report would be taken for a duplicate and
    // write nothing.
    again.notes = QStringLiteral("second");
    f.record(again);
    all = f.entries();
    QCOMPARE(all.size(), 2);
    QCOMPARE(all[1].text(SpotField::Notes), QStringLiteral("second"));
    QCOMPARE(all[1].text(SpotField::Network), QStringLiteral("Cluster-Node1"));
    // Cutting is not reported as an error, so the log file has not been created.
    QVERIFY(!QFile::exists(f.log.pathname()));
}

// A row spoils one of the three limits and leaves the other two usable, so one bad limit must be
// enough to refuse the spot. 40000 and -40000 lie outside the signed 16-bit range of -32768 to
// 32767.
void TestSpotRecorder::nonNumericParameterIsLoggedAndSpotDropped_data()
{
    // kNoNumber stands for a limit whose text was no number (empty, "1x5", "two"): the
    // settings layer gives the recorder no value for it.
    QTest::addColumn<int>("age");
    QTest::addColumn<int>("time");
    QTest::addColumn<int>("freq");
    QTest::newRow("empty age") << kNoNumber << 60 << 2;
    QTest::newRow("letters in age") << kNoNumber << 60 << 2;
    QTest::newRow("time beyond 16 bits") << 15 << 40000 << 2;
    QTest::newRow("letters in frequency limit") << 15 << 60 << kNoNumber;
    QTest::newRow("frequency limit below 16 bits") << 15 << 60 << -40000;
}

void TestSpotRecorder::nonNumericParameterIsLoggedAndSpotDropped()
{
    // Turns the marker back into an absent value, which is how the recorder sees a limit without a
    // number.
    const auto typed = [](int value) {
        return value == kNoNumber ? std::nullopt : std::optional<int>(value);
    };
    QFETCH(int, age);
    QFETCH(int, time);
    QFETCH(int, freq);
    SpotFixture f;
    f.parameters.age = typed(age);
    f.parameters.combinationTime = typed(time);
    f.parameters.combinationFreq = typed(freq);
    f.record(SpotFixture::spot(QStringLiteral("QA1BC"), QStringLiteral("14025"), QStringLiteral("1500Z")));
    // The report itself is fine and would be recorded with good limits; the bad limit alone keeps
    // it out.
    QCOMPARE(f.entries().size(), 0);
    QVERIFY(
        f.errorLog().contains(QStringLiteral("program error 0 in module SpotDatabaseModule.RecordSpot:")));
}

// Five requests go through the queue, two of which fail for different reasons. A failure must take
// back just its own request: the neighbours stay stored, and counts, signals and numbering leave
// the failed ones out.
void TestSpotRecorder::failingRequestRollsBackAlone()
{
    SpotFixture f;
    {
        // The query lives in its own block, so it is finished before the recorder starts using the
        // same connection.
        QSqlQuery q(f.store.database());
        QVERIFY(
            q.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON Spots WHEN NEW.Callsign = 'QA0BAD' "
                                  "BEGIN SELECT RAISE(ABORT, 'refused by test'); END")));
    }
    // The counter holds the last number used, so two are left: QA1AA takes max - 1, the refused
    // QA0BAD takes none, QA2BB takes max, and QA3CC finds no number left.
    f.store.setEntryCounter(std::numeric_limits<qint32>::max() - 2);
    QSignalSpy added(&f.store, &SpotStore::entryAdded);
    QSignalSpy changed(&f.store, &SpotStore::entryChanged);
    f.queue.enqueueSpot(
        SpotFixture::spot(QStringLiteral("QA1AA"), QStringLiteral("14025"), QStringLiteral("1500Z")));
    f.queue.enqueueSpot(
        SpotFixture::spot(QStringLiteral("QA0BAD"), QStringLiteral("14030"), QStringLiteral("1500Z")));
    f.queue.enqueueSpot(
        SpotFixture::spot(QStringLiteral("QA2BB"), QStringLiteral("14035"), QStringLiteral("1500Z")));
    f.queue.enqueueSpot(SpotFixture::spot(QStringLiteral("QA3CC"), QStringLiteral("14040"),
                                          QStringLiteral("1500Z"))); // overflow
    // Same callsign, frequency and time as the first request but a new comment, so it combines and
    // needs no number, even though the counter is exhausted.
    f.queue.enqueueSpot(SpotFixture::spot(QStringLiteral("QA1AA"), QStringLiteral("14025"),
                                          QStringLiteral("1500Z"), QStringLiteral("up 5")));
    // A first added entry does not mean that the queue is empty, since the burst may be split into
    // passes; the next line waits for the rest.
    QVERIFY(added.wait(2000) || added.size() > 0);
    QTRY_COMPARE(f.queue.waitingCount(), 0);

    const QList<SpotRecord> all = f.entries();
    QCOMPARE(all.size(), 2);
    QCOMPARE(all[0].text(SpotField::Callsign), QStringLiteral("QA1AA"));
    QCOMPARE(all[0].index(), std::numeric_limits<qint32>::max() - 1);
    QCOMPARE(all[0].text(SpotField::Notes), QStringLiteral("up 5"));
    QCOMPARE(all[1].text(SpotField::Callsign), QStringLiteral("QA2BB"));
    QCOMPARE(all[1].index(), std::numeric_limits<qint32>::max()); // the refused entry used no number
    QCOMPARE(added.size(), 2);
    // The one change is the second QA1AA report; the failed requests signalled nothing.
    QCOMPARE(changed.size(), 1);
    QCOMPARE(f.store.entryCount(), 2);
    const QString log = f.errorLog();
    QVERIFY(log.contains(QStringLiteral("refused by test")));
    QVERIFY(log.contains(QStringLiteral("QA3CC")));
    // One line for the refused insert and one for the exhausted counter.
    QCOMPARE(log.count(QStringLiteral("SpotDatabaseModule.RecordSpot")), 2);

    // And it all survives a reopen.
    f.store.closeSpotDatabase();
    // Opening again reads the count from the file, so entries that were not committed would be
    // missing here.
    f.store.openSpotdatabase(f.dbPath());
    QCOMPARE(f.store.entryCount(), 2);
}

// A report that cannot be folded into its entry is not lost. When the update fails, the recorder
// adds it as a new entry instead and takes the prefix from the entry it had found.
void TestSpotRecorder::failedCombinationBecomesNewEntry()
{
    SpotFixture f;
    f.record(SpotFixture::spot(QStringLiteral("QA1BC"), QStringLiteral("14025"), QStringLiteral("1500Z")));
    {
        QSqlQuery q(f.store.database());
        QVERIFY(q.exec(QStringLiteral(
            "CREATE TRIGGER refuse BEFORE UPDATE ON Spots BEGIN SELECT RAISE(ABORT, 'no edits'); END")));
    }
    // Clears the lookup of the first entry, so the list below holds just the question asked for
    // the fallback entry.
    f.annotator.calls.clear();
    f.record(SpotFixture::spot(QStringLiteral("QA1BC"), QStringLiteral("14025"), QStringLiteral("1500Z"),
                               QStringLiteral("new")));
    const QList<SpotRecord> all = f.entries();
    QCOMPARE(all.size(), 2);
    QCOMPARE(all[1].text(SpotField::Notes), QStringLiteral("new"));
    QCOMPARE(f.annotator.calls, QStringList{QStringLiteral("annotate QA1BC 20M CW QA")});
}

// Both rows make a second database call follow the failing one, which would replace the
// connection's last error. In the second row the foreign key is deferred, so inserting 42 without
// a parent passes and the violation appears at commit.
void TestSpotRecorder::failureIsLoggedInTheWordsOfTheFailingStatement_data()
{
    // Setup statements run in the order given; logged is the message expected after the module
    // name.
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<QString>("logged");

    // The engine itself ends the transaction, so the rollback that follows fails as well.
    QTest::newRow("insert refused, transaction gone")
        << QStringList{QStringLiteral(
               "CREATE TRIGGER refuse BEFORE INSERT ON Spots WHEN NEW.Callsign = 'QA0BAD' "
               "BEGIN SELECT RAISE(ROLLBACK, 'the disk said no'); END")}
        << QStringLiteral("cannot add the entry of QA0BAD: the disk said no");
    // The write succeeds and the commit is refused; the rollback after it runs statements of
    // its own.
    QTest::newRow("commit refused")
        << QStringList{QStringLiteral("PRAGMA foreign_keys = ON"),
                       QStringLiteral("CREATE TABLE Parent (id INTEGER PRIMARY KEY)"),
                       QStringLiteral("CREATE TABLE Child (parent INTEGER REFERENCES Parent(id) "
                                      "DEFERRABLE INITIALLY DEFERRED)"),
                       QStringLiteral(
                           "CREATE TRIGGER orphan AFTER INSERT ON Spots WHEN NEW.Callsign = 'QA0BAD' "
                           "BEGIN INSERT INTO Child VALUES (42); END")}
        << QStringLiteral("cannot save the entry of QA0BAD: FOREIGN KEY constraint failed");
}

// The log must quote the statement that failed first, not the rollback that came after it. A good
// request before and another after the bad one check that the connection stays usable.
void TestSpotRecorder::failureIsLoggedInTheWordsOfTheFailingStatement()
{
    QFETCH(QStringList, setup);
    QFETCH(QString, logged);
    SpotFixture f;
    {
        QSqlQuery q(f.store.database());
        for (const QString& statement : setup)
            QVERIFY2(q.exec(statement), qPrintable(q.lastError().text()));
    }
    f.record(SpotFixture::spot(QStringLiteral("QA1AA"), QStringLiteral("14025"), QStringLiteral("1500Z")));
    f.record(SpotFixture::spot(QStringLiteral("QA0BAD"), QStringLiteral("14030"), QStringLiteral("1500Z")));
    f.record(SpotFixture::spot(QStringLiteral("QA2BB"), QStringLiteral("14035"), QStringLiteral("1500Z")));

    const QString log = f.errorLog();
    QVERIFY2(log.contains(QStringLiteral("in module SpotDatabaseModule.RecordSpot: ") + logged),
             qPrintable(log));
    // This is SQLite's complaint about a rollback without a transaction. Its presence would mean
    // that the cleanup's error had pushed out the real one.
    QVERIFY2(!log.contains(QStringLiteral("no transaction is active")), qPrintable(log));
    // The failing rollback must not add a second line of its own either.
    QCOMPARE(log.count(QStringLiteral("SpotDatabaseModule.RecordSpot")), 1);
    const QList<SpotRecord> all = f.entries();
    QCOMPARE(all.size(), 2);
    QCOMPARE(all[1].text(SpotField::Callsign), QStringLiteral("QA2BB"));
    QCOMPARE(all[1].index(), 2); // the refused entry used no number
    QCOMPARE(f.store.entryCount(), 2);
}

// Covers a request that arrives while the store is held by a maintenance action: it is dropped
// with a reason and not mixed into that action's transaction.
void TestSpotRecorder::refusedBeginSaysWhy()
{
    SpotFixture f;
    // Recording is held back while a maintenance action runs (canDrain); a request that
    // reaches the recorder all the same is refused, and the log line tells why.
    QVERIFY(f.store.beginMaintenance());
    QVERIFY(!f.recorder.canDrain());
    // Goes straight to the recorder; the queue is not involved, so canDrain cannot hold the
    // request back.
    f.record(SpotFixture::spot(QStringLiteral("QA1AA"), QStringLiteral("14025"), QStringLiteral("1500Z")));
    // The action ends before the entries are read, so the count of zero describes the store after
    // maintenance.
    f.store.rollbackMaintenance();
    QCOMPARE(f.entries().size(), 0);
    const QString log = f.errorLog();
    QVERIFY2(log.contains(QStringLiteral("in module SpotDatabaseModule.RecordSpot: cannot begin recording: "
                                         "a maintenance action is in progress")),
             qPrintable(log));
}

// A run whose spot database could not be opened goes on receiving spots: the log gets one
// line and a count a minute, not a line per spot.
void TestSpotRecorder::spotsWithoutADatabaseFoldIntoOneLine()
{
    // The fixture opens no spot database here, so recording fails before an entry can be looked
    // for.
    SpotFixture f(false);
    // The 50 reports use ten callsigns, QA0BC to QA9BC, so folding has to work on the message and
    // not on the station.
    for (int i = 0; i < 50; ++i)
        f.record(SpotFixture::spot(QStringLiteral("QA%1BC").arg(i % 10), QStringLiteral("14025"),
                                   QStringLiteral("1500Z")));
    const QString text = QStringLiteral("no spot database is open; spots are not recorded");
    QCOMPARE(f.errorLog().count(text), 1);
    // Moves past the minute for which repeats are held back; the shutdown then writes out the
    // pending count.
    f.clock.advanceSeconds(61);
    f.log.logShutdown();
    const QString log = f.errorLog();
    QVERIFY2(log.contains(text + QStringLiteral(" (repeated 49 times)")), qPrintable(log));
    // The first line and the summary both contain the text: one spot written at once plus 49
    // counted make the 50.
    QCOMPARE(log.count(text), 2);
}

// Builds a request from typed text and the radio's readout, first checked field by field and then
// sent through the queue into the store.
void TestSpotRecorder::localButtonEnqueuesOperatorsNote()
{
    SpotFixture f;
    ManualSiblingLinks radio;
    radio.setLinkUp(Sibling::TransceiverControl, true);
    radio.setReadout(QStringLiteral("14025"), QStringLiteral("CW"));
    f.parameters.callsign = QStringLiteral("qa9op");
    f.parameters.locationName = QStringLiteral("EU");
    f.clock.set(utc(2004, 3, 5, 9, 7, 30));
    LocalNote note(f.queue, f.parameters, radio, f.clock, f.locale);

    // Surrounding blanks go, the first word becomes the callsign in capitals, and the rest is the
    // comment. The time is cut to the minute: 09:07:30 gives 0907Z.
    SpotRequest r = note.makeRequest(QStringLiteral("  qa1bc up 2 "));
    QCOMPARE(r, (SpotRequest{QStringLiteral("QA1BC"), QStringLiteral("14,025.0"), QStringLiteral("0907Z"),
                             QStringLiteral("05-Mar-2004"), QStringLiteral("QA9OP"), QStringLiteral("local"),
                             QStringLiteral("20M"), QStringLiteral("CW"), QStringLiteral("EU"),
                             QStringLiteral("up 2")}));
    // A readout that is no number gives frequency 0.0 and no band, but the request is still made.
    radio.setReadout(QStringLiteral("not tuned"), QStringLiteral("CW"));
    r = note.makeRequest(QStringLiteral("qa1bc"));
    QCOMPARE(r.callsign, QStringLiteral("QA1BC"));
    QCOMPARE(r.notes, QStringLiteral(" "));
    QCOMPARE(r.frequency, QStringLiteral("0.0"));
    QCOMPARE(r.band, QString());

    // Through the queue into the database.
    radio.setReadout(QStringLiteral("14025"), QStringLiteral("CW"));
    QSignalSpy added(&f.store, &SpotStore::entryAdded);
    // This only enqueues. The entry appears once the queue's timer has fired, which is why the
    // test waits for entryAdded.
    note.recordLocalNote(QStringLiteral("qa1bc up 2"));
    QVERIFY(added.wait(2000));
    const SpotRecord e = f.entries().first();
    // The request carries the frequency as 14,025.0, so this also shows that the recorder reads
    // back the grouped form the note writes.
    QCOMPARE(e.frequency(), 14025.0);
    QCOMPARE(e.text(SpotField::Network), QStringLiteral("local"));
    QCOMPARE(e.text(SpotField::Band), QStringLiteral("20M"));
    QCOMPARE(e.time(SpotField::FirstTime), utc(2004, 3, 5, 9, 7));
}

// Both edges belong to the band: 1800.0 and 2000.0 are 160m, and 2000.1 is already outside.
// Without a match the name is empty.
void TestSpotRecorder::localNoteBand_data()
{
    QTest::addColumn<double>("kHz");
    QTest::addColumn<QString>("band");
    QTest::newRow("lower edge") << 1800.0 << "160m";
    QTest::newRow("upper edge") << 2000.0 << "160m";
    QTest::newRow("just above") << 2000.1 << "";
    QTest::newRow("30m") << 10125.0 << "30m";
    QTest::newRow("17m") << 18068.0 << "17m";
    QTest::newRow("2m") << 148000.0 << "2m";
    QTest::newRow("zero") << 0.0 << "";
}

void TestSpotRecorder::localNoteBand()
{
    QFETCH(double, kHz);
    QFETCH(QString, band);
    // Names come back with a small m here, while a finished request holds 20M in capitals.
    QCOMPARE(LocalNote::localNoteBand(kHz), band);
}

// Keeps two kinds of answer apart: progress and prefix need a database and become a question mark,
// while the sought flags come from the settings and are known without one.
void TestSpotRecorder::defaultAnnotationWithoutLog()
{
    SpotFixture f;
    // No DXCC database and no log open: the awards sought still follow the logger's settings.
    SettingsStore settings(f.folders.configRoot());
    // Must be saved before loadAwardSettings runs below, or the logger would not see that 20M is
    // switched off.
    settings.save(settings::award(QStringLiteral("20M")), QStringLiteral("0"));
    LogDatabaseModule closedLog(settings, f.log);
    QVERIFY(closedLog.loadAwardSettings());
    LogSpotAnnotator annotator(closedLog);
    ManualSiblingLinks siblings;
    // A second recorder writes to the fixture's store with the real annotator and its own sibling
    // links, so the fixture's annotator plays no part.
    SpotRecorder recorder(f.store, annotator, siblings, f.parameters, f.clock, f.log, f.locale);
    recorder.recordSpot(
        SpotFixture::spot(QStringLiteral("QA1BC"), QStringLiteral("14025"), QStringLiteral("1500Z")));
    const SpotRecord e = f.entries().first();
    QCOMPARE(e.text(SpotField::DXCCPrefix), QStringLiteral("?"));
    QCOMPARE(e.text(SpotField::BandProgress), QStringLiteral("?"));
    QCOMPARE(e.text(SpotField::ModeProgress), QStringLiteral("?"));
    QCOMPARE(e.text(SpotField::CountryProgress), QStringLiteral("?"));
    // The band follows the saved 0; for the mode nothing was saved, and it counts as sought.
    QCOMPARE(e.text(SpotField::BandSought), QStringLiteral("N"));
    QCOMPARE(e.text(SpotField::ModeSought), QStringLiteral("Y"));
    QCOMPARE(e.text(SpotField::BandWorked), QStringLiteral("N"));
    QCOMPARE(e.text(SpotField::CountryWorked), QStringLiteral("N"));
    // A mode that is not found gives -1, and awardSought has to accept that index and answer no.
    QCOMPARE(LogDatabaseModule::awardModeIndex(QStringLiteral("usb")), -1);
    QCOMPARE(LogDatabaseModule::awardModeIndex(QStringLiteral("LSB")), 14);
    QCOMPARE(LogDatabaseModule::awardBandIndex(QStringLiteral("2M")), 13);
    QVERIFY(!closedLog.awardSought(-1));
    // The unknown prefix goes out to the siblings as stored and does not suppress the message.
    QCOMPARE(siblings.plotFullCalls.first().first(), QStringLiteral("?"));
}

// Fills the database to a page limit, keeps recording into it, then lifts the limit. Stored
// entries must stay intact throughout, and the store's own count must match the file after many
// rolled-back inserts.
void TestSpotRecorder::fullDiskKeepsWhatIsStoredAndRecoversWhenSpaceReturns()
{
    SpotFixture f;
    // Returns the first column of the first row, or an invalid QVariant on failure. The query ends
    // with the call, so no open read is left to get in the recorder's way.
    const auto scalar = [&f](const QString& sql) {
        QSqlQuery q(f.store.database());
        return q.exec(sql) && q.next() ? q.value(0) : QVariant();
    };
    // Both parts are needed: the last request may have left the ring while its recording is still
    // running.
    const auto drained = [&f] { return f.queue.waitingCount() == 0 && !f.queue.isBusy(); };
    // Fed as a socket source is: only while the queue has room.
    const auto feed = [&](const QList<SpotRequest>& requests) {
        qsizetype next = 0;
        const auto more = [&] {
            while (next < requests.size() && f.queue.hasRoom())
                f.queue.enqueueSpot(requests.at(next++));
        };
        // The burst exceeds the ring, so the first call cannot place it all; this connection
        // carries on whenever the queue reports room.
        const QMetaObject::Connection room = connect(&f.queue, &SpotQueue::roomAvailable, this, more);
        more();
        QTRY_VERIFY(next == requests.size() && drained());
        // The handler refers to next, which lives only as long as this call, so the connection is
        // cut here.
        disconnect(room);
    };
    // Padding to 30 characters fills the notes field exactly, so nothing is cut and rows take up
    // space quickly; the number makes the texts differ.
    const auto comment = [](int i) { return QStringLiteral("comment %1 ").arg(i).leftJustified(30, u'x'); };
    // Twenty requests fit into the ring, so they can be enqueued without waiting for room.
    for (int i = 0; i < 20; ++i)
        f.queue.enqueueSpot(SpotFixture::spot(QStringLiteral("QA%1").arg(i), QStringLiteral("14025"),
                                              QStringLiteral("1500Z"), comment(i)));
    QTRY_COMPARE(f.store.entryCount(), 20);

    // The disk is full: the file cannot grow by a single page.
    const int pages = scalar(QStringLiteral("PRAGMA page_count")).toInt();
    // SQLite answers with the limit now in force, which confirms that it equals the present size.
    QCOMPARE(scalar(QStringLiteral("PRAGMA max_page_count=%1").arg(pages)).toInt(), pages);
    QList<SpotRequest> burst;
    // 680 new callsigns, so none can combine with an older entry and save space.
    for (int i = 20; i < 700; ++i)
        burst << SpotFixture::spot(QStringLiteral("QB%1").arg(i), QStringLiteral("7025"),
                                   QStringLiteral("1500Z"), comment(i));
    feed(burst);
    // Looks for a word of the engine's own message, to be sure that the failures come from the
    // lack of space.
    QVERIFY2(f.errorLog().contains(QStringLiteral("full")), qPrintable(f.errorLog().left(600)));
    QCOMPARE(scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    // What was stored before is all there, and the store's own count agrees with the file.
    const qint64 stored = scalar(QStringLiteral("SELECT count(*) FROM Spots")).toLongLong();
    // A count raised before a failed write and not taken back would differ here.
    QCOMPARE(f.store.entryCount(), stored);
    // Some rows may still fit into pages already allocated, so the number is not fixed; 700 would
    // mean that no insert had failed.
    QVERIFY(stored >= 20 && stored < 700);
    for (int i = 0; i < 20; ++i)
        QCOMPARE(scalar(QStringLiteral("SELECT Notes FROM Spots WHERE Callsign = 'QA%1'").arg(i)).toString(),
                 comment(i));

    // Space returns: recording goes on, new entries and combinations with old ones alike.
    QVERIFY(scalar(QStringLiteral("PRAGMA max_page_count=1000000")).toInt() >= 1000000);
    // Brings the clock to 15:01:30, so that reports of 1501Z lie in the past and keep their own
    // time.
    f.clock.advanceSeconds(60);
    // To combine, the search must pass the stored QB entries before it reaches QA3; they are at
    // 1500Z and so inside the window.
    f.queue.enqueueSpot(SpotFixture::spot(QStringLiteral("QA3"), QStringLiteral("14025"),
                                          QStringLiteral("1501Z"), QStringLiteral("back again")));
    for (int i = 0; i < 5; ++i)
        f.queue.enqueueSpot(SpotFixture::spot(QStringLiteral("QC%1").arg(i), QStringLiteral("21025"),
                                              QStringLiteral("1501Z")));
    QTRY_VERIFY(drained());
    // Five more and not six: QA3 was folded into its old entry.
    QCOMPARE(f.store.entryCount(), stored + 5);
    QCOMPARE(scalar(QStringLiteral("SELECT Notes FROM Spots WHERE Callsign = 'QA3'")).toString(),
             QStringLiteral("back again"));
    QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM Spots WHERE Callsign LIKE 'QC%'")).toInt(), 5);

    // Reopening checks that the recovery reached the file and not just the store's count in
    // memory.
    f.store.closeSpotDatabase();
    f.store.openSpotdatabase(f.dbPath());
    QCOMPARE(f.store.entryCount(), stored + 5);
    QCOMPARE(scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
}

// Runs the tests with a QCoreApplication, which gives the queue's timer its event loop without
// needing a display.
QTEST_GUILESS_MAIN(TestSpotRecorder)
#include "tst_spotrecorder.moc"
