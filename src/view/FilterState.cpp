/*
 * Turns the check boxes of the three filter kinds and one main filter into a single expression
 * text and a caption. Box states pass through buildPart() into one stored part per kind, and
 * combinedExpression() and caption() read those stored parts, not the boxes. After setChecked(),
 * pressGroupButton() or loadSettings() a rebuild() or rebuildAll() is therefore needed before the
 * new state shows. The main filter factories pair an expression with the label that caption()
 * prints, and applyMain() stores such a pair.
 */
#include "view/FilterState.h"

#include <QLocale>

#include <cmath>

namespace tallyburn {

namespace {

// This order also fixes the order of the words in the caption and of the values that
// settingsValues() returns.
constexpr FilterKind allKinds[] = {FilterKind::Band, FilterKind::Mode, FilterKind::Origin};

} // namespace

FilterState::FilterState()
{
    // The number of boxes is set here and does not change later; setChecked() ignores a box beyond
    // it, so this has to come before boxes are set or loaded.
    for (FilterKind kind : allKinds)
        m_boxes[index(kind)].assign(static_cast<size_t>(filterBoxSet(kind).boxCount()), true);
    rebuildAll();
    m_main = noMainFilter();
}

bool FilterState::isChecked(FilterKind kind, int box) const
{
    const auto& boxes = m_boxes[index(kind)];
    return box >= 0 && box < static_cast<int>(boxes.size()) && boxes[static_cast<size_t>(box)];
}

void FilterState::setChecked(FilterKind kind, int box, bool checked)
{
    auto& boxes = m_boxes[index(kind)];
    if (box >= 0 && box < static_cast<int>(boxes.size()))
        boxes[static_cast<size_t>(box)] = checked;
}

void FilterState::pressGroupButton(FilterKind kind, int button)
{
    const auto& buttons = filterBoxSet(kind).buttons;
    if (button < 0 || button >= static_cast<int>(buttons.size()))
        return;
    const FilterGroupButton& b = buttons[static_cast<size_t>(button)];
    // Clearing comes before the loop, so a button that clears and also lists boxes ends with just
    // its own boxes checked.
    if (b.clearsAll)
        m_boxes[index(kind)].assign(m_boxes[index(kind)].size(), false);
    for (int box : b.boxes)
        setChecked(kind, box, true);
}

// Joins the conditions of the checked boxes with OR. With conditions a, b and c and the first and
// last checked, the result is (A OR C), and the word is set because b is clear. With no box clear
// the result is TRUE rather than a long OR, which also lets through entries that no condition
// covers.
FilterState::Part FilterState::buildPart(FilterKind kind, const std::vector<bool>& boxes)
{
    const FilterBoxSet& set = filterBoxSet(kind);
    Part part;
    QString expression;
    bool anyChecked = false;
    bool anyClear = false;
    for (int box = 0; box < set.boxCount(); ++box) {
        // A list shorter than the set reads as clear for the boxes it lacks.
        const bool checked = box < static_cast<int>(boxes.size()) && boxes[static_cast<size_t>(box)];
        if (checked) {
            if (anyChecked)
                expression += QStringLiteral(" OR ");
            expression += set.condition(box);
            anyChecked = true;
        } else {
            anyClear = true;
            part.word = set.word;
        }
    }
    if (!anyClear)
        part.expression = QStringLiteral("TRUE");
    else if (anyChecked)
        part.expression = (u'(' + expression + u')').toUpper();
    else
        part.expression = QStringLiteral("FALSE");
    return part;
}

void FilterState::rebuild(FilterKind kind)
{
    m_parts[index(kind)] = buildPart(kind, m_boxes[index(kind)]);
}

void FilterState::rebuildAll()
{
    for (FilterKind kind : allKinds)
        rebuild(kind);
}

QString FilterState::applyMain(const MainFilter& main)
{
    m_main = main;
    return combinedExpression();
}

// The main filter needs its parentheses because AND binds tighter than OR: byNeed() has an OR at
// its top level, and without them the three parts would restrict just its second half. The parts
// are TRUE, FALSE or already in parentheses.
QString FilterState::combinedExpression() const
{
    QString text;
    if (!m_main.expression.isEmpty())
        text = u'(' + m_main.expression + QStringLiteral(") AND ");
    return text + part(FilterKind::Band).expression + QStringLiteral(" AND ")
           + part(FilterKind::Mode).expression + QStringLiteral(" AND ")
           + part(FilterKind::Origin).expression;
}

QString FilterState::caption() const
{
    QStringList words;
    for (FilterKind kind : allKinds)
        if (!part(kind).word.isEmpty())
            words << part(kind).word;
    QString text = words.join(QStringLiteral(" and "));
    if (m_main.label != QLatin1String("All")) {
        if (!text.isEmpty())
            text += QStringLiteral(" and ");
        text += u'[' + m_main.label + u']';
    }
    if (text.isEmpty())
        text = QStringLiteral("All");
    return QStringLiteral("Filter: ") + text;
}

FilterState::MainFilter FilterState::noMainFilter()
{
    return {QString(), QStringLiteral("All")};
}

FilterState::MainFilter FilterState::byNeed()
{
    return {QStringLiteral("((BandSought = 'Y') and (BandProgress = 'U')) or ((ModeSought = 'Y') and "
                           "(ModeProgress = 'U'))"),
            QStringLiteral("Needed")};
}

QString FilterState::quoted(const QString& text)
{
    QString doubled = text;
    doubled.replace(u'\'', QStringLiteral("''"));
    return u'\'' + doubled + u'\'';
}

FilterState::MainFilter FilterState::byCallsign(const QString& text)
{
    if (text.isEmpty())
        return noMainFilter();
    return {QStringLiteral("Callsign = ") + quoted(text), QStringLiteral("Call=") + text.toUpper()};
}

FilterState::MainFilter FilterState::byDxcc(const QString& text)
{
    if (text.isEmpty())
        return noMainFilter();
    return {QStringLiteral("DXCCPrefix = ") + quoted(text), QStringLiteral("DXCC=") + text.toUpper()};
}

QString FilterState::plainDecimal(double value)
{
    // Six decimals are far below any frequency resolution and hide binary noise such as
    // 14025.3 - 60 = 13965.299999999999.
    QString text = QLocale::c().toString(value, 'f', 6);
    text.remove(QLocale::c().groupSeparator());
    // Zeros are cut only behind a decimal point: 14000.000000 becomes 14000, not 14.
    if (text.contains(u'.')) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    // A tiny negative value such as -0.0000001 is written as -0.000000 and cut to -0.
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    return text;
}

// For 14025.3 and a range of 60 the expression is (Frequency > 13965.3) AND (Frequency < 14085.3).
// Infinity and NaN are turned away first, as their text is no number in the expression grammar.
std::optional<FilterState::MainFilter> FilterState::byFrequency(double kHz, double rangeKHz)
{
    if (!std::isfinite(rangeKHz) || !std::isfinite(kHz))
        return std::nullopt;
    return MainFilter{QStringLiteral("(Frequency > ") + plainDecimal(kHz - rangeKHz)
                          + QStringLiteral(") AND (Frequency < ") + plainDecimal(kHz + rangeKHz) + u')',
                      QStringLiteral("Freq=") + plainDecimal(kHz) + QStringLiteral(" +/- ")
                          + plainDecimal(rangeKHz)};
}

QList<QPair<QString, QString>> FilterState::settingsValues() const
{
    QList<QPair<QString, QString>> values;
    for (FilterKind kind : allKinds) {
        const FilterBoxSet& set = filterBoxSet(kind);
        for (int box = 0; box < set.boxCount(); ++box)
            values.append(
                {set.settingsKey(box), isChecked(kind, box) ? QStringLiteral("1") : QStringLiteral("0")});
    }
    return values;
}

void FilterState::loadSettings(const std::function<QString(const QString& key)>& read)
{
    for (FilterKind kind : allKinds) {
        const FilterBoxSet& set = filterBoxSet(kind);
        for (int box = 0; box < set.boxCount(); ++box)
            setChecked(kind, box, read(set.settingsKey(box)).trimmed() != QLatin1String("0"));
    }
}

} // namespace tallyburn
