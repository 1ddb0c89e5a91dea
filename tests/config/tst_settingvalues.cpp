// The conversions between the settings file's texts and the typed values the program works
// with: what a malformed, empty or out-of-range text gives, and that every value written
// reads back as itself.
#include "common/LocaleInfo.h"
#include "config/SettingValues.h"

#include <QTest>

#include <cmath>
#include <limits>

using namespace tallyburn;
using settingvalues::Fraction;

namespace {

// Marks a row whose text must give no value, since a double column cannot hold an empty optional.
// NaN never compares equal, not even to itself, so the test bodies look for it with std::isnan and
// not with ==.
constexpr double kNoNumber = std::numeric_limits<double>::quiet_NaN();
// Plays the same part in the int columns: a row holding it expects an empty optional, not this
// number.
constexpr int kNoInteger = std::numeric_limits<int>::min(); // no text below reads as this

} // namespace

// Qt Test keeps column values as metatypes, so Fraction has to be declared before addColumn and
// QFETCH use it, and outside any namespace.
Q_DECLARE_METATYPE(Fraction)

class TestSettingValues : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test pairs the slots by name: digits_data() fills the table, then digits() runs once for
    // each row. A renamed slot has to keep its partner's name plus _data.
    void digits_data();
    void digits();
    void limits_data();
    void limits();
    void numberTextReadsBack_data();
    void numberTextReadsBack();
    void decimals_data();
    void decimals();
    void decimalTextReadsBack_data();
    void decimalTextReadsBack();
    void colors_data();
    void colors();
    void malformedColors_data();
    void malformedColors();
};

// The strict reading: ASCII digits with optional blanks around them. Signs, decimal points and
// inner blanks give no value, even where a number could be made out.
void TestSettingValues::digits_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");
    QTest::newRow("port") << "23" << 23;
    QTest::newRow("blanks around") << " 7300 " << 7300;
    QTest::newRow("leading zeros") << "0080" << 80;
    QTest::newRow("zero") << "0" << 0;
    // One more than the largest port number still parses, so parseDigits() makes no port check; a
    // caller that wants a port has to test the range itself.
    QTest::newRow("above 65535") << "65536" << 65536;
    QTest::newRow("largest int") << "2147483647" << std::numeric_limits<int>::max();
    // One more than the largest int. It must give no value, neither wrapping to a negative number
    // nor stopping at the maximum.
    QTest::newRow("beyond an int") << "2147483648" << kNoInteger;
    // Twenty digits, too large even for an unsigned 64-bit integer, so reading into a wider type
    // and then comparing would not be enough without an overflow check.
    QTest::newRow("far beyond") << "99999999999999999999" << kNoInteger;
    QTest::newRow("empty") << "" << kNoInteger;
    QTest::newRow("blank") << "  " << kNoInteger;
    QTest::newRow("negative") << "-23" << kNoInteger;
    QTest::newRow("plus sign") << "+23" << kNoInteger;
    QTest::newRow("trailing letters") << "23a" << kNoInteger;
    QTest::newRow("decimal") << "23.0" << kNoInteger;
    QTest::newRow("inner blank") << "2 3" << kNoInteger;
    QTest::newRow("word") << "telnet" << kNoInteger;
    // Unicode counts these as decimal digits, so a check built on QChar::isDigit() would let them
    // through; only 0 to 9 may pass.
    QTest::newRow("arabic-indic digits") << QString::fromUtf8("\xd9\xa2\xd9\xa3") << kNoInteger;
}

void TestSettingValues::digits()
{
    QFETCH(QString, text);
    QFETCH(int, value);
    const std::optional<int> parsed = settingvalues::parseDigits(text);
    // The marker is tested first because such a row has no number to compare with; the optional
    // itself has to be empty.
    if (value == kNoInteger)
        QVERIFY(!parsed);
    else
        QCOMPARE(parsed, std::optional<int>(value));
}

