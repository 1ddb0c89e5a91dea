/*
 * Builds the widgets once from the parameters and then writes the operator's edits back as they
 * happen, with no separate apply step. Each box gets its stored value before its signals are
 * connected, so building the tab stores and announces nothing. IRC's Enable box and the
 * transceiver frame also call notifyChanged so that listeners act at once; the other fields are
 * just stored. A Telnet slot's Enable box and the outgoing-spots choice go through the cluster
 * subsystem instead. The handlers use both objects by reference, so these must outlive the tab.
 */
#include "config/ui/SpotSourcesTab.h"

#include "cluster/ClusterSubsystem.h"
#include "config/ParameterSet.h"
#include "config/SettingValues.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace tallyburn {

namespace {

// A text box that reports a double-click, so that the login boxes can take the operator's
// callsign from one.
class DoubleClickLineEdit : public QLineEdit {
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;

Q_SIGNALS:
    void doubleClicked();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        // The base class goes first, so its word selection is applied to the old text before a
        // receiver of the signal replaces it. In the reverse order the selection would fall on the
        // new text.
        QLineEdit::mouseDoubleClickEvent(event);
        Q_EMIT doubleClicked();
    }
};

// The text goes in through the constructor, before a caller can connect textChanged, so filling
// the box is not taken for an edit.
DoubleClickLineEdit* loginBox(QWidget* parent, const QString& name, const QString& text)
{
    auto* box = new DoubleClickLineEdit(text, parent);
    box->setObjectName(name);
    return box;
}

void addColumnLabels(QGridLayout* grid, QWidget* parent, const QStringList& labels)
{
    // Each label stands on its column's fields, not spread apart from them.
    for (int c = 0; c < labels.size(); ++c)
        grid->addWidget(new QLabel(labels.at(c), parent), 0, c, Qt::AlignLeft | Qt::AlignBottom);
}

} // namespace

