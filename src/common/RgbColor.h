#pragma once

#include <QMetaType>

namespace tallyburn {

// A colour of the panes and the spot grid: red, green and blue, 0 to 255 each. The core
// keeps colours in this shape because QColor belongs to Qt Gui, which no core library
// links; windows turn it into a QColor (common/ui/ColorConversion.h) where they paint.
struct RgbColor {
    int red = 0;
    int green = 0;
    int blue = 0;

    friend constexpr bool operator==(const RgbColor&, const RgbColor&) = default;
};

} // namespace tallyburn

Q_DECLARE_METATYPE(tallyburn::RgbColor)
