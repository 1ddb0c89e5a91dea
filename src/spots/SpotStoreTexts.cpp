/*
 * Builds display texts for the spot database from plain values, touching nothing but an existence
 * test; an empty pathname skips that test and gets the create wording.
 */
#include "spots/SpotStoreTexts.h"

#include <QFileInfo>

namespace tallyburn {

QString spotDatabaseSizeCaption(qint64 entryCount)
{
    return QStringLiteral("Size Limit (current size: %1 entries)").arg(entryCount);
}

DatabaseButtonText spotDatabaseButtonText(const QString& pathname)
{
    if (!pathname.isEmpty() && QFileInfo::exists(pathname))
        return {QStringLiteral("Open"), QStringLiteral("click to open the specified spot database")};
    return {QStringLiteral("Create"),
            QStringLiteral("click to create a spot database at the specified pathname")};
}

} // namespace tallyburn
