/*
 * Checks how SettingsStore reads and writes the INI file that several programs share. Names are
 * matched without regard to case and written in lower case, while values must come back character
 * for character. Some tests start the SETTINGS_TOOL program on the same folder, which shows that
 * the file itself, and not something remembered in this process, carries the values between
 * programs. The last test turns to the Setting objects from SettingsKeys.h, which bring their own
 * defaults. Each test function works in temporary folders of its own, so no order between the
 * tests is needed.
 */
#include "config/SettingsKeys.h"
#include "config/SettingsStore.h"
#include "support/TestSupport.h"

#include <QProcess>
#include <QTest>

using namespace tallyburn;

// Lets Setting travel through QVariant, which the test table needs for addColumn and QFETCH. It
// has to stand at global scope and before the first such use.
Q_DECLARE_METATYPE(tallyburn::Setting)

class TestSettingsStore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls a slot ending in _data first, to fill the table, and then runs the slot of the
    // same name without the ending once for each row. The two names must therefore stay in step.
    void readsWhateverCapitalisationTheFileHolds_data();
    void readsWhateverCapitalisationTheFileHolds();
    void missingValuesGiveTheDefault();
    void writesLowerCasedAndKeepsEverythingElse();
    void valuesRoundTrip_data();
    void valuesRoundTrip();
    void seesWritesOfAnotherProcess();
    void concurrentWritersLoseNothing();
    void tableDefaults_data();
    void tableDefaults();
};

namespace {

// Mixes what a reader has to cope with: CRLF line ends, a comment, blanks round an equals sign, an
// empty line, a section in capitals and a line that is no entry. The tests below rely on these
// exact spellings and values, so a change here must be carried over to them.
const QByteArray kSiblingFile = "; written by another program of the suite\r\n"
                                "[General]\r\n"
                                "Callsign=Q1AB\r\n"
                                "OperatorLocation = 5\r\n"
                                "ClusterUIWindowState0=2\r\n"
                                "\r\n"
                                "[SPOT]\r\n"
                                "SpotAgeConstraint=20\r\n"
                                "[Windows]\r\n"
                                "SpotDatabaseUIWindowState=1\r\n"
                                "garbage line without equals\r\n";

} // namespace

// The rows vary the spelling of the section and key asked for, while the file stays the same. The
// expected values keep the case they have in the file, since only names are matched loosely.
void TestSettingsStore::readsWhateverCapitalisationTheFileHolds_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");
    QTest::newRow("as written") << "General"
                                << "Callsign"
                                << "Q1AB";
    QTest::newRow("lower") << "general"
                           << "callsign"
                           << "Q1AB";
    QTest::newRow("upper") << "GENERAL"
                           << "CALLSIGN"
                           << "Q1AB";
    // The file has "OperatorLocation = 5"; the blanks belong neither to the key nor to the value,
    // so the result is "5" and not " 5".
    QTest::newRow("blanks round the equals sign") << "General"
                                                  << "operatorlocation"
                                                  << "5";
    QTest::newRow("indexed key read lower") << "general"
                                            << "clusteruiwindowstate0"
                                            << "2";
    QTest::newRow("upper-case section") << "Spot"
                                        << "spotageconstraint"
                                        << "20";
    // The spellings differ in one letter inside the key, the S of State, so folding only the first
    // letter would not be enough.
    QTest::newRow("written WindowState, read Windowstate") << "Windows"
                                                           << "SpotDatabaseUIWindowstate"
                                                           << "1";
}

void TestSettingsStore::readsWhateverCapitalisationTheFileHolds()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    test::TempFolders folders;
    SettingsStore store(folders.configRoot());
    // The file appears after the store was constructed, so the store must look at it when asked
    // and not only when created.
    test::writeFile(store.filePath(QStringLiteral("Tallyburn")), kSiblingFile);
    // No row expects the text "default", so a failed lookup cannot pass for a hit.
    QCOMPARE(store.get(QStringLiteral("Tallyburn"), section, key, QStringLiteral("default")), expected);
}

// Covers three ways to miss: no file at all, a file without the key, and another application name
// whose file does not exist although Tallyburn's holds a Callsign.
void TestSettingsStore::missingValuesGiveTheDefault()
{
    test::TempFolders folders;
    SettingsStore store(folders.configRoot());
    QCOMPARE(store.get(QStringLiteral("Tallyburn"), QStringLiteral("General"), QStringLiteral("Callsign"),
                       QStringLiteral("none")),
             QStringLiteral("none"));
    test::writeFile(store.filePath(QStringLiteral("Tallyburn")), kSiblingFile);
    QCOMPARE(store.get(QStringLiteral("Tallyburn"), QStringLiteral("General"), QStringLiteral("Nothing"),
                       QStringLiteral("dflt")),
             QStringLiteral("dflt"));
    // Another application of the suite has a file of its own.
    QCOMPARE(store.get(QStringLiteral("Orlinde"), QStringLiteral("General"), QStringLiteral("Callsign"),
                       QString()),
             QString());
}

