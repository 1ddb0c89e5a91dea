/*
 * Builds the chat window and ties its controls to the IRC connection, which does the actual
 * talking. Lines reported by the connection arrive in appendPaneLine and are coloured from
 * m_style; typed lines leave through transmitKeyboard, which also serves the transfer pump, while
 * macros go to the connection directly. The enabled flag in the shared parameters decides whether
 * the window shows: followEnabled reacts to its changes, and closeEvent clears it. The controls
 * must exist before the signals are wired and the style is applied. Most actions end by giving the
 * focus back to the transmit pane.
 */
#include "irc/ui/IrcWindow.h"

#include "cluster/ui/FileChooser.h"
#include "cluster/ui/KeyboardPane.h"
#include "cluster/ui/KeyboardRow.h"
#include "cluster/ui/MacroFrame.h"
#include "cluster/ui/PaneLook.h"
#include "cluster/ui/PaneMenu.h"
#include "cluster/ui/PaneTransfers.h"
#include "cluster/ui/ReceivePane.h"
#include "cluster/ui/SavedWindowPlace.h"
#include "common/DesktopShell.h"
#include "common/ErrorLog.h"
#include "common/UserMessages.h"
#include "common/ui/ColorConversion.h"
#include "common/ui/WindowFrame.h"
#include "config/ParameterSet.h"
#include "config/SettingsKeys.h"
#include "config/SettingsStore.h"
#include "irc/IrcColorText.h"
#include "irc/IrcConnection.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextDocument>
#include <QVBoxLayout>

#include <optional>

