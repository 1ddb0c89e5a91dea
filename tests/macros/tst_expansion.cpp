/*
 * Checks how ExpansionEngine turns text with commands in angle brackets into plain text, for
 * numbered macros and for named parameters, and how it reports commands it cannot carry out. Qt
 * Test calls init() and cleanup() around every data row, so a row starts with its own folders,
 * clock, log and parameters. A test first sets parameters or writes files, then calls engine() and
 * compares the returned text. Mistakes in the text, missing files included, are expected in the
 * m_errors collector, whereas a file that exists but cannot be read is expected in the log. The
 * last test puts MessageExpansionErrors in place of the collector, and its errors must reach both
 * the messages and the log.
 */
#include "common/ErrorLog.h"
#include "common/Version.h"
#include "config/ParameterSet.h"
#include "macros/DeSlash.h"
#include "macros/ExpansionEngine.h"
#include "macros/MessageExpansionErrors.h"
#include "support/CollectedExpansionErrors.h"
#include "support/CollectedMessages.h"
#include "support/ManualClock.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QTest>

#include <memory>

using namespace tallyburn;

namespace {

using test::CollectedExpansionErrors;
using test::CollectedMessages;

// Builds the string from character codes, because a literal passed as a C string would end at code
// 0; chars({0}) has length 1.
QString chars(std::initializer_list<int> codes)
{
    QString out;
    for (int code : codes)
        out += QChar(code);
    return out;
}

} // namespace

class TestExpansion : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void macroContents_data();
    void macroContents();
    void timeAndDateFollowTheLocale_data();
    void timeAndDateFollowTheLocale();
    void fileInclusion_data();
    void fileInclusion();
    void unreadableFilesAreLoggedAndGiveNothing_data();
    void unreadableFilesAreLoggedAndGiveNothing();
    void parameters_data();
    void parameters();
    void passwordTextStaysOutOfMessagesAndLog();
    void slashedZeroBecomesZero();
    void defaultReporterTellsTheOperatorAndTheLog();

private:
    // Builds a new engine on every call and destroys the previous one, so a reference kept from an
    // earlier call is no longer valid. The default locale is fixed to keep results independent of
    // the machine that runs the tests.
    ExpansionEngine& engine(QLocale locale = QLocale(QLocale::English, QLocale::UnitedKingdom));

    std::unique_ptr<test::TempFolders> m_folders;
    std::unique_ptr<ManualClock> m_clock;
    std::unique_ptr<ErrorLog> m_log;
    std::unique_ptr<ParameterSet> m_parameters;
    // A plain member that lives as long as the test object, so init() has to empty it; otherwise
    // errors from one row would be counted in the next.
    CollectedExpansionErrors m_errors;
    std::unique_ptr<ExpansionEngine> m_engine;
};

void TestExpansion::init()
{
    // The folders come first because the log's pathname lies inside them, and the clock comes
    // before the log that is built with it.
    m_folders = std::make_unique<test::TempFolders>();
    // The time has seconds on purpose: <utc> is expected to give 14:05 and drop the 42.
    m_clock = std::make_unique<ManualClock>(QDateTime(QDate(2026, 12, 20), QTime(14, 5, 42), Qt::UTC));
    m_log = std::make_unique<ErrorLog>(m_folders->home() + QStringLiteral("/ErrorLog.txt"), *m_clock);
    m_parameters = std::make_unique<ParameterSet>();
    m_parameters->myCallsign = QStringLiteral("Q1AB");
    m_errors.texts.clear();
}

void TestExpansion::cleanup()
{
    // Torn down in the reverse order of use: the engine was handed the parameters and the log, and
    // the log file lies in the folders. The clock stays until init() replaces it, when nothing
    // built on it is left.
    m_engine.reset();
    m_parameters.reset();
    m_log.reset();
    m_folders.reset();
}

ExpansionEngine& TestExpansion::engine(QLocale locale)
{
    m_engine = std::make_unique<ExpansionEngine>(*m_parameters, *m_clock, m_errors, m_folders->home(),
                                                 m_log.get(), std::move(locale));
    return *m_engine;
}

