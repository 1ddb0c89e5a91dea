/*
 * Shows one of two macro banks on a single row of buttons and turns clicks and function keys into
 * the same two signals. Buttons are numbered by key within the bank, macros by index across both
 * banks, so the ALT bank adds MacroBank::kBankSize to the key. m_altBank decides that offset for
 * title changes and expansion; the check box only mirrors it. expandedLine() delivers the text of
 * a macro, and sending it is left to the caller.
 */
#include "cluster/ui/MacroFrame.h"

#include "cluster/ui/KeyboardPane.h"
#include "macros/ExpansionEngine.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>

namespace tallyburn {

MacroFrame::MacroFrame(const SettingsStore& settings, ExpansionEngine& expansion, QWidget* parent)
    : QGroupBox(QStringLiteral("Macros"), parent), m_macros(settings), m_expansion(expansion)
{
    setObjectName(QStringLiteral("macroFrame"));
    auto* macroGrid = new QGridLayout(this);
    m_macroButtons = new QButtonGroup(this);
    for (int k = 0; k < MacroBank::kBankSize; ++k) {
        auto* label = new QLabel(this);
        label->setObjectName(QStringLiteral("macroLabel%1").arg(k));
        label->setAlignment(Qt::AlignCenter);
        auto* button = new QPushButton(this);
        button->setObjectName(QStringLiteral("macroButton%1").arg(k));
        button->setToolTip(
            QStringLiteral("click or strike function key to invoke macro; hold control key to edit macro"));
        // Taking the focus from the keyboard pane would end an Alt held there and switch back to
        // the normal bank before the click is handled.
        button->setFocusPolicy(Qt::NoFocus);
        macroGrid->addWidget(label, 0, k);
        macroGrid->addWidget(button, 1, k);
        m_macroLabels[size_t(k)] = label;
        // The key is the button's id in the group: idClicked reports it, and button(k) finds the
        // button again.
        m_macroButtons->addButton(button, k);
    }
    auto* altLabel = new QLabel(QStringLiteral("ALT"), this);
    altLabel->setObjectName(QStringLiteral("altLabel"));
    altLabel->setAlignment(Qt::AlignCenter);
    m_altCheck = new QCheckBox(this);
    m_altCheck->setObjectName(QStringLiteral("altCheck"));
    m_altCheck->setToolTip(QStringLiteral("click to select or deselect the second bank of macros"));
    m_altCheck->setFocusPolicy(Qt::NoFocus);
    macroGrid->addWidget(altLabel, 0, MacroBank::kBankSize);
    macroGrid->addWidget(m_altCheck, 1, MacroBank::kBankSize, Qt::AlignCenter);

    connect(m_macroButtons, &QButtonGroup::idClicked, this, [this](int key) {
        // The click signal carries no modifiers, so Ctrl is read from the application's state
        // while the click is handled.
        keyUsed(key, QGuiApplication::keyboardModifiers().testFlag(Qt::ControlModifier));
    });
    // clicked comes from the operator only; toggled would also fire for the setChecked() calls in
    // the display methods. The box has already flipped itself here, but m_altBank still names the
    // bank before the click.
    connect(m_altCheck, &QCheckBox::clicked, this, [this] {
        if (m_altBank)
            displayNormalMacros();
        else
            displayAltMacros();
        Q_EMIT bankToggled();
    });
    // The titles of the normal bank from the start: buttons without titles tell nothing.
    displayNormalMacros();
}

void MacroFrame::followKeyboard(KeyboardPane& pane)
{
    // Releasing Alt leads to the normal bank even when the check box had selected the ALT bank
    // before the key went down.
    connect(&pane, &KeyboardPane::altHeldChanged, this, [this](bool held) {
        if (held)
            displayAltMacros();
        else
            displayNormalMacros();
    });
    connect(&pane, &KeyboardPane::macroKeyStruck, this, &MacroFrame::keyUsed);
}

// The key goes out without its bank. An invoked key gets its bank in expandedLine(), from
// whichever one is showing at that moment.
void MacroFrame::keyUsed(int key, bool withControl)
{
    if (withControl)
        Q_EMIT macroEditRequested(key);
    else
        Q_EMIT macroInvoked(key);
}

void MacroFrame::displayNormalMacros()
{
    m_altBank = false;
    m_altCheck->setChecked(false);
    for (int k = 0; k < MacroBank::kBankSize; ++k) {
        m_macroLabels[size_t(k)]->setText(MacroBank::macroName(k));
        m_macroButtons->button(k)->setText(m_macros.title(k));
    }
}

void MacroFrame::displayAltMacros()
{
    m_altBank = true;
    m_altCheck->setChecked(true);
    for (int k = 0; k < MacroBank::kBankSize; ++k) {
        m_macroLabels[size_t(k)]->setText(MacroBank::macroName(k + MacroBank::kBankSize));
        m_macroButtons->button(k)->setText(m_macros.title(k + MacroBank::kBankSize));
    }
}

void MacroFrame::showMacroTitle(int index, const QString& title)
{
    const int bankStart = m_altBank ? MacroBank::kBankSize : 0;
    // With the ALT bank showing, index 10 is button 2, and index 2 is passed over. A title of the
    // hidden bank can wait, because the display methods ask m_macros for all titles of a bank when
    // they switch to it.
    if (index < bankStart || index >= bankStart + MacroBank::kBankSize)
        return;
    m_macroButtons->button(index - bankStart)->setText(title);
}

std::optional<QString> MacroFrame::expandedLine(int key)
{
    if (key < 0 || key >= MacroBank::kBankSize)
        return std::nullopt;
    const int index = key + (m_altBank ? MacroBank::kBankSize : 0);
    // The engine is given numbers from 1, the bank indexes from 0: key 2 in the ALT bank is index
    // 10 and macro 11.
    const QString expanded = m_expansion.expandMacroContents(index + 1, m_macros.contents(index));
    // A macro is one line to the peer: a control character inside it would break the line,
    // and a line end would let the rest pass for a command of its own.
    QString line;
    // Control characters are dropped, not replaced, so "A\tB" becomes "AB" and the result is never
    // longer than the expansion.
    line.reserve(expanded.size());
    for (const QChar ch : expanded)
        if (ch.unicode() >= 32)
            line += ch;
    return line;
}

} // namespace tallyburn
