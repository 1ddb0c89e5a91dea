#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <span>
#include <vector>

namespace tallyburn {

class BandModeTable;

// What the band map decides without widgets: which bands it shows and where they end, where
// each call's label goes on a column's frequency scale, the scale's step, how far a call has
// faded with its age and what a zoom or a scroll leaves shown. Frequencies are in kHz and
// grow downwards: the low edge of a band is at the top of its column.
class BandMapLayout {
public:
    // A label this old or older is drawn at FaintOpacity; a new one is opaque.
    static constexpr double FaintOpacity = 0.25;
    static constexpr int DefaultFadeMinutes = 30;
    // The narrowest part of a band a column zooms in to.
    static constexpr double MinimumSpanKHz = 2.0;

    // One band of the map, named as the band filter labels it ("20m").
    struct Band {
        QString name;
        double lowKHz = 0;
        double highKHz = 0;
        friend bool operator==(const Band&, const Band&) = default;
    };

    // A part of a band, both edges in kHz.
    struct Range {
        double lowKHz = 0;
        double highKHz = 0;
        double span() const { return highKHz - lowKHz; }
        friend bool operator==(const Range&, const Range&) = default;
    };

    // Where one call stands: the height of its frequency on the scale and the height of the
    // middle of its label, which a tick line joins.
    struct Placed {
        double tickY = 0;
        double labelY = 0;
    };

    // The bands a band map can show, in frequency order ("160m" ... "12cm"; the filter's
    // unknown band "?" has no place on a scale).
    static QStringList bandNames();
    // The bands checked among the band filter's boxes (by box number), in frequency order.
    static QStringList checkedBands(const std::vector<bool>& bandBoxes);
    // The bands a saved text names ("20m,40m", any case, blanks allowed), in frequency order,
    // or nullopt when it names none: the map then follows the band filter.
    static std::optional<QStringList> savedBands(const QString& text);
    static QString bandsText(const QStringList& bands);

    // The edges of each named band: the lowest and highest edge of its segments in the band
    // plan. A band the plan does not hold is left out.
    static std::vector<Band> bandsOf(const BandModeTable& plan, const QStringList& names);

    // Labels of height labelHeight for the frequencies (sorted, lowest first), on a scale
    // whose y is (kHz - firstKHz) * pixelsPerKHz. No two labels overlap, they keep the order
    // of their frequencies, and together they stand as near their frequencies as they can
    // (least squares): a crowd of calls is stacked around the middle of its frequencies.
    // When all labels fit between top and bottom they are kept there; otherwise they start at
    // top and run on below bottom.
    static std::vector<Placed> stackLabels(std::span<const double> sortedKHz, double firstKHz,
                                           double pixelsPerKHz, double labelHeight, double top,
                                           double bottom);

    // The scale's step in kHz: the least of 0.1, 0.2, 0.5, 1, 2, 5, 10 ... kHz whose marks
    // stand at least minimumSpacing pixels apart.
    static double scaleStep(double pixelsPerKHz, double minimumSpacing);

    // How opaque a label is after ageSeconds since its LastTime: from 1 when new down to
    // FaintOpacity at fadeMinutes and after. A fadeMinutes of 0 or less never fades; an
    // unknown age is faint.
    static double opacityOf(std::optional<qint64> ageSeconds, int fadeMinutes);

    // The range zoomed in by factor (above 1; below 1 zooms out) around anchorKHz, which stays
    // at the same height; never narrower than MinimumSpanKHz nor beyond the band's edges.
    static Range zoomedAround(const Range& shown, double anchorKHz, double factor, const Range& band);
    // The range moved by byKHz (positive: to higher frequencies), kept inside the band.
    static Range scrolledBy(const Range& shown, double byKHz, const Range& band);
};

} // namespace tallyburn
