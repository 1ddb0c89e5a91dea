#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace tallyburn {

class LocaleInfo;

// A frequency as a spot shows it: kHz with digit grouping and exactly one decimal, rounded,
// in the user's separators ("14,025.0" in en_US, "14.025,0" in de_DE), and its value as the
// band and mode lookups use it (the rounded value).
struct FrequencyText {
    QString text;
    double kHz = 0;
};

// From a Decimal or Integer token as a node writes it ("14025.05", "7074."). The rounding is
// done on the decimal digits, so 14025.05 gives 14,025.1 as written, not what the nearest
// binary number would give. Integer digits of zero are not written (".5"), as the grouping
// pattern "#,###,###.0" has it. Empty when the token holds no digit at all (a lone ".") or
// no finite value.
std::optional<FrequencyText> formatSpotFrequency(QStringView token, const LocaleInfo& locale);

} // namespace tallyburn