void TestExpansion::macroContents_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QStringList>("errors"); // after "Error in macro  3: "

    QTest::newRow("callsign twice") << "CQ de <mycall> <mycall>"
                                    << "CQ de Q1AB Q1AB" << QStringList();
    // A doubled < stands for one literal <, and a > outside a command is ordinary text, so a<<b>c
    // gives a<b>c.
    QTest::newRow("doubled <") << "a<<b>c"
                               << "a<b>c" << QStringList();
    // The codes are decimal: 13 is CR and 10 is LF.
    QTest::newRow("control codes") << "x<13><10>y"
                                   << "x\r\ny" << QStringList();
    QTest::newRow("empty command") << "TNX<>!"
                                   << "TNX!" << QStringList();
    // Command names match in any mix of case. Enter gives CR alone, while newline below gives LF
    // alone.
    QTest::newRow("command in capitals") << "<Enter>"
                                         << "\r" << QStringList();
    QTest::newRow("newline") << "<NewLine>"
                             << "\n"
                             << QStringList();
    QTest::newRow("mixed-case mycall") << "<MyCall>"
                                       << "Q1AB" << QStringList();
    QTest::newRow("revision") << "v<revision>"
                              << "v" + versionString() << QStringList();
    QTest::newRow("empty text") << ""
                                << "" << QStringList();
    QTest::newRow("no < at all, > kept") << "a > b >"
                                         << "a > b >" << QStringList();
    // 0 and 255 are the two ends of the accepted range, and both must give exactly one character.
    QTest::newRow("code 0") << "<0>" << chars({0}) << QStringList();
    QTest::newRow("code 255") << "<255>" << chars({255}) << QStringList();
    QTest::newRow("leading zeros") << "<007>" << chars({7}) << QStringList();
    QTest::newRow("literal <mycall>") << "<<mycall>"
                                      << "<mycall>" << QStringList();
    // An error that stops the expansion empties the whole result, including text that came before
    // the bad command, as "hello <foo> there" shows below.
    QTest::newRow("code 256") << "<256>"
                              << "" << QStringList{"control code larger than 255"};
    QTest::newRow("0256 is 256") << "<0256>"
                                 << "" << QStringList{"control code larger than 255"};
    // Twenty digits do not fit in a 64-bit integer, so the number must be reported as too large
    // and not wrap round to some valid code or pass for an unknown name.
    QTest::newRow("huge code") << "<99999999999999999999>"
                               << "" << QStringList{"control code larger than 255"};
    QTest::newRow("unknown command") << "hello <foo> there"
                                     << "" << QStringList{"unknown command: foo"};
    // The error text gives the command in lower case, however it was typed.
    QTest::newRow("unknown, lower-cased") << "<FOO>"
                                          << "" << QStringList{"unknown command: foo"};
    QTest::newRow("minus is no digit") << "<-1>"
                                       << "" << QStringList{"unknown command: -1"};
    QTest::newRow("blank inside") << "<my call>"
                                  << "" << QStringList{"unknown command: my call"};
    // The blank after "file:" belongs to the command; without it the whole text between the
    // brackets counts as an unknown name.
    QTest::newRow("file without blank") << "<file:x.txt>"
                                        << "" << QStringList{"unknown command: file:x.txt"};
    // The same command works in expandParameter(), as parameters() checks; in a macro it is
    // unknown.
    QTest::newRow("parameter-only command") << "<mylowercasecall>"
                                            << "" << QStringList{"unknown command: mylowercasecall"};
    // Two messages exist for a < that is never closed. With other text around it, as in abc< or
    // abc<mycall, the matching > is reported missing. When a single < is all that is left to
    // expand, the command is called malformed, so <mycall>< gets that message once <mycall> has
    // been dealt with.
    QTest::newRow("unclosed") << "abc<"
                              << "" << QStringList{"< without matching >"};
    QTest::newRow("unclosed with more") << "abc<mycall"
                                        << "" << QStringList{"< without matching >"};
    QTest::newRow("lone < left over") << "<mycall><"
                                      << "" << QStringList{"malformed command"};
    QTest::newRow("just <") << "<"
                            << "" << QStringList{"malformed command"};
    // A missing file is reported but does not stop the expansion: the command gives nothing and
    // the x after it is kept. A later stopping error still empties the result, and both errors are
    // then reported in text order.
    QTest::newRow("missing file goes on") << "<file: nofile.txt>x"
                                          << "x" << QStringList{"Filename does not exist: nofile.txt"};
    QTest::newRow("missing file, then a stop")
        << "<file: nofile.txt>x<foo>"
        << "" << QStringList{"Filename does not exist: nofile.txt", "unknown command: foo"};
    // Only the command word ignores case; the file name is reported as typed, which matters where
    // file names are case-sensitive.
    QTest::newRow("missing file keeps case") << "<FILE: NoFile.TXT>"
                                             << "" << QStringList{"Filename does not exist: NoFile.TXT"};
}

