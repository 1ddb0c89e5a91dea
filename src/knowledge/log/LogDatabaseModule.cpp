#include "knowledge/log/LogDatabaseModule.h"

#include "common/ErrorLog.h"
#include "common/sqlite/SqliteStatement.h"
#include "config/SettingsKeys.h"
#include "config/SettingsStore.h"

#include <QAtomicInt>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>

namespace tallyburn {

namespace {

// The ordinal positions of the bands 160M ... 2M in Progress.
constexpr int FirstBandColumn = 3;
constexpr int LastBandColumn = 13;

enum WorkedStatement { Worked, WorkedOnBand, WorkedInMode, WorkedStatementCount };

// Read-only, and a writer holding the file is waited for only briefly: lookups run on the
// user-interface thread.
const QString ConnectOptions = QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=100");

QString nextConnectionName()
{
    static QAtomicInt counter;
    return QStringLiteral("tallyburn-log-%1").arg(counter.fetchAndAddRelaxed(1) + 1);
}

QString classified(const QString& value)
{
    if (value == QLatin1String("F") || value == QLatin1String("V"))
        return QStringLiteral("F");
    return value.isEmpty() ? QStringLiteral("U") : QStringLiteral("W");
}

// The better of two progress codes: confirmed, then worked, then not worked.
QString better(const QString& a, const QString& b)
{
    const auto rank = [](const QString& code) {
        return code == QLatin1String("F")   ? 3
               : code == QLatin1String("W") ? 2
               : code == QLatin1String("U") ? 1
                                            : 0;
    };
    return rank(b) > rank(a) ? b : a;
}

// The other spelling of a sub-entity prefix: 3Y-B as the resolver gives it, 3Y/B as the
// country file writes it (and as logs of the importer's earlier versions keep it). Empty
// for a prefix without either mark.
QString otherSpelling(const QString& prefix)
{
    QString other = prefix;
    const qsizetype dash = prefix.indexOf(u'-');
    const qsizetype slash = prefix.indexOf(u'/');
    if (dash >= 0 && (slash < 0 || dash < slash))
        other[dash] = u'/';
    else if (slash >= 0)
        other[slash] = u'-';
    else
        return {};
    return other;
}

} // namespace

// The lookups run for every new spot, so they use the engine's statements directly: the
// driver's generic result set costs several times the search itself. The driver still opens
// and owns the connection.
struct LogDatabaseModule::Connection {
    QString name;
    sqlite3* handle = nullptr;
    SqliteStatement progress;
    SqliteStatement progressEitherSpelling;
    SqliteStatement* progressSearch = nullptr; // the one of the two that runs
    std::array<SqliteStatement, WorkedStatementCount> worked;
    SqliteStatement begin;
    SqliteStatement commit;
    QHash<QString, int> progressColumns; // upper-cased field name -> position
};

LogDatabaseModule::LogDatabaseModule(SettingsStore& settings, ErrorLog& errorLog, QObject* parent)
    : QObject(parent), m_settings(settings), m_errorLog(errorLog)
{
}

LogDatabaseModule::~LogDatabaseModule()
{
    releaseConnection();
}

void LogDatabaseModule::initializeLog()
{
    if (!loadAwardSettings())
        m_errorLog.logError(13, QStringLiteral("LogDatabaseModule.InitializeLog"), m_lastError);
    m_open = false;
    openLog(m_settings.get(settings::logPathname()));
}

void LogDatabaseModule::openLog(const QString& pathname)
{
    releaseConnection();
    m_open = false;
    if (pathname.isEmpty()) {
        m_simpleName.clear();
        m_pathname.clear();
        m_settings.save(settings::logPathname(), QString());
        Q_EMIT logStateChanged();
        return;
    }
    if (!openConnection(pathname)) {
        releaseConnection();
        m_simpleName.clear();
        m_pathname.clear();
        Q_EMIT logStateChanged();
        return;
    }
    m_open = true;
    m_simpleName = QFileInfo(pathname).fileName();
    m_pathname = pathname;
    if (!m_settings.save(settings::logPathname(), pathname))
        m_errorLog.logError(
            0, QStringLiteral("LogdatabaseModule.OpenLog"),
            QStringLiteral("cannot record the log pathname %1 in Brinmark's settings").arg(pathname));
    Q_EMIT logStateChanged();
}

bool LogDatabaseModule::openConnection(const QString& pathname)
{
    // The driver would make an empty database of a missing name; a log is never created here.
    if (!QFileInfo(pathname).isFile())
        return false;
    m_connection = std::make_unique<Connection>();
    m_connection->name = nextConnectionName();
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection->name);
    db.setDatabaseName(pathname);
    db.setConnectOptions(ConnectOptions);
    if (!db.open())
        return false;

