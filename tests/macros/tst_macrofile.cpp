/*
 * Checks how banks of eight macros are saved to text files and loaded back, through MacroStore,
 * which numbers its macros 0 to 15 across two banks, and through MacroFile directly. A simple bank
 * is sixteen CR LF lines, a title and then the contents for each macro; contents with line breaks
 * must survive a round trip too. Tests either save and reload a bank or write the bytes
 * themselves, then compare titles, contents and file bytes. Problems in a file do not come back
 * from loadBank() or saveBank() but appear in the error log, which the tests read as text.
 */
#include "common/ErrorLog.h"
#include "config/SettingsKeys.h"
#include "config/SettingsStore.h"
#include "macros/MacroFile.h"
#include "macros/MacroStore.h"
#include "support/ManualClock.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <memory>

#include <sys/stat.h>

using namespace tallyburn;

namespace {

// Every line gets a CR LF, the last one included, as in a saved bank.
QByteArray crlfLines(const QStringList& lines)
{
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += line.toUtf8() + "\r\n";
    return bytes;
}

// QVERIFY and QCOMPARE return from the function they stand in, so this must return void, and a
// failure here marks the test as failed without ending the caller.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

} // namespace

class TestMacroFile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void bothBanksRoundTrip();
    void plainFormatReadsBackAsWritten_data();
    void plainFormatReadsBackAsWritten();
    void singleLineBankIsThePlainFormat();
    void latin1FileReads();
    void shortFileFillsWhatItHasAndLogsTheRest();
    void missingFileIsLoggedAndChangesNothing_data();
    void missingFileIsLoggedAndChangesNothing();
    void loadingAnnouncesTitles();

private:
    QString path(const char* name) const { return m_folders->home() + u'/' + QString::fromLatin1(name); }
    QString errorLogText() const { return QString::fromUtf8(test::readFile(m_log->pathname())); }

    // Each object is built from ones above it, so this order also gives the right order of
    // destruction.
    std::unique_ptr<test::TempFolders> m_folders;
    std::unique_ptr<ManualClock> m_clock;
    std::unique_ptr<ErrorLog> m_log;
    std::unique_ptr<SettingsStore> m_settings;
    std::unique_ptr<MacroStore> m_macros;
};

void TestMacroFile::init()
{
    m_folders = std::make_unique<test::TempFolders>();
    m_clock = std::make_unique<ManualClock>(QDateTime(QDate(2026, 12, 20), QTime(14, 5, 42), Qt::UTC));
    m_log = std::make_unique<ErrorLog>(m_folders->home() + QStringLiteral("/ErrorLog.txt"), *m_clock);
    m_settings = std::make_unique<SettingsStore>(m_folders->configRoot(), m_log.get());
    m_macros = std::make_unique<MacroStore>(*m_settings, *m_log);
}

void TestMacroFile::cleanup()
{
    // The store goes first because it was built on the settings and the log.
    m_macros.reset();
    m_settings.reset();
    m_log.reset();
    m_folders.reset();
}

void TestMacroFile::bothBanksRoundTrip()
{
    for (int i = 0; i < 16; ++i) {
        m_macros->setTitle(i, QStringLiteral("T%1 Ø").arg(i));
        // The text holds a backslash followed by the letter n, not a line break; it must come back
        // as those two characters.
        m_macros->setContents(i, QStringLiteral("SH/DX <mycall> %1 \\n é").arg(i));
    }
    // Macro 2 is in the first bank and macro 12 in the second. Both mix real line breaks with text
    // that could be mistaken for the file's own syntax: a typed \r, an empty line, an equals sign
    // and a final backslash.
    m_macros->setContents(2, QStringLiteral("first line\r\nsecond \\r line\r\n\r\nlast"));
    m_macros->setContents(12, QStringLiteral("ALT\r\nmulti=line ∆\\"));
    m_macros->saveBank(0, path("normal.txt"));
    m_macros->saveBank(1, path("alt.txt"));

    // Read by another run: the settings of this one are gone.
    m_macros.reset();
    m_settings.reset();
    test::TempFolders other;
    // Separate folders give this store empty settings, so whatever it returns must have come from
    // the files. The log is shared, which lets one check cover saving and loading.
    SettingsStore otherSettings(other.configRoot(), m_log.get());
    MacroStore loaded(otherSettings, *m_log);
    loaded.loadBank(0, path("normal.txt"));
    loaded.loadBank(1, path("alt.txt"));
    for (int i = 0; i < 16; ++i) {
        QCOMPARE(loaded.title(i), QStringLiteral("T%1 Ø").arg(i));
        if (i != 2 && i != 12)
            QCOMPARE(loaded.contents(i), QStringLiteral("SH/DX <mycall> %1 \\n é").arg(i));
    }
    QCOMPARE(loaded.contents(2), QStringLiteral("first line\r\nsecond \\r line\r\n\r\nlast"));
    QCOMPARE(loaded.contents(12), QStringLiteral("ALT\r\nmulti=line ∆\\"));
    QVERIFY(!m_log->hasLogged());

    // A bank saved from one bank loads into the other.
    loaded.loadBank(1, path("normal.txt"));
    // The file does not tie a macro to its bank: position 2 of the first bank loads as 8 + 2 = 10.
    QCOMPARE(loaded.title(10), QStringLiteral("T2 Ø"));
    QCOMPARE(loaded.contents(10), QStringLiteral("first line\r\nsecond \\r line\r\n\r\nlast"));
}

