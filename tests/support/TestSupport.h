#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace tallyburn::test {

// A fresh program folder and settings root for one test, removed afterwards.
struct TempFolders {
    QTemporaryDir dir;
    QString home() const { return dir.path() + QStringLiteral("/home"); }
    QString configRoot() const { return dir.path() + QStringLiteral("/config"); }
    TempFolders();
};

// Settings for a run's web server to listen on a port of the system's choosing, so that
// runs side by side (parallel tests, other checkouts) never compete for the configured one.
inline constexpr char kEphemeralWebPortIni[] = "[WebServer]\nWebServerPort=0\n";

QByteArray readFile(const QString& path);
void writeFile(const QString& path, const QByteArray& bytes);

} // namespace tallyburn::test
