#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QSignalSpy>
#include <QString>
#include <QStringList>
#include <QTest>

namespace tallyburn::test {

// One run of the fake sibling program (tests/support/FakeSiblingProgram.cpp) on the bus at
// `busAddress` (a test's own session bus): it owns the sibling's bus name while it runs.
class FakeSibling {
public:
    explicit FakeSibling(const QString& busAddress)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress);
        m_process.setProcessEnvironment(environment);
    }
    ~FakeSibling() { stop(); }

    // Starts it and waits until its name is on the bus; false when it did not get there.
    bool start(const QString& application, const QStringList& items, bool refuse = false)
    {
        QStringList arguments{application};
        if (refuse)
            arguments << QStringLiteral("--refuse");
        arguments << items;
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(FAKE_SIBLING_PROGRAM), arguments);
        if (!m_process.waitForStarted(20000))
            return false;
        return waitForLine(QStringLiteral("ready"));
    }

    // Changes an item as the sibling would ("CIV_TolvaneUI/FreqDisplay", "7010.5"), and waits
    // until the sibling has taken it, so that a question asked next sees the new value.
    bool set(const QString& item, const QString& value)
    {
        const QString done = QStringLiteral("set ") + item;
        readLines();
        const qsizetype before = m_lines.count(done);
        m_process.write(QStringLiteral("set %1 %2\n").arg(item, value).toUtf8());
        return QTest::qWaitFor(
                   [&] {
                       readLines();
                       return m_lines.count(done) > before || m_process.state() == QProcess::NotRunning;
                   },
                   20000)
               && m_lines.count(done) > before;
    }

    // Executes a command on a topic of another program of the bus (the application's name
    // without blanks) and waits for the answer: "accepted",
    // "refused", or "failed" when the call did not arrive.
    QString call(const QString& application, const QString& topic, const QString& command)
    {
        const qsizetype before = answers().size();
        m_process.write(QStringLiteral("call %1 %2 %3\n").arg(application, topic, command).toUtf8());
        // The answer may come from this very process: its event loop has to run meanwhile.
        const bool answered = QTest::qWaitFor(
            [&] { return answers().size() > before || m_process.state() == QProcess::NotRunning; }, 20000);
        const QStringList all = answers();
        return answered && all.size() > before ? all.last() : QString();
    }

    // The commands executed on it, "<topic> <command>" each, in order.
    QStringList executed()
    {
        readLines();
        QStringList commands;
        for (const QString& line : std::as_const(m_lines)) {
            if (line.startsWith(QLatin1String("execute ")))
                commands << line.mid(8);
        }
        return commands;
    }

    // The items asked for, "<topic> <item>" each, in order.
    QStringList requested()
    {
        readLines();
        QStringList items;
        for (const QString& line : std::as_const(m_lines)) {
            if (line.startsWith(QLatin1String("request ")))
                items << line.mid(8);
        }
        return items;
    }

    // Asks it to end, as a sibling closed by its operator ends; true once it has.
    bool quit()
    {
        m_process.write("quit\n");
        return m_process.waitForFinished(20000) && m_process.exitStatus() == QProcess::NormalExit;
    }

    // Ends it as a sibling that is switched off would end: its name leaves the bus.
    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.kill();
        m_process.waitForFinished(20000);
    }

private:
    QStringList answers()
    {
        readLines();
        QStringList found;
        for (const QString& line : std::as_const(m_lines)) {
            if (line.startsWith(QLatin1String("answer ")))
                found << line.mid(7);
        }
        return found;
    }

    void readLines()
    {
        while (m_process.canReadLine())
            m_lines << QString::fromUtf8(m_process.readLine()).chopped(1);
    }

    bool waitForLine(const QString& wanted)
    {
        for (int round = 0; round < 200; ++round) {
            readLines();
            if (m_lines.contains(wanted))
                return true;
            if (m_process.state() == QProcess::NotRunning)
                return false;
            m_process.waitForReadyRead(100);
        }
        return false;
    }

    QProcess m_process;
    QStringList m_lines;
};

} // namespace tallyburn::test
