/*
 * Turns an ADIF export into a finished SQLite log in one pass. Each record that can be read
 * becomes a QSOs row and raises the best status of its entity in an in-memory table, which is
 * written as Progress rows once the reader is done. The work goes to a temporary file beside the
 * target, which is synced and renamed over it last, so an earlier failure leaves the target
 * untouched. Database errors collect in the writer: the first one stops the remaining steps and
 * becomes the import's error text.
 */
#include "knowledge/log/LogImporter.h"

#include "knowledge/log/AdifBandMode.h"
#include "knowledge/log/AdifQso.h"
#include "knowledge/log/AwardSlots.h"
#include "knowledge/log/LogSchema.h"
#include "links/AdifReader.h"

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryFile>

#include <array>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace tallyburn {

namespace {

// Must equal the sizes of logschema::bandFields() and modeFamilyFields() together, because slots
// in the status array are computed from those lists.
constexpr int StatusFieldCount = 15; // 11 bands, 4 mode families

// One entity's progress while records are read. The slots of `best` follow the Progress columns:
// bands first, then mode families. An entity known only through the resolver has a null `dxcc` and
// no name.
struct ProgressRow {
    QString prefix;
    QVariant dxcc;
    QString entity;
    std::array<int, StatusFieldCount> best{}; // 0 not worked, then AdifQso::Status
};

// The text is empty rather than null for rank 0, because the status columns are declared NOT NULL.
QString statusText(int rank)
{
    switch (rank) {
    case int(AdifQso::Status::LotwConfirmed):
        return QStringLiteral("V");
    case int(AdifQso::Status::CardConfirmed):
        return QStringLiteral("F");
    case int(AdifQso::Status::Worked):
        return QStringLiteral("W");
    default:
        return QStringLiteral("");
    }
}

// A null text binds as NULL; the log's text fields hold the empty text instead.
QString nonNull(const QString& value)
{
    return value.isNull() ? QStringLiteral("") : value;
}

QString nextConnectionName()
{
    // Connection names are global to the process, and adding a connection under a name in use
    // would replace the earlier one. Only uniqueness matters here, so relaxed ordering is enough.
    static QAtomicInt counter;
    return QStringLiteral("tallyburn-log-import-%1").arg(counter.fetchAndAddRelaxed(1) + 1);
}

// Makes what was written durable before the rename makes it visible.
bool syncPath(const QString& pathname, bool directory)
{
    const int fd =
        ::open(QFile::encodeName(pathname).constData(), directory ? O_RDONLY | O_DIRECTORY : O_RDWR);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// The log being written: one connection to the temporary file, removed with it on failure.
class LogWriter {
public:
    // A failed open is kept in ok() and error() instead of thrown, so callers check ok() before
    // writing.
    explicit LogWriter(const QString& pathname) : m_name(nextConnectionName())
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(pathname);
        m_ok = db.open();
        if (!m_ok)
            m_error = db.lastError().text();
    }
    ~LogWriter()
    {
        {
            // The inner scope ends this handle before removeDatabase(), which needs the connection
            // to be out of use. Queries on the connection must be gone by then too, so they are
            // declared after the writer.
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            if (db.isOpen())
                db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    LogWriter(const LogWriter&) = delete;
    LogWriter& operator=(const LogWriter&) = delete;

    // The `false` keeps Qt from reopening a connection that is closed.
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }
    bool ok() const { return m_ok; }
    QString error() const { return m_error; }

    bool exec(const QString& sql)
    {
        QSqlQuery q(db());
        if (q.exec(sql))
            return true;
        fail(q);
        return false;
    }
    void fail(const QSqlQuery& q)
    {
        // Failure is sticky: nothing sets m_ok back to true. The first error text is kept, since
        // later errors tend to be consequences of it.
        m_ok = false;
        if (m_error.isEmpty())
            m_error = q.lastError().text();
    }

private:
    QString m_name;
    bool m_ok = false;
    QString m_error;
};

// The tables and columns of an SQLite file, read without changing it; empty when it is none.
struct FileLayout {
    // Stays 0 for a file that cannot be opened as well as for a database without a mark, so 0
    // alone identifies nothing.
    int applicationId = 0;
    QStringList tables;
    QStringList qsoColumns;
    QStringList progressColumns;
};

FileLayout layoutOf(const QString& pathname)
{
    FileLayout layout;
    // A connection of its own, closed and removed before returning, so the later rename does not
    // meet an open handle from this check.
    const QString name = nextConnectionName();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(pathname);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=1000"));
        if (db.open()) {
            QSqlQuery q(db);
            // A query that fails gives an empty list, so a file that is no database ends with an
            // empty layout rather than an error.
            const auto column = [&q](const QString& sql) {
                QStringList values;
                if (q.exec(sql))
                    while (q.next())
                        values << q.value(0).toString();
                return values;
            };
            const QStringList id = column(QStringLiteral("PRAGMA application_id"));
            layout.applicationId = id.value(0).toInt();
            // The escape makes the underscore literal, so only SQLite's internal tables are left
            // out. Sorting by name gives the caller a fixed order to compare with.
            layout.tables = column(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' "
                                                  "AND name NOT LIKE 'sqlite!_%' ESCAPE '!' ORDER BY name"));
            layout.qsoColumns =
                column(QStringLiteral("SELECT name FROM pragma_table_info('QSOs') ORDER BY cid"));
            layout.progressColumns =
                column(QStringLiteral("SELECT name FROM pragma_table_info('Progress') ORDER BY cid"));
            q.finish();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return layout;
}

} // namespace

// A mark decides at once: the importer's own is accepted and any other non-zero one refused.
// Without a mark, tables and columns must match exactly, order included, so one extra table is
// enough to refuse. An empty existing file is refused as well.
bool LogImporter::isImportersLog(const QString& pathname)
{
    const FileLayout layout = layoutOf(pathname);
    if (layout.applicationId == logschema::ImporterApplicationId)
        return true;
    if (layout.applicationId != 0)
        return false;
    // The earlier versions: the first had no SpotMode column, the next added it.
    QStringList withoutSpotMode = logschema::qsoColumns();
    withoutSpotMode.removeOne(QStringLiteral("SpotMode"));
    return layout.tables == QStringList{QStringLiteral("Progress"), QStringLiteral("QSOs")}
           && layout.progressColumns == logschema::progressColumns()
           && (layout.qsoColumns == logschema::qsoColumns() || layout.qsoColumns == withoutSpotMode);
}

// The entity table is held by reference and must outlive the importer. The resolver may be empty;
// contacts without a DXCC number then count for no entity.
LogImporter::LogImporter(const DxccEntityTable& entities, CallsignResolver resolver)
    : m_entities(entities), m_resolver(std::move(resolver))
{
}

bool LogImporter::importAdif(const QString& adifPathname, const QString& logPathname)
{
    // Report and error start afresh, so one importer can run several imports and each describes
    // only itself.
    m_report = LogImportReport();
    m_error.clear();

    QFile adif(adifPathname);
    if (!adif.open(QIODevice::ReadOnly)) {
        m_error = QStringLiteral("cannot read %1: %2").arg(adifPathname, adif.errorString());
        return false;
    }
    // Asking for one byte more than the limit shows that a file is too large without reading all
    // of it.
    const QByteArray text = adif.read(MaxAdifSize + 1);
    if (text.size() > MaxAdifSize) {
        m_error = QStringLiteral("%1 is larger than %2 bytes").arg(adifPathname).arg(MaxAdifSize);
        return false;
    }
    adif.close();

    const QFileInfo target(logPathname);
    // A target that does not exist yet skips the check and is simply created.
    if (target.isFile() && !isImportersLog(target.absoluteFilePath())) {
        m_error = QStringLiteral("%1 is not a log this program wrote, so it is not replaced; name another "
                                 "log file to write")
                      .arg(target.absoluteFilePath());
        return false;
    }
    // The temporary file sits in the target's directory so that the rename stays within one file
    // system, where it replaces the target in a single step.
    QTemporaryFile temporary(target.absolutePath() + QStringLiteral("/.") + target.fileName()
                             + QStringLiteral(".XXXXXX"));
    temporary.setAutoRemove(true);
    if (!temporary.open()) {
        m_error =
            QStringLiteral("cannot write in %1: %2").arg(target.absolutePath(), temporary.errorString());
        return false;
    }
    const QString temporaryPath = temporary.fileName();
    // Closing keeps the file and its name; SQLite opens it by path. Until auto-removal is switched
    // off, each early return deletes it.
    temporary.close();

    // Progress rows in the country file's order, every entity present so that one never
    // worked reads as "not worked" rather than "unknown".
    std::vector<ProgressRow> rows;
    // Maps the upper-case prefix to an index into `rows`. An index stays valid when the vector
    // grows, where a pointer would not.
    QHash<QString, size_t> rowOfPrefix;
    for (const DxccEntity& entity : m_entities.entities()) {
        // Two numbers of one prefix (a country file and a DXCC database of different ages)
        // share its row.
        if (rowOfPrefix.contains(entity.prefix.toUpper()))
            continue;
        rowOfPrefix.insert(entity.prefix.toUpper(), rows.size());
        rows.push_back(ProgressRow{entity.prefix, entity.number, entity.name, {}});
    }
    QSet<int> unknownNumbers;

    {
        // This block ends before the sync and rename, so the connection is closed and the database
        // complete on disk by then.
        LogWriter writer(temporaryPath);
        // The file is private until renamed, so it needs no journal; the reader's default
        // rollback journal then lets it be opened read-only from anywhere.
        writer.exec(QStringLiteral("PRAGMA journal_mode=OFF"))
            && writer.exec(QStringLiteral("PRAGMA synchronous=OFF")) && writer.exec(QStringLiteral("BEGIN"));
        for (const QString& statement : logschema::createStatements())
            if (writer.ok())
                writer.exec(statement);

        // Prepared once and executed per contact. Declared after the writer, it is destroyed
        // before the connection is removed, on early returns too.
        QSqlQuery insertQso(writer.db());
        if (writer.ok() && !insertQso.prepare(logschema::insertQsoStatement()))
            writer.fail(insertQso);

        AdifReader reader(text);
        AdifRecord record;
        QString problem;
        // The writer is tested first, so a database error stops the reading. `problem` carries the
        // reason for a skip, whether the reader or the conversion to a QSO set it.
        for (AdifReader::Result result;
             writer.ok() && (result = reader.next(record, problem)) != AdifReader::Result::End;) {
            ++m_report.recordsRead;
            std::optional<AdifQso> qso;
            if (result == AdifReader::Result::Record)
                qso = AdifQso::fromRecord(record, problem);
            if (!qso) {
                m_report.skipped.push_back({record.number, record.offset, problem});
                continue;
            }

            QString prefix;
            QVariant dxcc;
            // A DXCC number in the record settles the matter: the resolver is not asked even when
            // the number is unknown. Number 0 without an entity gives no warning, any other
            // unknown number gives one.
            if (qso->dxcc) {
                dxcc = *qso->dxcc;
                if (const DxccEntity* entity = m_entities.byNumber(*qso->dxcc))
                    prefix = entity->prefix;
                else if (*qso->dxcc != 0)
                    unknownNumbers.insert(*qso->dxcc);
            } else if (m_resolver) {
                prefix = m_resolver(qso->call).trimmed();
            }

            // The values bind by position and must keep the column order of insertQsoStatement().
            // Optional fields bind NULL when empty, while NOT NULL columns get empty text.
            insertQso.addBindValue(qso->call);
            insertQso.addBindValue(nonNull(qso->band));
            insertQso.addBindValue(nonNull(qso->mode));
            insertQso.addBindValue(adif::workedSpotMode(nonNull(qso->mode)));
            insertQso.addBindValue(qso->date.isEmpty() ? QVariant() : QVariant(qso->date));
            insertQso.addBindValue(qso->time.isEmpty() ? QVariant() : QVariant(qso->time));
            insertQso.addBindValue(qso->frequencyKHz ? QVariant(*qso->frequencyKHz) : QVariant());
            insertQso.addBindValue(dxcc);
            insertQso.addBindValue(prefix.isEmpty() ? QVariant() : QVariant(prefix));
            insertQso.addBindValue(nonNull(qso->qslRcvd));
            insertQso.addBindValue(nonNull(qso->lotwQslRcvd));
            if (!insertQso.exec()) {
                writer.fail(insertQso);
                break;
            }
            ++m_report.qsosImported;

            // The contact is already stored at this point, so worked lookups can find it; only the
            // progress leaves it out.
            if (prefix.isEmpty()) {
                ++m_report.qsosWithoutEntity;
                continue;
            }
            const QString key = prefix.toUpper();
            auto it = rowOfPrefix.constFind(key);
            if (it == rowOfPrefix.constEnd()) {
                // The resolver may name an entity the country file lacks. It gets a row at the
                // end, under the spelling met first.
                it = rowOfPrefix.insert(key, rows.size());
                rows.push_back(ProgressRow{prefix, QVariant(), QString(), {}});
            }
            ProgressRow& row = rows[*it];
            const int rank = int(qso->status());
            const qsizetype band = logschema::bandFields().indexOf(qso->band);
            // Only a better status replaces the stored one, so a plain contact after a confirmed
            // one changes nothing. A band outside the list counts for the mode family only.
            if (band >= 0)
                row.best[size_t(band)] = std::max(row.best[size_t(band)], rank);
            const auto count = [&](const QString& familyField) {
                const qsizetype family = logschema::modeFamilyFields().indexOf(familyField);
                if (family >= 0) {
                    // Mode families follow the 11 bands: CW is family 1, so its slot is 11 + 1 =
                    // 12.
                    const size_t slot = size_t(logschema::bandFields().size() + family);
                    row.best[slot] = std::max(row.best[slot], rank);
                }
            };
            const QString family = awards::modeFamilyField(qso->mode);
            count(family);
            if (m_dataModes == awards::DataModes::AsRtty) {
                // FT8 and its kin by the mode their spots carry.
                const QString digital =
                    awards::modeFamilyField(adif::workedSpotMode(nonNull(qso->mode)), m_dataModes);
                // An RTTY contact gives the same field both times and is not counted again. A PSK
                // contact raises PSK above and RTTY here, and adds one to dataQsosAsRtty.
                if (digital != family) {
                    count(digital);
                    m_report.dataQsosAsRtty += digital.isEmpty() ? 0 : 1;
                }
            }
        }
        if (reader.hasHeader() && !reader.headerProblem().isEmpty())
            m_report.warnings << QStringLiteral(
                                     "the header cannot be read (%1); the records were read anyway")
                                     .arg(reader.headerProblem());
        for (const int number : unknownNumbers)
            m_report.warnings << QStringLiteral(
                                     "DXCC entity %1 is not in the country file; its QSOs count for no "
                                     "entity")
                                     .arg(number);

        // Tested only while the writer is fine, so a database failure is not reported as an empty
        // ADIF file.
        if (writer.ok() && m_report.qsosImported == 0) {
            m_error = QStringLiteral("%1 holds no QSO that could be read").arg(adifPathname);
            return false;
        }

        QSqlQuery insertProgress(writer.db());
        if (writer.ok() && !insertProgress.prepare(logschema::insertProgressStatement()))
            writer.fail(insertProgress);
        for (const ProgressRow& row : rows) {
            if (!writer.ok())
                break;
            // Three identifying values, then the 15 statuses in array order, must match the column
            // order of the Progress table.
            insertProgress.addBindValue(row.prefix);
            insertProgress.addBindValue(row.dxcc);
            insertProgress.addBindValue(nonNull(row.entity));
            bool worked = false;
            bool confirmed = false;
            for (const int rank : row.best) {
                insertProgress.addBindValue(statusText(rank));
                worked = worked || rank > 0;
                // Card and LoTW confirmations both count as confirmed, which relies on
                // CardConfirmed ranking below LotwConfirmed.
                confirmed = confirmed || rank >= int(AdifQso::Status::CardConfirmed);
            }
            if (!insertProgress.exec())
                writer.fail(insertProgress);
            ++m_report.entities;
            m_report.entitiesWorked += worked ? 1 : 0;
            m_report.entitiesConfirmed += confirmed ? 1 : 0;
        }
        insertQso.finish();
        insertProgress.finish();
        if (writer.ok())
            writer.exec(QStringLiteral("COMMIT"));
        if (!writer.ok()) {
            m_error = QStringLiteral("cannot write the log: %1").arg(writer.error());
            return false;
        }
    }

    // The contents are synced before the rename; otherwise a crash could leave the new name
    // pointing at incomplete data.
    if (!syncPath(temporaryPath, false)
        || ::rename(QFile::encodeName(temporaryPath).constData(),
                    QFile::encodeName(target.absoluteFilePath()).constData())
               != 0) {
        m_error = QStringLiteral("cannot put the log in place at %1").arg(target.absoluteFilePath());
        return false;
    }
    // The temporary name is gone after the rename, so there is nothing left to remove.
    temporary.setAutoRemove(false);
    // Syncing the directory makes the rename itself durable. The log is already in place, so the
    // result does not change the outcome.
    syncPath(target.absolutePath(), true);
    return true;
}

} // namespace tallyburn