    QSqlQuery info(db);
    QStringList qsoFields;
    if (!info.exec(QStringLiteral("PRAGMA table_info(QSOs)")))
        return false;
    while (info.next())
        qsoFields << info.value(1).toString().toUpper();
    if (!info.exec(QStringLiteral("PRAGMA table_info(Progress)")))
        return false;
    while (info.next())
        m_connection->progressColumns.insert(info.value(1).toString().toUpper(), info.value(0).toInt());
    info.finish();
    for (const char* field : {"CALL", "BAND", "MODE"})
        if (!qsoFields.contains(QLatin1String(field)))
            return false;
    if (!m_connection->progressColumns.contains(QStringLiteral("PREFIX")))
        return false;

    m_connection->handle = sqliteHandleOf(db);
    if (!m_connection->handle)
        return false;
    bool ok =
        m_connection->progress.prepare(m_connection->handle,
                                       QStringLiteral("SELECT * FROM Progress WHERE Prefix = ?1 LIMIT 1"))
        && m_connection->progressEitherSpelling.prepare(
            m_connection->handle, QStringLiteral("SELECT * FROM Progress WHERE Prefix IN (?1, ?2) LIMIT 2"))
        && m_connection->begin.prepare(m_connection->handle, QStringLiteral("BEGIN"))
        && m_connection->commit.prepare(m_connection->handle, QStringLiteral("COMMIT"));
    // A spot's mode is compared with the mode such a spot carries (MFSK for an FT8 QSO); a
    // log of an earlier version has no SpotMode and is compared with its Mode, as it was.
    const bool spotModes = qsoFields.contains(QLatin1String("SPOTMODE"));
    const std::array<const char*, WorkedStatementCount> worked{
        "SELECT 1 FROM QSOs WHERE Call = ?1 LIMIT 1",
        "SELECT 1 FROM QSOs WHERE Call = ?1 AND Band = ?2 LIMIT 1",
        spotModes ? "SELECT 1 FROM QSOs WHERE Call = ?1 AND SpotMode = ?2 LIMIT 1"
                  : "SELECT 1 FROM QSOs WHERE Call = ?1 AND Mode = ?2 LIMIT 1",
    };
    for (int i = 0; i < WorkedStatementCount; ++i)
        ok = ok
             && m_connection->worked[size_t(i)].prepare(m_connection->handle,
                                                        QString::fromLatin1(worked[size_t(i)]));
    return ok;
}

