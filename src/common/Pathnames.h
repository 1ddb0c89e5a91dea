#pragma once

#include <QString>

namespace tallyburn {

// Pathname helpers with "/" as the separator.

// The folder part without a trailing separator: "/a/b/x.db" gives "/a/b". A file in the
// root keeps the root, "/x.db" gives "/"; a name without any "/" gives the empty text.
QString ContainingDirectory(const QString& pathname);

// Everything after the last "/": "/a/b/log.db" gives "log.db"; the whole text if it has none.
QString SimpleName(const QString& pathname);

} // namespace tallyburn
