/*
 * Shows one cluster slot: received lines go to the upper pane, typed lines, macros and file
 * transfers go out through the slot's connection. The window holds no link state of its own but
 * follows the signals of the connection and of the incoming parser, which wire() ties to its
 * methods. What is sent appears in the pane only when the connection reports it back as
 * transmitted. Opening the link shows the window and closing it hides it, so one object serves
 * many sessions.
 */
#include "cluster/ui/ClusterWindow.h"

#include "cluster/ClusterConnection.h"
#include "cluster/ClusterSubsystem.h"
#include "cluster/panes/ClickedLine.h"
#include "cluster/panes/ClickedLineDispatcher.h"
#include "cluster/parsing/ClusterIncoming.h"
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

#include <QAction>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTextBlock>
#include <QTextDocument>
#include <QVBoxLayout>

#include <optional>

namespace tallyburn {

// The order in the body matters: buildControls() makes the widgets that wire() and applyStyle()
// use. Signals sent before wire() ran have not reached this window, so the button state and the
// title are read from the connection once by hand. The first size comes last, when the font that
// sizeHint() depends on is set.
ClusterWindow::ClusterWindow(int slot, const Services& services, ClusterIncoming& incoming, QWidget* parent)
    : QWidget(parent, Qt::Window), m_slot(slot), m_services(services),
      m_connection(services.clusters.connection(slot)), m_incoming(incoming),
      m_style(PaneStyle::load(services.settings)),
      m_place(*this, services.settings,
              [slot](const QString& what) { return settings::clusterWindowGeometry(what, slot, QString()); })
{
    setObjectName(QStringLiteral("clusterWindow%1").arg(slot));
    // The object must outlive its closing, because onOpenChanged() and start() show the same
    // window again.
    setAttribute(Qt::WA_DeleteOnClose, false);
    // Only the main window ends the program when it closes.
    setAttribute(Qt::WA_QuitOnClose, false);
    buildControls();
    wire();
    applyStyle(m_style);
    onConnectShowing(m_connection.isConnectShowing());
    setWindowTitle(m_connection.caption());
    // Never sized before: wide enough for a spot line in the pane's font (a window left to
    // size itself takes at most two thirds of the screen, which cuts the line).
    resize(sizeHint().boundedTo(WindowFrame::availableArea(*this).size()));
}

// Defined here, where PaneTransfers is a complete type, as destroying the object held by
// m_transfers requires.
ClusterWindow::~ClusterWindow() = default;

void ClusterWindow::buildControls()
{
    m_receivePane = new ReceivePane(this);
    m_receivePane->setObjectName(QStringLiteral("receivePane"));
    m_receivePane->setToolTip(QStringLiteral("information received"));

    m_keyboardRow = new KeyboardRow(this);
    m_transmitPane = m_keyboardRow->pane();

    m_macroFrame = new MacroFrame(m_services.settings, m_services.expansion, this);

    m_connectButton = new QPushButton(QStringLiteral("Connect"), this);
    m_connectButton->setObjectName(QStringLiteral("connectButton"));
    m_connectButton->setToolTip(QStringLiteral("click to connect to selected Telnet host"));
    m_disconnectButton = new QPushButton(QStringLiteral("Disconnect"), this);
    m_disconnectButton->setObjectName(QStringLiteral("disconnectButton"));
    m_disconnectButton->setToolTip(QStringLiteral("click to disconnect from current Telnet host"));
    auto* helpButton = new QPushButton(QStringLiteral("Help"), this);
    helpButton->setObjectName(QStringLiteral("helpButton"));
    helpButton->setToolTip(QStringLiteral("display online help"));
    auto* configButton = new QPushButton(QStringLiteral("Config"), this);
    configButton->setObjectName(QStringLiteral("configButton"));
    configButton->setToolTip(QStringLiteral("display configuration settings"));
    // A click on one of these buttons must not take the keyboard focus away from the transmit
    // pane, where the operator types.
    for (QPushButton* b : {m_connectButton, m_disconnectButton, helpButton, configButton})
        b->setFocusPolicy(Qt::NoFocus);

    // Connect and Disconnect share one place; only one of them shows.
    auto* buttons = new QGridLayout;
    buttons->addWidget(m_connectButton, 0, 0);
    buttons->addWidget(m_disconnectButton, 0, 0);
    buttons->addWidget(helpButton, 1, 0);
    buttons->addWidget(configButton, 2, 0);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_macroFrame, 1);
    bottom->addLayout(buttons);

