// A sibling program of the suite, as small as the tests need: it offers the items named on
// its command line under one application name, writes every command executed on it to
// standard output, and takes orders on standard input.
//
//   fake_sibling <application> [--refuse] <topic>/<item>=<value> ...
//
// Standard output: "ready" once the name is owned, then "request <topic> <item>" for each
// item asked for and "execute <topic> <command>" for each command. Standard input: "set <topic>/<item>
// <value>" changes an item (ItemChanged goes out) and writes "set <topic>/<item>"; "call <application>
// <topic> <command>" executes a command on another program's topic, as the logger sends this program
// "updateprogress", and writes "answer accepted", "answer refused" or "answer failed"; "quit" ends the
// program.

#include "links/LinkTopic.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QMap>
#include <QSocketNotifier>
#include <QTextStream>

#include <cstdio>
#include <unistd.h>

using tallyburn::LinkTopic;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    if (arguments.isEmpty())
        return 2;
    const QString application = arguments.takeFirst();
    const bool refuse = arguments.removeAll(QStringLiteral("--refuse")) > 0;
    QDBusConnection bus = QDBusConnection::sessionBus();
    QTextStream out(stdout);

    QMap<QString, LinkTopic*> topics;
    const auto topicNamed = [&](const QString& name) {
        LinkTopic*& topic = topics[name];
        if (!topic) {
            topic = new LinkTopic(bus, name, &app);
            topic->setCommandHandler([&out, name, refuse](const QString& command) {
                out << "execute " << name << ' ' << command << '\n';
                out.flush();
                return !refuse;
            });
            QObject::connect(topic, &LinkTopic::itemRequested, &app, [&out, name](const QString& item) {
                out << "request " << name << ' ' << item << '\n';
                out.flush();
            });
        }
        return topic;
    };
    const auto setItem = [&](const QString& topicItem, const QString& value) {
        const qsizetype slash = topicItem.indexOf(u'/');
        if (slash > 0)
            topicNamed(topicItem.left(slash))->setItem(topicItem.mid(slash + 1), value);
    };
    for (const QString& argument : std::as_const(arguments)) {
        const qsizetype equals = argument.indexOf(u'=');
        setItem(argument.left(equals), equals < 0 ? QString() : argument.mid(equals + 1));
    }
    for (LinkTopic* topic : std::as_const(topics)) {
        if (!topic->offer())
            return 3;
    }
    // The name comes last, so that a program watching for it finds every topic in place.
    if (!bus.registerService(LinkTopic::busName(application)))
        return 4;
    out << "ready\n";
    out.flush();

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[4096];
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got <= 0) {
            app.quit();
            return;
        }
        static QString pending;
        pending += QString::fromUtf8(buffer, got);
        qsizetype end;
        while ((end = pending.indexOf(u'\n')) >= 0) {
            const QString line = pending.left(end);
            pending.remove(0, end + 1);
            if (line == QLatin1String("quit")) {
                app.quit();
            } else if (line.startsWith(QLatin1String("set "))) {
                const QString rest = line.mid(4);
                const qsizetype space = rest.indexOf(u' ');
                setItem(rest.left(space), space < 0 ? QString() : rest.mid(space + 1));
                out << "set " << rest.left(space) << '\n';
                out.flush();
            } else if (line.startsWith(QLatin1String("call "))) {
                // The application's name may hold blanks ("CI-V Tolvane"): it is written with
                // "_" for each, as on the bus.
                const QStringList parts = line.mid(5).split(u' ');
                if (parts.size() < 3)
                    continue;
                QDBusMessage call = QDBusMessage::createMethodCall(
                    LinkTopic::busName(parts.at(0)), LinkTopic::objectPath(parts.at(1)),
                    LinkTopic::interfaceName(), QStringLiteral("Execute"));
                call.setAutoStartService(false);
                call << QStringList(parts.mid(2)).join(u' ');
                auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), &app);
                QObject::connect(watcher, &QDBusPendingCallWatcher::finished, &app,
                                 [&out](QDBusPendingCallWatcher* answered) {
                                     const QDBusPendingReply<bool> reply = *answered;
                                     out << "answer "
                                         << (reply.isError() ? "failed"
                                             : reply.value() ? "accepted"
                                                             : "refused")
                                         << '\n';
                                     out.flush();
                                     answered->deleteLater();
                                 });
            }
        }
    });
    return app.exec();
}
