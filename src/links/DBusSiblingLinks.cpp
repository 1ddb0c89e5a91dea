/*
 * Keeps links to the sibling programs over D-Bus and passes commands and values across them.
 * Opening a sibling sends one Request per link, and the sibling counts as connected once every one
 * is answered. From then on its values arrive as ItemChanged signals and commands go out as
 * Execute calls. Each sibling has a State whose attempt number tells current answers from outdated
 * ones, and all share one retry timer. The constructor only listens; initialize() opens the links.
 * The transceiver may instead be served by rigctld, which bypasses its D-Bus link.
 */
#include "links/DBusSiblingLinks.h"

#include "links/LinkTopic.h"
#include "links/RigctldTransceiver.h"
#include "links/TaggedRecord.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>

namespace tallyburn {

namespace {

const QString kTransceiverApplication = QStringLiteral("CI-V Tolvane");
const QString kServerTopic = QStringLiteral("DDEServer");
const QString kCommandItem = QStringLiteral("DDECommand");

// Both the order in which links are opened and the list of siblings watched on the bus;
// ThisProgram has no link and is left out.
constexpr std::array<SiblingLinks::Sibling, 4> kConnectOrder = {
    SiblingLinks::Sibling::TransceiverControl, SiblingLinks::Sibling::PrefixDisplay,
    SiblingLinks::Sibling::Logger, SiblingLinks::Sibling::QslRoute};

QDBusMessage linkCall(const QString& application, const QString& topic, const QString& method)
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        LinkTopic::busName(application), LinkTopic::objectPath(topic), LinkTopic::interfaceName(), method);
    // A sibling that is not running is a link that does not open, never a program started
    // by the bus.
    call.setAutoStartService(false);
    return call;
}

// The sibling's own number leads every command sent to it.
QString senderNumber(SiblingLinks::Sibling sibling)
{
    // Padded with zeros to three digits, so the command text starts at a fixed position: number 2
    // gives "002".
    return QStringLiteral("%1").arg(int(sibling), 3, 10, QLatin1Char('0'));
}

} // namespace

DBusSiblingLinks::DBusSiblingLinks(QDBusConnection bus, QObject* parent)
    : SiblingLinks(parent), m_bus(std::move(bus)), m_watcher(new QDBusServiceWatcher(this))
{
    m_watcher->setConnection(m_bus);
    // Only departures are watched. A sibling that starts later is found by a retry or by the next
    // initialize().
    m_watcher->setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
    for (const Sibling sibling : kConnectOrder)
        m_watcher->addWatchedService(LinkTopic::busName(applicationOf(sibling)));
    connect(m_watcher, &QDBusServiceWatcher::serviceUnregistered, this, [this](const QString& name) {
        for (const Sibling sibling : kConnectOrder) {
            if (LinkTopic::busName(applicationOf(sibling)) != name)
                continue;
            State& state = m_states[size_t(sibling)];
            // A sibling that is neither connected nor opening has nothing to lose, and going on
            // would schedule a needless retry.
            if (state.connected || state.answersMissing > 0) {
                // Makes the answers still on their way outdated before the link is marked down.
                ++state.attempt;
                state.answersMissing = 0;
                setServerConnect(sibling, false);
            }
        }
    });

    // The values follow their sibling whatever the state of its links; they are taken only
    // while the link is open or opening.
    const QString transceiver = LinkTopic::busName(kTransceiverApplication);
    const QString item = QStringLiteral("ItemChanged");
    // The slots are named by string and looked up at run time: renaming one or changing its two
    // QString parameters still compiles, but no values would arrive any more.
    m_bus.connect(transceiver, LinkTopic::objectPath(QStringLiteral("CIV_TolvaneUI")),
                  LinkTopic::interfaceName(), item, this, SLOT(onTransceiverUiItem(QString, QString)));
    m_bus.connect(transceiver, LinkTopic::objectPath(kServerTopic), LinkTopic::interfaceName(), item, this,
                  SLOT(onTransceiverServerItem(QString, QString)));
    m_bus.connect(LinkTopic::busName(applicationOf(Sibling::PrefixDisplay)),
                  LinkTopic::objectPath(kServerTopic), LinkTopic::interfaceName(), item, this,
                  SLOT(onPrefixDisplayItem(QString, QString)));

    // One timer serves all siblings. Starting it again while it runs begins the interval anew, so
    // a second sibling's failure also postpones the first one's retry.
    m_retryTimer.setSingleShot(true);
    m_retryTimer.setInterval(RetryIntervalMs);
    connect(&m_retryTimer, &QTimer::timeout, this, &DBusSiblingLinks::onRetryTimer);
}