void TestExpansion::macroContents()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QFETCH(QStringList, errors);
    QCOMPARE(engine().expandMacroContents(3, text), expected);
    QStringList expectedTexts;
    // The two blanks before the number are part of the message and not padding, since macro 12 has
    // them too in the last test.
    for (const QString& error : errors)
        expectedTexts << QStringLiteral("Error in macro  3: ") + error;
    QCOMPARE(m_errors.texts, expectedTexts);
    // The engine itself logs none of these errors, not even a missing file; it leaves them to the
    // reporter.
    QVERIFY(!m_log->hasLogged());
}

void TestExpansion::timeAndDateFollowTheLocale_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("expected");
    QTest::newRow("English") << QLocale(QLocale::English, QLocale::UnitedStates) << "14:05 20-Dec-2026";
    // The month is taken from QLocale because its short form depends on Qt's locale data; the row
    // is about the dot between hours and minutes.
    QTest::newRow("Finnish separator")
        << QLocale(QLocale::Finnish, QLocale::Finland)
        << "14.05 " + QLocale(QLocale::Finnish).toString(QDate(2026, 12, 20), QStringLiteral("dd-MMM-yyyy"));
    // The German short month brings its own full stop, which stays in front of the hyphen.
    QTest::newRow("German month") << QLocale(QLocale::German, QLocale::Germany) << "14:05 20-Dez.-2026";
}

void TestExpansion::timeAndDateFollowTheLocale()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, expected);
    QCOMPARE(engine(locale).expandMacroContents(1, QStringLiteral("<utc> <date>")), expected);
}

void TestExpansion::fileInclusion_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("reference"); // as written in the macro; relative = program folder
    QTest::addColumn<QString>("expected");
    // Every line of an included file comes out ending in CR alone, whatever ended it in the file.
    // The next row shows that a last line without a line end gets its CR as well.
    QTest::newRow("two lines") << "two.txt" << QByteArray("a\nb\n") << "two.txt"
                               << "[a\rb\r]";
    QTest::newRow("no final line end") << "two.txt" << QByteArray("a\nb") << "two.txt"
                                       << "[a\rb\r]";
    // CR LF counts as one line end, so the empty line in the middle adds a single CR and not two.
    QTest::newRow("CR LF lines") << "crlf.txt" << QByteArray("a\r\n\r\nb\r\n") << "crlf.txt"
                                 << "[a\r\rb\r]";
    // An empty file has no lines, hence no CR either.
    QTest::newRow("empty file") << "empty.txt" << QByteArray() << "empty.txt"
                                << "[]";
    // These two bytes are not valid UTF-8; each must become the character with the same code.
    QTest::newRow("8-bit as Latin-1") << "latin.txt" << QByteArray("\xd8\xe9") << "latin.txt"
                                      << "[" + chars({0xd8, 0xe9}) + "\r]";
    QTest::newRow("case kept") << "Scripts/Beacon.TXT" << QByteArray("QRV") << "Scripts/Beacon.TXT"
                               << "[QRV\r]";
    // The rows are built before init() has made the folder, so a marker stands in for its path
    // until the test itself runs.
    QTest::newRow("absolute path") << "abs.txt" << QByteArray("x") << "@HOME@/abs.txt"
                                   << "[x\r]";
    // Included text is inserted as it is and not scanned again, so a file cannot pull in further
    // commands.
    QTest::newRow("commands inside are not expanded") << "raw.txt" << QByteArray("<mycall>") << "raw.txt"
                                                      << "[<mycall>\r]";
}

