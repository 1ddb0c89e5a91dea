/*
 * Checks LocaleInfo under named locales: the separators it picks, the rewriting of numbers into a
 * locale's notation, the reading of typed numbers, and the pattern for spot dates. QTest pairs the
 * slots by name: a slot ending in _data fills a table, and its partner runs once per row and
 * fetches the columns by name. The later tests chain calls, so a number goes through
 * localizeNumber into parseUserNumber, and a day through formatSpotDate into three readers. Rows
 * share no state, as each builds its own LocaleInfo.
 */
#include "common/DateText.h"
#include "common/LocaleInfo.h"

#include <QTest>

#include <optional>

using namespace tallyburn;

// Locales are named explicitly so that every case runs the same whatever the machine's own.
class TestLocaleInfo : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void separatorsAreFirstCharacters_data();
    void separatorsAreFirstCharacters();
    void localizeNumberSwapsSeparators_data();
    void localizeNumberSwapsSeparators();
    void parseUserNumberIgnoresThousands_data();
    void parseUserNumberIgnoresThousands();
    void networkNumberSurvivesLocalizeAndParse_data();
    void networkNumberSurvivesLocalizeAndParse();
    void spotDatePatternHasFourDigitYear_data();
    void spotDatePatternHasFourDigitYear();
    void spotDateReadsBackAsSameDay_data();
    void spotDateReadsBackAsSameDay();
};

void TestLocaleInfo::separatorsAreFirstCharacters_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QChar>("thousands");
    QTest::addColumn<QChar>("decimal");
    QTest::newRow("C") << "C" << QChar(u',') << QChar(u'.');
    QTest::newRow("en_US") << "en_US" << QChar(u',') << QChar(u'.');
    QTest::newRow("de_DE") << "de_DE" << QChar(u'.') << QChar(u',');
    // French groups digits with U+202F, the narrow no-break space. An ordinary blank would look
    // much the same here but would not compare equal.
    QTest::newRow("fr_FR narrow blank") << "fr_FR" << QChar(0x202F) << QChar(u',');
}

void TestLocaleInfo::separatorsAreFirstCharacters()
{
    QFETCH(QString, locale);
    QFETCH(QChar, thousands);
    QFETCH(QChar, decimal);
    // The braces keep this a variable. With round brackets in their place the line would declare a
    // function named info that takes a QLocale.
    const LocaleInfo info{QLocale(locale)};
    QCOMPARE(info.thousandsSeparator(), thousands);
    QCOMPARE(info.decimalSeparator(), decimal);
}

void TestLocaleInfo::localizeNumberSwapsSeparators_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("localized");
    QTest::newRow("C unchanged") << "C"
                                 << "14,025.5"
                                 << "14,025.5";
    // Text without a thousands separator gains none: localizeNumber exchanges the separators it
    // finds and does not regroup the digits.
    QTest::newRow("en_US unchanged") << "en_US"
                                     << "14025.5"
                                     << "14025.5";
    // Both separators have to trade places in one pass. Replaced one after the other, 14,025.5
    // would first become 14.025.5 and then 14,025,5.
    QTest::newRow("de_DE swapped, not chained") << "de_DE"
                                                << "14,025.5"
                                                << "14.025,5";
    QTest::newRow("de_DE decimal only") << "de_DE"
                                        << "7025.9"
                                        << "7025,9";
    QTest::newRow("fr_FR") << "fr_FR"
                           << "14,025.5" << QStringLiteral(u"14\u202F025,5");
    // Text that holds neither separator passes through as it is, letters included.
    QTest::newRow("de_DE no separators") << "de_DE"
                                         << "1432Z"
                                         << "1432Z";
}

void TestLocaleInfo::localizeNumberSwapsSeparators()
{
    QFETCH(QString, locale);
    QFETCH(QString, text);
    QFETCH(QString, localized);
    QCOMPARE(LocaleInfo(QLocale(locale)).localizeNumber(text), localized);
}

void TestLocaleInfo::parseUserNumberIgnoresThousands_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("text");
    // An empty optional marks text that must be refused, which keeps a refusal apart from a real
    // value of zero.
    QTest::addColumn<std::optional<double>>("value");
    using V = std::optional<double>;
    QTest::newRow("en_US grouped") << "en_US"
                                   << "14,025.0" << V(14025.0);
    // The length of the groups is not checked. Thousands separators are dropped wherever they
    // stand, so 1,40,25.5 reads as 14025.5.
    QTest::newRow("en_US misplaced group") << "en_US"
                                           << "1,40,25.5" << V(14025.5);
    QTest::newRow("de_DE grouped") << "de_DE"
                                   << "14.025,0" << V(14025.0);
    QTest::newRow("de_DE plain") << "de_DE"
                                 << "7,5" << V(7.5);
    QTest::newRow("C grouped") << "C"
                               << "3,505.25" << V(3505.25);
    // The blank here is the ordinary one from the keyboard, not the U+202F that French notation
    // uses. It has to count as grouping too.
    QTest::newRow("fr_FR typed blank") << "fr_FR"
                                       << "14 025,5" << V(14025.5);
    QTest::newRow("surrounding blanks") << "en_US"
                                        << "  1,840.0 " << V(1840.0);
    QTest::newRow("en_US plain") << "en_US"
                                 << "14025.3" << V(14025.3);
    QTest::newRow("en_US many digits") << "en_US"
                                       << "14025.123456789012" << V(14025.123456789012);
    QTest::newRow("en_US below one") << "en_US"
                                     << "0.5" << V(0.5);
    // The point groups digits under de_DE even when no comma follows, so this is fourteen thousand
    // and twenty-five, not fourteen and a fraction.
    QTest::newRow("de_DE plain point is grouping") << "de_DE"
                                                   << "14.025" << V(14025.0);
    QTest::newRow("de_DE plain whole") << "de_DE"
                                       << "18068" << V(18068.0);
    QTest::newRow("empty") << "en_US"
                           << "" << V();
    QTest::newRow("word") << "de_DE"
                          << "abc" << V();
    // Under en_US the point is the decimal separator and is not dropped, so a second one leaves no
    // readable number.
    QTest::newRow("two decimals") << "en_US"
                                  << "14.025.5" << V();
    QTest::newRow("not a number") << "C"
                                  << "nan" << V();
    // 1e999 is beyond the largest double, about 1.8e308. It must be refused and not come back as
    // infinity.
    QTest::newRow("infinite") << "C"
                              << "1e999" << V();
}

