#pragma once

#include "config/ui/ConfigurationWindow.h"
#include "view/ui/MainWindow.h"

#include <memory>

namespace tallyburn {

class AlertRulesDialog;
class BandMapWindow;
class SiblingLinks;
class ClusterWindow;
class FileChooser;
class FilterWindows;
class IrcWindow;
class MacroWindow;
class Session;

// What each window of a run gets from the session, and the wiring between the session's
// clock and shutdown steps and the windows. The program and the window tests build their
// windows through these, so both run the same wiring.
namespace sessionwindows {

MainWindow::Services mainWindowServices(Session& session);
ConfigurationWindow::Services configurationWindowServices(Session& session);
// The three filter windows over the main window; they close for good at the shutdown step
// after their boxes are saved.
std::unique_ptr<FilterWindows> makeFilterWindows(Session& session, QWidget* mainWindow);

// The caption follows the clock; closing the window ends the run, whose shutdown saves the
// grid layout and the window's place at their steps, and then every other window of the
// run goes away with it.
void connectMainWindow(Session& session, MainWindow& window);

// The band map over the grid's rows, hidden until the main window's Band Map button asks for
// it: a click on a call acts as a click on its grid row, calls fade as the session's clock
// runs, and the shutdown saves its place and whether it is open at its first step. The
// program shows it at start-up when it was open at the end of the last run.
std::unique_ptr<BandMapWindow> makeBandMapWindow(Session& session, MainWindow& window,
                                                 SiblingLinks& siblings);

// The main window's Config button opens the configuration window on its "Spot Database"
// tab, the grid follows the font chosen there, and the shutdown saves the window's fields and
// place at its first step, while every window still has its place.
void connectConfigurationWindow(Session& session, MainWindow& window, ConfigurationWindow& config);

// A cluster window's Config button opens the configuration window, it follows the pane style
// chosen there, and the shutdown saves its place at its first step.
void connectClusterWindow(Session& session, ConfigurationWindow& config, ClusterWindow& cluster);

// The macro window over the session's macros, hidden until a cluster or IRC window asks for
// it; the shutdown saves its place at its first step.
std::unique_ptr<MacroWindow> makeMacroWindow(Session& session, FileChooser& files);

// The cluster window's buttons follow title changes of the bank it shows, and Ctrl with a
// macro key or button opens the macro window at that normal-bank macro.
void connectMacroWindow(Session& session, MacroWindow& macros, ClusterWindow& cluster);
// The same for the IRC window.
void connectMacroWindow(Session& session, MacroWindow& macros, IrcWindow& irc);

// The IRC window's Config button opens the configuration window, it follows the IRC colours
// and fonts chosen there, and the shutdown saves its place at its first step.
void connectIrcWindow(Session& session, ConfigurationWindow& config, IrcWindow& irc);

// The Restart button listens on the port configured now; the web frame shows where the
// server listens, or why it cannot.
void connectWebServer(Session& session, ConfigurationWindow& window);

// The alert rules dialog over the session's rules, counting matches in its spot database;
// OK saves the rules in section [Alerts] and the engine fires them from the next entry on.
// The dialog deletes itself when closed.
AlertRulesDialog* openAlertRules(Session& session, QWidget* parent);
// Ctrl+Shift+A and the Alerts button of the main window open it, and the grid marks the
// rows of entries that a rule with the mark action matches.
void connectAlertRules(Session& session, MainWindow& window);

} // namespace sessionwindows
} // namespace tallyburn
