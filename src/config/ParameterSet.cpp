/*
 * Turns the operator's location number into its short label, for example 5 into "EU" and 0 or 9
 * into "?".
 */
#include "config/ParameterSet.h"

namespace tallyburn {

ParameterSet::ParameterSet(QObject* parent) : QObject(parent) {}

QString ParameterSet::operatorLocationName() const
{
    static const char* const kLabels[] = {"?", "NA-E", "NA-M", "NA-W", "SA", "EU", "AF", "AS", "OC"};
    if (operatorLocation < 1 || operatorLocation > 8)
        return QStringLiteral("?");
    return QString::fromLatin1(kLabels[operatorLocation]);
}

} // namespace tallyburn