SpotSourcesTab::SpotSourcesTab(ParameterSet& parameters, ClusterSubsystem& clusters, DesktopShell& desktop,
                               QWidget* parent)
    : ConfigurationTab(parent), m_parameters(parameters), m_clusters(clusters)
{
    auto* layout = new QVBoxLayout(this);

    auto* telnet = new QGroupBox(QStringLiteral("Telnet"), this);
    telnet->setObjectName(QStringLiteral("telnetFrame"));
    auto* grid = new QGridLayout(telnet);
    addColumnLabels(grid, telnet,
                    {QStringLiteral("Enable"), QStringLiteral("Auto"), QStringLiteral("Host address"),
                     QStringLiteral("Port"), QStringLiteral("Caption"), QStringLiteral("Username"),
                     QStringLiteral("Password"), QStringLiteral("Cmd"), QStringLiteral("Spot")});
    // Makes the radio buttons of the four rows one choice. A button's id is its row index, which
    // idClicked hands over below.
    auto* outgoingSpots = new QButtonGroup(this);
    outgoingSpots->setExclusive(true);

    for (int i = 0; i < 4; ++i) {
        ClusterRow& row = m_parameters.clusters[size_t(i)];
        const int line = i + 1;

        // Its handler listens to clicked, which setChecked does not emit, so setting the box from
        // code would not open or close a slot.
        auto* enabled = new QCheckBox(telnet);
        enabled->setObjectName(QStringLiteral("clusterEnabledCheck%1").arg(i));
        enabled->setChecked(row.enabled);
        enabled->setToolTip(QStringLiteral("Check to enable this DX Cluster"));
        // The subsystem opens or closes the slot; the slot's window shows and hides with it.
        connect(enabled, &QCheckBox::clicked, this,
                [this, i](bool checked) { m_clusters.setSlotEnabled(i, checked); });
        grid->addWidget(enabled, line, 0);

        auto* autoConnect = new QCheckBox(telnet);
        autoConnect->setObjectName(QStringLiteral("clusterAutoConnectCheck%1").arg(i));
        autoConnect->setChecked(row.autoConnect);
        autoConnect->setToolTip(QStringLiteral("Check to automatically connect on startup"));
        connect(autoConnect, &QCheckBox::toggled, this,
                [this, i](bool checked) { m_parameters.clusters[size_t(i)].autoConnect = checked; });
        grid->addWidget(autoConnect, line, 1);

        QLineEdit* host = addLineEdit(QStringLiteral("hostNameEdit%1").arg(i), row.hostName,
                                      QStringLiteral("internet address of this Telnet DX Cluster's host"));
        connect(host, &QLineEdit::textChanged, this,
                [this, i](const QString& text) { m_parameters.clusters[size_t(i)].hostName = text; });
        grid->addWidget(host, line, 2);

        QLineEdit* port =
            addNumericEdit(QStringLiteral("hostPortEdit%1").arg(i), settingvalues::numberText(row.hostPort),
                           i == 0 ? QStringLiteral("Port used by this Telnet DX Cluster (default is 23)")
                                  : QStringLiteral("Telnet port"),
                           Backspace::Accepted);
        // Runs at each change of the text, so unfinished numbers are stored on the way: typing
        // 7300 into an empty box hands 7, 73, 730 and 7300 to parseDigits in turn.
        connect(port, &QLineEdit::textChanged, this, [this, i](const QString& text) {
            m_parameters.clusters[size_t(i)].hostPort = settingvalues::parseDigits(text);
        });
        grid->addWidget(port, line, 3);

        QLineEdit* caption = addLineEdit(
            QStringLiteral("hostCaptionEdit%1").arg(i), row.hostCaption,
            QStringLiteral("Caption that appears in title bar of this Telnet DX Cluster's window"));
        connect(caption, &QLineEdit::textChanged, this,
                [this, i](const QString& text) { m_parameters.clusters[size_t(i)].hostCaption = text; });
        grid->addWidget(caption, line, 4);

        DoubleClickLineEdit* user = loginBox(telnet, QStringLiteral("userNameEdit%1").arg(i), row.userName);
        user->setToolTip(QStringLiteral("Telnet DX Cluster username (double-click for your callsign)"));
        connect(user, &QLineEdit::textChanged, this,
                [this, i](const QString& text) { onUserNameChanged(i, text); });
        // setText emits textChanged when the text differs, so a double-click takes the same path
        // as typing: the callsign is stored as the user name and the password box is enabled.
        connect(user, &DoubleClickLineEdit::doubleClicked, this,
                [this, user] { user->setText(m_parameters.myCallsign); });
        grid->addWidget(user, line, 5);

        // A credential: masked, and never written anywhere but through the configuration store.
        DoubleClickLineEdit* password =
            loginBox(telnet, QStringLiteral("passwordEdit%1").arg(i), row.password);
        password->setEchoMode(QLineEdit::Password);
        password->setToolTip(QStringLiteral("Telnet DX Cluster password (double-click for your callsign)"));
        // The starting state has to be set here, because onUserNameChanged runs only when the name
        // changes. It follows the same rule: an empty name disables the box.
        password->setEnabled(!row.userName.isEmpty());
        connect(password, &QLineEdit::textChanged, this,
                [this, i](const QString& text) { m_parameters.clusters[size_t(i)].password = text; });
        connect(password, &DoubleClickLineEdit::doubleClicked, this,
                [this, password] { password->setText(m_parameters.myCallsign); });
        m_passwords[size_t(i)] = password;
        grid->addWidget(password, line, 6);

        QLineEdit* command = addLineEdit(QStringLiteral("hostCommandEdit%1").arg(i), row.hostCmd,
                                         QStringLiteral("Telnet DX Cluster initial command"));
        connect(command, &QLineEdit::textChanged, this,
                [this, i](const QString& text) { m_parameters.clusters[size_t(i)].hostCmd = text; });
        grid->addWidget(command, line, 7);

        auto* outgoing = new QRadioButton(telnet);
        outgoing->setObjectName(QStringLiteral("outgoingSpotsRadio%1").arg(i));
        outgoing->setToolTip(
            i == 0 ? QStringLiteral(
                "click to designate that this Telnet DX Cluster will handle your outgoing spots")
                   : QStringLiteral("click to select associated Telnet host"));
        // A stored value outside 0 to 3 matches no row and leaves all four buttons off.
        outgoing->setChecked(m_parameters.outgoingSpots == i);
        outgoingSpots->addButton(outgoing, i);
        grid->addWidget(outgoing, line, 8);
    }
    // idClicked comes from a click, not from the setChecked calls above. The subsystem is told the
    // row; the tab does not write outgoingSpots itself.
    connect(outgoingSpots, &QButtonGroup::idClicked, this,
            [this](int row) { m_clusters.setOutgoingSpotsCluster(row); });

    // The parser reads the parameter at every chunk, so the next bulletin follows the box.
    auto* wcy = new QCheckBox(QStringLiteral("Propagation from WCY bulletins too"), telnet);
    wcy->setObjectName(QStringLiteral("wcyPropagationCheck"));
    wcy->setChecked(m_parameters.wcyPropagation);
    wcy->setToolTip(
        QStringLiteral("Check to show the SFI, A and K index of WCY bulletins in the Propagation frame, "
                       "like those of WWV bulletins"));
    connect(wcy, &QCheckBox::toggled, this, [this](bool checked) { m_parameters.wcyPropagation = checked; });
    grid->addWidget(wcy, 5, 0, 1, 9);
    layout->addWidget(telnet);

    auto* irc = new QGroupBox(QStringLiteral("IRC"), this);
    irc->setObjectName(QStringLiteral("ircFrame"));
    auto* ircGrid = new QGridLayout(irc);
    addColumnLabels(ircGrid, irc,
                    {QStringLiteral("Enable"), QStringLiteral("Auto"), QStringLiteral("Host address"),
                     QStringLiteral("Channel"), QStringLiteral("Caption"), QStringLiteral("Username"),
                     QStringLiteral("First Name"), QStringLiteral("TLS")});
    IrcFields& fields = m_parameters.irc;

    auto* ircEnabled = new QCheckBox(irc);
    ircEnabled->setObjectName(QStringLiteral("ircEnabledCheck"));
    ircEnabled->setChecked(fields.enabled);
    ircEnabled->setToolTip(QStringLiteral("Check to enable access to IRC"));
    // The IRC window and the connection follow the parameter.
    connect(ircEnabled, &QCheckBox::clicked, this, [this](bool checked) {
        // The field is stored before the notification because listeners read it. In the reverse
        // order the handler below would see the old value and set the box back to it.
        m_parameters.irc.enabled = checked;
        m_parameters.notifyChanged();
    });
    // The IRC window's close box disables IRC too: the box shows what holds.
    connect(&m_parameters, &ParameterSet::changed, ircEnabled,
            [this, ircEnabled] { ircEnabled->setChecked(m_parameters.irc.enabled); });
    ircGrid->addWidget(ircEnabled, 1, 0);

    auto* ircAuto = new QCheckBox(irc);
    ircAuto->setObjectName(QStringLiteral("ircAutoConnectCheck"));
    ircAuto->setChecked(fields.autoConnect);
    ircAuto->setToolTip(QStringLiteral("Check to automatically connect to IRC on startup"));
    connect(ircAuto, &QCheckBox::toggled, this,
            [this](bool checked) { m_parameters.irc.autoConnect = checked; });
    ircGrid->addWidget(ircAuto, 1, 1);

    struct IrcText {
        const char* name;
        QString IrcFields::*field;
        const char* explanation;
    };
    const std::array<IrcText, 4> texts{{
        {"ircHostNameEdit", &IrcFields::hostName, "internet address of IRC server"},
        {"ircChannelEdit", &IrcFields::channel, "IRC channel name (e.g. #CQDX)"},
        {"ircHostCaptionEdit", &IrcFields::hostCaption, "Caption that appears in title bar of IRC window"},
        {"ircFirstNameEdit", &IrcFields::firstName,
         "your first name (used to inform members of a channel that you have joined)"},
    }};
    // Pairs with texts by index, so both arrays must keep the same order: the fourth entry, the
    // first name, goes to column 6. Column 5 is left for the user name, which needs the
    // double-click box.
    const std::array<int, 4> columns{2, 3, 4, 6};
    for (size_t k = 0; k < texts.size(); ++k) {
        const IrcText& t = texts[k];
        QLineEdit* box =
            addLineEdit(QString::fromLatin1(t.name), fields.*(t.field), QString::fromLatin1(t.explanation));
        // Copied out because the handler runs after the constructor has returned: t refers into a
        // local array, so capturing it by reference would leave the handler with a dangling
        // reference.
        const auto field = t.field;
        connect(box, &QLineEdit::textChanged, this,
                [this, field](const QString& text) { m_parameters.irc.*field = text; });
        ircGrid->addWidget(box, 1, columns[k]);
    }
    DoubleClickLineEdit* ircUser = loginBox(irc, QStringLiteral("ircUserNameEdit"), fields.userName);
    ircUser->setToolTip(QStringLiteral("IRC username (double-click for your callsign)"));
    connect(ircUser, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_parameters.irc.userName = text; });
    connect(ircUser, &DoubleClickLineEdit::doubleClicked, this,
            [this, ircUser] { ircUser->setText(m_parameters.myCallsign); });
    ircGrid->addWidget(ircUser, 1, 5);

    // Read at the next connection, as the host is.
    auto* ircTls = new QCheckBox(irc);
    ircTls->setObjectName(QStringLiteral("ircTlsCheck"));
    ircTls->setChecked(fields.useTls);
    ircTls->setToolTip(
        QStringLiteral("Check to connect to the IRC server over TLS, verifying its certificate "
                       "(port 6697 unless the host address names a port)"));
    connect(ircTls, &QCheckBox::toggled, this, [this](bool checked) { m_parameters.irc.useTls = checked; });
    ircGrid->addWidget(ircTls, 1, 7);
    layout->addWidget(irc);
    layout->addWidget(makeTransceiverFrame());

    layout->addWidget(addHelpButton(QStringLiteral("sourcesHelpButton"), desktop,
                                    QStringLiteral("ConfigurationSources.htm")),
                      0, Qt::AlignRight);
    // The tab is as tall as the tallest tab: the room left over goes below the frames.
    layout->addStretch(1);
}

