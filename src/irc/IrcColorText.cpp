/*
 * Splits chat text into coloured runs in one pass, collecting characters until a colour code
 * closes the run, and finds whom a line comes from. The functions keep no state between calls, so
 * a colour does not carry over to the next text.
 */
#include "irc/IrcColorText.h"

#include <array>

namespace tallyburn {

RgbColor ircColorValue(int number)
{
    static constexpr std::array<RgbColor, 16> colors{{
        {255, 255, 255},
        {0, 0, 0},
        {0, 0, 128},
        {0, 128, 0},
        {255, 0, 0},
        {128, 128, 0},
        {128, 0, 128},
        {255, 192, 0},
        {255, 255, 0},
        {0, 255, 0},
        {0, 192, 192},
        {0, 255, 255},
        {0, 0, 255},
        {255, 192, 192},
        {128, 128, 128},
        {192, 192, 192},
    }};
    return number >= 0 && number < int(colors.size()) ? colors[size_t(number)] : RgbColor{};
}

namespace {

// An index past the end counts as no digit, so a code may end the text.
bool isDigit(QStringView text, qsizetype i)
{
    return i < text.size() && text[i] >= u'0' && text[i] <= u'9';
}

} // namespace

std::vector<ColoredRun> ircColoredRuns(QStringView text, RgbColor defaultColor)
{
    std::vector<ColoredRun> runs;
    RgbColor current = defaultColor;
    QString collected;
    // Must run before current changes, because the run takes the colour that holds at that moment.
    const auto flush = [&] {
        if (!collected.isEmpty())
            runs.push_back(ColoredRun{collected, current});
        collected.clear();
    };
    qsizetype i = 0;
    while (i < text.size()) {
        if (text[i] != u'\x03') {
            collected += text[i++];
            continue;
        }
        flush();
        ++i;
        if (!isDigit(text, i)) {
            current = defaultColor;
            continue;
        }
        // At most two digits are taken: after character 3, "041" selects colour 4 and leaves "1"
        // as text.
        int number = text[i++].unicode() - u'0';
        if (isDigit(text, i))
            number = number * 10 + (text[i++].unicode() - u'0');
        if (i < text.size() && text[i] == u',') {
            ++i;
            if (isDigit(text, i))
                ++i;
            if (isDigit(text, i))
                ++i;
        }
        current = ircColorValue(number);
    }
    flush();
    return runs;
}

std::optional<QString> chatPartnerOfLine(QStringView line)
{
    if (!line.startsWith(u'<'))
        return std::nullopt;
    const qsizetype close = line.indexOf(u'>');
    if (close < 0)
        return std::nullopt;
    // close is at least 1 here, so the length cannot be negative; "<>" gives an empty name, not
    // nullopt.
    const QStringView sender = line.sliced(1, close - 1);
    const qsizetype colon = sender.indexOf(u':');
    return (colon < 0 ? sender : sender.left(colon)).toString();
}

} // namespace tallyburn
