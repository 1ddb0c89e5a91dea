/*
 * Replaces by character code alone, so an "Ø" meant as a letter also becomes "0" while the option
 * is on; the lower-case "ø" is kept.
 */
#include "macros/DeSlash.h"

namespace tallyburn {

QString deSlash(const QString& text, bool showSlashedZero)
{
    if (!showSlashedZero)
        return text;
    QString out = text;
    out.replace(QChar(0x00d8), QLatin1Char('0'));
    return out;
}

} // namespace tallyburn
