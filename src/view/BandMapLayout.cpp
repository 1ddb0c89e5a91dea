/*
 * Computes the choices and geometry of a band map: which bands are listed, the kHz range of each,
 * label and scale positions, fading and the visible range. Band names come from the filter boxes,
 * and bandsOf turns them into ranges through the band plan; bandsText and savedBands carry a
 * choice to text and back. Zooming ends in scrolledBy, so both ways of moving the view stay inside
 * the band.
 */
#include "view/BandMapLayout.h"

#include "cluster/parsing/BandModeTable.h"
#include "view/FilterBoxSet.h"

#include <algorithm>
#include <cmath>

namespace tallyburn {

QStringList BandMapLayout::bandNames()
{
    const FilterBoxSet& set = filterBoxSet(FilterKind::Band);
    QStringList names;
    for (int box : set.layoutOrder)
        if (box != 0) // "?"
            names << set.labels[box];
    return names;
}

QStringList BandMapLayout::checkedBands(const std::vector<bool>& bandBoxes)
{
    const FilterBoxSet& set = filterBoxSet(FilterKind::Band);
    QStringList names;
    for (int box : set.layoutOrder)
        if (box != 0 && size_t(box) < bandBoxes.size() && bandBoxes[size_t(box)])
            names << set.labels[box];
    return names;
}

std::optional<QStringList> BandMapLayout::savedBands(const QString& text)
{
    QStringList wanted;
    for (const QString& part : text.split(u',', Qt::SkipEmptyParts))
        wanted << part.trimmed();
    QStringList names;
    // Walking the known names, not the saved text, gives layout order and the labels' own
    // spelling, and drops unknown or repeated names.
    for (const QString& name : bandNames())
        if (wanted.contains(name, Qt::CaseInsensitive))
            names << name;
    if (names.isEmpty())
        return std::nullopt;
    return names;
}

QString BandMapLayout::bandsText(const QStringList& bands)
{
    return bands.join(u',');
}

std::vector<BandMapLayout::Band> BandMapLayout::bandsOf(const BandModeTable& plan, const QStringList& names)
{
    std::vector<Band> bands;
    for (const QString& name : names) {
        Band band{name, 0, 0};
        bool found = false;
        for (const BandModeEntry& entry : plan.entries()) {
            if (entry.band.compare(name, Qt::CaseInsensitive) != 0)
                continue;
            // Entries of one band merge into its lowest and highest edge. found marks the first
            // entry, since a minimum taken with the initial 0 would stay 0.
            band.lowKHz = found ? std::min(band.lowKHz, double(entry.lowEdge)) : double(entry.lowEdge);
            band.highKHz = found ? std::max(band.highKHz, double(entry.highEdge)) : double(entry.highEdge);
            found = true;
        }
        if (found && band.highKHz > band.lowKHz)
            bands.push_back(band);
    }
    std::stable_sort(bands.begin(), bands.end(),
                     [](const Band& a, const Band& b) { return a.lowKHz < b.lowKHz; });
    return bands;
}

std::vector<BandMapLayout::Placed> BandMapLayout::stackLabels(std::span<const double> sortedKHz,
                                                              double firstKHz, double pixelsPerKHz,
                                                              double labelHeight, double top, double bottom)
{
    // With label i shifted up by i label heights, "no overlap in order" becomes "shifted
    // heights never decrease": the least-squares placement is then the isotonic fit of the
    // shifted wanted heights, which pooling adjacent violators finds in one pass.
    const size_t n = sortedKHz.size();
    std::vector<Placed> placed(n);
    struct Pool {
        double sum;
        double count;
        double mean() const { return sum / count; }
    };
    std::vector<Pool> pools;
    pools.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        placed[i].tickY = (sortedKHz[i] - firstKHz) * pixelsPerKHz;
        // Wanted heights 20 and 22 with labels 10 high shift to 20 and 12; the second is lower, so
        // they pool to the mean 16 and the labels land at 16 and 26.
        pools.push_back({placed[i].tickY - double(i) * labelHeight, 1});
        while (pools.size() > 1 && pools[pools.size() - 2].mean() >= pools.back().mean()) {
            const Pool last = pools.back();
            pools.pop_back();
            pools.back().sum += last.sum;
            pools.back().count += last.count;
        }
    }
    // Clipping the fit to the room there is keeps it the best fit that lies within the room.
    const double lowest = top + labelHeight / 2;
    // Limits the shifted heights so that the last label still ends at bottom: 3 labels of height
    // 10 between 0 and 100 get 5 to 75, and the last is centred at 95 at most. With too many
    // labels this falls below lowest, where std::clamp is undefined, so they are only held below
    // the top.
    const double highest = bottom - labelHeight / 2 - double(n > 0 ? n - 1 : 0) * labelHeight;
    size_t i = 0;
    for (const Pool& pool : pools) {
        double shifted = pool.mean();
        if (lowest <= highest)
            shifted = std::clamp(shifted, lowest, highest);
        else
            shifted = std::max(shifted, lowest);
        for (double k = 0; k < pool.count; ++k, ++i)
            placed[i].labelY = shifted + double(i) * labelHeight;
    }
    return placed;
}

double BandMapLayout::scaleStep(double pixelsPerKHz, double minimumSpacing)
{
    if (!(pixelsPerKHz > 0) || !std::isfinite(pixelsPerKHz))
        return 1e6;
    // At 4 pixels per kHz and a spacing of 50, a step of 10 gives 40 pixels and 20 gives 80, so 20
    // is chosen.
    for (double decade = 0.1; decade < 1e7; decade *= 10)
        for (double mantissa : {1.0, 2.0, 5.0})
            if (decade * mantissa * pixelsPerKHz >= minimumSpacing)
                return decade * mantissa;
    return 1e7;
}

double BandMapLayout::opacityOf(std::optional<qint64> ageSeconds, int fadeMinutes)
{
    if (fadeMinutes <= 0)
        return 1.0;
    if (!ageSeconds)
        return FaintOpacity;
    // Clamping keeps a negative age at full opacity and one past fadeMinutes at FaintOpacity.
    const double part = std::clamp(double(*ageSeconds) / (60.0 * fadeMinutes), 0.0, 1.0);
    return 1.0 - part * (1.0 - FaintOpacity);
}

BandMapLayout::Range BandMapLayout::zoomedAround(const Range& shown, double anchorKHz, double factor,
                                                 const Range& band)
{
    if (!(factor > 0) || shown.span() <= 0)
        return shown;
    const double anchor = std::clamp(anchorKHz, shown.lowKHz, shown.highKHz);
    // The lower limit never exceeds the band's own span, which std::clamp needs. Zooming 14000 to
    // 14100 by 2 around 14025 gives, if the limits allow a span of 50, 14012.5 to 14062.5: the
    // anchor stays a quarter of the way up.
    const double span = std::clamp(shown.span() / factor, std::min(MinimumSpanKHz, band.span()), band.span());
    const double above = (anchor - shown.lowKHz) / shown.span();
    Range zoomed{anchor - above * span, anchor - above * span + span};
    return scrolledBy(zoomed, 0, band);
}

BandMapLayout::Range BandMapLayout::scrolledBy(const Range& shown, double byKHz, const Range& band)
{
    // Limiting the span first keeps the clamp's bounds in order; a scroll past an edge stops there
    // with the span unchanged.
    const double span = std::min(shown.span(), band.span());
    const double low = std::clamp(shown.lowKHz + byKHz, band.lowKHz, band.highKHz - span);
    return {low, low + span};
}

} // namespace tallyburn
