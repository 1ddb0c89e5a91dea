#pragma once

#include "macros/MacroBank.h"

#include <QGroupBox>

#include <array>
#include <optional>

class QButtonGroup;
class QCheckBox;
class QLabel;

namespace tallyburn {

class ExpansionEngine;
class KeyboardPane;

// The "Macros" frame of a terminal window: eight labels and buttons for the bank showing and
// the ALT check box that switches to the second bank. A button or function key asks for its
// macro (`macroInvoked`), with Ctrl held for the macro window (`macroEditRequested`, always
// the normal bank's key); what the macro is sent to is the window's business.
class MacroFrame : public QGroupBox {
    Q_OBJECT
public:
    MacroFrame(const SettingsStore& settings, ExpansionEngine& expansion, QWidget* parent = nullptr);

    // Alt held in the pane shows the ALT bank; F5..F12 there act as the buttons do.
    void followKeyboard(KeyboardPane& pane);

    bool isAltBankShowing() const { return m_altBank; }
    void displayNormalMacros();
    void displayAltMacros();
    // A macro's title changed (index 0..15): the button shows it when its bank is showing.
    void showMacroTitle(int index, const QString& title);
    // The macro behind `key` (0..7) in the bank showing, expanded, as one line; nothing for
    // any other key.
    std::optional<QString> expandedLine(int key);

Q_SIGNALS:
    void macroInvoked(int key);
    void macroEditRequested(int key);
    // The operator clicked the ALT check box and the other bank shows.
    void bankToggled();

private:
    void keyUsed(int key, bool withControl);

    MacroBank m_macros;
    ExpansionEngine& m_expansion;
    std::array<QLabel*, MacroBank::kBankSize> m_macroLabels{};
    QButtonGroup* m_macroButtons = nullptr; // by key 0..7 of the bank showing
    QCheckBox* m_altCheck = nullptr;
    bool m_altBank = false;
};

} // namespace tallyburn