void TestExpansion::fileInclusion()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, content);
    QFETCH(QString, reference);
    QFETCH(QString, expected);
    test::writeFile(m_folders->home() + u'/' + fileName, content);
    reference.replace(QStringLiteral("@HOME@"), m_folders->home());
    // The square brackets show exactly where the included text starts and ends, which makes a
    // final CR or an empty result visible.
    QCOMPARE(engine().expandMacroContents(5, QStringLiteral("[<file: ") + reference + QStringLiteral(">]")),
             expected);
    QCOMPARE(m_errors.texts, QStringList());
}

void TestExpansion::unreadableFilesAreLoggedAndGiveNothing_data()
{
    QTest::addColumn<QString>("reference");
    QTest::newRow("a folder") << "Scripts";
    QTest::newRow("larger than the limit") << "big.txt";
    // Reading this device to its end would never finish, so the engine has to refuse it without
    // trying.
    QTest::newRow("a device") << "/dev/zero";
}

// Unlike a missing file, one that exists but cannot be read stops the expansion: the "a" in front
// and the callsign at the end are lost as well. The reporter is told nothing and the log gets the
// entry.
void TestExpansion::unreadableFilesAreLoggedAndGiveNothing()
{
    QFETCH(QString, reference);
    QDir().mkpath(m_folders->home() + QStringLiteral("/Scripts"));
    // One byte more than the limit is the smallest size that must be refused.
    test::writeFile(m_folders->home() + QStringLiteral("/big.txt"),
                    QByteArray(ExpansionEngine::kMaxIncludedBytes + 1, 'x'));
    const QString text = QStringLiteral("a<file: ") + reference + QStringLiteral(">b<mycall>");
    QCOMPARE(engine().expandMacroContents(2, text), QString());
    QCOMPARE(m_errors.texts, QStringList());
    const QString log = QString::fromUtf8(test::readFile(m_log->pathname()));
    // The log entry quotes the text from the failing command onwards, with later commands not yet
    // expanded; the "a" already dealt with is not in it.
    QVERIFY2(log.contains(QStringLiteral(" in module Macros.ExpandMacroContents: <file: ") + reference
                          + QStringLiteral(">b<mycall>: ")),
             qPrintable(log));
}

void TestExpansion::parameters_data()
{
    QTest::addColumn<QString>("callsign");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("error"); // after "Error in source parameter TelnetCluster0 Cmd: "
    QTest::newRow("lower-case call") << "Q1AB"
                                     << "<MyLowerCaseCall>"
                                     << "q1ab"
                                     << "";
    QTest::newRow("upper-case call") << "q1ab/p"
                                     << "<myuppercasecall>"
                                     << "Q1AB/P"
                                     << "";
    // Plain <mycall> leaves the case alone, so the two commands above are the ones that convert
    // it.
    QTest::newRow("mycall as written") << "q1ab"
                                       << "set/qra <mycall><enter>"
                                       << "set/qra q1ab\r"
                                       << "";
    QTest::newRow("code 256") << "Q1AB"
                              << "<256>"
                              << ""
                              << "control code larger than 255";
    QTest::newRow("unknown") << "Q1AB"
                             << "sh/dx <n>"
                             << ""
                             << "unknown command: n";
    QTest::newRow("missing file goes on") << "Q1AB"
                                          << "<file: login.txt>ok"
                                          << "ok"
                                          << "Filename does not exist: login.txt";
}

void TestExpansion::parameters()
{
    QFETCH(QString, callsign);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QFETCH(QString, error);
    m_parameters->myCallsign = callsign;
    QCOMPARE(engine().expandParameter(QStringLiteral("TelnetCluster0 Cmd"), text), expected);
    // A row can name one error at most, and an empty string means that no report is expected.
    const QStringList expectedTexts =
        error.isEmpty()
            ? QStringList()
            : QStringList{QStringLiteral("Error in source parameter TelnetCluster0 Cmd: ") + error};
    QCOMPARE(m_errors.texts, expectedTexts);
}