// Creates the frame and sets m_rigctldHost and m_rigctldPort. Its handlers store the field first
// and then call notifyChanged, so that listeners see the new value.
QGroupBox* SpotSourcesTab::makeTransceiverFrame()
{
    using Source = TransceiverFields::Source;
    const TransceiverFields& fields = m_parameters.transceiver;
    auto* frame = new QGroupBox(QStringLiteral("Transceiver"), this);
    frame->setObjectName(QStringLiteral("transceiverFrame"));
    auto* grid = new QGridLayout(frame);

    auto* source = new QComboBox(frame);
    source->setObjectName(QStringLiteral("transceiverSourceCombo"));
    source->setToolTip(
        QStringLiteral("where the radio's frequency and mode are read and the radio is tuned"));
    // The item data is the source, so the order of the items is free.
    source->addItem(QStringLiteral("None"), int(Source::None));
    source->addItem(QStringLiteral("Transceiver program of the suite"), int(Source::Sibling));
    source->addItem(QStringLiteral("rigctld"), int(Source::Rigctld));
    // The lookup compares ints, the type stored with addItem. A source that has no item gives
    // index -1, which leaves the combo box with nothing selected.
    source->setCurrentIndex(source->findData(int(fields.source)));
    grid->addWidget(new QLabel(QStringLiteral("Source"), frame), 0, 0);
    grid->addWidget(source, 1, 0);

    m_rigctldHost = addLineEdit(
        QStringLiteral("rigctldHostEdit"), fields.rigctldHost,
        QStringLiteral("internet address of the computer running rigctld (host:port names its port too)"));
    grid->addWidget(new QLabel(QStringLiteral("rigctld host address"), frame), 0, 1);
    grid->addWidget(m_rigctldHost, 1, 1);

    m_rigctldPort = new QSpinBox(frame);
    m_rigctldPort->setObjectName(QStringLiteral("rigctldPortSpin"));
    m_rigctldPort->setToolTip(QStringLiteral("TCP port rigctld listens on (default is 4532)"));
    // The range must come before the value: a new spin box ends at 99, so 4532 set first would be
    // cut down to 99. A stored port outside the range is shown as the nearest limit.
    m_rigctldPort->setRange(1, 65535);
    m_rigctldPort->setValue(fields.rigctldPort);
    // Taken when the operator is done with it (Enter, leaving the box, the arrows), not at
    // every digit: each change opens a new connection to rigctld.
    m_rigctldPort->setKeyboardTracking(false);
    grid->addWidget(new QLabel(QStringLiteral("Port"), frame), 0, 2);
    grid->addWidget(m_rigctldPort, 1, 2);
    grid->setColumnStretch(1, 1);

    // Uses the two member boxes, so it has to stand after their creation. For a source other than
    // rigctld the boxes are disabled but keep their contents.
    const auto showSource = [this](Source chosen) {
        m_rigctldHost->setEnabled(chosen == Source::Rigctld);
        m_rigctldPort->setEnabled(chosen == Source::Rigctld);
    };
    showSource(fields.source);
    // The session links the radio anew as soon as the parameters change.
    connect(source, &QComboBox::currentIndexChanged, this, [this, source, showSource] {
        const auto chosen = static_cast<Source>(source->currentData().toInt());
        showSource(chosen);
        m_parameters.transceiver.source = chosen;
        m_parameters.notifyChanged();
    });
    connect(m_rigctldHost, &QLineEdit::editingFinished, this, [this] {
        const QString host = m_rigctldHost->text().trimmed();
        // Leaving the box without an edit ends up here too; without this test it would notify and
        // link the radio anew for nothing. Blanks at the ends do not count: "shack " equals a
        // stored "shack".
        if (host == m_parameters.transceiver.rigctldHost)
            return;
        m_parameters.transceiver.rigctldHost = host;
        m_parameters.notifyChanged();
    });
    // valueChanged is emitted only for a value that differs, so no comparison is needed as for the
    // host.
    connect(m_rigctldPort, &QSpinBox::valueChanged, this, [this](int port) {
        m_parameters.transceiver.rigctldPort = port;
        m_parameters.notifyChanged();
    });
    return frame;
}

// Handles typing as well as the double-click that fills in the callsign. row must be 0 to 3, as it
// is used as an index without a check.
void SpotSourcesTab::onUserNameChanged(int row, const QString& text)
{
    m_parameters.clusters[size_t(row)].userName = text;
    // A password means nothing without a user name to log in with.
    m_passwords[size_t(row)]->setEnabled(!text.isEmpty());
}

} // namespace tallyburn

#include "SpotSourcesTab.moc"
