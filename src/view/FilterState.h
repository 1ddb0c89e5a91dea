#pragma once

#include "view/FilterBoxSet.h"

#include <QList>
#include <QPair>
#include <QString>

#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace tallyburn {

// The filter of the spot grid, built from four independent parts: the main filter (Need,
// Call, DXCC, Freq, X) and the band, mode and origin filters of the three filter windows.
// Box states and the part built from them are kept apart on purpose: a part changes only
// when it is rebuilt, as the windows rebuild it after a click.
//
// This class only builds texts; the display model applies the combined expression.
class FilterState {
public:
    struct MainFilter {
        QString expression; // empty: no main filter
        QString label;      // "All", "Needed", "Call=QA1BC", ...
        friend bool operator==(const MainFilter&, const MainFilter&) = default;
    };
    struct Part {
        QString expression; // "TRUE", "FALSE" or the upper-cased OR of the checked boxes
        QString word;       // "Band" while a box is clear, else empty
        friend bool operator==(const Part&, const Part&) = default;
    };

    // Every box checked and every part built from that; no main filter.
    FilterState();

    bool isChecked(FilterKind kind, int box) const;
    void setChecked(FilterKind kind, int box, bool checked);
    const std::vector<bool>& boxes(FilterKind kind) const { return m_boxes[index(kind)]; }
    // A group button of that window (index into FilterBoxSet::buttons): "None" clears all,
    // the others check their boxes and leave the rest as they are. Boxes only; rebuild after.
    void pressGroupButton(FilterKind kind, int button);

    // The band, mode or origin part of the filter, built from that window's boxes.
    static Part buildPart(FilterKind kind, const std::vector<bool>& boxes);
    void rebuild(FilterKind kind);
    void rebuildAll();
    const Part& part(FilterKind kind) const { return m_parts[index(kind)]; }

    // Keeps the main filter and returns the combined expression.
    QString applyMain(const MainFilter& main);
    const MainFilter& mainFilter() const { return m_main; }
    // "(" main ") AND " (only with a main filter) + band + " AND " + mode + " AND " + origin.
    QString combinedExpression() const;
    // "Filter: " + the parts' words and the main label, e.g. "Filter: Band and [Call=QA1BC]".
    QString caption() const;

    // The main filters. An empty Call or DXCC text means no main filter, as the buttons do.
    static MainFilter noMainFilter();
    static MainFilter byNeed();
    static MainFilter byCallsign(const QString& text);
    static MainFilter byDxcc(const QString& text);
    // The frequency window (f - r, f + r), both exclusive. nullopt when either is not a
    // finite number: the caller then leaves the filter as it is.
    static std::optional<MainFilter> byFrequency(double kHz, double rangeKHz);
    // Text between single quotes with every quote doubled, so it is always a literal.
    static QString quoted(const QString& text);
    // A number as plain decimal text: no exponent, no thousands separator, "." decimal.
    static QString plainDecimal(double value);

    // Settings of section Spot: BandFilter0..17, ModeFilter0..9, OriginFilter0..8, "1" for a
    // checked box and "0" for a clear one.
    QList<QPair<QString, QString>> settingsValues() const;
    // Sets every box from its setting; read(key) returns the stored text or a null string
    // when the key is missing. Missing or unreadable values count as checked (the default
    // "1"). Parts are not rebuilt: the caller does that once every box is read.
    void loadSettings(const std::function<QString(const QString& key)>& read);

private:
    static size_t index(FilterKind kind) { return static_cast<size_t>(kind); }

    std::array<std::vector<bool>, FilterKindCount> m_boxes;
    std::array<Part, FilterKindCount> m_parts;
    MainFilter m_main;
};

} // namespace tallyburn
