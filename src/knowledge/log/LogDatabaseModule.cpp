#include "knowledge/log/LogDatabaseModule.h"

#include "common/ErrorLog.h"
#include "common/sqlite/SqliteStatement.h"
#include "config/SettingsKeys.h"
#include "config/SettingsStore.h"
#include "knowledge/dxcc/KeyTrie.h"

#include <QAtomicInt>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <utility>

namespace tallyburn {

namespace {

// The ordinal positions of the bands 160M ... 2M in Progress.
constexpr int FirstBandColumn = 3;
constexpr int LastBandColumn = 13;

// What a worked lookup asks beyond the callsign.
enum WorkedKind { Anywhere, OnBand, InMode };

// Read-only, and a writer holding the file is waited for only briefly: a log is opened on the
// user-interface thread (a later read that finds it held is tried again at the next check).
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

// The log in memory. Texts compare as the file compares them (COLLATE NOCASE: a-z and A-Z
// alike), so the keys are folded so.
struct LogDatabaseModule::Tables {
    // Progress rows by folded Prefix, in the file's order; each row its values by position.
    QHash<QString, std::vector<QStringList>> progress;
    QHash<QString, int> progressColumns; // upper-cased field name -> position
    // Per folded callsign, the folded bands and spot modes of its QSOs, each once.
    struct Worked {
        QStringList bands;
        QStringList modes;
    };
    QHash<QString, Worked> worked;
};

LogDatabaseModule::LogDatabaseModule(SettingsStore& settings, ErrorLog& errorLog, QObject* parent)
    : QObject(parent), m_settings(settings), m_errorLog(errorLog)
{
    connect(&m_watcher, &FileChangeWatcher::changed, this, [this] { refreshLog(); });
}

LogDatabaseModule::~LogDatabaseModule()
{
    // The read hands its tables to this object; it must be over before the object goes.
    if (m_reader.joinable())
        m_reader.join();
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
    closeLog();
    if (pathname.isEmpty()) {
        m_simpleName.clear();
        m_pathname.clear();
        m_settings.save(settings::logPathname(), QString());
        Q_EMIT logStateChanged();
        return;
    }
    // Followed from before the read, so that a change during it is not missed.
    m_watcher.watch(pathname);
    m_tables = readLog(pathname, nullptr);
    if (!m_tables) {
        m_watcher.stop();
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

std::unique_ptr<LogDatabaseModule::Tables> LogDatabaseModule::readLog(const QString& pathname, QString* error)
{
    const auto refuse = [error](const QString& why) -> std::unique_ptr<Tables> {
        if (error)
            *error = why;
        return nullptr;
    };
    // The driver would make an empty database of a missing name; a log is never created here.
    if (!QFileInfo(pathname).isFile())
        return refuse(QStringLiteral("no such file ") + pathname);
    auto tables = std::make_unique<Tables>();
    const QString name = nextConnectionName();
    QString failure;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(pathname);
        db.setConnectOptions(ConnectOptions);
        // One read transaction: both tables as of one commit of the writer.
        const auto read = [&]() -> bool {
            if (!db.open()) {
                failure = db.lastError().text();
                return false;
            }
            QSqlQuery info(db);
            QStringList qsoFields;
            if (!info.exec(QStringLiteral("PRAGMA table_info(QSOs)"))) {
                failure = info.lastError().text();
                return false;
            }
            while (info.next())
                qsoFields << info.value(1).toString().toUpper();
            if (!info.exec(QStringLiteral("PRAGMA table_info(Progress)"))) {
                failure = info.lastError().text();
                return false;
            }
            while (info.next())
                tables->progressColumns.insert(info.value(1).toString().toUpper(), info.value(0).toInt());
            info.finish();
            for (const char* field : {"CALL", "BAND", "MODE"})
                if (!qsoFields.contains(QLatin1String(field))) {
                    failure = QStringLiteral("table QSOs has no field ") + QLatin1String(field);
                    return false;
                }
            const int prefixColumn = tables->progressColumns.value(QStringLiteral("PREFIX"), -1);
            if (prefixColumn < 0) {
                failure = QStringLiteral("table Progress has no field Prefix");
                return false;
            }
            sqlite3* handle = sqliteHandleOf(db);
            if (!handle) {
                failure = QStringLiteral("not an SQLite file");
                return false;
            }
            // A spot's mode is compared with the mode such a spot carries (MFSK for an FT8
            // QSO); a log of an earlier version has no SpotMode and is compared with its
            // Mode, as it was.
            const bool spotModes = qsoFields.contains(QLatin1String("SPOTMODE"));
            SqliteStatement begin;
            SqliteStatement progress;
            SqliteStatement qsos;
            const bool prepared =
                begin.prepare(handle, QStringLiteral("BEGIN")) && begin.runOnce()
                && progress.prepare(handle, QStringLiteral("SELECT * FROM Progress"))
                && qsos.prepare(handle, spotModes ? QStringLiteral("SELECT Call, Band, SpotMode FROM QSOs")
                                                  : QStringLiteral("SELECT Call, Band, Mode FROM QSOs"));
            if (!prepared) {
                failure = begin.lastError() + progress.lastError() + qsos.lastError();
                return false;
            }
            const int columns = progress.columnCount();
            while (progress.next()) {
                if (progress.isNull(prefixColumn))
                    continue; // no search of the file finds it
                QStringList values;
                values.reserve(columns);
                for (int column = 0; column < columns; ++column)
                    values << progress.text(column);
                tables->progress[KeyTrie::folded(values.at(prefixColumn))].push_back(std::move(values));
            }
            if (progress.failed()) {
                failure = progress.lastError();
                return false;
            }
            const auto addOnce = [](QStringList& list, const QString& value) {
                if (!list.contains(value))
                    list << value;
            };
            while (qsos.next()) {
                if (qsos.isNull(0))
                    continue;
                Tables::Worked& worked = tables->worked[KeyTrie::folded(qsos.text(0))];
                if (!qsos.isNull(1))
                    addOnce(worked.bands, KeyTrie::folded(qsos.text(1)));
                if (!qsos.isNull(2))
                    addOnce(worked.modes, KeyTrie::folded(qsos.text(2)));
            }
            if (qsos.failed()) {
                failure = qsos.lastError();
                return false;
            }
            SqliteStatement commit;
            commit.prepare(handle, QStringLiteral("COMMIT"));
            commit.runOnce();
            return true;
        };
        const bool ok = read();
        db.close();
        if (!ok)
            tables.reset();
    }
    QSqlDatabase::removeDatabase(name);
    if (!tables)
        return refuse(QStringLiteral("cannot read the log %1: %2").arg(pathname, failure));
    return tables;
}

void LogDatabaseModule::refreshLog()
{
    if (!m_open)
        return;
    if (m_reader.joinable()) {
        m_readAgain = true;
        return;
    }
    const quint64 generation = m_generation;
    const QString pathname = m_pathname;
    // The reader has its own connection, opened, used and closed in its thread; it touches
    // nothing of this object's but hands its result to the event loop.
    m_reader = std::thread([this, generation, pathname] {
        QString error;
        std::shared_ptr<Tables> tables = readLog(pathname, &error);
        QMetaObject::invokeMethod(
            this, [this, generation, tables, error] { finishRefresh(generation, tables, error); },
            Qt::QueuedConnection);
    });
}

void LogDatabaseModule::finishRefresh(quint64 generation, const std::shared_ptr<Tables>& tables,
                                      const QString& error)
{
    m_reader.join();
    const bool again = std::exchange(m_readAgain, false);
    if (generation == m_generation && m_open) {
        if (!tables) {
            // A writer holding the file a little longer, or a file caught while it is
            // replaced: what was read stays, and the next check tries again.
            if (!m_refreshFailing)
                m_errorLog.logError(0, QStringLiteral("LogDatabaseModule.RefreshLog"),
                                    error + QStringLiteral("; the log as read before stays"));
            m_refreshFailing = true;
            m_watcher.checkAgain();
        } else {
            m_refreshFailing = false;
            m_tables = std::make_unique<Tables>(std::move(*tables));
            Q_EMIT logRead();
        }
    }
    if (again)
        refreshLog();
}

void LogDatabaseModule::closeLog()
{
    ++m_generation; // a read under way was of this log
    m_readAgain = false;
    m_watcher.stop();
    m_tables.reset();
    m_open = false;
    m_refreshFailing = false;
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

std::array<const QStringList*, 2> LogDatabaseModule::progressRows(const QString& dxccPrefix) const
{
    // A sub-entity's QSOs may stand under either spelling, in a log of an earlier version of
    // the importer even under both (those with a DXCC number under one, the others under
    // the other): every row found counts, the first of each spelling.
    std::array<const QStringList*, 2> rows{nullptr, nullptr};
    if (!m_tables)
        return rows;
    const auto first = [this](const QString& prefix) -> const QStringList* {
        const auto it = m_tables->progress.constFind(KeyTrie::folded(prefix));
        return it == m_tables->progress.constEnd() || it->empty() ? nullptr : &it->front();
    };
    rows[0] = first(dxccPrefix);
    const QString other = otherSpelling(dxccPrefix);
    if (!other.isEmpty())
        rows[1] = first(other);
    if (!rows[0])
        std::swap(rows[0], rows[1]);
    return rows;
}

QString LogDatabaseModule::getCountryProgress(const QString& dxccPrefix)
{
    if (!m_open)
        return QStringLiteral("?");
    const auto rows = progressRows(dxccPrefix);
    if (!rows[0])
        return QStringLiteral("?");
    QString result;
    for (const QStringList* values : rows) {
        if (!values)
            continue;
        QString row = QStringLiteral("U");
        for (int column = FirstBandColumn; column <= LastBandColumn; ++column) {
            const QString value = values->value(column);
            if (value == QLatin1String("V") || value == QLatin1String("F")) {
                row = QStringLiteral("F");
                break;
            }
            if (value == QLatin1String("Q") || value == QLatin1String("R") || value == QLatin1String("W"))
                row = QStringLiteral("W");
        }
        result = better(result, row);
    }
    return result;
}

QString LogDatabaseModule::getBandProgress(const QString& dxccPrefix, const QString& band)
{
    if (!m_open || band == QLatin1String("?"))
        return QStringLiteral("?");
    const auto rows = progressRows(dxccPrefix);
    if (!rows[0])
        return QStringLiteral("?");
    const int column = m_tables->progressColumns.value(band.toUpper(), -1);
    QString result;
    for (const QStringList* values : rows)
        if (values)
            result = better(result, classified(values->value(column)));
    return result;
}

QString LogDatabaseModule::getModeProgress(const QString& dxccPrefix, const QString& mode)
{
    if (!m_open)
        return QStringLiteral("?");
    const QString family = awards::modeFamilyField(mode, m_dataModes);
    if (family.isEmpty())
        return QStringLiteral("?");
    const auto rows = progressRows(dxccPrefix);
    if (!rows[0])
        return QStringLiteral("?");
    const int column = m_tables->progressColumns.value(family, -1);
    QString result;
    for (const QStringList* values : rows)
        if (values)
            result = better(result, classified(values->value(column)));
    return result;
}

bool LogDatabaseModule::exists(const QString& call, int kind, const QString& other) const
{
    if (!m_open || !m_tables)
        return false;
    const auto it = m_tables->worked.constFind(KeyTrie::folded(call));
    if (it == m_tables->worked.constEnd())
        return false;
    if (kind == Anywhere)
        return true;
    return (kind == OnBand ? it->bands : it->modes).contains(KeyTrie::folded(other));
}

bool LogDatabaseModule::callWorked(const QString& call)
{
    return exists(call, Anywhere, {});
}

bool LogDatabaseModule::callWorkedOnBand(const QString& call, const QString& band)
{
    return exists(call, OnBand, band);
}

bool LogDatabaseModule::callWorkedInMode(const QString& call, const QString& mode)
{
    return exists(call, InMode, mode);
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
