#pragma once

#include "view/FilterExpression.h"

#include <QSqlDatabase>
#include <QString>

#include <optional>

namespace tallyburn {

// How many entries of the spot database an expression matches now, for the rule dialog's
// live count. The expression's literals are bound values, so nothing typed becomes SQL.
class AlertMatchCounter {
public:
    explicit AlertMatchCounter(QSqlDatabase database) : m_database(std::move(database)) {}

    // Nothing when the expression does not parse, no database is open or the query failed;
    // `error` then says why.
    std::optional<qint64> count(const FilterExpression& expression, QString* error = nullptr) const;

private:
    QSqlDatabase m_database;
};

} // namespace tallyburn
