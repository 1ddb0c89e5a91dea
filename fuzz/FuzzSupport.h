#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QString>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace tallyburn::fuzz {

// What every target needs once per process: an application object (timers, the SQL driver,
// QLocale::system()) and a folder for the files the code under test writes, such as its
// error log. Made at the first input and kept for the run.
struct FuzzProcess {
    int argc = 1;
    char name[12] = "tallyburn";
    char* argv[2] = {name, nullptr};
    QCoreApplication application{argc, argv};
    QTemporaryDir folder;

    FuzzProcess()
    {
        // Qt's warnings about what it was handed ("Broken filename passed to function" for a
        // name holding a NUL) come by the thousand and only slow the run; a broken invariant
        // is reported as critical and still shows.
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
            if (type == QtCriticalMsg || type == QtFatalMsg)
                std::fprintf(stderr, "%s\n", qPrintable(message));
        });
    }

    static FuzzProcess& instance()
    {
        static FuzzProcess process;
        return process;
    }
    QString path(const QString& name) const { return folder.filePath(name); }
};

inline QByteArray bytesOf(const uint8_t* data, size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

// A disagreement the sanitizers cannot see (two back ends giving different answers) is a
// finding like a crash: stop here so libFuzzer keeps the input.
inline void require(bool condition, const char* what)
{
    if (!condition) {
        qCritical("fuzz invariant broken: %s", what);
        std::abort();
    }
}

} // namespace tallyburn::fuzz
