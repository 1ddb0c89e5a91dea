#pragma once

#include "spots/SpotRecord.h"

#include <QSqlDatabase>
#include <QString>
#include <QTemporaryDir>

namespace tallyburn::test {

// A Spots table in an SQLite file of its own, written directly, so that filter and model
// tests need no store.
class SpotTestDatabase {
public:
    SpotTestDatabase();
    ~SpotTestDatabase();
    SpotTestDatabase(const SpotTestDatabase&) = delete;
    SpotTestDatabase& operator=(const SpotTestDatabase&) = delete;

    bool isOpen() const { return m_ok; }
    QSqlDatabase database() const;
    QString pathname() const;

    // Inserts the entry and gives it its rowid.
    bool insert(SpotRecord& record);
    bool update(const SpotRecord& record);
    // The rowids the SQL filter selects, in rowid order.
    QList<qint64> select(const QString& where, const QVariantList& values);

private:
    QTemporaryDir m_dir;
    QString m_connection;
    bool m_ok = false;
};

// An entry with the given fields; the others stay null.
SpotRecord makeRecord(std::initializer_list<std::pair<SpotField, QVariant>> fields);
QDateTime utc(const QString& isoText);

} // namespace tallyburn::test