    auto* layout = new QVBoxLayout(this);
    // The receive pane alone has a stretch factor in this layout, so extra height goes to it
    // rather than to the rows below.
    layout->addWidget(m_receivePane, 1);
    layout->addWidget(m_keyboardRow);
    layout->addLayout(bottom);

    m_menu = new PaneMenu(this);
    // Made after both panes, since it is handed references to them. It shares m_pump with this
    // window: wire() sends the lines the pump ends, and onOpenChanged() cancels it.
    m_transfers =
        std::make_unique<PaneTransfers>(*this, *m_receivePane, *m_transmitPane, m_pump,
                                        PaneTransfers::Services{m_services.settings, m_services.files,
                                                                m_services.errorLog, m_services.messages},
                                        PaneTransfers::Keys{settings::clusterSaveFileDirectory(m_slot),
                                                            settings::clusterTransmitFileDirectory(m_slot),
                                                            QStringLiteral("ClusterDisplayModule")});

    connect(helpButton, &QPushButton::clicked, this, [this] {
        m_services.desktop.invokeHelp(kHelpPage);
        focusKeyboard();
    });
    connect(configButton, &QPushButton::clicked, this,
            [this] { Q_EMIT configurationRequested(kConfigDisplayFontsTab); });
}

// Called once, from the constructor; a second call would double each connection, and a received
// line would then appear twice. The lambdas name this window as their context object, so Qt drops
// them when the window is destroyed.
void ClusterWindow::wire()
{
    connect(&m_incoming, &ClusterIncoming::lineReceived, this, &ClusterWindow::appendLine);
    // The two batch signals bracket the lines of a chunk for the pane, so both must stay
    // connected: a batch begun at textArrived is ended by chunkHandled.
    connect(&m_incoming, &ClusterIncoming::textArrived, m_receivePane, &ReceivePane::beginBatch);
    connect(&m_incoming, &ClusterIncoming::chunkHandled, m_receivePane, &ReceivePane::endBatch);
    connect(&m_connection, &ClusterConnection::textTransmitted, this, &ClusterWindow::echoTransmitted);
    connect(&m_connection, &ClusterConnection::errorMessageLine, this,
            [this](const QString& line) { appendLine(line, PaneColorRole::ErrorMessage); });
    // The cluster panes have no colour of their own for news about the link.
    connect(&m_connection, &ClusterConnection::statusLine, this,
            [this](const QString& line) { appendLine(line, PaneColorRole::Received); });
    connect(&m_connection, &ClusterConnection::captionChanged, this, &QWidget::setWindowTitle);
    connect(&m_connection, &ClusterConnection::connectShowingChanged, this, &ClusterWindow::onConnectShowing);
    connect(&m_connection, &ClusterConnection::openChanged, this, &ClusterWindow::onOpenChanged);

    connect(m_connectButton, &QPushButton::clicked, this, [this] {
        m_connection.connectClicked();
        focusKeyboard();
    });
    connect(m_disconnectButton, &QPushButton::clicked, this, [this] {
        m_connection.disconnectClicked();
        focusKeyboard();
    });

    connect(m_transmitPane, &KeyboardPane::enterStruck, this, &ClusterWindow::transmitKeyboard);
    m_macroFrame->followKeyboard(*m_transmitPane);
    // Both panes share one menu, which is prepared afresh for the pane asked about just before it
    // opens. popup() returns at once, so received lines keep flowing while the menu is up.
    connect(m_transmitPane, &KeyboardPane::menuRequested, this,
            [this](const QPoint& at) { preparePaneMenu(false)->popup(at); });
    connect(m_keyboardRow, &KeyboardRow::cleared, this, &ClusterWindow::focusKeyboard);
    connect(m_macroFrame, &MacroFrame::macroInvoked, this, &ClusterWindow::invokeMacro);
    connect(m_macroFrame, &MacroFrame::macroEditRequested, this, &ClusterWindow::macroEditRequested);
    connect(m_macroFrame, &MacroFrame::bankToggled, this, &ClusterWindow::focusKeyboard);

    // The selection works with the position from the click, so it runs first; the focus then
    // returns to the transmit pane whether or not the line led to an action.
    connect(m_receivePane, &ReceivePane::lineDoubleClicked, this, [this](int position) {
        selectClickedLine(position);
        focusKeyboard();
    });
    connect(m_receivePane, &ReceivePane::clickDone, this, &ClusterWindow::focusKeyboard);
    connect(m_receivePane, &ReceivePane::menuRequested, this,
            [this](const QPoint& at) { preparePaneMenu(true)->popup(at); });

    connect(m_menu->pasteAction(), &QAction::triggered, this, &ClusterWindow::transmitClipboard);
    connect(m_menu->saveAction(), &QAction::triggered, this, &ClusterWindow::saveFile);
    connect(m_menu->clearAction(), &QAction::triggered, this, &ClusterWindow::clearReceivePane);
    connect(m_menu->transmitFileAction(), &QAction::triggered, this, &ClusterWindow::transmitFile);

    // A line ended by the pump goes out just as one ended with Enter does: transmitKeyboard()
    // sends what stands in the transmit pane and empties it for the next.
    connect(&m_pump, &TransferPump::lineEnded, this, &ClusterWindow::transmitKeyboard);
}

