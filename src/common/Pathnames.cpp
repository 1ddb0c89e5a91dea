/*
 * Splits a pathname at its last slash, by text alone.
 */
#include "common/Pathnames.h"

namespace tallyburn {

QString ContainingDirectory(const QString& pathname)
{
    const qsizetype last = pathname.lastIndexOf(u'/');
    if (last < 0)
        return {};
    if (last == 0)
        return QStringLiteral("/");
    return pathname.left(last);
}

QString SimpleName(const QString& pathname)
{
    // Without a slash, -1 + 1 gives 0 and keeps the whole text.
    return pathname.mid(pathname.lastIndexOf(u'/') + 1);
}

} // namespace tallyburn