DBusSiblingLinks::~DBusSiblingLinks() = default;

// Empty for ThisProgram, which has no application to talk to.
QString DBusSiblingLinks::applicationOf(Sibling sibling)
{
    switch (sibling) {
    case Sibling::TransceiverControl:
        return kTransceiverApplication;
    case Sibling::Logger:
        return QStringLiteral("Brinmark");
    case Sibling::QslRoute:
        return QStringLiteral("Kestovan");
    case Sibling::PrefixDisplay:
        return QStringLiteral("Orlinde");
    case Sibling::ThisProgram:
        break;
    }
    return {};
}

// The number of links is the number of answers connectSibling() waits for: three for the
// transceiver program, two for the prefix display, one each for the others. An empty list means
// there is nothing to open.
QList<DBusSiblingLinks::Link> DBusSiblingLinks::linksOf(Sibling sibling)
{
    const QString application = applicationOf(sibling);
    switch (sibling) {
    case Sibling::TransceiverControl:
        return {
            {application, QStringLiteral("CIV_TolvaneUI"), QStringLiteral("FreqDisplay"), Role::Frequency},
            {application, kServerTopic, QStringLiteral("Mode"), Role::Mode},
            {application, kServerTopic, kCommandItem, Role::Commands}};
    case Sibling::Logger:
    case Sibling::QslRoute:
        return {{application, kServerTopic, kCommandItem, Role::Commands}};
    case Sibling::PrefixDisplay:
        return {{application, kServerTopic, QStringLiteral("SpotPrefix"), Role::SpotPrefix},
                {application, kServerTopic, kCommandItem, Role::Commands}};
    case Sibling::ThisProgram:
        break;
    }
    return {};
}

void DBusSiblingLinks::initialize()
{
    m_initialized = true;
    // Every sibling is asked afresh below, which makes pending retries pointless.
    m_retryTimer.stop();
    for (State& state : m_states) {
        // The attempt number is carried over the reset and raised, not set back to zero; otherwise
        // a late answer to an earlier request could match a new attempt.
        ++state.attempt;
        state = State{false, false, false, state.attempt, 0};
    }
    for (const Sibling sibling : kConnectOrder)
        connectSibling(sibling);
}

