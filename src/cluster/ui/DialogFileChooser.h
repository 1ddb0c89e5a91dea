/*
 * Implements the chooser interface with modal dialogs: a call returns only when the operator has
 * answered, while timers and other events keep running in the dialog's event loop.
 */
#pragma once

#include "cluster/ui/FileChooser.h"

namespace tallyburn {

// The desktop's file dialogs.
class DialogFileChooser final : public FileChooser {
public:
    QString saveFileName(QWidget* parent, const QString& title, const QString& folder, const QString& filter,
                         const QString& defaultSuffix) override;
    QString openFileName(QWidget* parent, const QString& title, const QString& folder, const QString& filter,
                         const QString& defaultSuffix) override;
};

} // namespace tallyburn
