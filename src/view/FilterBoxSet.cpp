/*
 * Builds the three fixed sets of check boxes, for bands, modes and spotter areas, and turns a box
 * number into the filter text that box stands for. filterBoxSet() constructs the sets once and
 * hands out references to them, and condition() then works from such a set. The box number ties
 * the parts together: labels and explanations are indexed by it, layoutOrder and the button lists
 * hold it, and settingsKey() appends it to the prefix. Renumbering a box would therefore attach
 * its stored setting to another label, so a new box goes at the end of the labels.
 */
#include "view/FilterBoxSet.h"

namespace tallyburn {

namespace {

QStringList strings(std::initializer_list<const char*> texts)
{
    QStringList list;
    for (const char* t : texts)
        list << QString::fromLatin1(t);
    return list;
}

// The initializer follows the member order of FilterBoxSet. Explanations and buttons start empty
// because they are built below from the labels and boxCount().
FilterBoxSet makeBandSet()
{
    // 60m came after the settings BandFilter0..16 were in use: it takes the next number, so
    // every stored box keeps its band, and is only laid out in its place by frequency.
    FilterBoxSet set{FilterKind::Band,
                     QStringLiteral("Tallyburn Band Filter"),
                     QStringLiteral("bandCheck"),
                     QStringLiteral("bandLabel"),
                     QStringLiteral("BandFilter"),
                     QStringLiteral("Band"),
                     strings({"?", "160m", "80m", "40m", "30m", "20m", "17m", "15m", "12m", "10m", "6m", "2m",
                              "1.25m", "70cm", "33cm", "23cm", "12cm", "60m"}),
                     {},
                     {1, 2, 17, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 0},
                     {}};
    // This must be the first text appended, so that it lands at box 0; the loop then starts at 1
    // and each text keeps the index of its label.
    set.explanations << QStringLiteral("check to show spots whose band is unknown");
    for (int box = 1; box < set.boxCount(); ++box) {
        // The 80m box has always read with two spaces.
        const QString gap = box == 2 ? QStringLiteral("  ") : QStringLiteral(" ");
        set.explanations << QStringLiteral("check to show") + gap + set.labels[box]
                                + QStringLiteral(" spots");
    }
    auto button = [](const char* name, const char* caption, const char* explanation, std::vector<int> boxes,
                     bool clears = false) {
        return FilterGroupButton{QString::fromLatin1(name), QString::fromLatin1(caption),
                                 QString::fromLatin1(explanation), clears, std::move(boxes)};
    };
    // Holds 0 to 17, so the All button also checks box 0, the unknown band.
    std::vector<int> all(static_cast<size_t>(set.boxCount()));
    for (int i = 0; i < set.boxCount(); ++i)
        all[static_cast<size_t>(i)] = i;
    // The lists hold box numbers, not places in the row: {2, 17, 3} is 80m, 60m and 40m.
    set.buttons = {
        button("noBandButton", "None", "click to show spots on no bands", {}, true),
        button("topBandButton", "Top", "click to show 160m spots", {1}),
        button("lowBandButton", "Low", "click to show 80m, 60m, and 40m spots", {2, 17, 3}),
        button("triBandButton", "Tri", "click to show  20m, 15m, and 10m spots", {5, 7, 9}),
        button("warcBandButton", "Warc", "click to show  30m, 17m, and 12m spots", {4, 6, 8}),
        button("vhfBandButton", "VHF", "click to show  6m, 2m, and 1.25m spots", {10, 11, 12}),
        button("uhfBandButton", "UHF", "click to show 70cm, 33cm, and 23cm spots", {13, 14, 15}),
        button("microBandButton", "Micro", "click to show 12cm spots", {16}),
        button("allBandButton", "All", "click to show spots on all bands", all),
    };
    return set;
}

FilterBoxSet makeModeSet()
{
    FilterBoxSet set{FilterKind::Mode,
                     QStringLiteral("Tallyburn Mode Filter"),
                     QStringLiteral("modeCheck"),
                     QStringLiteral("modeLabel"),
                     QStringLiteral("ModeFilter"),
                     QStringLiteral("Mode"),
                     strings({"?", "SSB", "AM", "FM", "CW", "RTTY", "PSK", "MFSK", "HELL", "SSTV"}),
                     {},
                     {1, 2, 3, 4, 5, 6, 7, 8, 9, 0},
                     {}};
    // One empty text for each box keeps explanations as long as labels, so it can be indexed by
    // any box number.
    for (int box = 0; box < set.boxCount(); ++box)
        set.explanations << QString();
    // The size must equal the number of mode labels above, or All would miss a box or name one
    // that does not exist.
    std::vector<int> all(10);
    for (int i = 0; i < 10; ++i)
        all[static_cast<size_t>(i)] = i;
    set.buttons = {
        FilterGroupButton{QStringLiteral("noModeButton"), QStringLiteral("None"), QString(), true, {}},
        FilterGroupButton{QStringLiteral("allModeButton"), QStringLiteral("All"), QString(), false, all},
    };
    return set;
}

// The order of these labels must match the field list in originBoxField(), since both are indexed
// by the same box number.
FilterBoxSet makeOriginSet()
{
    FilterBoxSet set{
        FilterKind::Origin,
        QStringLiteral("Tallyburn Origin Filter"),
        QStringLiteral("originCheck"),
        QStringLiteral("originLabel"),
        QStringLiteral("OriginFilter"),
        QStringLiteral("Origin"),
        strings({"?", "NA-E", "NA-M", "NA-W", "SA", "EU", "AF", "AS", "OC"}),
        strings({"check to show spots from unknown locations",
                 "check to show spots from the North American East",
                 "check to show spots from the North American Midwest",
                 "check to show spots from the North American West", "check to show spots from South America",
                 "check to show spots from Europe", "check to show spots from Africa",
                 "check to show spots from Asia", "check to show spots from Oceania"}),
        {1, 2, 3, 4, 5, 6, 7, 8, 0},
        {}};
    std::vector<int> all(9);
    for (int i = 0; i < 9; ++i)
        all[static_cast<size_t>(i)] = i;
    set.buttons = {
        FilterGroupButton{QStringLiteral("noAreaButton"),
                          QStringLiteral("None"),
                          QStringLiteral("click to show spots from no locations"),
                          true,
                          {}},
        FilterGroupButton{QStringLiteral("allAreaButton"), QStringLiteral("All"),
                          QStringLiteral("click to show spots from all locations"), false, all},
    };
    return set;
}

} // namespace

QString originBoxField(int box)
{
    static const char* const fields[] = {"UN", "NAE", "NAM", "NAW", "SA", "EU", "AF", "AS", "OC"};
    // The bound is the length of the field list; any other number gives a null string.
    if (box < 0 || box >= 9)
        return QString();
    return QString::fromLatin1(fields[box]);
}

// The label goes between the quotes as it stands, so box 5 of the band set gives (Band = '20m')
// and box 0 gives (Band = '?'). A label with a quote in it would need that quote doubled for the
// expression parser. Origin boxes take their field from originBoxField() instead: the label NA-E
// could not serve, because a hyphen is not part of a word there.
QString FilterBoxSet::condition(int box) const
{
    if (box < 0 || box >= boxCount())
        return QString();
    switch (kind) {
    case FilterKind::Band:
        return QStringLiteral("(Band = '") + labels[box] + QStringLiteral("')");
    case FilterKind::Mode:
        return QStringLiteral("(Mode = '") + labels[box] + QStringLiteral("')");
    case FilterKind::Origin:
        return u'(' + originBoxField(box) + QStringLiteral(" = 'Y')");
    }
    return QString();
}

const FilterBoxSet& filterBoxSet(FilterKind kind)
{
    // All three sets are built on the first call, whichever kind is asked for, and live until the
    // program ends, so callers may keep the reference.
    static const FilterBoxSet band = makeBandSet();
    static const FilterBoxSet mode = makeModeSet();
    static const FilterBoxSet origin = makeOriginSet();
    switch (kind) {
    case FilterKind::Band:
        return band;
    case FilterKind::Mode:
        return mode;
    case FilterKind::Origin:
        break;
    }
    return origin;
}

} // namespace tallyburn