// Switches between the transceiver program, rigctld and no source. The state before the switch is
// noted first, so that listeners are told only of what really differs afterwards.
void DBusSiblingLinks::setTransceiverSource(TransceiverSource source, RigctldTransceiver* rig)
{
    const bool wasUp = isLinkUp(Sibling::TransceiverControl);
    const QString frequency = transceiverFrequencyText();
    const QString mode = transceiverModeText();
    // Without this, a rig no longer in use would go on reporting its changes as the current
    // transceiver's.
    if (m_rig)
        disconnect(m_rig, nullptr, this, nullptr);
    const TransceiverSource previous = m_source;
    // Rigctld without a rig object falls back to None. A rig handed in with another source is not
    // used, so m_rig is set exactly when the source is Rigctld.
    m_source = rig ? source : (source == TransceiverSource::Rigctld ? TransceiverSource::None : source);
    m_rig = m_source == TransceiverSource::Rigctld ? rig : nullptr;
    if (m_rig) {
        connect(m_rig, &RigctldTransceiver::linkChanged, this,
                [this](bool up) { Q_EMIT linkChanged(Sibling::TransceiverControl, up); });
        connect(m_rig, &RigctldTransceiver::readoutChanged, this, &SiblingLinks::transceiverReadoutChanged);
    }
    if (previous == TransceiverSource::Sibling && m_source != TransceiverSource::Sibling) {
        // The transceiver program's link is let go: answers still on their way and a pending
        // retry belong to it and are dropped.
        State& state = m_states[size_t(Sibling::TransceiverControl)];
        // The raised number makes onRequestAnswered() ignore the answers still to come.
        ++state.attempt;
        state.connected = false;
        state.answersMissing = 0;
        state.retrying = false;
        state.retryPending = false;
        m_frequency.clear();
        m_mode.clear();
    }
    // Whoever follows the link learns of the switch as of any other change of it.
    const bool up = isLinkUp(Sibling::TransceiverControl);
    if (up != wasUp)
        Q_EMIT linkChanged(Sibling::TransceiverControl, up);
    // Compares the texts too, because two sources that are both up can show different frequencies
    // or modes.
    if (up != wasUp || frequency != transceiverFrequencyText() || mode != transceiverModeText())
        Q_EMIT transceiverReadoutChanged();
    // Before initialize() nothing is opened here, as initialize() will do it. This comes last
    // because connectSibling() checks m_source.
    if (m_initialized && m_source == TransceiverSource::Sibling && previous != TransceiverSource::Sibling)
        connectSibling(Sibling::TransceiverControl);
}

void DBusSiblingLinks::connectSibling(Sibling sibling)
{
    // While another source is in use, neither initialize() nor a retry may open the transceiver
    // program's link.
    if (sibling == Sibling::TransceiverControl && m_source != TransceiverSource::Sibling)
        return;
    const QList<Link> links = linksOf(sibling);
    if (links.isEmpty())
        return;
    State& state = m_states[size_t(sibling)];
    // Each request carries its attempt number by value, so starting again silently retires the
    // requests of the attempt before.
    const int attempt = ++state.attempt;
    state.answersMissing = int(links.size());
    for (const Link& link : links) {
        // The calls are asynchronous: a slow or missing sibling does not hold up the program.
        QDBusMessage request = linkCall(link.application, link.topic, QStringLiteral("Request"));
        request << link.item;
        auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(request), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this,
                [this, sibling, attempt, link](QDBusPendingCallWatcher* call) {
                    onRequestAnswered(sibling, attempt, link, call);
                    // The watcher is still emitting its signal at this point, so it must not be
                    // deleted directly.
                    call->deleteLater();
                });
    }
}

// Counts the answers of one attempt down. For the transceiver program the count goes 3, 2, 1, 0
// and the link is up at 0; if the second answer is an error, the attempt ends there and the third
// is ignored.
void DBusSiblingLinks::onRequestAnswered(Sibling sibling, int attempt, const Link& link,
                                         QDBusPendingCallWatcher* watcher)
{
    State& state = m_states[size_t(sibling)];
    if (attempt != state.attempt || state.answersMissing == 0)
        return;
    // A reply that does not carry a string counts as an error as well, so it fails the link.
    const QDBusPendingReply<QString> reply = *watcher;
    if (reply.isError()) {
        // One link that does not open fails the sibling; the other answers are dropped.
        ++state.attempt;
        state.answersMissing = 0;
        setServerConnect(sibling, false);
        return;
    }
    // The answer to a Request is the item's present value, so the display is filled without
    // waiting for the first change. A command link has no value to take.
    if (link.role != Role::Commands)
        setValue(link.role, reply.value());
    if (--state.answersMissing == 0)
        setServerConnect(sibling, true);
}

