/*
 * Fills the fixture database behind the web server and plays the client against it. Entries go
 * into the database first and the display model is queried again afterwards, since the pages are
 * built from the model. The client helpers wait with signal spies, which run the event loop, so a
 * server living in the same thread can answer meanwhile.
 */
#include "WebTestRig.h"

#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

namespace tallyburn::test {

WebTestRig::WebTestRig()
{
    parameters.webServerPort = 0;
    model.requery();
}

void WebTestRig::add(SpotRecord record)
{
    database.insert(record);
    model.requery();
}

void WebTestRig::addNumbered(int count)
{
    // For example, i = 7 gives QA07 on 14007.0 at 12:07. The model is queried once, after the last
    // insert.
    for (int i = 0; i < count; ++i) {
        SpotRecord record = makeRecord({
            {SpotField::Callsign, QStringLiteral("QA%1").arg(i, 2, 10, QLatin1Char('0'))},
            {SpotField::Frequency, 14000.0 + i},
            {SpotField::LastTime, utc(QStringLiteral("2004-03-07T12:00:00")).addSecs(60 * i)},
        });
        database.insert(record);
    }
    model.requery();
}

QString WebTestRig::errorLogText() const
{
    return QString::fromUtf8(readFile(errorLog.pathname()));
}

quint16 freePort()
{
    // The probe stops listening when it goes out of scope, which leaves the port to the caller.
    QTcpServer probe;
    probe.listen(QHostAddress::Any, 0);
    return probe.serverPort();
}

QByteArray exchange(quint16 port, const QList<QByteArray>& pieces)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(10000))
        return "not connected";
    QByteArray received;
    QObject::connect(&socket, &QTcpSocket::readyRead, &socket, [&] { received += socket.readAll(); });
    QSignalSpy closed(&socket, &QTcpSocket::disconnected);
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        socket.write(pieces.at(i));
        socket.flush();
        // Each piece arrives on its own; nothing may be answered before the last.
        if (i + 1 < pieces.size() && closed.wait(300))
            return "answered early: " + received;
    }
    // The close may already have come while the last piece was written, and then waiting for
    // another would only time out.
    if (closed.isEmpty() && !closed.wait(10000))
        return "not closed: " + received;
    return received + socket.readAll();
}

QByteArray runClient(const QString& program, const QStringList& arguments, bool* ok)
{
    QProcess process;
    QSignalSpy finished(&process, &QProcess::finished);
    process.start(program, arguments);
    *ok = process.waitForStarted(20000) && (!finished.isEmpty() || finished.wait(60000))
          && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (!*ok)
        qWarning("%s failed: %s", qPrintable(program), process.readAllStandardError().constData());
    return process.readAllStandardOutput();
}

} // namespace tallyburn::test