void ClusterWindow::start()
{
    // The link may have opened before this window was connected to openChanged, in which case no
    // signal will come to show it; hence the direct look at the state.
    if (m_connection.isOpen())
        showAtSavedPlace();
}

// The style is kept as well as applied, because appendLine() and echoTransmitted() look up their
// colours in m_style for each text. The palette only sets the pane's background and its default
// text colour.
void ClusterWindow::applyStyle(const PaneStyle& style)
{
    m_style = style;
    QPalette display = m_receivePane->palette();
    display.setColor(QPalette::Base, toQColor(style.colorOf(PaneColorRole::Background)));
    display.setColor(QPalette::Text, toQColor(style.colorOf(PaneColorRole::Received)));
    m_receivePane->setPalette(display);
    m_receivePane->setFont(fontFromSpec(style.paneFont));
    m_keyboardRow->applyStyle(style);
}

void ClusterWindow::appendLine(const QString& text, PaneColorRole role)
{
    m_receivePane->appendText(text, toQColor(m_style.colorOf(role)));
}

void ClusterWindow::echoTransmitted(const QString& text)
{
    // A copy is changed, never the text that was sent: with the option on, "SH/DX 10" is echoed
    // with U+00D8 in place of its zero.
    QString shown = text;
    // Slashed zeros only in the echo: the node gets the zeros as typed.
    if (m_services.parameters.showSlashedZero)
        shown.replace(u'0', QChar(0xD8));
    const QColor color = toQColor(m_style.colorOf(PaneColorRole::Transmitted));
    m_receivePane->appendEcho(shown, color);
    m_receivePane->appendText(QStringLiteral("\n"), color);
}

void ClusterWindow::transmitKeyboard()
{
    // The text is taken and the pane emptied before anything is sent, so whatever the transmission
    // sets off finds the pane ready for the next line. An empty pane is not filtered out: it hands
    // an empty text to the connection.
    const QString text = m_transmitPane->toPlainText();
    m_transmitPane->clear();
    m_connection.transmit(text);
}

void ClusterWindow::focusKeyboard()
{
    m_transmitPane->setFocus(Qt::OtherFocusReason);
}