namespace tallyburn {

namespace {

// Reads the four font settings that share a prefix, such as "PaneFontName" and "PaneFontSize". A
// size that is missing, not a number or outside 4 to 96 becomes 10, so 3 and 97 both give 10 while
// 96 is kept.
PaneFontSpec readFont(const SettingsStore& store, const QString& prefix)
{
    PaneFontSpec font;
    font.name = store.get(settings::ircPaneStyle(prefix + QStringLiteral("FontName"))).trimmed();
    const std::optional<int> size =
        store.integer(settings::ircPaneStyle(prefix + QStringLiteral("FontSize")));
    font.pointSize = size && *size >= 4 && *size <= 96 ? *size : 10;
    font.bold = store.isTrue(settings::ircPaneStyle(prefix + QStringLiteral("FontBold")));
    font.italic = store.isTrue(settings::ircPaneStyle(prefix + QStringLiteral("FontItalic")));
    return font;
}

// The pane's colour slots: 0 is the background, the roles follow in their order.
int slotOf(IrcPaneRole role)
{
    return int(role) + 1;
}

} // namespace

// Static because the constructor calls it in its initialiser list, before any control exists. A
// role colour that cannot be read falls back to the default the settings store has for that key;
// the two keyboard colours fall back to what a fresh PaneStyle holds.
PaneStyle IrcWindow::loadStyle(const SettingsStore& store)
{
    PaneStyle style;
    for (int i = 0; i < PaneStyle::kRoleCount; ++i)
        style.roleColors[size_t(i)] = store.color(settings::ircPaneColor(i))
                                          .value_or(SettingsStore::defaultColor(settings::ircPaneColor(i)));
    style.keyboardColor =
        store.color(settings::ircPaneStyle(QStringLiteral("KeyboardColor"))).value_or(style.keyboardColor);
    style.keyboardBackgroundColor =
        store.color(settings::ircPaneStyle(QStringLiteral("KeyboardBackgroundColor")))
            .value_or(style.keyboardBackgroundColor);
    style.paneFont = readFont(store, QStringLiteral("Pane"));
    style.keyboardFont = readFont(store, QStringLiteral("Keyboard"));
    return style;
}

IrcWindow::IrcWindow(const Services& services, QWidget* parent)
    : QWidget(parent, Qt::Window), m_services(services), m_style(loadStyle(services.settings)),
      m_place(*this, services.settings,
              [](const QString& what) { return settings::ircWindowGeometry(what, QString()); })
{
    setObjectName(QStringLiteral("ircWindow"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    // Only the main window ends the program when it closes.
    setAttribute(Qt::WA_QuitOnClose, false);
    buildControls();
    wire();
    applyStyle(m_style);
    // The connection may have changed state before this window existed, and its signals tell only
    // of later changes, so the button state and the caption are fetched once here.
    onConnectShowing(m_services.connection.isConnectShowing());
    setWindowTitle(m_services.connection.caption());
    // On a small screen the preferred size may exceed the room there is, so it is cut to the
    // available area.
    resize(sizeHint().boundedTo(WindowFrame::availableArea(*this).size()));
}

// Defined here rather than in the header because destroying the unique_ptr needs the complete
// PaneTransfers type, which the header only declares.
IrcWindow::~IrcWindow() = default;

void IrcWindow::buildControls()
{
    m_receivePane = new ReceivePane(this);
    m_receivePane->setObjectName(QStringLiteral("receivePane"));
    m_receivePane->setToolTip(QStringLiteral("information received"));

    m_keyboardRow = new KeyboardRow(this);
    // The transmit pane is part of the keyboard row; this pointer is a shortcut to it and must not
    // outlive the row.
    m_transmitPane = m_keyboardRow->pane();

    m_privateCheck = new QCheckBox(QStringLiteral("Private"), this);
    m_privateCheck->setObjectName(QStringLiteral("privateCheck"));
    m_privateCheck->setToolTip(QStringLiteral("check to converse in private"));
    // The check box and the buttons take no focus, so a click on them leaves the typing position
    // alone. The partner field keeps its focus policy, since the operator has to type in it.
    m_privateCheck->setFocusPolicy(Qt::NoFocus);
    m_privateDestEdit = new QLineEdit(this);
    m_privateDestEdit->setObjectName(QStringLiteral("privateDestEdit"));
    m_privateDestEdit->setToolTip(QStringLiteral("user with whom you wish to converse in private"));

    m_macroFrame = new MacroFrame(m_services.settings, m_services.expansion, this);

    m_connectButton = new QPushButton(QStringLiteral("Connect"), this);
    m_connectButton->setObjectName(QStringLiteral("connectButton"));
    m_connectButton->setToolTip(QStringLiteral("click to connect to the IRC server"));
    m_disconnectButton = new QPushButton(QStringLiteral("Disconnect"), this);
    m_disconnectButton->setObjectName(QStringLiteral("disconnectButton"));
    m_disconnectButton->setToolTip(QStringLiteral("click to disconnect from the IRC server"));
    auto* helpButton = new QPushButton(QStringLiteral("Help"), this);
    helpButton->setObjectName(QStringLiteral("helpButton"));
    helpButton->setToolTip(QStringLiteral("display online help"));
    auto* configButton = new QPushButton(QStringLiteral("Config"), this);
    configButton->setObjectName(QStringLiteral("configButton"));
    configButton->setToolTip(QStringLiteral("display configuration settings"));
    for (QPushButton* b : {m_connectButton, m_disconnectButton, helpButton, configButton})
        b->setFocusPolicy(Qt::NoFocus);

    // Connect and Disconnect share one place; only one of them shows.
    auto* buttons = new QGridLayout;
    buttons->addWidget(m_connectButton, 0, 0);
    buttons->addWidget(m_disconnectButton, 0, 0);
    buttons->addWidget(helpButton, 1, 0);
    buttons->addWidget(configButton, 2, 0);

    auto* privateRow = new QHBoxLayout;
    privateRow->addWidget(m_privateCheck);
    privateRow->addWidget(m_privateDestEdit, 1);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_macroFrame, 1);
    bottom->addLayout(buttons);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_receivePane, 1);
    layout->addWidget(m_keyboardRow);
    layout->addLayout(privateRow);
    layout->addLayout(bottom);

    m_menu = new PaneMenu(this);
    // The transfers work on both panes and on m_pump by reference, so the panes must be built
    // first. On destruction m_transfers goes before m_pump, being declared after it, and before
    // the panes, which the QWidget base deletes last as children.
    m_transfers = std::make_unique<PaneTransfers>(
        *this, *m_receivePane, *m_transmitPane, m_pump,
        PaneTransfers::Services{m_services.settings, m_services.files, m_services.errorLog,
                                m_services.messages},
        PaneTransfers::Keys{settings::ircSaveFileDirectory(), settings::ircTransmitFileDirectory(),
                            QStringLiteral("IRCDisplayModule")});

    connect(helpButton, &QPushButton::clicked, this, [this] {
        m_services.desktop.invokeHelp(kHelpPage);
        focusKeyboard();
    });
    connect(configButton, &QPushButton::clicked, this,
            [this] { Q_EMIT configurationRequested(kConfigDisplayFontsTab); });
}

// Needs all the controls from buildControls. It is called once, from the constructor; a second
// call would connect everything twice and send each typed line two times.
void IrcWindow::wire()
{
    IrcConnection& connection = m_services.connection;
    connect(&connection, &IrcConnection::paneLine, this, &IrcWindow::appendPaneLine);
    connect(&connection, &IrcConnection::captionChanged, this, &QWidget::setWindowTitle);
    connect(&connection, &IrcConnection::connectShowingChanged, this, &IrcWindow::onConnectShowing);
    connect(&connection, &IrcConnection::bellRung, this, [] { QApplication::beep(); });
    connect(&m_services.parameters, &ParameterSet::changed, this, &IrcWindow::followEnabled);

    connect(m_connectButton, &QPushButton::clicked, this, [this] {
        m_services.connection.connectClicked();
        focusKeyboard();
    });
    connect(m_disconnectButton, &QPushButton::clicked, this, [this] {
        m_services.connection.disconnectClicked();
        focusKeyboard();
    });

    connect(m_transmitPane, &KeyboardPane::enterStruck, this, &IrcWindow::transmitKeyboard);
    m_macroFrame->followKeyboard(*m_transmitPane);
    // popup() returns at once, unlike exec(); the choice arrives later through the menu's actions
    // connected below. One menu serves both panes, and the flag tells it which pane asked.
    connect(m_transmitPane, &KeyboardPane::menuRequested, this,
            [this](const QPoint& at) { preparePaneMenu(false)->popup(at); });
    connect(m_keyboardRow, &KeyboardRow::cleared, this, &IrcWindow::focusKeyboard);
    connect(m_macroFrame, &MacroFrame::macroInvoked, this, &IrcWindow::invokeMacro);
    connect(m_macroFrame, &MacroFrame::macroEditRequested, this, &IrcWindow::macroEditRequested);
    connect(m_macroFrame, &MacroFrame::bankToggled, this, &IrcWindow::focusKeyboard);

    connect(m_receivePane, &ReceivePane::lineDoubleClicked, this, [this](int position) {
        selectClickedLine(position);
        focusKeyboard();
    });
    connect(m_receivePane, &ReceivePane::clickDone, this, &IrcWindow::focusKeyboard);
    connect(m_receivePane, &ReceivePane::menuRequested, this,
            [this](const QPoint& at) { preparePaneMenu(true)->popup(at); });

    connect(m_menu->pasteAction(), &QAction::triggered, this, &IrcWindow::transmitClipboard);
    connect(m_menu->saveAction(), &QAction::triggered, this, &IrcWindow::saveFile);
    connect(m_menu->clearAction(), &QAction::triggered, this, &IrcWindow::clearReceivePane);
    connect(m_menu->transmitFileAction(), &QAction::triggered, this, &IrcWindow::transmitFile);

    // The pump's end of line runs the same slot as the Enter key, so a pumped line is sent from
    // the transmit pane under the same private setting as a typed one.
    connect(&m_pump, &TransferPump::lineEnded, this, &IrcWindow::transmitKeyboard);
}

void IrcWindow::start()
{
    if (m_services.parameters.irc.enabled)
        showAtSavedPlace();
}

// Runs on every parameter change, also on those that have nothing to do with IRC, so it acts only
// when the flag and the visibility disagree. Disabling stops a running transfer before hiding, or
// the pump would go on sending from a window nobody sees.
void IrcWindow::followEnabled()
{
    const bool enabled = m_services.parameters.irc.enabled;
    if (enabled && !isVisible()) {
        showAtSavedPlace();
    } else if (!enabled && isVisible()) {
        m_pump.cancel();
        hide();
    }
}

void IrcWindow::reloadStyle()
{
    applyStyle(loadStyle(m_services.settings));
}

void IrcWindow::applyStyle(const PaneStyle& style)
{
    // Kept because appendPaneLine looks up its colours here for each line; the palette set below
    // covers only the background and the default text colour.
    m_style = style;
    QPalette display = m_receivePane->palette();
    display.setColor(QPalette::Base, toQColor(style.roleColors[0]));
    display.setColor(QPalette::Text, toQColor(style.roleColors[size_t(slotOf(IrcPaneRole::Received))]));
    m_receivePane->setPalette(display);
    m_receivePane->setFont(fontFromSpec(style.paneFont));
    m_keyboardRow->applyStyle(style);
}

QColor IrcWindow::roleColor(IrcPaneRole role) const
{
    return toQColor(m_style.roleColors[size_t(slotOf(role))]);
}

// Writes one line in the colour of its role. Transmitted lines return early, so colorCodes has no
// effect on them. Other lines go out whole, or in runs when they carry colour codes.
void IrcWindow::appendPaneLine(const QString& text, IrcPaneRole role, bool colorCodes)
{
    const QColor color = roleColor(role);
    if (role == IrcPaneRole::Transmitted) {
        QString shown = text;
        // Slashed zeros only in the echo: the server gets the zeros as typed.
        if (m_services.parameters.showSlashedZero)
            shown.replace(u'0', QChar(0xD8));
        m_receivePane->appendText(shown + u'\n', color);
        return;
    }
    if (!colorCodes) {
        m_receivePane->appendText(text + u'\n', color);
        return;
    }
    // The runs are appended without line breaks so that they join into one line; the break follows
    // after the last one, and is written even if there are no runs.
    for (const ColoredRun& run : ircColoredRuns(text, m_style.roleColors[size_t(slotOf(role))]))
        m_receivePane->appendText(run.text, toQColor(run.color));
    m_receivePane->appendText(QStringLiteral("\n"), color);
}

// The text is copied before the pane is cleared, and the pane is already empty when the connection
// gets the line. The private box and the partner are read at this moment, so changing them while
// typing affects the whole line. An empty pane is passed on as an empty text.
void IrcWindow::transmitKeyboard()
{
    const QString text = m_transmitPane->toPlainText();
    m_transmitPane->clear();
    m_services.connection.sendKeyboardLine(text, m_privateCheck->isChecked(), m_privateDestEdit->text());
}

void IrcWindow::focusKeyboard()
{
    m_transmitPane->setFocus(Qt::OtherFocusReason);
}

void IrcWindow::displayNormalMacros()
{
    m_macroFrame->displayNormalMacros();
}

void IrcWindow::displayAltMacros()
{
    m_macroFrame->displayAltMacros();
}

bool IrcWindow::isAltBankShowing() const
{
    return m_macroFrame->isAltBankShowing();
}

void IrcWindow::showMacroTitle(int index, const QString& title)
{
    m_macroFrame->showMacroTitle(index, title);
}

// Without an expanded line nothing is sent and the focus stays where it is. The line goes through
// transmit() and not sendKeyboardLine(), so the private box and the partner are not handed over
// with it.
void IrcWindow::invokeMacro(int key)
{
    const std::optional<QString> line = m_macroFrame->expandedLine(key);
    if (!line)
        return;
    m_services.connection.transmit(*line);
    focusKeyboard();
}

void IrcWindow::selectClickedLine(int position)
{
    // characterCount() includes the closing paragraph separator, so an empty document counts 1 and
    // no position passes. With "abc" it counts 4, and positions 1 to 3 are accepted.
    if (position <= 0 || position > m_receivePane->document()->characterCount() - 1)
        return;
    const QTextBlock block = m_receivePane->document()->findBlock(position);
    // A line that names no partner leaves the field as it was, so a stray double click does not
    // erase the chosen one.
    if (const std::optional<QString> partner = chatPartnerOfLine(block.text()))
        m_privateDestEdit->setText(*partner);
}

QMenu* IrcWindow::preparePaneMenu(bool fromReceivePane)
{
    return m_menu->prepare(fromReceivePane);
}

void IrcWindow::clearReceivePane()
{
    m_receivePane->clear();
    focusKeyboard();
}

void IrcWindow::saveFile()
{
    m_transfers->saveFile();
}

void IrcWindow::transmitClipboard()
{
    m_transfers->transmitClipboard();
}

void IrcWindow::transmitFile()
{
    m_transfers->transmitFile();
}

// Both buttons lie in the same grid cell, so they have to be switched together; otherwise they
// would cover each other or leave the cell empty.
void IrcWindow::onConnectShowing(bool connectShowing)
{
    m_connectButton->setVisible(connectShowing);
    m_disconnectButton->setVisible(!connectShowing);
}

void IrcWindow::showAtSavedPlace()
{
    m_place.show();
    focusKeyboard();
}

void IrcWindow::saveWindowPlace()
{
    m_place.save();
}

// Closes for real only after allowClose(). Before that, a close request is refused and treated as
// the operator switching IRC off.
void IrcWindow::closeEvent(QCloseEvent* event)
{
    if (m_closingAllowed) {
        event->accept();
        return;
    }
    // The close box disables IRC; the window lives on for a later enabling.
    event->ignore();
    // The order matters: notifyChanged() comes last because it brings followEnabled back into this
    // window. By then the flag is false and the window hidden, so that call finds nothing to do,
    // while other listeners see the finished state.
    m_services.parameters.irc.enabled = false;
    m_pump.cancel();
    hide();
    m_services.parameters.notifyChanged();
}

} // namespace tallyburn
