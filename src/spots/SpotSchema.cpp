#include "spots/SpotSchema.h"

#include <QTimeZone>

namespace tallyburn {

const std::array<SpotFieldInfo, SpotFieldCount>& spotFields()
{
    using T = SpotFieldType;
    static const std::array<SpotFieldInfo, SpotFieldCount> fields{{
        {"Callsign", T::Text, 13},
        {"DXCCPrefix", T::Text, 6},
        {"Frequency", T::Double, 0},
        {"FirstTime", T::DateTime, 0},
        {"LastTime", T::DateTime, 0},
        {"SpotTime", T::DateTime, 0},
        {"Source", T::Text, 13},
        {"Notes", T::Text, 30},
        {"Network", T::Text, 13},
        {"Band", T::Text, 6},
        {"Mode", T::Text, 4},
        {"Origin", T::Text, 4},
        {"BandWorked", T::Text, 1},
        {"ModeWorked", T::Text, 1},
        {"BandProgress", T::Text, 1},
        {"ModeProgress", T::Text, 1},
        {"BandSought", T::Text, 1},
        {"ModeSought", T::Text, 1},
        {"Index", T::Long, 0},
        {"UN", T::Text, 1},
        {"NAE", T::Text, 1},
        {"NAM", T::Text, 1},
        {"NAW", T::Text, 1},
        {"SA", T::Text, 1},
        {"EU", T::Text, 1},
        {"AF", T::Text, 1},
        {"AS", T::Text, 1},
        {"OC", T::Text, 1},
        {"CountryProgress", T::Text, 1},
        {"CountryWorked", T::Text, 1},
    }};
    return fields;
}

int spotFieldByName(const QString& name)
{
    const auto& fields = spotFields();
    for (int i = 0; i < SpotFieldCount; ++i)
        if (name.compare(QLatin1String(fields[i].name), Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

namespace spotschema {

namespace {

// Field names are quoted: "Index" and "AS" are SQL keywords.
QString quoted(const char* name)
{
    return QLatin1Char('"') + QLatin1String(name) + QLatin1Char('"');
}

} // namespace

QString columnDefinition(SpotField f)
{
    const SpotFieldInfo& info = spotFieldInfo(f);
    const QString name = quoted(info.name);
    switch (info.type) {
    case SpotFieldType::Text:
        return QStringLiteral("%1 TEXT COLLATE NOCASE CHECK (length(%1) <= %2)").arg(name).arg(info.size);
    case SpotFieldType::Double:
        return name + QStringLiteral(" REAL");
    case SpotFieldType::DateTime:
        return name + QStringLiteral(" TEXT");
    case SpotFieldType::Long:
        return name + QStringLiteral(" INTEGER CHECK (%1 BETWEEN -2147483648 AND 2147483647)").arg(name);
    }
    return name;
}

QStringList createStatements()
{
    QStringList columns;
    for (int i = 0; i < SpotFieldCount; ++i)
        columns << columnDefinition(static_cast<SpotField>(i));
    return QStringList{QStringLiteral("CREATE TABLE Spots (%1)").arg(columns.join(QStringLiteral(", ")))}
           + indexStatements();
}

QStringList indexStatements()
{
    return {
        QStringLiteral("CREATE INDEX IF NOT EXISTS LastTime ON Spots (LastTime)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS Callsign ON Spots (Callsign)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS DXCCPrefix ON Spots (DXCCPrefix)"),
    };
}

QString columnList()
{
    QStringList names;
    for (const SpotFieldInfo& info : spotFields())
        names << quoted(info.name);
    return names.join(QStringLiteral(", "));
}

QString timeToStored(const QDateTime& utc)
{
    return utc.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QDateTime timeFromStored(const QVariant& stored)
{
    if (stored.isNull())
        return {};
    // Read on every entry the recorder and the grid touch, so parsed by hand: the general
    // date-time parser is an order of magnitude slower.
    const QString text = stored.toString();
    if (text.size() != 19 || text[4] != u'-' || text[7] != u'-' || text[10] != u' ' || text[13] != u':'
        || text[16] != u':')
        return {};
    const auto number = [&text](int from, int length, bool* ok) {
        int value = 0;
        for (int i = from; i < from + length; ++i) {
            const QChar c = text[i];
            if (c < u'0' || c > u'9') {
                *ok = false;
                return 0;
            }
            value = value * 10 + (c.unicode() - u'0');
        }
        return value;
    };
    bool ok = true;
    const QDate date(number(0, 4, &ok), number(5, 2, &ok), number(8, 2, &ok));
    const QTime time(number(11, 2, &ok), number(14, 2, &ok), number(17, 2, &ok));
    if (!ok || !date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time, Qt::UTC);
}

QVariant toStored(SpotField f, const QVariant& value)
{
    if (value.isNull())
        return QVariant();
    switch (spotFieldInfo(f).type) {
    case SpotFieldType::Text:
        return value.toString();
    case SpotFieldType::Double:
        return value.toDouble();
    case SpotFieldType::DateTime:
        return timeToStored(value.toDateTime());
    case SpotFieldType::Long:
        return value.toLongLong();
    }
    return value;
}

QVariant fromStored(SpotField f, const QVariant& stored)
{
    if (stored.isNull())
        return QVariant();
    switch (spotFieldInfo(f).type) {
    case SpotFieldType::Text:
        return stored.toString();
    case SpotFieldType::Double:
        return stored.toDouble();
    case SpotFieldType::DateTime: {
        const QDateTime t = timeFromStored(stored);
        return t.isValid() ? QVariant(t) : QVariant();
    }
    case SpotFieldType::Long:
        return static_cast<qint32>(stored.toLongLong());
    }
    return stored;
}

SpotRecord recordFromStatement(const SqliteStatement& statement, int first)
{
    SpotRecord record;
    record.rowId = statement.int64(first);
    for (int i = 0; i < SpotFieldCount; ++i)
        record.values[size_t(i)] = fromStored(static_cast<SpotField>(i), statement.value(first + 1 + i));
    return record;
}

SpotRecord recordFromQuery(const QSqlQuery& query, int first)
{
    SpotRecord record;
    record.rowId = query.value(first).toLongLong();
    for (int i = 0; i < SpotFieldCount; ++i)
        record.values[i] = fromStored(static_cast<SpotField>(i), query.value(first + 1 + i));
    return record;
}

} // namespace spotschema
} // namespace tallyburn
