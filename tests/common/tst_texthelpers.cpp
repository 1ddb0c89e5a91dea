/*
 * Tables of edge cases for small helpers without state: dates read in a locale's spot form or as
 * an English local note, checks on short texts, and the restoring of window positions. Each row
 * gives an input and the exact result, with an invalid QDate standing for text that is no date.
 * Several slots bear the name of the function they test, so the calls inside them are qualified
 * with tallyburn::, as the bare name would find the slot itself.
 */
#include "common/DateText.h"
#include "common/LocaleInfo.h"
#include "common/TextChecks.h"
#include "common/WindowPlacement.h"

#include <QTest>

using namespace tallyburn;

class TestTextHelpers : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void isValidDate_data();
    void isValidDate();
    void localNoteDateIsEnglish();
    void startsWithDigit_data();
    void startsWithDigit();
    void isSmallInteger_data();
    void isSmallInteger();
    void isGridSquare_data();
    void isGridSquare();
    void clampToScreen_data();
    void clampToScreen();
    void windowKeys();
};

void TestTextHelpers::isValidDate_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("day"); // invalid: not a date
    // Day and month are both below 13 and differ, so a mix-up shows: 3/5/2004 read day first would
    // be 3 May.
    const QDate march5(2004, 3, 5);
    QTest::newRow("en_US spot date") << "en_US"
                                     << "3/5/2004" << march5;
    QTest::newRow("de_DE spot date") << "de_DE"
                                     << "05.03.2004" << march5;
    QTest::newRow("C spot date") << "C"
                                 << "5 Mar 2004" << march5;
    QTest::newRow("local note en_US") << "en_US"
                                      << "05-Mar-2004" << march5;
    // The note form is tried whatever the locale, and its month names stay English.
    QTest::newRow("local note under de_DE is still English") << "de_DE"
                                                             << "05-Mar-2004" << march5;
    QTest::newRow("local note upper case") << "de_DE"
                                           << "05-MAR-2004" << march5;
    QTest::newRow("local note one-digit day") << "en_US"
                                              << "5-Mar-2004" << march5;
    QTest::newRow("surrounding blanks") << "en_US"
                                        << " 05-Mar-2004 " << march5;
    // Mai fits neither form: local notes know English month names, and the de_DE spot form is
    // dd.MM.yyyy with points.
    QTest::newRow("German month name is no local note") << "de_DE"
                                                        << "05-Mai-2004" << QDate();
    // 2004 is a leap year, but February still ends on the 29th. The day must be refused, not
    // carried over into March.
    QTest::newRow("no such day") << "en_US"
                                 << "2/30/2004" << QDate();
    QTest::newRow("no such day in a note") << "C"
                                           << "31-Feb-2004" << QDate();
    // Only the locale's own order and separators count, here M/d/yyyy. A German date is not
    // guessed at, even though 31 could only be a day.
    QTest::newRow("de_DE order under en_US") << "en_US"
                                             << "31.12.2004" << QDate();
    QTest::newRow("empty") << "en_US"
                           << "" << QDate();
    QTest::newRow("time, not date") << "en_US"
                                    << "1432Z" << QDate();
}

void TestTextHelpers::isValidDate()
{
    QFETCH(QString, locale);
    QFETCH(QString, text);
    QFETCH(QDate, day);
    const LocaleInfo info{QLocale(locale)};
    QCOMPARE(parseDateText(text, info), day);
    // One column serves both functions: isValidDate must say yes exactly when parseDateText yields
    // a day.
    QCOMPARE(tallyburn::isValidDate(text, info), day.isValid());
}

void TestTextHelpers::localNoteDateIsEnglish()
{
    // written the same whatever the user's language, so any locale reads it back
    QCOMPARE(formatLocalNoteDate(QDate(2004, 3, 5)), QStringLiteral("05-Mar-2004"));
    QCOMPARE(formatLocalNoteDate(QDate(2026, 5, 1)), QStringLiteral("01-May-2026"));
    // May is a telling month, since German writes Mai. Writing or reading with the locale's names
    // would fail here.
    QCOMPARE(
        parseDateText(formatLocalNoteDate(QDate(2026, 5, 1)), LocaleInfo(QLocale(QStringLiteral("de_DE")))),
        QDate(2026, 5, 1));
}

void TestTextHelpers::startsWithDigit_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("result");
    QTest::newRow("digit first") << "14025.0" << true;
    QTest::newRow("zero") << "0" << true;
    QTest::newRow("letter first") << "DL1ABC" << false;
    // Blanks are not skipped here, unlike in isSmallInteger, which allows them in front.
    QTest::newRow("blank first") << " 1" << false;
    QTest::newRow("empty") << "" << false;
    // U+0661 is a digit to QChar::isDigit, so the check has to accept 0 to 9 alone.
    QTest::newRow("Arabic-Indic digit") << QStringLiteral(u"\u0661") << false;
}

void TestTextHelpers::startsWithDigit()
{
    QFETCH(QString, text);
    QFETCH(bool, result);
    QCOMPARE(tallyburn::startsWithDigit(text), result);
}

