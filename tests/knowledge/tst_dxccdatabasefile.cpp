// Where the DXCC database comes from: the file the build ships and the first start copies
// into the program folder, and the choice between Orlinde's setting and the default.
#include "DxccFixture.h"

#include "common/ProgramFolders.h"
#include "config/SettingsStore.h"
#include "knowledge/dxcc/DxccDatabaseLocator.h"
#include "knowledge/dxcc/DxccResolver.h"

#include <QDir>
#include <QTest>

using namespace tallyburn;
using namespace tallyburn::test;

// Follows the database from the shipped file to an answered lookup. locate() runs
// DxccDatabaseLocator against every listed mix of setting and existing files, and
// downloadLocationIsOurSetting() covers the message shown when nothing is found. The last test
// copies the shipped database into an empty program folder, locates it there without a setting and
// opens it. Each test builds its own temporary folders, so none of them depends on another.
class TestDxccDatabaseFile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void locate_data();
    void locate();
    void downloadLocationIsOurSetting();
    void theBuildShipsADatabaseThatFirstStartCopies();
};

namespace {

// Bits to combine: Default | Other is 3 and puts a database in both places. The enum is unscoped
// so that the columns can carry the result as an int.
enum Present { None = 0, Default = 1, Other = 2 };

// The message expected as long as no download location is set; it then explains the import
// command. With a setting, only the place to download from is named.
QString defaultMessage(const QString& pathname)
{
    return QStringLiteral("Terminating: ") + pathname
           + QStringLiteral(
               " is missing! (restore by downloading from https://www.country-files.com/ the file cty.dat "
               "and running tallyburn --import-cty cty.dat)");
}

} // namespace

void TestDxccDatabaseFile::locate_data()
{
    // Holds a keyword and no path, because the temporary folder that real paths lie in exists only
    // once locate() runs.
    QTest::addColumn<QString>("setting"); // "" none, "other", "missing", "folder", "default"
    QTest::addColumn<int>("present");
    QTest::addColumn<QString>("chosen"); // "default" or "other"
    QTest::addColumn<bool>("found");
    QTest::newRow("no setting, default there")
        << QString() << int(Default) << QStringLiteral("default") << true;
    QTest::newRow("setting names a file")
        << QStringLiteral("other") << int(Default | Other) << QStringLiteral("other") << true;
    // A valid setting is enough by itself; the default need not exist.
    QTest::newRow("setting names a file, no default")
        << QStringLiteral("other") << int(Other) << QStringLiteral("other") << true;
    // A setting that leads nowhere is passed over in silence: found is true and no message is due,
    // as the default steps in.
    QTest::newRow("setting names a missing file")
        << QStringLiteral("missing") << int(Default) << QStringLiteral("default") << true;
    // The path exists but is no file, so a plain test for existence would wrongly accept it.
    QTest::newRow("setting names a folder")
        << QStringLiteral("folder") << int(Default) << QStringLiteral("default") << true;
    QTest::newRow("setting is the default")
        << QStringLiteral("default") << int(Default) << QStringLiteral("default") << true;
    // Even when nothing is found the answer names the default path, the same one the message tells
    // the operator to restore.
    QTest::newRow("nothing anywhere") << QString() << int(None) << QStringLiteral("default") << false;
    QTest::newRow("missing setting, no default")
        << QStringLiteral("missing") << int(None) << QStringLiteral("default") << false;
}

