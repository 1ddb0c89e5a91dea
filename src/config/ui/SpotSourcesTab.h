#pragma once

#include "config/ui/ConfigurationTab.h"

#include <array>

class QLineEdit;

namespace tallyburn {

class ClusterSubsystem;
class DesktopShell;
class ParameterSet;

// The "Spot Sources" tab of the configuration window: the four Telnet cluster rows and IRC.
class SpotSourcesTab : public ConfigurationTab {
    Q_OBJECT
public:
    SpotSourcesTab(ParameterSet& parameters, ClusterSubsystem& clusters, DesktopShell& desktop,
                   QWidget* parent = nullptr);

private:
    void onUserNameChanged(int row, const QString& text);

    ParameterSet& m_parameters;
    ClusterSubsystem& m_clusters;
    std::array<QLineEdit*, 4> m_passwords{};
};

} // namespace tallyburn
