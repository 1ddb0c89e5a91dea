#pragma once

namespace tallyburn {

class ClickedLineDispatcher;
class ClusterSubsystem;
class DesktopShell;
class ErrorLog;
class ExpansionEngine;
class FileChooser;
class ParameterSet;
class SettingsStore;
class UserMessages;

// What a cluster window uses of the rest of the program; all of it outlives the windows.
struct ClusterWindowServices {
    ClusterSubsystem& clusters;
    ParameterSet& parameters;
    SettingsStore& settings;
    ExpansionEngine& expansion;
    DesktopShell& desktop;
    ErrorLog& errorLog;
    UserMessages& messages;
    ClickedLineDispatcher& clickedLines;
    FileChooser& files;
};

} // namespace tallyburn