void TestLocaleInfo::parseUserNumberIgnoresThousands()
{
    QFETCH(QString, locale);
    QFETCH(QString, text);
    QFETCH(std::optional<double>, value);
    QCOMPARE(LocaleInfo(QLocale(locale)).parseUserNumber(text), value);
}

void TestLocaleInfo::networkNumberSurvivesLocalizeAndParse_data()
{
    QTest::addColumn<QString>("locale");
    QTest::newRow("C") << "C";
    QTest::newRow("en_US") << "en_US";
    QTest::newRow("de_DE") << "de_DE";
    QTest::newRow("fr_FR") << "fr_FR";
}

void TestLocaleInfo::networkNumberSurvivesLocalizeAndParse()
{
    // The cluster parser's road: network text, into the user's notation, then a value.
    QFETCH(QString, locale);
    const LocaleInfo info{QLocale(locale)};
    // Under de_DE the text in between is 14.025,5. Under fr_FR it holds U+202F, so this is where
    // the parser has to drop the narrow blank as well as the typed one.
    QCOMPARE(info.parseUserNumber(info.localizeNumber(QStringLiteral("14,025.5"))),
             std::optional<double>(14025.5));
    // With no grouping only the decimal separator changes, for example to 1840,0 under de_DE.
    QCOMPARE(info.parseUserNumber(info.localizeNumber(QStringLiteral("1840.0"))),
             std::optional<double>(1840.0));
}

void TestLocaleInfo::spotDatePatternHasFourDigitYear_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("shortFormat");
    QTest::addColumn<QString>("spotPattern");
    QTest::newRow("C") << "C"
                       << "d MMM yyyy"
                       << "d MMM yyyy";
    // Only the year part grows, from yy to yyyy. The order of the parts, their separators and the
    // one-digit month and day stay as the locale has them.
    QTest::newRow("en_US two-digit year widened") << "en_US"
                                                  << "M/d/yy"
                                                  << "M/d/yyyy";
    QTest::newRow("de_DE two-digit year widened") << "de_DE"
                                                  << "dd.MM.yy"
                                                  << "dd.MM.yyyy";
    // Quoted text in a Qt date format is literal. The quotes must survive the widening, or the
    // letter inside would no longer be marked as text.
    QTest::newRow("bg_BG quoted literal kept") << "bg_BG"
                                               << "d.MM.yy 'г'."
                                               << "d.MM.yyyy 'г'.";
}

void TestLocaleInfo::spotDatePatternHasFourDigitYear()
{
    QFETCH(QString, locale);
    QFETCH(QString, shortFormat);
    QFETCH(QString, spotPattern);
    const LocaleInfo info{QLocale(locale)};
    // The locale's own format is compared first, so a change in Qt's locale data shows up here and
    // is not mistaken for an error in the widening.
    QCOMPARE(info.shortDateFormat(), shortFormat);
    QCOMPARE(info.spotDatePattern(), spotPattern);
}

void TestLocaleInfo::spotDateReadsBackAsSameDay_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QDate>("day");
    // Five locales times four days give 20 rows. 1999 and 2099 both end in 99, so with a two-digit
    // year at least one of them would read back in the wrong century.
    for (const char* name : {"C", "en_US", "de_DE", "ko_KR", "bg_BG"}) {
        // a day that tells day from month, one at the end of the year, one of another century
        for (const QDate day :
             {QDate(2004, 3, 5), QDate(2026, 12, 31), QDate(2099, 1, 9), QDate(1999, 11, 30)})
            QTest::addRow("%s %s", name, qPrintable(day.toString(Qt::ISODate)))
                << QString::fromLatin1(name) << day;
    }
}

void TestLocaleInfo::spotDateReadsBackAsSameDay()
{
    QFETCH(QString, locale);
    QFETCH(QDate, day);
    const LocaleInfo info{QLocale(locale)};
    const QString text = info.formatSpotDate(day);
    // Three readers must agree on the same text: the spot date parser, the yes-or-no check, and
    // parseDateText, which accepts local notes as well.
    QCOMPARE(info.parseSpotDate(text), day);
    QVERIFY2(isValidDate(text, info), qPrintable(text));
    QCOMPARE(parseDateText(text, info), day);
}

// The guiless main sets up a QCoreApplication, so no display is needed. The moc file is included
// below because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestLocaleInfo)
#include "tst_localeinfo.moc"