void LogDatabaseModule::releaseConnection()
{
    endLookupBatch();
    if (!m_connection)
        return;
    const QString name = m_connection->name;
    m_connection.reset(); // the statements go before their connection
    {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        if (db.isValid())
            db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

void LogDatabaseModule::beginLookupBatch()
{
    if (!m_open || m_inBatch)
        return;
    m_inBatch = m_connection->begin.runOnce();
}

void LogDatabaseModule::endLookupBatch()
{
    if (!m_inBatch)
        return;
    m_inBatch = false;
    if (m_connection)
        m_connection->commit.runOnce();
}

void LogDatabaseModule::closeLog()
{
    releaseConnection();
    m_open = false;
}

bool LogDatabaseModule::loadAwardSettings()
{
    m_lastError.clear();
    // Read before the slots, whose reading stops at a damaged value.
    m_dataModes = m_settings.get(settings::awardDigital()).trimmed() == QLatin1String("1")
                      ? awards::DataModes::AsRtty
                      : awards::DataModes::OwnFamilies;
    for (int slot = awards::FirstBandSlot; slot <= awards::LastSlot; ++slot) {
        const QString name = awards::slotName(slot);
        const QString text = m_settings.get(settings::award(name));
        bool ok = false;
        const int value = text.trimmed().toInt(&ok);
        if (!ok) {
            m_lastError = QStringLiteral("the award setting Award%1 \"%2\" is not a number").arg(name, text);
            return false;
        }
        m_awardSought[size_t(slot)] = value;
    }
    return true;
}

void LogDatabaseModule::setDigitalDxcc(bool on)
{
    m_dataModes = on ? awards::DataModes::AsRtty : awards::DataModes::OwnFamilies;
    if (!m_settings.save(settings::awardDigital(), on ? QStringLiteral("1") : QStringLiteral("0")))
        m_errorLog.logError(0, QStringLiteral("LogDatabaseModule.SetDigitalDXCC"),
                            QStringLiteral("cannot record the digital DXCC setting in Brinmark's settings"));
}

bool LogDatabaseModule::awardSought(int slot) const
{
    if (slot < 0 || slot >= awards::SlotCount)
        return false;
    return m_awardSought[size_t(slot)] == 1;
}

bool LogDatabaseModule::findProgressRow(const QString& dxccPrefix, const char* procedure)
{
    // A sub-entity's QSOs may stand under either spelling, in a log of an earlier version of
    // the importer even under both (those with a DXCC number under one, the others under
    // the other): every row found counts.
    const QString other = otherSpelling(dxccPrefix);
    SqliteStatement& q = other.isEmpty() ? m_connection->progress : m_connection->progressEitherSpelling;
    m_connection->progressSearch = &q;
    q.reset();
    q.bindText(1, dxccPrefix);
    if (!other.isEmpty())
        q.bindText(2, other);
    if (q.next())
        return true;
    if (q.failed()) {
        // The spot is recorded anyway, with the progress unknown.
        m_errorLog.logError(q.errorCode(), QLatin1String(procedure), q.lastError());
    }
    q.reset();
    return false;
}

bool LogDatabaseModule::nextProgressRow()
{
    SqliteStatement& q = *m_connection->progressSearch;
    if (q.next())
        return true;
    q.reset();
    return false;
}

QString LogDatabaseModule::progressValue(int column) const
{
    return m_connection->progressSearch->text(column);
}

QString LogDatabaseModule::getCountryProgress(const QString& dxccPrefix)
{
    if (!m_open)
        return QStringLiteral("?");
    if (!findProgressRow(dxccPrefix, "LogDatabaseModule.GetCountryProgress"))
        return QStringLiteral("?");
    QString result;
    do {
        QString row = QStringLiteral("U");
        for (int column = FirstBandColumn; column <= LastBandColumn; ++column) {
            const QString value = progressValue(column);
            if (value == QLatin1String("V") || value == QLatin1String("F")) {
                row = QStringLiteral("F");
                break;
            }
            if (value == QLatin1String("Q") || value == QLatin1String("R") || value == QLatin1String("W"))
                row = QStringLiteral("W");
        }
        result = better(result, row);
    } while (nextProgressRow());
    return result;
}

QString LogDatabaseModule::getBandProgress(const QString& dxccPrefix, const QString& band)
{
    if (!m_open || band == QLatin1String("?"))
        return QStringLiteral("?");
    if (!findProgressRow(dxccPrefix, "LogDatabaseModule.GetBandProgress"))
        return QStringLiteral("?");
    const int column = m_connection->progressColumns.value(band.toUpper(), -1);
    QString result;
    do
        result = better(result, classified(progressValue(column)));
    while (nextProgressRow());
    return result;
}

QString LogDatabaseModule::getModeProgress(const QString& dxccPrefix, const QString& mode)
{
    if (!m_open)
        return QStringLiteral("?");
    const QString family = awards::modeFamilyField(mode, m_dataModes);
    if (family.isEmpty())
        return QStringLiteral("?");
    if (!findProgressRow(dxccPrefix, "LogDatabaseModule.GetModeProgress"))
        return QStringLiteral("?");
    const int column = m_connection->progressColumns.value(family, -1);
    QString result;
    do
        result = better(result, classified(progressValue(column)));
    while (nextProgressRow());
    return result;
}

bool LogDatabaseModule::exists(int statement, const QString& call, const QString& other)
{
    if (!m_open)
        return false;
    SqliteStatement& q = m_connection->worked[size_t(statement)];
    q.reset();
    q.bindText(1, call);
    if (statement != Worked)
        q.bindText(2, other);
    const bool found = q.next();
    q.reset();
    return found;
}

bool LogDatabaseModule::callWorked(const QString& call)
{
    return exists(Worked, call, {});
}

bool LogDatabaseModule::callWorkedOnBand(const QString& call, const QString& band)
{
    return exists(WorkedOnBand, call, band);
}

bool LogDatabaseModule::callWorkedInMode(const QString& call, const QString& mode)
{
    return exists(WorkedInMode, call, mode);
}

void LogDatabaseModule::announceNewLog(const QString& pathname)
{
    m_pendingPathname = pathname;
}

bool LogDatabaseModule::sameLog(const QString& a, const QString& b) const
{
    if (a.compare(b, Qt::CaseInsensitive) != 0)
        return false;
    if (a == b)
        return true;
    // Names that differ in letter case only are one log for a logger that ignores case,
    // but on this system they may be two files: then they are two logs.
    const QFileInfo first(a);
    const QFileInfo second(b);
    return !(first.exists() && second.exists() && first.canonicalFilePath() != second.canonicalFilePath());
}

void LogDatabaseModule::checkNewLog()
{
    if (sameLog(m_pendingPathname, m_pathname))
        openLog(m_pathname);
    else
        Q_EMIT newLogChoiceRequested(m_pathname, m_pendingPathname);
}

} // namespace tallyburn