// Records that a sibling's link is up or down, tells listeners if that is a change, and plans a
// retry after a failure. A failure without a change, such as a first attempt that finds nobody,
// emits nothing but still gets its retry.
void DBusSiblingLinks::setServerConnect(Sibling sibling, bool up)
{
    State& state = m_states[size_t(sibling)];
    const bool changed = state.connected != up;
    state.connected = up;
    // Old readings must not reappear when the link opens again.
    if (!up && sibling == Sibling::TransceiverControl) {
        m_frequency.clear();
        m_mode.clear();
    }
    if (changed) {
        Q_EMIT linkChanged(sibling, up);
        if (sibling == Sibling::TransceiverControl)
            Q_EMIT transceiverReadoutChanged();
    }
    if (up) {
        state.retrying = false;
        return;
    }
    // Each failure earns one retry. The first sets retryPending and starts the timer; if the retry
    // fails too, retrying is still set, so it is only cleared and the timer stays off. A
    // successful retry clears it as well, so a later break gets a retry of its own.
    if (!state.retrying) {
        state.retryPending = true;
        m_retryTimer.start();
    } else {
        state.retrying = false;
    }
}

void DBusSiblingLinks::onRetryTimer()
{
    // Several siblings may be waiting for the same timeout, so all of them are checked.
    for (int number = 0; number < SiblingCount; ++number) {
        State& state = m_states[size_t(number)];
        if (!state.retryPending)
            continue;
        state.retryPending = false;
        // Set before connecting, so that a failure of this attempt is recognised as the retry's.
        state.retrying = true;
        connectSibling(static_cast<Sibling>(number));
    }
}

void DBusSiblingLinks::setValue(Role role, const QString& value)
{
    switch (role) {
    case Role::Frequency:
    case Role::Mode: {
        QString& held = role == Role::Frequency ? m_frequency : m_mode;
        // A repeated value is no change and wakes nobody.
        if (held == value)
            return;
        held = value;
        // While the link is still opening, the value is only stored; setServerConnect() announces
        // the readout once the link is up.
        if (m_states[size_t(Sibling::TransceiverControl)].connected)
            Q_EMIT transceiverReadoutChanged();
        return;
    }
    case Role::SpotPrefix:
        Q_EMIT spotPrefixAnnounced(value);
        return;
    case Role::Commands:
        return;
    }
}

void DBusSiblingLinks::onTransceiverUiItem(const QString& item, const QString& value)
{
    const State& state = m_states[size_t(Sibling::TransceiverControl)];
    // The topic may announce other items, which are passed over. A change that arrives during
    // opening is taken, as a closed link alone makes values unwanted.
    if (item == QLatin1String("FreqDisplay") && (state.connected || state.answersMissing > 0))
        setValue(Role::Frequency, value);
}

void DBusSiblingLinks::onTransceiverServerItem(const QString& item, const QString& value)
{
    const State& state = m_states[size_t(Sibling::TransceiverControl)];
    if (item == QLatin1String("Mode") && (state.connected || state.answersMissing > 0))
        setValue(Role::Mode, value);
}

void DBusSiblingLinks::onPrefixDisplayItem(const QString& item, const QString& value)
{
    const State& state = m_states[size_t(Sibling::PrefixDisplay)];
    if (item == QLatin1String("SpotPrefix") && (state.connected || state.answersMissing > 0))
        setValue(Role::SpotPrefix, value);
}

bool DBusSiblingLinks::isLinkUp(Sibling sibling) const
{
    // With rigctld the link is the rig's own; with no source there is no rig and the answer is
    // false.
    if (sibling == Sibling::TransceiverControl && m_source != TransceiverSource::Sibling)
        return m_rig && m_rig->isUp();
    const auto number = size_t(sibling);
    // A sibling number beyond the states reads as not connected instead of reaching outside the
    // array.
    return number < m_states.size() && m_states[number].connected;
}

void DBusSiblingLinks::markLinkDown(Sibling sibling)
{
    // rigctld's link follows its own answers.
    if (sibling == Sibling::TransceiverControl && m_source != TransceiverSource::Sibling)
        return;
    // Goes through setServerConnect(), so listeners are told and a retry is planned as for any
    // other failure.
    if (size_t(sibling) < m_states.size())
        setServerConnect(sibling, false);
}

