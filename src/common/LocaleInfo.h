#pragma once

#include <QChar>
#include <QDate>
#include <QLocale>
#include <QString>

#include <optional>

namespace tallyburn {

// The user's number and date conventions. Clusters and IRC send numbers with "." as the
// decimal and "," as the thousands separator; the grid, the web page and the parsers show
// and read them in the user's notation. The locale is a constructor argument so that tests
// can run several locales side by side; the program passes QLocale::system().
class LocaleInfo {
public:
    explicit LocaleInfo(QLocale locale = QLocale::system());

    const QLocale& locale() const { return m_locale; }

    // Reads the first character of the locale's thousands and decimal separators again.
    // The constructor has already done so once.
    void loadSeparators();
    QChar thousandsSeparator() const { return m_thousands; }
    QChar decimalSeparator() const { return m_decimal; }

    // A network number ("14,025.5") in the user's separators: unchanged for a "." decimal
    // and "," thousands user, otherwise each "," and "." swapped character by character.
    QString localizeNumber(const QString& text) const;

    // A number text in the user's notation as a value, thousands separators ignored
    // wherever they stand ("14,025.0" for en_US, "14.025,0" for de_DE). Empty when the
    // text is no finite number.
    std::optional<double> parseUserNumber(const QString& text) const;

    // The locale's own short-date pattern, as the locale gives it (may carry a two-digit year).
    QString shortDateFormat() const;

    // The pattern spot dates are written and read with: the short-date pattern with its
    // year widened to four digits, so that a written date reads back as the same day.
    // Falls back to "yyyy-MM-dd" for a locale whose short pattern cannot do that.
    QString spotDatePattern() const { return m_spotDatePattern; }
    QString formatSpotDate(const QDate& date) const;
    // Invalid when the text is not a date in the spot date pattern.
    QDate parseSpotDate(const QString& text) const;

private:
    QString buildSpotDatePattern() const;

    QLocale m_locale;
    QChar m_thousands;
    QChar m_decimal;
    QString m_spotDatePattern;
};

} // namespace tallyburn
