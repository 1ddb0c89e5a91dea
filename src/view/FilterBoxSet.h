#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace tallyburn {

// The three filter windows: bands, modes and spotter areas.
enum class FilterKind { Band, Mode, Origin };
inline constexpr int FilterKindCount = 3;

struct FilterGroupButton {
    QString objectName;     // e.g. "triBandButton"
    QString caption;        // e.g. "Tri"
    QString explanation;    // tool tip; empty where the window gives none
    bool clearsAll = false; // "None": clears every box; the others only check boxes
    std::vector<int> boxes; // boxes it checks
};

// Everything a filter window and the filter builder need to know about one row of check
// boxes: names, labels, explanations, the condition each box stands for and the settings
// key that keeps it.
struct FilterBoxSet {
    FilterKind kind;
    QString windowTitle;          // "Tallyburn Band Filter"
    QString boxName;              // object name the check boxes share, "bandCheck"
    QString labelName;            // object name their labels share, "bandLabel"
    QString settingsPrefix;       // "BandFilter" + box number, section Spot
    QString word;                 // "Band": named in the filter caption while a box is clear
    QStringList labels;           // by box number
    QStringList explanations;     // by box number; empty texts where the window gives none
    std::vector<int> layoutOrder; // box numbers from left to right ("?" last)
    std::vector<FilterGroupButton> buttons;

    int boxCount() const { return static_cast<int>(labels.size()); }
    // The condition a checked box adds, before the whole expression is upper-cased:
    // "(Band = '20m')", "(Mode = 'CW')", "(NAE = 'Y')".
    QString condition(int box) const;
    QString settingsKey(int box) const { return settingsPrefix + QString::number(box); }
};

const FilterBoxSet& filterBoxSet(FilterKind kind);

// The area field an origin box selects by: UN for box 0, then NAE, NAM, NAW, SA, EU, AF,
// AS, OC.
QString originBoxField(int box);

} // namespace tallyburn
