#pragma once

#include "cluster/panes/PaneStyle.h"
#include "cluster/panes/TransferPump.h"
#include "cluster/parsing/ClusterLineParser.h"
#include "cluster/ui/SavedWindowPlace.h"

#include <QWidget>

#include <memory>

class QMenu;
class QPushButton;

namespace tallyburn {

class ClickedLineDispatcher;
class ClusterConnection;
class ClusterIncoming;
class ClusterSubsystem;
class DesktopShell;
class ErrorLog;
class ExpansionEngine;
class FileChooser;
class KeyboardPane;
class KeyboardRow;
class MacroFrame;
class PaneMenu;
class PaneTransfers;
class ParameterSet;
class ReceivePane;
class SettingsStore;
class UserMessages;

// The terminal window of one cluster slot: the receive pane, the transmit pane, eight macro
// buttons with the ALT bank behind them, the connection buttons and the pane menu. The
// connection and the parser live in the core; this window shows what they report and hands
// them what the operator does. It is shown while its slot is open, and its close box
// disables the slot instead of destroying the window.
class ClusterWindow : public QWidget {
    Q_OBJECT
public:
    // What a cluster window uses of the rest of the program; all of it outlives the windows.
    struct Services {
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

    static constexpr int kConfigDisplayFontsTab = 2;
    static inline const QString kHelpPage = QStringLiteral("DXClusterInteraction.htm");

    ClusterWindow(int slot, const Services& services, ClusterIncoming& incoming, QWidget* parent = nullptr);
    ~ClusterWindow() override;

    int slot() const { return m_slot; }

    // Shows the window at its saved place when its slot is open; later openings and closings
    // of the slot follow by themselves.
    void start();
    // At shutdown: the state, then the normal place, under ClusterUILeft<slot> and the rest.
    void saveWindowPlace();
    // The program is ending: the close box closes for real.
    void allowClose() { m_closingAllowed = true; }

    // The configuration window changed the colours or fonts.
    void applyStyle(const PaneStyle& style);

    bool isAltBankShowing() const;
    bool isTransferBusy() const { return m_pump.isBusy(); }
    TransferPump& transferPump() { return m_pump; }
    // The pane menu prepared as the receive pane (true) or transmit pane (false) shows it.
    QMenu* preparePaneMenu(bool fromReceivePane);

    // The operations behind the controls, for the menu and the tests.
    void displayNormalMacros();
    void displayAltMacros();
    void invokeMacro(int key);
    // A macro's title changed (index 0..15): the button shows it when its bank is showing.
    void showMacroTitle(int index, const QString& title);
    void clearReceivePane();
    void saveFile();
    void transmitClipboard();
    void transmitFile();
    void selectClickedLine(int position);

Q_SIGNALS:
    // The Config button: the configuration window is wanted, on its "Display Fonts" tab.
    void configurationRequested(int tab);
    // Ctrl with a macro key or button: the macro window, at the normal bank's macro `key`,
    // whichever bank is showing.
    void macroEditRequested(int key);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildControls();
    void wire();
    void appendLine(const QString& text, PaneColorRole role);
    void echoTransmitted(const QString& text);
    void transmitKeyboard();
    void onConnectShowing(bool connectShowing);
    void onOpenChanged(bool open);
    void showAtSavedPlace();
    void focusKeyboard();

    const int m_slot;
    Services m_services;
    ClusterConnection& m_connection;
    ClusterIncoming& m_incoming;
    PaneStyle m_style;
    TransferPump m_pump;
    SavedWindowPlace m_place;

    ReceivePane* m_receivePane = nullptr;
    KeyboardPane* m_transmitPane = nullptr;
    KeyboardRow* m_keyboardRow = nullptr;
    MacroFrame* m_macroFrame = nullptr;
    QPushButton* m_connectButton = nullptr;
    QPushButton* m_disconnectButton = nullptr;
    PaneMenu* m_menu = nullptr;
    std::unique_ptr<PaneTransfers> m_transfers;

    bool m_closingAllowed = false;
};

} // namespace tallyburn
