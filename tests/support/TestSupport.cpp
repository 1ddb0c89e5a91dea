/*
 * Gives tests plain file access: a write first makes the missing parent folders, and a file that
 * cannot be opened reads as empty bytes or is left unwritten without a message.
 */
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tallyburn::test {

TempFolders::TempFolders()
{
    QDir().mkpath(home());
    QDir().mkpath(configRoot());
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

} // namespace tallyburn::test
