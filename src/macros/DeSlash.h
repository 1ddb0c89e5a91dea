#pragma once

#include <QString>

namespace tallyburn {

// With "Show 0 as Ø" on, the transmit panes show every zero as a slashed zero; before text
// goes out, each "Ø" (U+00D8) becomes "0" again. With the option off the text is unchanged.
QString deSlash(const QString& text, bool showSlashedZero);

} // namespace tallyburn
