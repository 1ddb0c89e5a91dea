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

QByteArray readFile(const QString& path);
void writeFile(const QString& path, const QByteArray& bytes);

} // namespace tallyburn::test
