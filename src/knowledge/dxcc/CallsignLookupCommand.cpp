#include "knowledge/dxcc/CallsignLookupCommand.h"

#include "common/Clock.h"
#include "common/ErrorLog.h"
#include "common/ProgramFolders.h"
#include "common/UserMessages.h"
#include "config/SettingsStore.h"
#include "knowledge/dxcc/DxccDatabaseLocator.h"
#include "knowledge/dxcc/DxccResolver.h"
#include "links/NoSiblingLinks.h"

#include <QFile>

#include <cstdio>

namespace tallyburn {

namespace {

// As a run that finds no DXCC database ends.
constexpr int ExitNoDxccDatabase = 3;

class Lookup {
public:
    explicit Lookup(DxccResolver& resolver) : m_resolver(resolver) {}

    void print(const QString& callsign)
    {
        // The same call as the recorder's annotation makes, so the prefix is the stored one.
        const QString prefix = m_resolver.recordedPrefix(callsign);
        const QString location = m_resolver.spotLocation();
        // The zones of the row that matched: an exact callsign's may differ from its prefix's.
        const auto zone = [](std::optional<int> value) {
            return value ? QString::number(*value) : QString();
        };
        const QString cqZone = zone(m_resolver.matchedCqZone());
        const QString ituZone = zone(m_resolver.matchedItuZone());
        const std::optional<OriginArea> area = m_resolver.getOrigin(callsign);
        const QString origin = DxccResolver::originName(area ? static_cast<int>(*area) : 0);
        const QString continent = area ? m_resolver.spotContinent() : QString();
        const QString line = QStringList{callsign, prefix, location, continent, origin, cqZone, ituZone}.join(
                                 QLatin1Char('\t'))
                             + QLatin1Char('\n');
        const QByteArray bytes = line.toUtf8();
        std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    }

private:
    DxccResolver& m_resolver;
};

} // namespace

int CallsignLookupCommand::runCommand(const QStringList& callsigns, const ProgramFolders& folders)
{
    SettingsStore settings(folders.configRoot);
    // As a run does: a new program folder gets the shipped database first.
    ShippedData::copyMissingInto(folders.home);
    const DxccDatabaseLocation where = DxccDatabaseLocator::locate(settings, folders.home);
    if (!where.found) {
        StderrMessages().showMessage(where.terminatingMessage);
        return ExitNoDxccDatabase;
    }
    SystemClock clock;
    ErrorLog errorLog(folders.home + QStringLiteral("/ErrorLog.txt"), clock);
    NoSiblingLinks siblings; // a lookup speaks to no sibling
    DxccResolver resolver(errorLog, siblings);
    // A run goes on with a damaged database; a lookup would only answer "?" to everything.
    if (!resolver.openDXCCDatabase(where.pathname)) {
        std::fprintf(stderr, "tallyburn: %s\n", qPrintable(resolver.lastError()));
        return 1;
    }
    Lookup lookup(resolver);
    if (!callsigns.isEmpty()) {
        for (const QString& callsign : callsigns)
            if (const QString call = callsign.trimmed(); !call.isEmpty())
                lookup.print(call);
    } else {
        QFile in;
        if (!in.open(stdin, QIODevice::ReadOnly)) {
            std::fprintf(stderr, "tallyburn: cannot read standard input: %s\n", qPrintable(in.errorString()));
            return 1;
        }
        while (!in.atEnd()) {
            const QString call = QString::fromUtf8(in.readLine()).trimmed();
            // Callsign lists such as MASTER.SCP open with comment lines; no callsign begins
            // with "#".
            if (call.isEmpty() || call.startsWith(QLatin1Char('#')))
                continue;
            lookup.print(call);
            // A program on the other end of a pipe may wait for each answer before asking again.
            std::fflush(stdout);
        }
    }
    std::fflush(stdout);
    return 0;
}

} // namespace tallyburn
