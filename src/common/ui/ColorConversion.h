#pragma once

#include "common/RgbColor.h"

#include <QColor>

namespace tallyburn {

// Between the core's colours and Qt's, at the windows that paint them.
QColor toQColor(const RgbColor& color);
RgbColor toRgbColor(const QColor& color);

} // namespace tallyburn
