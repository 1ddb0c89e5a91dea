#pragma once

#include <QString>

namespace tallyburn {

// The texts the configuration window shows about the spot database. They live with the
// store so that every window words them the same way.
struct DatabaseButtonText {
    QString caption;
    QString explanation;
};

// "Size Limit (current size: N entries)" for the size-control frame.
QString spotDatabaseSizeCaption(qint64 entryCount);
// "Open" when a file exists at the pathname, else "Create", with the matching tool tip.
DatabaseButtonText spotDatabaseButtonText(const QString& pathname);

} // namespace tallyburn
