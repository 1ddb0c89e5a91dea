/*
 * Runs a parsed filter expression as one COUNT query over the Spots table and turns each way it
 * can fail into an empty result with a message.
 */
#include "alerts/AlertMatchCounter.h"

#include <QSqlError>
#include <QSqlQuery>

namespace tallyburn {

std::optional<qint64> AlertMatchCounter::count(const FilterExpression& expression, QString* error) const
{
    const auto fail = [error](const QString& why) -> std::optional<qint64> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    if (!expression.isValid())
        return fail(expression.errorMessage());
    if (!m_database.isValid() || !m_database.isOpen())
        return fail(QStringLiteral("no spot database is open"));
    const FilterExpression::SqlCondition condition = expression.toSql();
    QSqlQuery query(m_database);
    query.setForwardOnly(true);
    if (!query.prepare(QStringLiteral("SELECT COUNT(*) FROM Spots WHERE ") + condition.where))
        return fail(query.lastError().text());
    // The values are bound by position, so they have to be added in the order in which their
    // placeholders stand in the where text.
    for (const QVariant& value : condition.values)
        query.addBindValue(value);
    if (!query.exec() || !query.next())
        return fail(query.lastError().text());
    return query.value(0).toLongLong();
}

} // namespace tallyburn
