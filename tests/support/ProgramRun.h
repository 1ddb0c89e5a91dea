#pragma once

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace tallyburn::test {

// What one run of a command-line program gave: its exit code (-1 when it did not end within
// a minute, -2 when it crashed) and both output streams.
struct ProgramRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs `executable` with `arguments`, hands it `input` on standard input and waits for it
// to end, as an operator's shell or a comparing script would.
inline ProgramRun
runProgram(const QString& executable, const QStringList& arguments, const QByteArray& input = {},
           const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(executable, arguments);
    ProgramRun result;
    if (!process.waitForStarted(20000))
        return result;
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(60000))
        return result;
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

} // namespace tallyburn::test
