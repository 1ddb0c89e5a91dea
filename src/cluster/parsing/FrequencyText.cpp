/*
 * Turns a node's frequency token into display text by working on its characters: check the digits,
 * round to one decimal with a manual carry, group the integer part, then parse the finished text
 * back into a number.
 */
#include "cluster/parsing/FrequencyText.h"

#include "common/LocaleInfo.h"

namespace tallyburn {

namespace {
bool isDigit(QChar ch)
{
    // QChar::isDigit would also accept non-ASCII digits, which the character arithmetic of the
    // carry cannot handle.
    return ch >= u'0' && ch <= u'9';
}
} // namespace

std::optional<FrequencyText> formatSpotFrequency(QStringView token, const LocaleInfo& locale)
{
    const qsizetype point = token.indexOf(u'.');
    QStringView whole = point < 0 ? token : token.first(point);
    const QStringView fraction = point < 0 ? QStringView() : token.sliced(point + 1);
    if (whole.isEmpty() && fraction.isEmpty())
        return std::nullopt;
    for (const QChar ch : whole) {
        if (!isDigit(ch))
            return std::nullopt;
    }
    // A second point lands in the fraction and is refused here, so "1.2.3" gives nothing.
    for (const QChar ch : fraction) {
        if (!isDigit(ch))
            return std::nullopt;
    }
    while (!whole.isEmpty() && whole.front() == u'0')
        whole = whole.sliced(1);

    // Digits of the value times ten, rounded half up on the second decimal.
    QString tenths = whole.toString();
    tenths += fraction.isEmpty() ? QChar(u'0') : fraction.front();
    // The second decimal alone decides: 14025.049 stays at 14025.0.
    if (fraction.size() >= 2 && fraction[1] >= u'5') {
        qsizetype i = tenths.size() - 1;
        while (i >= 0 && tenths[i] == u'9') {
            tenths[i] = u'0';
            --i;
        }
        // Every digit was a 9, so the number grows by one: "9999.96" goes from "99999" to "00000"
        // to "100000", shown as 10000.0 plus grouping.
        if (i < 0)
            tenths.prepend(u'1');
        else
            tenths[i] = QChar(tenths[i].unicode() + 1);
    }
    const QStringView integerDigits = QStringView(tenths).first(tenths.size() - 1);
    const QChar decimalDigit = tenths.back();

    QString text;
    text.reserve(integerDigits.size() + integerDigits.size() / 3 + 2);
    for (qsizetype i = 0; i < integerDigits.size(); ++i) {
        // Counting from the right puts a separator before each full group of three, never in
        // front.
        if (i > 0 && (integerDigits.size() - i) % 3 == 0)
            text += locale.thousandsSeparator();
        text += integerDigits[i];
    }
    text += locale.decimalSeparator();
    text += decimalDigit;

    // The value the lookups see is the one the text shows, read back in the user's notation.
    const std::optional<double> value = locale.parseUserNumber(text);
    if (!value)
        return std::nullopt;
    return FrequencyText{text, *value};
}

} // namespace tallyburn
