#pragma once

#include "config/ui/ConfigurationTab.h"

#include <array>

class QGroupBox;
class QLineEdit;
class QSpinBox;

namespace tallyburn {

class ClusterSubsystem;
class DesktopShell;
class ParameterSet;

// The "Spot Sources" tab of the configuration window: the four Telnet cluster rows, IRC, and
// where the radio is read and tuned.
class SpotSourcesTab : public ConfigurationTab {
    Q_OBJECT
public:
    SpotSourcesTab(ParameterSet& parameters, ClusterSubsystem& clusters, DesktopShell& desktop,
                   QWidget* parent = nullptr);

private:
    void onUserNameChanged(int row, const QString& text);
    QGroupBox* makeTransceiverFrame();

    ParameterSet& m_parameters;
    ClusterSubsystem& m_clusters;
    std::array<QLineEdit*, 4> m_passwords{};
    QLineEdit* m_rigctldHost = nullptr;
    QSpinBox* m_rigctldPort = nullptr;
};

} // namespace tallyburn
