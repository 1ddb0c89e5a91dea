/*
 * Hands the pathname to the desktop as a file URL and calls the failure handler, if set, before
 * returning.
 */
#include "common/ui/DesktopServicesOpener.h"

#include <QDesktopServices>
#include <QUrl>

namespace tallyburn {

void DesktopServicesOpener::open(const QString& pathname, FailureHandler onFailure)
{
    if (QDesktopServices::openUrl(QUrl::fromLocalFile(pathname)))
        return;
    if (onFailure)
        onFailure(QStringLiteral("the desktop has no application to open %1").arg(pathname));
}

} // namespace tallyburn
