#pragma once

#include <QFont>
#include <QString>

#include <optional>

class QWidget;

namespace tallyburn {

// The modal dialogs of the configuration window, behind one seam so that tests answer them
// without a dialog on screen. An empty result (or nullopt) means the operator cancelled.
class ConfigDialogs {
public:
    virtual ~ConfigDialogs() = default;
    // An existing spot database file (or a new name for one).
    virtual QString chooseSpotDatabase(QWidget* parent, const QString& folder) = 0;
    // An existing executable file: the browser for help pages.
    virtual QString chooseProgram(QWidget* parent, const QString& folder) = 0;
    virtual std::optional<QFont> chooseFont(QWidget* parent, const QFont& initial) = 0;
    // A question with Yes and No; true for Yes.
    virtual bool confirm(QWidget* parent, const QString& question) = 0;
};

} // namespace tallyburn
