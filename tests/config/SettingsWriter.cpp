// A second program using the suite's settings.
//   settings_tool save <config root> <application> <section> <key prefix> <count> [value]
//     writes the keys <prefix>0 ... <prefix><count-1>, one save each;
//   settings_tool get <config root> <application> <section> <key>
//     prints the value as UTF-8, exactly, on standard output.
#include "config/SettingsStore.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 6 && args.at(1) == QLatin1String("get")) {
        tallyburn::SettingsStore store(args.at(2));
        const QByteArray value =
            store.get(args.at(3), args.at(4), args.at(5), QStringLiteral("<missing>")).toUtf8();
        std::fwrite(value.constData(), 1, static_cast<size_t>(value.size()), stdout);
        return 0;
    }
    if (args.size() < 7 || args.at(1) != QLatin1String("save"))
        return 2;
    tallyburn::SettingsStore store(args.at(2));
    const int count = args.at(6).toInt();
    const QString value = args.size() > 7 ? args.at(7) : QStringLiteral("written");
    for (int i = 0; i < count; ++i) {
        if (!store.save(args.at(3), args.at(4), args.at(5) + QString::number(i), value))
            return 1;
    }
    return 0;
}
