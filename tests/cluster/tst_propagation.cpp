/*
 * Checks that a propagation report is stored as it arrives, comes back in the next run, and gives
 * the right caption. A run is played by a SettingsStore with a Propagation on top of it; a second
 * pair on the same folders is the program after a restart. Values go in through updatePropagation,
 * which saves them at once, and come back through loadPropagation, which has to be called before a
 * new object shows what was stored. The caption joins the source's name with the report's time,
 * cut down to day, month, hour and minute.
 */
#include "cluster/parsing/Propagation.h"
#include "common/LocaleInfo.h"
#include "config/SettingsKeys.h"
#include "config/SettingsStore.h"
#include "spots/SpotTextParsing.h"
#include "support/TestSupport.h"

#include <QSignalSpy>
#include <QTest>

using namespace tallyburn;

class TestPropagation : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void reportIsSavedAsItArrives();
    void nextRunStartsWithTheLastReport();
    void nothingSavedGivesEmptyValues();
    void timeThatIsNoDateIsShownAsItIs();
    void wcyReportNamesItsSourceAcrossARestart();
    void settingsWithoutASourceReadAsWwv();
};

void TestPropagation::reportIsSavedAsItArrives()
{
    test::TempFolders folders;
    // German makes the locale visible in the result: the short month is "Dez.", so a caption built
    // with English names would fail. The time text is written with the same locale that has to
    // read it back.
    const LocaleInfo locale(QLocale(QLocale::German, QLocale::Germany));
    SettingsStore settings(folders.configRoot());
    Propagation propagation(settings, locale);
    QSignalSpy changed(&propagation, &Propagation::changed);
    const QString time =
        generalDateTimeText(QDateTime(QDate(2026, 12, 20), QTime(18, 4, 30), Qt::UTC), locale);
    propagation.updatePropagation(QStringLiteral("70"), QStringLiteral("5"), QStringLiteral("1"), time);
    // Four values change, but listeners hear of it once, after one call.
    QCOMPARE(changed.count(), 1);
    // 18:04:30 becomes 1804: the seconds are dropped, not rounded up.
    QCOMPARE(propagation.caption(), QStringLiteral("WWV @ 20-Dez. 1804Z"));

    // another reader of the same settings root sees it without any shutdown
    SettingsStore other(folders.configRoot());
    // Group, section and key are spelled out here instead of coming from settings::propagation, so
    // this line pins the place in the stored settings. A changed name would lose the reports users
    // already have.
    QCOMPARE(other.get(QStringLiteral("Tallyburn"), QStringLiteral("Spot"), QStringLiteral("WWVSFI"), {}),
             QStringLiteral("70"));
    QCOMPARE(other.get(settings::propagation(QStringLiteral("WWVA"))), QStringLiteral("5"));
    QCOMPARE(other.get(settings::propagation(QStringLiteral("WWVK"))), QStringLiteral("1"));
    QCOMPARE(other.get(settings::propagation(QStringLiteral("WWVTime"))), time);
}

void TestPropagation::nextRunStartsWithTheLastReport()
{
    test::TempFolders folders;
    const LocaleInfo locale(QLocale(QLocale::English, QLocale::UnitedStates));
    const QString time = generalDateTimeText(QDateTime(QDate(2027, 1, 2), QTime(3, 0, 0), Qt::UTC), locale);
    {
        // The inner scope ends the first run: both objects are gone before the next store opens
        // the same folder, so the values below can only come from disk.
        SettingsStore settings(folders.configRoot());
        Propagation propagation(settings, locale);
        propagation.updatePropagation(QStringLiteral("151"), QStringLiteral("12"), QStringLiteral("3"), time);
    }
    SettingsStore settings(folders.configRoot());
    Propagation propagation(settings, locale);
    // The spy is attached before the load, because loading announces its values too, with one
    // signal for the whole report.
    QSignalSpy changed(&propagation, &Propagation::changed);
    propagation.loadPropagation();
    QCOMPARE(changed.count(), 1);
    QCOMPARE(propagation.sfi(), QStringLiteral("151"));
    QCOMPARE(propagation.a(), QStringLiteral("12"));
    QCOMPARE(propagation.k(), QStringLiteral("3"));
    QCOMPARE(propagation.time(), time);
    QCOMPARE(propagation.caption(), QStringLiteral("WWV @ 02-Jan 0300Z"));
}

void TestPropagation::nothingSavedGivesEmptyValues()
{
    test::TempFolders folders;
    const LocaleInfo locale(QLocale::c());
    SettingsStore settings(folders.configRoot());
    Propagation propagation(settings, locale);
    propagation.loadPropagation();
    QCOMPARE(propagation.sfi(), QString());
    QCOMPARE(propagation.time(), QString());
    // With no time stored, nothing stands between "@ " and the closing Z, and the source is still
    // WWV.
    QCOMPARE(propagation.caption(), QStringLiteral("WWV @ Z"));
}

