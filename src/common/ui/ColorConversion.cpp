/*
 * Copies red, green and blue between the two colour types; transparency is lost toward RgbColor.
 */
#include "common/ui/ColorConversion.h"

namespace tallyburn {

QColor toQColor(const RgbColor& color)
{
    return QColor(color.red, color.green, color.blue);
}

RgbColor toRgbColor(const QColor& color)
{
    const QColor rgb = color.toRgb();
    return RgbColor{rgb.red(), rgb.green(), rgb.blue()};
}

} // namespace tallyburn
