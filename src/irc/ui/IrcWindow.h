#pragma once

#include "cluster/panes/PaneStyle.h"
#include "cluster/panes/TransferPump.h"
#include "cluster/ui/SavedWindowPlace.h"
#include "irc/IrcLineInterpreter.h"

#include <QWidget>

#include <memory>

class QCheckBox;
class QLineEdit;
class QMenu;
class QPushButton;

namespace tallyburn {

class DesktopShell;
class ErrorLog;
class ExpansionEngine;
class FileChooser;
class IrcConnection;
class KeyboardPane;
class KeyboardRow;
class MacroFrame;
class PaneMenu;
class PaneTransfers;
class ParameterSet;
class ReceivePane;
class SettingsStore;
class UserMessages;

// The IRC window: the receive pane with the chat in its colour roles and IRC colour codes,
// the transmit pane, the private partner, eight macro buttons with the ALT bank behind them,
// the connection buttons and the pane menu. The connection lives in the core; this window
// shows what it reports and hands it what the operator does. It shows while IRC is enabled,
// and its close box disables IRC instead of destroying the window.
class IrcWindow : public QWidget {
    Q_OBJECT
public:
    // What the IRC window uses of the rest of the program; all of it outlives the window.
    struct Services {
        IrcConnection& connection;
        ParameterSet& parameters;
        SettingsStore& settings;
        ExpansionEngine& expansion;
        DesktopShell& desktop;
        ErrorLog& errorLog;
        UserMessages& messages;
        FileChooser& files;
    };

    static constexpr int kConfigDisplayFontsTab = 2;
    static inline const QString kHelpPage = QStringLiteral("CQDXInteraction.htm");

    explicit IrcWindow(const Services& services, QWidget* parent = nullptr);
    ~IrcWindow() override;

    // The colours and fonts of section "IRCDisplay"; an unreadable value is its default.
    static PaneStyle loadStyle(const SettingsStore& store);

    // Shows the window at its saved place while IRC is enabled; later changes of the
    // setting follow by themselves.
    void start();
    // At shutdown: the state, then the normal place, under IRCUILeft and the rest.
    void saveWindowPlace();
    // The program is ending: the close box closes for real.
    void allowClose() { m_closingAllowed = true; }

    // The configuration window changed the IRC colours or fonts in the settings.
    void reloadStyle();
    void applyStyle(const PaneStyle& style);

    bool isAltBankShowing() const;
    TransferPump& transferPump() { return m_pump; }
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
    void appendPaneLine(const QString& text, IrcPaneRole role, bool colorCodes);
    void transmitKeyboard();
    void onConnectShowing(bool connectShowing);
    void followEnabled();
    void showAtSavedPlace();
    void focusKeyboard();
    QColor roleColor(IrcPaneRole role) const;

    Services m_services;
    PaneStyle m_style;
    TransferPump m_pump;
    SavedWindowPlace m_place;

    ReceivePane* m_receivePane = nullptr;
    KeyboardPane* m_transmitPane = nullptr;
    KeyboardRow* m_keyboardRow = nullptr;
    QCheckBox* m_privateCheck = nullptr;
    QLineEdit* m_privateDestEdit = nullptr;
    MacroFrame* m_macroFrame = nullptr;
    QPushButton* m_connectButton = nullptr;
    QPushButton* m_disconnectButton = nullptr;
    PaneMenu* m_menu = nullptr;
    std::unique_ptr<PaneTransfers> m_transfers;

    bool m_closingAllowed = false;
};

} // namespace tallyburn