QString DBusSiblingLinks::transceiverFrequencyText() const
{
    if (m_rig)
        return m_rig->frequencyText();
    // During opening m_frequency may already hold a value; it stays hidden until every link has
    // answered.
    return isLinkUp(Sibling::TransceiverControl) ? m_frequency : QString();
}

QString DBusSiblingLinks::transceiverModeText() const
{
    if (m_rig)
        return m_rig->modeText();
    return isLinkUp(Sibling::TransceiverControl) ? m_mode : QString();
}

// Returns at once; the outcome arrives later in the lambda. The link is checked again there,
// because of two failing commands the first already takes it down, and the second must not count
// as another failure.
void DBusSiblingLinks::execute(Sibling sibling, const QString& command, bool markDownOnFailure)
{
    QDBusMessage call = linkCall(applicationOf(sibling), kServerTopic, QStringLiteral("Execute"));
    call << QString(senderNumber(sibling) + command);
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, sibling, markDownOnFailure](QDBusPendingCallWatcher* answered) {
                // A refusal is the sibling's answer; only a call that did not arrive breaks the link.
                if (answered->isError() && markDownOnFailure && isLinkUp(sibling))
                    setServerConnect(sibling, false);
                answered->deleteLater();
            });
}

void DBusSiblingLinks::sendTransceiverFreqMode(const QString& frequencyText, const QString& mode)
{
    // With the link down the command is dropped, not queued, so an old tuning request cannot take
    // effect later.
    if (!isLinkUp(Sibling::TransceiverControl))
        return;
    if (m_rig) {
        m_rig->tune(frequencyText, mode);
        return;
    }
    execute(Sibling::TransceiverControl,
            QStringLiteral("xcvrfreqmode")
                + TaggedRecord::makeTaggedField(QStringLiteral("xcvrfreq"), frequencyText)
                + TaggedRecord::makeTaggedField(QStringLiteral("xcvrmode"), mode),
            true);
}

void DBusSiblingLinks::sendNewCallsign(const QString& callsign)
{
    // The caller has checked the logger's link; a failure here is not held against it.
    execute(Sibling::Logger,
            QStringLiteral("newcallsign")
                + TaggedRecord::makeTaggedField(QStringLiteral("callsign"), callsign),
            false);
}

void DBusSiblingLinks::sendGetQslInfo(const QString& callsign)
{
    // Asking while the link is down does nothing, and the caller is not told.
    if (!isLinkUp(Sibling::QslRoute))
        return;
    execute(Sibling::QslRoute,
            QStringLiteral("getqslinfo")
                + TaggedRecord::makeTaggedField(QStringLiteral("callsign"), callsign),
            true);
}

void DBusSiblingLinks::sendLookup(const QString& callsign)
{
    if (!isLinkUp(Sibling::PrefixDisplay))
        return;
    // The callsign follows the command word directly, without a tagged field: DL0AAA is sent as
    // lookupDL0AAA after the number.
    execute(Sibling::PrefixDisplay, QStringLiteral("lookup") + callsign, true);
}

void DBusSiblingLinks::sendPlotFullCall(const QString& prefix, const QString& band, const QString& mode,
                                        const QString& origin, const QString& callsign,
                                        const QString& frequency, const QString& time, const QString& index)
{
    if (!isLinkUp(Sibling::PrefixDisplay))
        return;
    const auto field = [](const char* tag, const QString& value) {
        return TaggedRecord::makeTaggedField(QLatin1String(tag), value);
    };
    // All eight fields are always sent, even when a value is empty, and in this fixed order.
    execute(Sibling::PrefixDisplay,
            QStringLiteral("plotfullcall") + field("prefix", prefix) + field("band", band)
                + field("mode", mode) + field("origin", origin) + field("call", callsign)
                + field("freq", frequency) + field("time", time) + field("index", index),
            true);
}

} // namespace tallyburn