void TestMacroFile::plainFormatReadsBackAsWritten_data()
{
    QTest::addColumn<QStringList>("lines");
    QStringList sixteen;
    // For k = 3 the lines are t3 and c\n3\\r, with the backslashes as real characters. Nothing in
    // them may be read as an escape.
    for (int k = 0; k < 8; ++k)
        sixteen << QStringLiteral("t%1").arg(k) << QStringLiteral("c\\n%1\\\\r").arg(k);
    QTest::newRow("backslashes") << sixteen;
    // Lines after the sixteenth are ignored, even one that looks like ours when the
    // contents does not match it.
    QStringList trailing = sixteen;
    trailing << MacroFile::kTrailerMarker << QStringLiteral("1=other\\r\\ntext") << QStringLiteral("junk");
    QTest::newRow("trailing lines") << trailing;
}

void TestMacroFile::plainFormatReadsBackAsWritten()
{
    QFETCH(QStringList, lines);
    writeBytes(path("plain.txt"), crlfLines(lines));
    const MacroFile::Read read = MacroFile::read(path("plain.txt"), 0);
    QVERIFY(read.opened);
    QVERIFY(read.errors.isEmpty());
    for (int k = 0; k < 8; ++k) {
        QCOMPARE(read.titles[size_t(k)].value_or(QString()), lines.at(2 * k));
        QCOMPARE(read.contents[size_t(k)].value_or(QString()), lines.at(2 * k + 1));
    }

    // Loaded into a bank and saved again, it is the same sixteen lines, byte for byte.
    m_macros->loadBank(1, path("plain.txt"));
    m_macros->saveBank(1, path("again.txt"));
    // Lines after the sixteenth are not carried over when the bank is saved again.
    QCOMPARE(test::readFile(path("again.txt")), crlfLines(lines.mid(0, 16)));
    QVERIFY(!m_log->hasLogged());
}

void TestMacroFile::singleLineBankIsThePlainFormat()
{
    MacroFile::Bank bank;
    QStringList lines;
    for (int k = 0; k < 8; ++k) {
        bank[size_t(k)] = {QStringLiteral("t%1").arg(k), QStringLiteral("c\\%1").arg(k)};
        lines << bank[size_t(k)].title << bank[size_t(k)].contents;
    }
    // An empty return value means that the write succeeded. With no line breaks in the contents,
    // nothing may follow the sixteen lines.
    QVERIFY(MacroFile::write(path("bank.txt"), bank).isEmpty());
    QCOMPARE(test::readFile(path("bank.txt")), crlfLines(lines));
}

void TestMacroFile::latin1FileReads()
{
    QByteArray bytes;
    // E9 or D8 followed by CR is not valid UTF-8, so the expected é and Ø can come only from
    // reading the bytes as Latin-1.
    for (int k = 0; k < 8; ++k)
        bytes += QByteArray("Titel\xE9") + "\r\n" + "c\xD8" + "\r\n";
    writeBytes(path("old.txt"), bytes);
    const MacroFile::Read read = MacroFile::read(path("old.txt"), 0);
    QCOMPARE(read.titles[0].value_or(QString()), QStringLiteral("Titelé"));
    QCOMPARE(read.contents[7].value_or(QString()), QStringLiteral("cØ"));
}

