#pragma once

#include "common/sqlite/SqliteStatement.h"
#include "spots/SpotRecord.h"

#include <QDateTime>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

#include <optional>

namespace tallyburn::spotschema {

// How the fields live in SQLite. Text compares without case (COLLATE NOCASE); a Text(n)
// field refuses longer values (CHECK), as the entry layout demands. Times are stored as
// UTC text "yyyy-MM-dd HH:mm:ss", which sorts in time order and which SQLite's own date
// functions read.

// The column definition of one field, as used by CREATE TABLE and ALTER TABLE ADD COLUMN.
QString columnDefinition(SpotField f);
// CREATE TABLE Spots with fields 0 to 29, and its non-unique indexes.
QStringList createStatements();
// CREATE INDEX IF NOT EXISTS for every index, so an older file gets those it lacks:
// LastTime and Callsign (the views and the combination search), DXCCPrefix (the award
// updates, which visit every entry of one entity).
QStringList indexStatements();
// "Callsign, DXCCPrefix, ..., CountryWorked" for SELECT and INSERT lists.
QString columnList();

QString timeToStored(const QDateTime& utc);
QDateTime timeFromStored(const QVariant& stored);
// The same from the stored UTF-8 bytes, without a string in between.
QDateTime timeFromStoredUtf8(const char* text, int size);

// Converts between a SpotRecord value and what SQLite stores for the field.
QVariant toStored(SpotField f, const QVariant& value);
QVariant fromStored(SpotField f, const QVariant& stored);

// Binds the value a SpotRecord holds for the field as toStored() would give it, straight
// from the record: a time is written out in place, a text converted once into the
// statement's buffer, no QVariant or QString is made on the way.
bool bindField(SqliteStatement& statement, int position, SpotField f, const QVariant& value);
// The minute TimeWindowIndex::usableMinute() finds in the stored form of a LastTime value.
std::optional<qint64> usableLastTimeMinute(const QVariant& lastTime);

// Reads an entry from a query whose columns are "rowid, <columnList()>" starting at column
// `first` (rowid there, the thirty fields after it).
SpotRecord recordFromQuery(const QSqlQuery& query, int first = 0);
SpotRecord recordFromStatement(const SqliteStatement& statement, int first = 0);

} // namespace tallyburn::spotschema
