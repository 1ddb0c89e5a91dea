#include "knowledge/dxcc/CallsignLookupCommand.h"

#include "common/Clock.h"
#include "common/ErrorLog.h"
#include "common/ProgramFolders.h"
#include "common/UserMessages.h"
#include "config/SettingsStore.h"
#include "knowledge/dxcc/DxccDatabaseLocator.h"
#include "knowledge/dxcc/DxccResolver.h"
#include "links/NoSiblingLinks.h"

#include <QAtomicInt>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

#include <cstdio>

namespace tallyburn {

namespace {

// As a run that finds no DXCC database ends.
constexpr int ExitNoDxccDatabase = 3;

QString nextConnectionName()
{
    static QAtomicInt counter;
    return QStringLiteral("tallyburn-dxcc-lookup-%1").arg(counter.fetchAndAddRelaxed(1) + 1);
}

// What the resolver does not hand out: the continent of a location and the zones of the row
// that matched. A second read-only connection, so the resolver stays as a run uses it. A
// statement that does not prepare (a database made without zones) leaves its columns empty.
class Details {
public:
    explicit Details(const QString& pathname) : m_name(nextConnectionName())
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(pathname);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=200"));
        if (!db.open())
            return;
        m_continent.emplace(db);
        m_continentOk =
            m_continent->prepare(QStringLiteral("SELECT Continent FROM Location WHERE Location = ?"));
        m_prefixZones.emplace(db);
        m_prefixZonesOk =
            m_prefixZones->prepare(QStringLiteral("SELECT CQZone, ITUZone FROM Prefix WHERE Prefix = ?"));
        m_exactZones.emplace(db);
        m_exactZonesOk =
            m_exactZones->prepare(QStringLiteral("SELECT CQZone, ITUZone FROM ExactCall WHERE Callsign = ?"));
    }

    ~Details()
    {
        m_continent.reset();
        m_prefixZones.reset();
        m_exactZones.reset();
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            if (db.isValid())
                db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }

    Details(const Details&) = delete;
    Details& operator=(const Details&) = delete;

    QString continent(const QString& location)
    {
        if (!m_continentOk || location.isEmpty())
            return {};
        m_continent->addBindValue(location);
        if (!m_continent->exec() || !m_continent->next())
            return {};
        const QString value = m_continent->value(0).toString();
        m_continent->finish();
        return value;
    }

    // "cq\titu", each empty when unknown.
    QString zones(const QString& key, bool exactCall)
    {
        std::optional<QSqlQuery>& q = exactCall ? m_exactZones : m_prefixZones;
        if (!(exactCall ? m_exactZonesOk : m_prefixZonesOk) || key.isEmpty())
            return QStringLiteral("\t");
        q->addBindValue(key);
        if (!q->exec() || !q->next())
            return QStringLiteral("\t");
        const auto zone = [&q](int column) {
            const QVariant value = q->value(column);
            return value.isNull() ? QString() : QString::number(value.toInt());
        };
        const QString both = zone(0) + QLatin1Char('\t') + zone(1);
        q->finish();
        return both;
    }

private:
    QString m_name;
    std::optional<QSqlQuery> m_continent;
    std::optional<QSqlQuery> m_prefixZones;
    std::optional<QSqlQuery> m_exactZones;
    bool m_continentOk = false;
    bool m_prefixZonesOk = false;
    bool m_exactZonesOk = false;
};

class Lookup {
public:
    Lookup(DxccResolver& resolver, Details& details) : m_resolver(resolver), m_details(details) {}

    void print(const QString& callsign)
    {
        // The same call as the recorder's annotation makes, so the prefix is the stored one.
        const QString prefix = m_resolver.recordedPrefix(callsign);
        const QString location = m_resolver.spotLocation();
        const QString key = m_resolver.matchedKey();
        const bool exactCall = m_resolver.matchedExactCall();
        const std::optional<OriginArea> area = m_resolver.getOrigin(callsign);
        const QString origin = DxccResolver::originName(area ? static_cast<int>(*area) : 0);
        const QString line = QStringList{callsign, prefix,
                                         location, m_details.continent(location),
                                         origin,   m_details.zones(key, exactCall)}
                                 .join(QLatin1Char('\t'))
                             + QLatin1Char('\n');
        const QByteArray bytes = line.toUtf8();
        std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    }

private:
    DxccResolver& m_resolver;
    Details& m_details;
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
    Details details(where.pathname);
    Lookup lookup(resolver, details);
    resolver.beginLookupBatch();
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
    resolver.endLookupBatch();
    std::fflush(stdout);
    return 0;
}

} // namespace tallyburn