void TestMacroFile::shortFileFillsWhatItHasAndLogsTheRest()
{
    m_macros->setTitle(5, QStringLiteral("keep"));
    m_macros->setContents(5, QStringLiteral("keep too"));
    QStringList lines;
    // Five macros make ten lines, so the file ends before macro 5, which must keep its old title
    // and contents.
    for (int k = 0; k < 5; ++k)
        lines << QStringLiteral("title %1").arg(k) << QStringLiteral("contents %1").arg(k);
    writeBytes(path("short.txt"), crlfLines(lines));
    m_macros->loadBank(0, path("short.txt"));
    for (int k = 0; k < 5; ++k) {
        QCOMPARE(m_macros->title(k), QStringLiteral("title %1").arg(k));
        QCOMPARE(m_macros->contents(k), QStringLiteral("contents %1").arg(k));
    }
    QCOMPARE(m_macros->title(5), QStringLiteral("keep"));
    QCOMPARE(m_macros->contents(5), QStringLiteral("keep too"));
    const QString log = errorLogText();
    // Positions in a bank are logged as function keys starting at F5: position 5 is F10, the first
    // one missing, and position 4 is F9, the last one read. Each missing macro gets its own entry.
    QVERIFY2(log.contains(QStringLiteral(" > Error while reading macro F10 : end of file reached")),
             qPrintable(log));
    QVERIFY(log.contains(QStringLiteral(" > Error while reading macro F11 : ")));
    QVERIFY(log.contains(QStringLiteral(" > Error while reading macro F12 : ")));
    QVERIFY(!log.contains(QStringLiteral("macro F9 ")));

    m_macros->loadBank(1, path("short.txt"));
    QVERIFY(errorLogText().contains(QStringLiteral(" > Error while reading macro ALT F10 : ")));
}

void TestMacroFile::missingFileIsLoggedAndChangesNothing_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("logged"); // the line, with @ for the pathname
    QTest::newRow("missing") << "missing"
                             << "Unable to open macro file @ : no such file";
    QTest::newRow("folder") << "folder"
                            << "Unable to open macro file @ : not a regular file";
    // A FIFO would block the window until a writer came.
    QTest::newRow("fifo") << "fifo"
                          << "Unable to open macro file @ : not a regular file";
    // A bank is a few hundred bytes: a huge file is no bank, and is not read into memory.
    QTest::newRow("huge") << "huge"
                          << "Error while reading macro file @ : the file is larger than 1 MB";
}

void TestMacroFile::missingFileIsLoggedAndChangesNothing()
{
    QFETCH(QString, kind);
    QFETCH(QString, logged);
    m_macros->setTitle(0, QStringLiteral("mine"));
    const QString missing = path("nothing here.txt");
    // Puts something different at the same path for each kind; "missing" leaves it empty. The huge
    // file starts with a proper title line, so a loader that applied titles before checking the
    // size would overwrite "mine".
    if (kind == QLatin1String("folder"))
        QVERIFY(QDir().mkpath(missing));
    else if (kind == QLatin1String("fifo"))
        QCOMPARE(::mkfifo(QFile::encodeName(missing).constData(), 0600), 0);
    else if (kind == QLatin1String("huge"))
        writeBytes(missing, "T\r\n" + QByteArray(MacroFile::kMaxFileBytes, 'x'));
    m_macros->loadBank(0, missing);
    QCOMPARE(m_macros->title(0), QStringLiteral("mine"));
    const QString log = errorLogText();
    QVERIFY2(log.contains(QStringLiteral(" > ") + QString(logged).replace(u'@', missing)), qPrintable(log));

    // Saving does not create the folder: the open fails and is logged like a failed load.
    m_macros->saveBank(0, path("no folder/bank.txt"));
    QVERIFY(errorLogText().contains(QStringLiteral(" > Unable to open macro file ")
                                    + path("no folder/bank.txt")));
}

void TestMacroFile::loadingAnnouncesTitles()
{
    QStringList lines;
    for (int k = 0; k < 8; ++k)
        lines << QStringLiteral("new %1").arg(k) << QString();
    writeBytes(path("titles.txt"), crlfLines(lines));
    // The spy has to be connected before loading, since it records only signals sent after that.
    QSignalSpy titles(m_macros.get(), &MacroStore::titleChanged);
    m_macros->loadBank(1, path("titles.txt"));
    QCOMPARE(titles.count(), 8);
    // The signal carries the number across both banks, so the second bank starts at 8. Its last
    // macro is 8 + 7 = 15, whose title is checked in the settings below.
    QCOMPARE(titles.at(0).at(0).toInt(), 8);
    QCOMPARE(titles.at(0).at(1).toString(), QStringLiteral("new 0"));
    QCOMPARE(m_settings->get(settings::macroTitle(15)), QStringLiteral("new 7"));
}

QTEST_GUILESS_MAIN(TestMacroFile)
#include "tst_macrofile.moc"
