/*
 * Chooses the pathname of the DXCC database from the settings or the default under the home
 * folder, checks that a file is there, and prepares the closing message if not.
 */
#include "knowledge/dxcc/DxccDatabaseLocator.h"

#include "config/SettingsKeys.h"
#include "config/SettingsStore.h"

#include <QFileInfo>

namespace tallyburn {

QString DxccDatabaseLocator::defaultPathname(const QString& home)
{
    return settings::dxccDatabasePathname(home).defaultValue;
}

DxccDatabaseLocation DxccDatabaseLocator::locate(const SettingsStore& settings, const QString& home)
{
    const QString fallback = defaultPathname(home);
    const QString configured = settings.get(settings::dxccDatabasePathname(home));
    DxccDatabaseLocation location;
    // A directory or a missing file fails this test and gives way to the default. The default
    // itself is still unchecked, hence the second test below.
    location.pathname = configured != fallback && QFileInfo(configured).isFile() ? configured : fallback;
    location.found = QFileInfo(location.pathname).isFile();
    if (!location.found)
        location.terminatingMessage = QStringLiteral("Terminating: ") + location.pathname
                                      + QStringLiteral(" is missing! (restore by downloading from ")
                                      + settings.get(settings::dxccDatabaseDownloadLocation())
                                      + QStringLiteral(")");
    return location;
}

} // namespace tallyburn
