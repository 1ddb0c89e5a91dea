#include "app/CommandServer.h"

#include "common/ErrorLog.h"
#include "knowledge/log/LogDatabaseModule.h"
#include "links/DBusSiblingLinks.h"
#include "links/LinkTopic.h"
#include "links/TaggedRecord.h"
#include "spots/SpotMaintenance.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>

#include <optional>

namespace tallyburn {

namespace {

const QString kApplication = QStringLiteral("Tallyburn");
const QString kServerTopic = QStringLiteral("DDEServer");
const QString kServerItem = QStringLiteral("DDECommand");
const QString kClientTopic = QStringLiteral("DDEClient");
const QString kClientItem = QStringLiteral("RequestDDEConnection");
const QString kProcedure = QStringLiteral("CommandServer.Execute");
// "Invalid procedure call or argument".
constexpr int kInvalidArgument = 5;
// This program's number as the sender of a command.
const QString kThisProgram = QStringLiteral("004");

// The sender number, or -1 when the first three characters are no number.
int senderOf(const QString& command)
{
    if (command.size() < 3)
        return -1;
    for (int i = 0; i < 3; ++i) {
        if (!command.at(i).isDigit() || command.at(i).unicode() > 0x7f)
            return -1;
    }
    return command.left(3).toInt();
}

// The arguments when the word stands at position 4 (letter case aside), else nothing.
std::optional<QString> argumentsOf(const QString& command, QLatin1String word)
{
    if (command.mid(3, word.size()).compare(word, Qt::CaseInsensitive) != 0)
        return std::nullopt;
    return command.mid(3 + word.size());
}

} // namespace

CommandServer::CommandServer(QDBusConnection bus, LogDatabaseModule& log, SpotMaintenance& maintenance,
                             DBusSiblingLinks& links, ErrorLog& errorLog, QObject* parent)
    : QObject(parent), m_bus(std::move(bus)), m_log(log), m_maintenance(maintenance), m_links(links),
      m_errorLog(errorLog), m_serverTopic(std::make_unique<LinkTopic>(m_bus, kServerTopic)),
      m_clientTopic(std::make_unique<LinkTopic>(m_bus, kClientTopic))
{
    m_serverTopic->setItem(kServerItem, kServerItem);
    m_serverTopic->setCommandHandler(
        [this](const QString& command) { return executeServerCommand(command); });
    m_clientTopic->setItem(kClientItem, kClientItem);
    m_clientTopic->setCommandHandler(
        [this](const QString& command) { return executeClientCommand(command); });
    m_newLogTimer.setSingleShot(true);
    m_newLogTimer.setInterval(1);
    connect(&m_newLogTimer, &QTimer::timeout, this, [this] { m_log.checkNewLog(); });
}

CommandServer::~CommandServer()
{
    stop();
}

void CommandServer::offerClientTopic()
{
    m_clientTopic->offer();
}

void CommandServer::start()
{
    m_clientTopic->offer();
    m_serverTopic->offer();
    if (!m_ownsName && m_bus.isConnected()) {
        // A second run of the program waits in line for the name instead of failing: it
        // takes over the commands when the first one ends.
        const auto reply = m_bus.interface()->registerService(LinkTopic::busName(kApplication),
                                                              QDBusConnectionInterface::QueueService,
                                                              QDBusConnectionInterface::DontAllowReplacement);
        m_ownsName = reply.isValid();
    }
    announceTo(QStringLiteral("Brinmark"));
    announceTo(QStringLiteral("Hesperel"));
}

void CommandServer::stop()
{
    m_newLogTimer.stop();
    m_serverTopic->withdraw();
    m_clientTopic->withdraw();
    if (m_ownsName) {
        m_bus.interface()->unregisterService(LinkTopic::busName(kApplication));
        m_ownsName = false;
    }
}

void CommandServer::announceTo(const QString& application)
{
    // The sibling's DDEClient topic answering is what shows that it runs; then it hears
    // "start" and opens its own links to this program.
    const QString service = LinkTopic::busName(application);
    const QString path = LinkTopic::objectPath(kClientTopic);
    QDBusMessage request =
        QDBusMessage::createMethodCall(service, path, LinkTopic::interfaceName(), QStringLiteral("Request"));
    request.setAutoStartService(false);
    request << kClientItem;
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(request), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, service, path](QDBusPendingCallWatcher* call) {
                call->deleteLater();
                if (call->isError())
                    return; // not running: not announced to
                QDBusMessage start = QDBusMessage::createMethodCall(service, path, LinkTopic::interfaceName(),
                                                                    QStringLiteral("Execute"));
                start.setAutoStartService(false);
                start << QString(kThisProgram + QStringLiteral("start"));
                m_bus.call(start, QDBus::NoBlock);
            });
}

void CommandServer::refuseMalformed(const QString& command, const QString& why)
{
    m_errorLog.logError(kInvalidArgument, kProcedure,
                        QStringLiteral("refused the command %1: %2").arg(command.left(200), why));
}

bool CommandServer::executeServerCommand(const QString& command)
{
    if (senderOf(command) < 0)
        return false;
    if (const auto pathname = argumentsOf(command, QLatin1String("newlog"))) {
        if (!pathname->isEmpty()) {
            m_log.announceNewLog(*pathname);
            m_newLogTimer.start();
        }
        Q_EMIT gridRepaintRequested();
        return true;
    }
    if (argumentsOf(command, QLatin1String("newawards"))) {
        m_log.loadAwardSettings();
        Q_EMIT gridRepaintRequested();
        return true;
    }
    if (const auto arguments = argumentsOf(command, QLatin1String("updateprogress"))) {
        TaggedRecord record(&m_errorLog);
        record.parseRecord(*arguments);
        if (record.count() < 5 || record.recordField(4).value.isEmpty()) {
            refuseMalformed(command,
                            QStringLiteral("a record of callsign, band, mode, DXCC prefix and progress "
                                           "list is expected"));
            return false;
        }
        // The award fields change through the maintenance path, one transaction that the
        // recording of spots waits for; the grid moves the changed rows itself.
        m_maintenance.updateAwardProgress(record.recordField(1).value, record.recordField(2).value,
                                          record.recordField(3).value, record.recordField(4).value,
                                          record.recordField(5).value);
        // The logging program has just logged a QSO: new entries of the station read it
        // without waiting for the file's next check.
        m_log.refreshLog();
        return true;
    }
    if (const auto arguments = argumentsOf(command, QLatin1String("spotstation"))) {
        TaggedRecord record(&m_errorLog);
        record.parseRecord(*arguments);
        const QString callsign = record.recordField(1).value.trimmed();
        if (callsign.isEmpty()) {
            refuseMalformed(command, QStringLiteral("a record with a callsign is expected"));
            return false;
        }
        Q_EMIT spotStationRequested(callsign);
        return true;
    }
    return false;
}

bool CommandServer::executeClientCommand(const QString& command)
{
    const int sender = senderOf(command);
    if (sender < 0 || command.mid(3).compare(QLatin1String("start"), Qt::CaseInsensitive) != 0)
        return false;
    // A number without links of its own (this program's, or none of the suite's) is answered
    // and changes nothing.
    if (sender < SiblingLinks::SiblingCount)
        m_links.connectSibling(static_cast<SiblingLinks::Sibling>(sender));
    return true;
}

} // namespace tallyburn
