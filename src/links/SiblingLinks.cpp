/*
 * Maps sibling numbers to caption codes and lists those whose link the subclass reports as up.
 */
#include "links/SiblingLinks.h"

#include <QStringList>

namespace tallyburn {

QString SiblingLinks::code(Sibling sibling)
{
    switch (sibling) {
    case Sibling::TransceiverControl:
        return QStringLiteral("TLV");
    case Sibling::Logger:
        return QStringLiteral("BRM");
    case Sibling::QslRoute:
        return QStringLiteral("KSV");
    case Sibling::PrefixDisplay:
        return QStringLiteral("ORL");
    case Sibling::ThisProgram:
        return QStringLiteral("TBN");
    }
    // Reached only by a value outside the enum, since every enumerator returns above.
    return {};
}

QString SiblingLinks::linkedCodes() const
{
    QStringList codes;
    // With only siblings 0 and 3 up, the result is "TLV,ORL".
    for (int number = 0; number < SiblingCount; ++number) {
        const auto sibling = static_cast<Sibling>(number);
        if (isLinkUp(sibling))
            codes << code(sibling);
    }
    return codes.join(QLatin1Char(','));
}

} // namespace tallyburn