// Saves one key that the file already has under another spelling and one in a section that is new,
// then checks the raw bytes and what a second store reads.
void TestSettingsStore::writesLowerCasedAndKeepsEverythingElse()
{
    test::TempFolders folders;
    SettingsStore store(folders.configRoot());
    const QString path = store.filePath(QStringLiteral("Tallyburn"));
    // Pins the place of the file: a Corvalet folder below the root, and the application name with
    // ".ini". Programs sharing the settings must agree on it.
    QCOMPARE(path, folders.configRoot() + QStringLiteral("/Corvalet/Tallyburn.ini"));
    test::writeFile(path, kSiblingFile);

    // "CallSign" matches neither the file's "Callsign" nor the lower-case form, so the save must
    // find the old entry by folded name and replace it.
    QVERIFY(store.save(QStringLiteral("Tallyburn"), QStringLiteral("General"), QStringLiteral("CallSign"),
                       QStringLiteral("Q9ZZ")));
    QVERIFY(store.save(QStringLiteral("Tallyburn"), QStringLiteral("Macros"), QStringLiteral("Title3"),
                       QStringLiteral("CQ")));

    const QByteArray file = test::readFile(path);
    // The search is for exact bytes: the header is now in lower case, the key directly follows it,
    // and both lines end in a bare LF although the file came with CRLF.
    QVERIFY2(file.contains("[general]\ncallsign=Q9ZZ\n"), file.constData());
    QVERIFY(file.contains("[macros]\ntitle3=CQ\n"));
    // QByteArray::contains minds the case, so this looks for the old spelling alone and is not
    // misled by the new "callsign".
    QVERIFY(!file.contains("Callsign"));
    QVERIFY(!file.contains("Q1AB")); // replaced, not kept as a second spelling
    // A new store has nothing left over from the saves and must take its answers from the file.
    // The two untouched entries show that rewriting one key keeps the others.
    SettingsStore fresh(folders.configRoot());
    QCOMPARE(fresh.get(QStringLiteral("Tallyburn"), QStringLiteral("general"), QStringLiteral("callsign"),
                       QString()),
             QStringLiteral("Q9ZZ"));
    QCOMPARE(fresh.get(QStringLiteral("Tallyburn"), QStringLiteral("Spot"),
                       QStringLiteral("SpotAgeConstraint"), QString()),
             QStringLiteral("20"));
    QCOMPARE(fresh.get(QStringLiteral("Tallyburn"), QStringLiteral("General"),
                       QStringLiteral("ClusterUIWindowState0"), QString()),
             QStringLiteral("2"));
}

// Each row holds characters that could be mistaken for part of the file format or be lost on the
// way, such as line ends, quotes, outer blanks, separators and control codes.
void TestSettingsStore::valuesRoundTrip_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("empty") << QString();
    QTest::newRow("macro with CR LF") << QStringLiteral("CQ de <mycall>\r\nsecond line\r\n");
    QTest::newRow("bare LF and CR") << QStringLiteral("a\nb\rc");
    // The text contains a backslash followed by n, as in "\new", which must not come back as a
    // line feed. It also ends in a backslash, which must not join the next line to this one.
    QTest::newRow("backslashes") << QStringLiteral("C:\\logs\\new\\x.db \\");
    QTest::newRow("quotes") << QStringLiteral("say \"hi\"");
    QTest::newRow("leading and trailing blanks") << QStringLiteral("  padded  ");
    QTest::newRow("comment and list characters") << QStringLiteral("a;b,c#d=e");
    QTest::newRow("section look-alike") << QStringLiteral("[General]");
    QTest::newRow("control codes") << QStringLiteral("x") + QChar(1) + QChar(27) + QChar(0x7f)
                                          + QStringLiteral("y");
    // Two of the characters fit in Latin-1 and the euro sign does not, so an 8-bit encoding of the
    // file would lose it.
    QTest::newRow("8-bit and beyond") << QStringLiteral("Ø slashed, ÿ, \u20ac");
}