// The lenient reading: the locale decides what point and comma mean, signs are allowed, and the
// Fraction argument says how a fractional part becomes an int.
void TestSettingValues::limits_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<Fraction>("fraction");
    QTest::addColumn<int>("value");
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QLocale german(QLocale::German, QLocale::Germany);
    QTest::newRow("digits") << english << "15" << Fraction::Truncated << 15;
    QTest::newRow("blanks around") << english << " 60 " << Fraction::Rounded << 60;
    QTest::newRow("fraction truncated") << english << "15.9" << Fraction::Truncated << 15;
    // Truncation drops the fraction, so -15.9 gives -15; rounding down would give -16.
    QTest::newRow("negative fraction truncated toward zero")
        << english << "-15.9" << Fraction::Truncated << -15;
    QTest::newRow("fraction rounded") << english << "15.6" << Fraction::Rounded << 16;
    // A tie goes to the even neighbour: 60.5 lies between 60 and 61 and gives 60, while 61.5 in
    // the next row gives 62. std::round() would give 61 here.
    QTest::newRow("half to even down") << english << "60.5" << Fraction::Rounded << 60;
    QTest::newRow("half to even up") << english << "61.5" << Fraction::Rounded << 62;
    QTest::newRow("negative") << english << "-5" << Fraction::Truncated << -5;
    QTest::newRow("beyond 16 bits is still a number") << english << "40000" << Fraction::Rounded << 40000;
    QTest::newRow("english grouping") << english << "1,000" << Fraction::Truncated << 1000;
    // The same characters mean different numbers by locale: the German comma makes this 15.9,
    // truncated to 15, while in the English row above the comma only groups digits.
    QTest::newRow("german decimal comma") << german << "15,9" << Fraction::Truncated << 15;
    // Here the point groups thousands. Read with English rules this text would be 1, so a locale
    // that is not passed through shows up in this row.
    QTest::newRow("german grouping") << german << "1.000" << Fraction::Truncated << 1000;
    QTest::newRow("largest int") << english << "2147483647" << Fraction::Truncated
                                 << std::numeric_limits<int>::max();
    // Converting a double outside the int range to int is undefined in C++, so the range has to be
    // checked before the conversion.
    QTest::newRow("beyond an int") << english << "3000000000" << Fraction::Truncated << kNoInteger;
    QTest::newRow("empty") << english << "" << Fraction::Truncated << kNoInteger;
    QTest::newRow("blank") << english << "   " << Fraction::Rounded << kNoInteger;
    QTest::newRow("letters inside") << english << "1x5" << Fraction::Truncated << kNoInteger;
    QTest::newRow("word") << english << "two" << Fraction::Rounded << kNoInteger;
    // Beyond the largest double, about 1.8e308. Infinity must not reach the rounding step.
    QTest::newRow("infinite") << english << "1e999" << Fraction::Rounded << kNoInteger;
    QTest::newRow("not a number") << english << "nan" << Fraction::Rounded << kNoInteger;
}

void TestSettingValues::limits()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, text);
    QFETCH(Fraction, fraction);
    QFETCH(int, value);
    // The locale comes from the row, so the result does not depend on the settings of the machine
    // running the test.
    const std::optional<int> parsed = settingvalues::parseLimit(text, LocaleInfo(locale), fraction);
    if (value == kNoInteger)
        QVERIFY(!parsed);
    else
        QCOMPARE(parsed, std::optional<int>(value));
}

void TestSettingValues::numberTextReadsBack_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << 0 << "0";
    QTest::newRow("age") << 15 << "15";
    QTest::newRow("negative") << -5 << "-5";
    QTest::newRow("port") << 41112 << "41112";
    QTest::newRow("largest int") << std::numeric_limits<int>::max() << "2147483647";
    QTest::newRow("no number") << kNoInteger << "";
}

// Checks both directions for each row: the number gives exactly this text, and the text gives the
// number back. The marker becomes an empty optional, which is written as an empty text.
void TestSettingValues::numberTextReadsBack()
{
    QFETCH(int, value);
    QFETCH(QString, text);
    const std::optional<int> number = value == kNoInteger ? std::nullopt : std::optional<int>(value);
    QCOMPARE(settingvalues::numberText(number), text);
    // A locale with the point as its grouping sign shows that the plain digits written by
    // numberText() also read back where English rules do not apply.
    const LocaleInfo locale(QLocale(QLocale::German, QLocale::Germany));
    QCOMPARE(settingvalues::parseLimit(text, locale, Fraction::Truncated), number);
    // parseDigits() refuses a sign, so -5 is left out. The marker is negative too, which also
    // leaves out the row with the empty text.
    if (value >= 0)
        QCOMPARE(settingvalues::parseDigits(text), number);
}