// With Secrecy::Secret, errors still name the parameter and the kind of error, but must not quote
// any of its text. Both ways out are tried: the reporter with an unknown command, then the log
// with a file that cannot be read.
void TestExpansion::passwordTextStaysOutOfMessagesAndLog()
{
    QCOMPARE(engine().expandParameter(QStringLiteral("TelnetCluster1 Password"),
                                      QStringLiteral("pw<Hunter2>"), ExpansionEngine::Secrecy::Secret),
             QString());
    QCOMPARE(m_errors.texts.size(), 1);
    QVERIFY(
        m_errors.texts.first().startsWith(QStringLiteral("Error in source parameter TelnetCluster1 Password: "
                                                         "unknown command: ")));
    // Looks for the lower-case form because unknown command names are reported in lower case.
    QVERIFY(!m_errors.texts.first().contains(QStringLiteral("hunter2")));

    // The folder has to exist, or the command would count as a missing file and go to the reporter
    // instead of the log.
    QDir().mkpath(m_folders->home() + QStringLiteral("/adir"));
    QCOMPARE(engine().expandParameter(QStringLiteral("TelnetCluster1 Password"),
                                      QStringLiteral("<file: adir>Hunter2"),
                                      ExpansionEngine::Secrecy::Secret),
             QString());
    const QByteArray log = test::readFile(m_log->pathname());
    QVERIFY(log.contains("in module Config.ExpandParameter: "));
    QVERIFY(!log.contains("Hunter2"));
    // The file name is part of the parameter's text too, so it must be left out along with what
    // follows the command.
    QVERIFY(!log.contains("adir"));

    // A plain parameter names the rest, as the log always does.
    engine().expandParameter(QStringLiteral("TelnetCluster1 Cmd"), QStringLiteral("<file: adir>sh/dx"));
    QVERIFY(
        test::readFile(m_log->pathname()).contains("in module Config.ExpandParameter: <file: adir>sh/dx: "));
}

void TestExpansion::slashedZeroBecomesZero()
{
    const QString slashed = QStringLiteral("Q1\u00d8AB");
    // The flag decides: false returns the text unchanged, true turns Ø into 0.
    QCOMPARE(deSlash(slashed, false), slashed);
    QCOMPARE(deSlash(slashed, true), QStringLiteral("Q10AB"));

    m_parameters->myCallsign = slashed;
    m_parameters->showSlashedZero = true;
    // The replacement covers the typed text as well as the callsign: 1Ø becomes 10.
    QCOMPARE(engine().expandMacroContents(1, QStringLiteral("de <mycall> 1\u00d8")),
             QStringLiteral("de Q10AB 10"));
    // Lower-casing alone would turn Ø into ø; the result must still have the digit.
    QCOMPARE(engine().expandParameter(QStringLiteral("p"), QStringLiteral("<mylowercasecall>")),
             QStringLiteral("q10ab"));
    m_parameters->showSlashedZero = false;
    QCOMPARE(engine().expandMacroContents(1, QStringLiteral("<mycall>")), slashed);
}

// Builds its own engine because engine() always passes m_errors. The reporter is declared before
// the engine, so it is destroyed after it.
void TestExpansion::defaultReporterTellsTheOperatorAndTheLog()
{
    CollectedMessages messages;
    MessageExpansionErrors reporter(messages, m_log.get());
    ExpansionEngine engine(*m_parameters, *m_clock, reporter, m_folders->home(), m_log.get());
    QCOMPARE(engine.expandMacroContents(12, QStringLiteral("<256>")), QString());
    QCOMPARE(engine.expandParameter(QStringLiteral("TelnetCluster2 Username"), QStringLiteral("<x>")),
             QString());
    QCOMPARE(messages.texts, (QStringList{QStringLiteral("Error in macro  12: control code larger than 255"),
                                          QStringLiteral("Error in source parameter TelnetCluster2 Username: "
                                                         "unknown command: x")}));
    const QByteArray log = test::readFile(m_log->pathname());
    QVERIFY(log.contains("Error in macro  12: control code larger than 255"));
    QVERIFY(log.contains("Error in source parameter TelnetCluster2 Username: unknown command: x"));
}

// Supplies main() with a QCoreApplication, so no display is needed. The .moc include after it is
// required because a Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestExpansion)
#include "tst_expansion.moc"
