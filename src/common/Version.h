#pragma once

#include <QString>

namespace tallyburn {

// major.minor.revision of the program, from the project version of the build.
inline QString versionString()
{
    return QStringLiteral("%1.%2.%3")
        .arg(TALLYBURN_VERSION_MAJOR)
        .arg(TALLYBURN_VERSION_MINOR)
        .arg(TALLYBURN_VERSION_PATCH);
}

} // namespace tallyburn
