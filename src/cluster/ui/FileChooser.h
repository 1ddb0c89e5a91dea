#pragma once

#include <QString>

class QWidget;

namespace tallyburn {

// The save and open dialogs of the panes, behind a seam so tests answer them without a
// modal dialog. An empty result means the operator cancelled.
class FileChooser {
public:
    virtual ~FileChooser() = default;
    virtual QString saveFileName(QWidget* parent, const QString& title, const QString& folder,
                                 const QString& filter, const QString& defaultSuffix) = 0;
    virtual QString openFileName(QWidget* parent, const QString& title, const QString& folder,
                                 const QString& filter, const QString& defaultSuffix) = 0;
};

} // namespace tallyburn