void TestSettingsStore::valuesRoundTrip()
{
    QFETCH(QString, value);
    test::TempFolders folders;
    {
        SettingsStore store(folders.configRoot());
        QVERIFY(store.save(QStringLiteral("Tallyburn"), QStringLiteral("Macros"), QStringLiteral("Content0"),
                           value));
        // A second entry after the tested one shows whether a badly written value spills over into
        // its neighbour.
        QVERIFY(store.save(QStringLiteral("Tallyburn"), QStringLiteral("Macros"), QStringLiteral("Content1"),
                           QStringLiteral("after")));
    }
    // Read back by a separate process, so that nothing cached in this one answers.
    QProcess reader;
    // SETTINGS_TOOL has to be defined by the build as a string literal, the path of the helper
    // program. The arguments are the command, root, application, section and key.
    reader.start(QStringLiteral(SETTINGS_TOOL),
                 {QStringLiteral("get"), folders.configRoot(), QStringLiteral("Tallyburn"),
                  QStringLiteral("MACROS"), QStringLiteral("content0")});
    // False after ten seconds, so a helper that hangs fails the test instead of blocking it.
    QVERIFY(reader.waitForFinished(10000));
    // The output is compared whole and untrimmed, so the helper must print the value without
    // adding a line end. Trimming here would also spoil the rows with outer blanks or a closing CR
    // LF.
    QCOMPARE(QString::fromUtf8(reader.readAllStandardOutput()), value);
    SettingsStore store(folders.configRoot());
    // With "missing" as the default, the empty row proves that an empty value was stored: a lost
    // key would give "missing" and not an empty text.
    QCOMPARE(store.get(QStringLiteral("Tallyburn"), QStringLiteral("MACROS"), QStringLiteral("content0"),
                       QStringLiteral("missing")),
             value);
    QCOMPARE(store.get(QStringLiteral("Tallyburn"), QStringLiteral("Macros"), QStringLiteral("Content1"),
                       QString()),
             QStringLiteral("after"));
    const QByteArray file = test::readFile(store.filePath(QStringLiteral("Tallyburn")));
    // A value with a raw line feed would raise the count: "a\nb\rc" written unescaped would give
    // 4.
    QCOMPARE(file.count('\n'), 3); // header and two lines: nothing of a value breaks a line
}

// One store stays open throughout, and the file is changed behind its back twice, first by the
// helper process and then by a direct write.
void TestSettingsStore::seesWritesOfAnotherProcess()
{
    test::TempFolders folders;
    SettingsStore store(folders.configRoot());
    QVERIFY(store.save(QStringLiteral("Tallyburn"), QStringLiteral("General"), QStringLiteral("Callsign"),
                       QStringLiteral("Q1AB")));
    // Reading once before the other process writes gives the store a chance to remember the file,
    // which is the state the later checks need.
    QCOMPARE(store.get(QStringLiteral("Tallyburn"), QStringLiteral("General"), QStringLiteral("Callsign"),
                       QString()),
             QStringLiteral("Q1AB"));

    QProcess writer;
    // The "1" is the number of keys to write and the last argument their value. The helper appends
    // an index counted from 0 to the key, so this writes a single key.
    writer.start(QStringLiteral(SETTINGS_TOOL),
                 {QStringLiteral("save"), folders.configRoot(), QStringLiteral("Tallyburn"),
                  QStringLiteral("GENERAL"), QStringLiteral("Callsign"), QStringLiteral("1"),
                  QStringLiteral("Q2CD/P")});
    QVERIFY(writer.waitForFinished(10000));
    QCOMPARE(writer.exitCode(), 0);

    // The child wrote key "Callsign0" with its own capitalisation; our earlier value stays.
    QCOMPARE(store.get(QStringLiteral("Tallyburn"), QStringLiteral("general"), QStringLiteral("callsign0"),
                       QString()),
             QStringLiteral("Q2CD/P"));
    QCOMPARE(store.get(QStringLiteral("Tallyburn"), QStringLiteral("General"), QStringLiteral("Callsign"),
                       QString()),
             QStringLiteral("Q1AB"));

    // A hand edit of the file, as an operator or a sibling program would make it.
    test::writeFile(store.filePath(QStringLiteral("Tallyburn")), "[General]\nCallsign=Q3EF\n");
    // A store still answering from its earlier read would return Q1AB here.
    QCOMPARE(store.get(QStringLiteral("Tallyburn"), QStringLiteral("General"), QStringLiteral("Callsign"),
                       QString()),
             QStringLiteral("Q3EF"));
}