void TestDxccDatabaseFile::locate()
{
    QFETCH(QString, setting);
    QFETCH(int, present);
    QFETCH(QString, chosen);
    QFETCH(bool, found);
    TempFolders folders;
    const QString defaultPath = folders.home() + QStringLiteral("/Databases/DXCC.db");
    const QString otherPath = folders.dir.path() + QStringLiteral("/elsewhere/DXCC.db");
    // Both folders are made in every row, so the rows differ only in which database files exist.
    QDir().mkpath(QFileInfo(defaultPath).absolutePath());
    QDir().mkpath(QFileInfo(otherPath).absolutePath());
    if (present & Default)
        QVERIFY(writeSmallDxccDatabase(defaultPath));
    if (present & Other)
        QVERIFY(writeSmallDxccDatabase(otherPath));
    const QString orlinde = folders.configRoot() + QStringLiteral("/Corvalet/Orlinde.ini");
    // An empty keyword writes no settings file at all, which is a different case from a file with
    // an empty value.
    if (!setting.isEmpty()) {
        // Turns the keyword into a path under this run's folders; whatever is not one of the three
        // names tested here, in practice "default", becomes the default path.
        QString value = setting == QLatin1String("other") ? otherPath
                        : setting == QLatin1String("missing")
                            ? folders.dir.path() + QStringLiteral("/gone/DXCC.db")
                        : setting == QLatin1String("folder") ? folders.dir.path()
                                                             : defaultPath;
        // As the prefix-display program writes its own file.
        writeFile(orlinde, "[DXCCDatabase]\r\nDXCCDatabasePathname=" + value.toUtf8() + "\r\n");
    }
    // Taken after the setting is written and before the store is opened, so that any rewriting by
    // the store or the locator shows up below.
    const QByteArray iniBefore = readFile(orlinde);

    SettingsStore settings(folders.configRoot());
    const DxccDatabaseLocation location = DxccDatabaseLocator::locate(settings, folders.home());
    QCOMPARE(location.pathname, chosen == QLatin1String("other") ? otherPath : defaultPath);
    // Follows the path check, so a row that fails here chose the right file but judged its
    // presence wrongly.
    QCOMPARE(location.found, found);
    // A found database must come with an empty message, so a caller can show the text without
    // weighing it first.
    QCOMPARE(location.terminatingMessage, found ? QString() : defaultMessage(defaultPath));
    // The setting is the sibling's: read, never written.
    QCOMPARE(readFile(orlinde), iniBefore);
    // Comparing bytes might not tell an absent file from an empty one; this catches a settings
    // file created merely by reading.
    QCOMPARE(QFileInfo::exists(orlinde), !setting.isEmpty());
}

void TestDxccDatabaseFile::downloadLocationIsOurSetting()
{
    TempFolders folders;
    // This goes into the program's own ini file, while the path of the database is read from
    // Orlinde.ini.
    writeFile(folders.configRoot() + QStringLiteral("/Corvalet/Tallyburn.ini"),
              "[DXCC]\nDXCCDatabaseDownloadLocation=https://example.org/dxcc\n");
    SettingsStore settings(folders.configRoot());
    const DxccDatabaseLocation location = DxccDatabaseLocator::locate(settings, folders.home());
    // No database was put into the folders, which is what brings the message about.
    QVERIFY(!location.found);
    QCOMPARE(location.terminatingMessage,
             QStringLiteral("Terminating: ") + folders.home()
                 + QStringLiteral("/Databases/DXCC.db is missing! (restore by downloading "
                                  "from https://example.org/dxcc)"));
}

void TestDxccDatabaseFile::theBuildShipsADatabaseThatFirstStartCopies()
{
    // This test runs from the build tree, so the build tree's shipped-data folder is the shipped one.
    const QString shipped = ShippedData::folder() + QStringLiteral("/Databases/DXCC.db");
    // Checked first because canonicalFilePath() gives an empty string for a path that does not
    // exist, and two empty strings would compare equal below.
    QVERIFY2(QFileInfo(shipped).isFile(), qPrintable(shipped));
    // Canonical paths, so that a symbolic link or a ".." in either one does not make the same
    // folder look like two.
    QCOMPARE(QFileInfo(ShippedData::folder()).canonicalFilePath(),
             QFileInfo(qEnvironmentVariable("TALLYBURN_BUILD_DATA_DIR")).canonicalFilePath());

    LoggedFolder folder;
    QStringList failures;
    // Returns the copied files as paths relative to the data folder and collects in failures
    // whatever could not be copied.
    const QStringList copied = ShippedData::copyMissingInto(folder.folders.home(), &failures);
    QVERIFY2(copied.contains(QStringLiteral("Databases/DXCC.db")), qPrintable(copied.join(QLatin1Char(' '))));
    QVERIFY(failures.isEmpty());

    SettingsStore settings(folder.folders.configRoot());
    // No setting exists in this folder, so the locator has to come upon the copy through the
    // default path.
    const DxccDatabaseLocation location = DxccDatabaseLocator::locate(settings, folder.folders.home());
    QVERIFY(location.found);
    DxccResolver resolver(folder.log, folder.siblings);
    QVERIFY(resolver.openDXCCDatabase(location.pathname));
    QCOMPARE(resolver.lookupSpotPrefix(QStringLiteral("DL1ABC")), QStringLiteral("DL"));
    QCOMPARE(resolver.lookupSpotPrefix(QStringLiteral("IG9ABC")), QStringLiteral("I"));

    // The copy is the operator's now: a later start never overwrites it.
    writeFile(location.pathname, "the operator's own");
    QVERIFY(
        !ShippedData::copyMissingInto(folder.folders.home()).contains(QStringLiteral("Databases/DXCC.db")));
    // The returned list alone could leave out a file that was overwritten all the same, so the
    // bytes are compared too.
    QCOMPARE(readFile(location.pathname), QByteArray("the operator's own"));
}

QTEST_GUILESS_MAIN(TestDxccDatabaseFile)
#include "tst_dxccdatabasefile.moc"
