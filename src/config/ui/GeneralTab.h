#pragma once

#include "config/ui/ConfigurationTab.h"

class QCheckBox;
class QLineEdit;

namespace tallyburn {

class ConfigDialogs;
class DesktopShell;
class MessageGeneratorWindow;
class ParameterSet;

// The "General" tab of the configuration window: the operator's callsign and location, the
// explanation and slashed-zero switches, the message generator's Test box and the help
// browser.
class GeneralTab : public ConfigurationTab {
    Q_OBJECT
public:
    // `home` is the program folder; the browser chooser starts beside it.
    GeneralTab(ParameterSet& parameters, DesktopShell& desktop, const QString& home, ConfigDialogs& dialogs,
               QWidget* parent = nullptr);

    // The "Test" box shows and hides it.
    void setMessageGenerator(MessageGeneratorWindow* generator);

private:
    void selectBrowser();
    void onTestToggled(bool checked);

    ParameterSet& m_parameters;
    QString m_home;
    ConfigDialogs& m_dialogs;
    MessageGeneratorWindow* m_generator = nullptr;

    QCheckBox* m_test = nullptr;
    QLineEdit* m_browser = nullptr;
};

} // namespace tallyburn
