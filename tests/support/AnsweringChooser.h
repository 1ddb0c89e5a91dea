#pragma once

#include "cluster/ui/FileChooser.h"

#include <QStringList>

namespace tallyburn::test {

// Answers every file dialog with `answer` (empty: the operator cancelled) and keeps the
// folder each dialog opened in.
class AnsweringChooser final : public FileChooser {
public:
    QString answer;
    QStringList folders;
    QString saveFileName(QWidget*, const QString&, const QString& folder, const QString&,
                         const QString&) override
    {
        folders << folder;
        return answer;
    }
    QString openFileName(QWidget*, const QString&, const QString& folder, const QString&,
                         const QString&) override
    {
        folders << folder;
        return answer;
    }
};

} // namespace tallyburn::test