void ClusterWindow::displayNormalMacros()
{
    m_macroFrame->displayNormalMacros();
}

void ClusterWindow::displayAltMacros()
{
    m_macroFrame->displayAltMacros();
}

bool ClusterWindow::isAltBankShowing() const
{
    return m_macroFrame->isAltBankShowing();
}

void ClusterWindow::showMacroTitle(int index, const QString& title)
{
    m_macroFrame->showMacroTitle(index, title);
}

void ClusterWindow::invokeMacro(int key)
{
    const std::optional<QString> line = m_macroFrame->expandedLine(key);
    // Without an expanded line nothing is sent and the focus stays where it is; an empty line that
    // does exist is still passed on.
    if (!line)
        return;
    m_connection.transmit(*line);
    focusKeyboard();
}

void ClusterWindow::selectClickedLine(int position)
{
    // characterCount() includes the closing paragraph separator that every document has, so the
    // last position is one less. With "abc" in the pane the count is 4 and positions 1 to 3 pass;
    // an empty pane has a count of 1, and no position passes.
    if (position <= 0 || position > m_receivePane->document()->characterCount() - 1)
        return;
    // Only the line under the mouse is read, not the whole (possibly long) pane.
    const QTextBlock block = m_receivePane->document()->findBlock(position);
    // The block's text comes without its paragraph separator, so decideClickedLine() sees no line
    // end added by the pane.
    const QString line = block.text();
    // Position 0 of the whole pane is excluded above; within the block any position serves.
    const ClickedLineAction action = decideClickedLine(line);
    // The dispatcher gets the sending as a callback bound to this window's connection, so a
    // command goes to the node in whose pane the line was clicked. It is sent through
    // transmitUnechoed(), not through transmit() as typed text is.
    m_services.clickedLines.perform(
        action, [this](const QString& command) { m_connection.transmitUnechoed(command); });
}

QMenu* ClusterWindow::preparePaneMenu(bool fromReceivePane)
{
    return m_menu->prepare(fromReceivePane);
}

void ClusterWindow::clearReceivePane()
{
    m_receivePane->clear();
    focusKeyboard();
}

void ClusterWindow::saveFile()
{
    m_transfers->saveFile();
}

void ClusterWindow::transmitClipboard()
{
    m_transfers->transmitClipboard();
}

void ClusterWindow::transmitFile()
{
    m_transfers->transmitFile();
}

void ClusterWindow::onConnectShowing(bool connectShowing)
{
    // The two buttons lie in the same grid cell, so their visibility must always be set as
    // opposites; showing both would stack one on the other.
    m_connectButton->setVisible(connectShowing);
    m_disconnectButton->setVisible(!connectShowing);
}

void ClusterWindow::onOpenChanged(bool open)
{
    if (open) {
        showAtSavedPlace();
    } else {
        // The transfer is cancelled before the window goes, so that a file or clipboard text still
        // under way does not go on feeding lines to a closed link.
        m_pump.cancel();
        hide();
    }
}

void ClusterWindow::showAtSavedPlace()
{
    m_place.show();
    focusKeyboard();
}

void ClusterWindow::saveWindowPlace()
{
    m_place.save();
}

void ClusterWindow::closeEvent(QCloseEvent* event)
{
    // While m_closingAllowed is set the close goes through and the slot stays enabled, so this
    // close does not change the operator's choice of slots.
    if (m_closingAllowed) {
        event->accept();
        return;
    }
    // The close box disables the slot; the window lives on for a later enabling.
    event->ignore();
    // The flag in the parameters and the state in the subsystem are separate and are changed
    // together; with only one of them set, the slot would count as disabled in one place and
    // enabled in the other.
    m_services.parameters.clusters[size_t(m_slot)].enabled = false;
    m_services.clusters.setSlotEnabled(m_slot, false);
    // Does not wait for openChanged(false), so the window goes even if the link was not open.
    // Where onOpenChanged() has hidden it already, a second hide() changes nothing.
    hide();
}

} // namespace tallyburn