// parseDecimal() takes no locale: the point is the decimal sign everywhere, and "0,25" gives no
// value instead of 0.25 or 25.
void TestSettingValues::decimals_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    QTest::newRow("digits") << "60" << 60.0;
    QTest::newRow("blanks around") << " 60 " << 60.0;
    QTest::newRow("fraction") << "0.25" << 0.25;
    QTest::newRow("negative") << "-5" << -5.0;
    QTest::newRow("empty") << "" << kNoNumber;
    QTest::newRow("word") << "sixty" << kNoNumber;
    // The whole text has to be a number; a valid start such as the 60 here is not taken on its
    // own.
    QTest::newRow("with unit") << "60 kHz" << kNoNumber;
    QTest::newRow("decimal comma") << "0,25" << kNoNumber;
    QTest::newRow("infinite") << "1e999" << kNoNumber;
    QTest::newRow("not a number") << "nan" << kNoNumber;
}

void TestSettingValues::decimals()
{
    QFETCH(QString, text);
    QFETCH(double, value);
    const std::optional<double> parsed = settingvalues::parseDecimal(text);
    // Comparing with kNoNumber by == would be false for every row and send the rows without a
    // value to the wrong branch.
    if (std::isnan(value))
        QVERIFY(!parsed);
    else
        QCOMPARE(parsed, std::optional<double>(value));
}

void TestSettingValues::decimalTextReadsBack_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("whole") << 60.0 << "60";
    QTest::newRow("fraction") << 0.25 << "0.25";
    // The sum is not the double nearest to 0.3, and telling the two apart takes 17 significant
    // digits. A shorter text would read back as another value.
    QTest::newRow("binary noise kept") << 0.1 + 0.2 << "0.30000000000000004";
    // Six significant digits, the default of QString::number(), would give 1.23457e+11 and lose
    // the rest of the number.
    QTest::newRow("twelve digits") << 123456789012.0 << "123456789012";
    QTest::newRow("no number") << kNoNumber << "";
}

void TestSettingValues::decimalTextReadsBack()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    const std::optional<double> number = std::isnan(value) ? std::nullopt : std::optional<double>(value);
    QCOMPARE(settingvalues::decimalText(number), text);
    QCOMPARE(settingvalues::parseDecimal(text), number);
}

// A color is stored as one decimal number with red in the lowest byte: red + 256 * green + 65536 *
// blue. That is the reverse of the usual RRGGBB order, so 255 is red and 16711680 is blue.
void TestSettingValues::colors_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("red");
    QTest::addColumn<int>("green");
    QTest::addColumn<int>("blue");
    QTest::newRow("black") << "0" << 0 << 0 << 0;
    QTest::newRow("red") << "255" << 255 << 0 << 0;
    QTest::newRow("green") << "65280" << 0 << 255 << 0;
    QTest::newRow("blue") << "16711680" << 0 << 0 << 255;
    QTest::newRow("white") << "16777215" << 255 << 255 << 255;
    QTest::newRow("dark green") << "32768" << 0 << 128 << 0;
    QTest::newRow("magenta") << "16711935" << 255 << 0 << 255;
    // 1 + 2 * 256 + 3 * 65536 = 197121. Three different parts reveal any two that are swapped,
    // which white or black cannot.
    QTest::newRow("one two three") << "197121" << 1 << 2 << 3;
}

void TestSettingValues::colors()
{
    QFETCH(QString, text);
    QFETCH(int, red);
    QFETCH(int, green);
    QFETCH(int, blue);
    const RgbColor color{red, green, blue};
    QCOMPARE(settingvalues::parseColor(text), std::optional<RgbColor>(color));
    QCOMPARE(settingvalues::colorText(color), text);
    // Blanks around the number are accepted when reading, though colorText() writes none.
    QCOMPARE(settingvalues::parseColor(QStringLiteral(" %1 ").arg(text)), std::optional<RgbColor>(color));
}

void TestSettingValues::malformedColors_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << "";
    QTest::newRow("negative") << "-1";
    // 16777216 is 256 * 65536, the first number that no longer fits into three bytes; it must be
    // refused and not wrap to black.
    QTest::newRow("beyond white") << "16777216";
    QTest::newRow("beyond an int") << "99999999999";
    QTest::newRow("name") << "red";
    QTest::newRow("hex") << "#ff0000";
    // Refused although its value would be a valid red: a color is whole digits only.
    QTest::newRow("fraction") << "255.0";
}

void TestSettingValues::malformedColors()
{
    QFETCH(QString, text);
    QVERIFY(!settingvalues::parseColor(text));
}

// Runs the tests under a QCoreApplication, so no display is needed. The moc file is included below
// because the class with Q_OBJECT is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestSettingValues)
#include "tst_settingvalues.moc"
