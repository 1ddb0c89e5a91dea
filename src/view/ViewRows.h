#pragma once

#include "spots/SpotRecord.h"
#include "view/FilterExpression.h"

#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <vector>

namespace tallyburn {

// The rows of one view of the spot table: rowids in view order and, for the time orders,
// each row's packed sort key (TimeSortKey), with the stored value of every irregular key.
struct ViewRows {
    std::vector<qint64> rowIds;
    std::vector<qint64> timeKeys;
    QHash<qint64, QVariant> irregularKeys;
};

// Runs a "SELECT rowid[, <time column>] ..." with its bound values and reads every row.
// A requery reads a million rows, so this goes to SQLite directly, below the per-value
// conversions of the Qt layer. False with `error` set when the query fails.
bool readViewRows(const QSqlDatabase& database, const QString& sql, const QVariantList& values,
                  bool withTimeKey, ViewRows& rows, QString* error);

// The view of that filter in that sort order (one of the three times or Callsign, ties by
// rowid) read from SQLite with the filter compiled to SQL: one query, every literal bound.
bool selectViewRows(const QSqlDatabase& database, const FilterExpression& filter, SpotField sortField,
                    ViewRows& rows, QString* error);

} // namespace tallyburn