void TestTextHelpers::isSmallInteger_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("result");
    QTest::newRow("42") << "42" << true;
    QTest::newRow("-7") << "-7" << true;
    QTest::newRow("+3") << "+3" << true;
    QTest::newRow("single digit") << "5" << true;
    QTest::newRow("leading blanks") << "   12" << true;
    // The value counts, not the length: after the zeros this is just 42.
    QTest::newRow("leading zeros") << "0000000000000000000042" << true;
    // The range is that of a signed 16-bit integer. It is lopsided, so the sign matters at the
    // edge: -32768 passes while 32768 does not.
    QTest::newRow("lowest") << "-32768" << true;
    QTest::newRow("highest") << "32767" << true;
    QTest::newRow("one above") << "32768" << false;
    QTest::newRow("one below") << "-32769" << false;
    QTest::newRow("40000") << "40000" << false;
    // Too large even for 64 bits. Digits added up without a limit would overflow and might land
    // back inside the range.
    QTest::newRow("very long") << "99999999999999999999999" << false;
    // A sign needs at least one digit after it, and the rows that follow allow a single sign, in
    // front only.
    QTest::newRow("lone minus") << "-" << false;
    QTest::newRow("lone plus") << "+" << false;
    QTest::newRow("signs only") << "+-" << false;
    QTest::newRow("misplaced sign") << "4-2" << false;
    QTest::newRow("trailing sign") << "42-" << false;
    QTest::newRow("double sign") << "--4" << false;
    QTest::newRow("4a") << "4a" << false;
    // Blanks are accepted before the number but not after it.
    QTest::newRow("trailing blank") << "4 " << false;
    QTest::newRow("decimal") << "4.0" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("blanks only") << "   " << false;
    QTest::newRow("Arabic-Indic digits") << QStringLiteral(u"\u0664\u0662") << false;
}

void TestTextHelpers::isSmallInteger()
{
    QFETCH(QString, text);
    QFETCH(bool, result);
    QCOMPARE(tallyburn::isSmallInteger(text), result);
}

void TestTextHelpers::isGridSquare_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("result");
    QTest::newRow("FN42") << "FN42" << true;
    QTest::newRow("fn42hn") << "fn42hn" << true;
    // The upper bounds differ by pair: S for the first two letters, X for the last two. TZ42 and
    // FN42HZ below each go past one of them.
    QTest::newRow("highest square") << "SS99" << true;
    QTest::newRow("highest subsquare") << "AA00XX" << true;
    QTest::newRow("FN4") << "FN4" << false;
    QTest::newRow("TZ42 past S") << "TZ42" << false;
    QTest::newRow("FN42HZ past X") << "FN42HZ" << false;
    // Of the lengths tried here only four and six characters pass; three, five, eight and none are
    // refused.
    QTest::newRow("five characters") << "FN42H" << false;
    QTest::newRow("digits first") << "42FN" << false;
    QTest::newRow("eight characters") << "FN42HN12" << false;
    QTest::newRow("empty") << "" << false;
}

void TestTextHelpers::isGridSquare()
{
    QFETCH(QString, text);
    QFETCH(bool, result);
    QCOMPARE(tallyburn::isGridSquare(text), result);
}

void TestTextHelpers::clampToScreen_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("screen");
    QTest::addColumn<int>("restored");
    QTest::newRow("on screen") << 200 << 1920 << 200;
    QTest::newRow("origin") << 0 << 1920 << 0;
    QTest::newRow("twice the screen") << 3840 << 1920 << 0;
    QTest::newRow("negative") << -5 << 1920 << 0;
    // The limit is 0.95 of the screen, and 0.95 x 1920 = 1824 is itself still allowed. One more,
    // 1825, falls back to 0 and is not pulled in to 1824.
    QTest::newRow("at 0.95") << 1824 << 1920 << 1824;
    QTest::newRow("just past 0.95") << 1825 << 1920 << 0;
    // A screen size of 0 puts the limit at 0 as well, so a stored 10 falls back to 0.
    QTest::newRow("no screen known") << 10 << 0 << 0;
}

void TestTextHelpers::clampToScreen()
{
    QFETCH(int, stored);
    QFETCH(int, screen);
    QFETCH(int, restored);
    QCOMPARE(WindowPlacement::clampToScreen(stored, screen), restored);
}

void TestTextHelpers::windowKeys()
{
    // A key is the window's name followed directly by the suffix. Values saved under one spelling
    // are not found under another, so these strings must stay as they are.
    const WindowPlacementKeys keys = WindowPlacement::keysFor(QStringLiteral("BandFilterUI"));
    QCOMPARE(WindowPlacement::section(), QStringLiteral("Windows"));
    QCOMPARE(QStringList({keys.left, keys.top, keys.width, keys.height, keys.windowState}),
             QStringList({QStringLiteral("BandFilterUILeft"), QStringLiteral("BandFilterUITop"),
                          QStringLiteral("BandFilterUIWidth"), QStringLiteral("BandFilterUIHeight"),
                          QStringLiteral("BandFilterUIWindowState")}));
}

QTEST_GUILESS_MAIN(TestTextHelpers)
#include "tst_texthelpers.moc"
