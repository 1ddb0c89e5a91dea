#pragma once

#include "config/ui/ConfigDialogs.h"

namespace tallyburn {

// The real dialogs: Qt's file and font dialogs and a Yes/No message box.
class StandardConfigDialogs final : public ConfigDialogs {
public:
    QString chooseSpotDatabase(QWidget* parent, const QString& folder) override;
    QString chooseProgram(QWidget* parent, const QString& folder) override;
    std::optional<QFont> chooseFont(QWidget* parent, const QFont& initial) override;
    bool confirm(QWidget* parent, const QString& question) override;
};

} // namespace tallyburn
