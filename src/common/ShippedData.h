#pragma once

#include <QString>
#include <QStringList>

namespace tallyburn {

// The read-only defaults that come with the program (band plan, help pages, the DXCC
// database) and their first-start copy into the program folder.
class ShippedData {
public:
    // The shipped data folder: $TALLYBURN_DATA_DIR when set, else <build tree>/data when the
    // executable runs from its build tree, else <prefix>/share/tallyburn beside the installed
    // executable.
    static QString folder();

    // Copies every shipped file that the program folder does not have yet; an existing file
    // is the operator's and is never overwritten. Returns the relative paths copied; failures
    // are collected in `failures` (relative path and reason).
    static QStringList copyMissingInto(const QString& home, QStringList* failures = nullptr);
};

} // namespace tallyburn
