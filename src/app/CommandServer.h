#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>

namespace tallyburn {

class DBusSiblingLinks;
class ErrorLog;
class LinkTopic;
class LogDatabaseModule;
class SpotMaintenance;

// What the sibling programs may ask of this program, on the session bus as
// org.corvalet.Tallyburn: the topic DDEServer (the logger's "newlog", "newawards",
// "updateprogress", "spotstation") and the topic DDEClient ("start", a sibling that has just
// started and wants its links back). Each command is handled to the end before the answer;
// the question a new log may raise waits for the next turn of the event loop, so that the
// logger is not kept waiting while the operator decides.
class CommandServer : public QObject {
    Q_OBJECT
public:
    CommandServer(QDBusConnection bus, LogDatabaseModule& log, SpotMaintenance& maintenance,
                  DBusSiblingLinks& links, ErrorLog& errorLog, QObject* parent = nullptr);
    ~CommandServer() override;

    // Offers DDEClient, from the start of the sibling links on.
    void offerClientTopic();
    // Offers DDEServer, takes the program's bus name, and tells the logger and Hesperel
    // that this program runs (each only if it is there; nobody waits for the answers).
    void start();
    // Withdraws both topics and lets the bus name go.
    void stop();

    // The answer to a command executed on a topic, as the bus hands it over.
    bool executeServerCommand(const QString& command);
    bool executeClientCommand(const QString& command);

Q_SIGNALS:
    // "spotstation": the callsign for the main window's Callsign box.
    void spotStationRequested(const QString& callsign);
    // The awards or the log changed: the grid's need colours are to be painted again.
    void gridRepaintRequested();

private:
    void announceTo(const QString& application);
    void refuseMalformed(const QString& command, const QString& why);

    QDBusConnection m_bus;
    LogDatabaseModule& m_log;
    SpotMaintenance& m_maintenance;
    DBusSiblingLinks& m_links;
    ErrorLog& m_errorLog;
    std::unique_ptr<LinkTopic> m_serverTopic;
    std::unique_ptr<LinkTopic> m_clientTopic;
    QTimer m_newLogTimer;
    bool m_ownsName = false;
};

} // namespace tallyburn