void TestPropagation::timeThatIsNoDateIsShownAsItIs()
{
    test::TempFolders folders;
    const LocaleInfo locale(QLocale(QLocale::English, QLocale::UnitedStates));
    SettingsStore settings(folders.configRoot());
    // The text is stored directly, as updatePropagation is not what is tested here. It cannot be
    // read as a date, so the caption takes it over unchanged and adds the Z: "yesterday" gives
    // "yesterdayZ".
    settings.save(settings::propagation(QStringLiteral("WWVTime")), QStringLiteral("yesterday"));
    Propagation propagation(settings, locale);
    propagation.loadPropagation();
    QCOMPARE(propagation.caption(), QStringLiteral("WWV @ yesterdayZ"));
}

void TestPropagation::wcyReportNamesItsSourceAcrossARestart()
{
    test::TempFolders folders;
    const LocaleInfo locale(QLocale(QLocale::English, QLocale::UnitedStates));
    const QString time = generalDateTimeText(QDateTime(QDate(2026, 12, 21), QTime(6, 7, 0), Qt::UTC), locale);
    {
        SettingsStore settings(folders.configRoot());
        Propagation propagation(settings, locale);
        // The source is the last argument. The calls that leave it out count as WWV, as the
        // captions in the other tests show.
        propagation.updatePropagation(QStringLiteral("112"), QStringLiteral("10"), QStringLiteral("3"), time,
                                      PropagationSource::Wcy);
        QCOMPARE(propagation.caption(), QStringLiteral("WCY @ 21-Dec 0607Z"));
        // The source is saved as its short name under a key of its own; the values of both sources
        // share the remaining keys, so the latest report replaces the one before.
        QCOMPARE(settings.get(settings::propagation(QStringLiteral("WWVSource"))), QStringLiteral("WCY"));
    }
    {
        SettingsStore settings(folders.configRoot());
        Propagation propagation(settings, locale);
        propagation.loadPropagation();
        QCOMPARE(propagation.source(), PropagationSource::Wcy);
        QCOMPARE(propagation.sfi(), QStringLiteral("112"));
        QCOMPARE(propagation.caption(), QStringLiteral("WCY @ 21-Dec 0607Z"));
        // the next WWV bulletin takes the frame back, also for the run after
        propagation.updatePropagation(QStringLiteral("70"), QStringLiteral("5"), QStringLiteral("1"), time);
        // The source has to be written for WWV as well. If the update left the old "WCY" in the
        // settings, this caption would be right but the third run below would show WCY again.
        QCOMPARE(propagation.caption(), QStringLiteral("WWV @ 21-Dec 0607Z"));
    }
    // The third run reads what the second one stored after its update, not what the first one
    // left.
    SettingsStore settings(folders.configRoot());
    Propagation propagation(settings, locale);
    propagation.loadPropagation();
    QCOMPARE(propagation.source(), PropagationSource::Wwv);
    QCOMPARE(propagation.caption(), QStringLiteral("WWV @ 21-Dec 0607Z"));
}

void TestPropagation::settingsWithoutASourceReadAsWwv()
{
    // An INI file written before WCY bulletins were taken: the four keys and no more.
    test::TempFolders folders;
    const LocaleInfo locale(QLocale(QLocale::English, QLocale::UnitedStates));
    const QString time = generalDateTimeText(QDateTime(QDate(2026, 12, 21), QTime(6, 7, 0), Qt::UTC), locale);
    SettingsStore settings(folders.configRoot());
    settings.save(settings::propagation(QStringLiteral("WWVSFI")), QStringLiteral("70"));
    settings.save(settings::propagation(QStringLiteral("WWVA")), QStringLiteral("5"));
    settings.save(settings::propagation(QStringLiteral("WWVK")), QStringLiteral("1"));
    settings.save(settings::propagation(QStringLiteral("WWVTime")), time);
    Propagation propagation(settings, locale);
    propagation.loadPropagation();
    // A missing source key must give WWV, so that reports stored without one keep their caption.
    QCOMPARE(propagation.source(), PropagationSource::Wwv);
    QCOMPARE(propagation.caption(), QStringLiteral("WWV @ 21-Dec 0607Z"));
    // a value this version never writes is no WCY either
    settings.save(settings::propagation(QStringLiteral("WWVSource")), QStringLiteral("SWPC"));
    // Loading again on the same object has to read the settings afresh. Just the exact name "WCY"
    // selects that source; "SWPC" neither appears in the caption nor changes it.
    propagation.loadPropagation();
    QCOMPARE(propagation.caption(), QStringLiteral("WWV @ 21-Dec 0607Z"));
}

QTEST_GUILESS_MAIN(TestPropagation)
#include "tst_propagation.moc"
