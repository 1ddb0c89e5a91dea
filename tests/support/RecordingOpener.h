#pragma once

#include "common/DesktopShell.h"

#include <QStringList>

namespace tallyburn::test {

// Writes down every document the program asks the desktop to open, and opens none.
class RecordingOpener final : public DocumentOpener {
public:
    QStringList opened;
    void open(const QString& pathname, FailureHandler) override { opened << pathname; }
};

} // namespace tallyburn::test