// Both helpers write to the same section of the same file, 25 keys each. Since a save has to keep
// the rest of the file, two overlapping saves without a lock could each start from the same old
// content, and the later one would drop the key the other had just added.
void TestSettingsStore::concurrentWritersLoseNothing()
{
    test::TempFolders folders;
    const int count = 25;
    QProcess first;
    QProcess second;
    first.start(QStringLiteral(SETTINGS_TOOL),
                {QStringLiteral("save"), folders.configRoot(), QStringLiteral("Tallyburn"),
                 QStringLiteral("Cluster"), QStringLiteral("A"), QString::number(count)});
    // Started before the first is waited for, so that the two can overlap. The section is spelt
    // differently on purpose: both spellings must end up as one section.
    second.start(QStringLiteral(SETTINGS_TOOL),
                 {QStringLiteral("save"), folders.configRoot(), QStringLiteral("Tallyburn"),
                  QStringLiteral("cluster"), QStringLiteral("b"), QString::number(count)});
    QVERIFY(first.waitForFinished(30000));
    QVERIFY(second.waitForFinished(30000));
    QCOMPARE(first.exitCode(), 0);
    QCOMPARE(second.exitCode(), 0);
    SettingsStore store(folders.configRoot());
    for (int i = 0; i < count; ++i) {
        // No value was passed to the helpers, which then store "written". Any key that went
        // missing shows up as "lost", with indexes running from 0 to 24 for both writers.
        QCOMPARE(store.get(QStringLiteral("Tallyburn"), QStringLiteral("Cluster"),
                           QStringLiteral("a%1").arg(i), QStringLiteral("lost")),
                 QStringLiteral("written"));
        QCOMPARE(store.get(QStringLiteral("Tallyburn"), QStringLiteral("Cluster"),
                           QStringLiteral("B%1").arg(i), QStringLiteral("lost")),
                 QStringLiteral("written"));
    }
}

// Pins the defaults as text, the way they would stand in the file. The notation matters: some
// switches use "True" and "False", others "1" and "0", and code that parses them depends on which.
void TestSettingsStore::tableDefaults_data()
{
    QTest::addColumn<Setting>("setting");
    QTest::addColumn<QString>("expected");
    const QString home = QStringLiteral("/home/op/Tallyburn");
    QTest::newRow("callsign") << settings::callsign() << QString();
    QTest::newRow("location") << settings::operatorLocation() << "0";
    // The default path is built from the home folder passed in, so the expected text is put
    // together from the same variable.
    QTest::newRow("spot database") << settings::spotDatabasePathname(home) << home + "/Databases/Spots.db";
    QTest::newRow("spot age") << settings::spotAgeConstraint() << "15";
    QTest::newRow("combination time") << settings::spotCombinationTimeConstraint() << "60";
    QTest::newRow("combination freq") << settings::spotCombinationFreqConstraint() << "2";
    QTest::newRow("freq filter range") << settings::freqFilterRange() << "60";
    QTest::newRow("band filter 16") << settings::bandFilter(16) << "1";
    // The default order of a field is its own index, so untouched fields keep their natural
    // sequence.
    QTest::newRow("field order 7") << settings::spotFieldOrder(7) << "7";
    QTest::newRow("grid colour unworked") << settings::spotPaneColor(2) << "255";
    QTest::newRow("cluster pane colour 3") << settings::clusterPaneColor(3) << "16711935";
    QTest::newRow("irc pane colour 4") << settings::ircPaneColor(4) << "32768";
    QTest::newRow("pane font") << settings::clusterPaneStyle("PaneFontName") << "MS Sans Serif";
    QTest::newRow("keyboard bold") << settings::ircPaneStyle("KeyboardFontBold") << "False";
    QTest::newRow("tooltips") << settings::showTooltips() << "True";
    QTest::newRow("slashed zero") << settings::showSlashedZero() << "0";
    // The index decides the default here: row 0 starts enabled, while row 3 does not.
    QTest::newRow("row 0 enabled") << settings::clusterEnabled(0) << "1";
    QTest::newRow("row 3 disabled") << settings::clusterEnabled(3) << "0";
    QTest::newRow("WCY propagation") << settings::clusterWcyPropagation() << "0";
    QTest::newRow("irc enabled") << settings::ircEnabled() << "1";
    QTest::newRow("irc password") << settings::ircPassword() << "lanmor";
    QTest::newRow("web port") << settings::webServerPort() << "8080";
    // The third argument is a fallback that counts for the size but not for the position: "Left"
    // yields -1 despite the "100" passed, while "Width" yields the 640 it was given.
    QTest::newRow("cluster window left") << settings::clusterWindowGeometry("Left", 2, "100") << "-1";
    QTest::newRow("cluster window width") << settings::clusterWindowGeometry("Width", 2, "640") << "640";
    QTest::newRow("dxcc database") << settings::dxccDatabasePathname(home) << home + "/Databases/DXCC.db";
    QTest::newRow("award") << settings::award("20M") << "1";
}

void TestSettingsStore::tableDefaults()
{
    QFETCH(Setting, setting);
    QFETCH(QString, expected);
    test::TempFolders folders;
    SettingsStore store(folders.configRoot());
    // The folder has no settings file, so this overload of get can only return the default carried
    // by the Setting itself.
    QCOMPARE(store.get(setting), expected);
}

// The macro defines main, so this test has to be built as a program separate from the other test
// files that do the same.
QTEST_GUILESS_MAIN(TestSettingsStore)
#include "tst_settingsstore.moc"
