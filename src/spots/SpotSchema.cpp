/*
 * Turns spot entries into SQLite rows and back, driven by one static table that gives the name,
 * type and size of each field. The same table yields the column definitions, the quoted column
 * list and the choice of conversion, so a field's position is shared by the enum, the SQL and the
 * readers. Writing goes through bindField() or toStored(), reading through recordFromStatement()
 * or recordFromQuery(). The statement-based paths handle the expected value kinds directly and
 * fall back on toStored() and fromStored() for others, so both routes must keep giving equal
 * results.
 */
#include "spots/SpotSchema.h"

#include "spots/TimeWindowIndex.h"

#include <QTimeZone>

namespace tallyburn {

const std::array<SpotFieldInfo, SpotFieldCount>& spotFields()
{
    using T = SpotFieldType;
    // Rows must stand in the order of the SpotField enumerators, since the enum value is the
    // index. A missing row would still compile: the array would fill its end with a null name and
    // shift the fields after the gap.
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
    // No escaping is done, so a field name must not itself contain a double quote.
    return QLatin1Char('"') + QLatin1String(name) + QLatin1Char('"');
}

} // namespace

QString columnDefinition(SpotField f)
{
    const SpotFieldInfo& info = spotFieldInfo(f);
    const QString name = quoted(info.name);
    switch (info.type) {
    case SpotFieldType::Text:
        // Both %1 marks take the name in the first arg() and %2 the size, so Band gives "Band"
        // TEXT COLLATE NOCASE CHECK (length("Band") <= 6). A null passes, because SQLite refuses a
        // row only when a CHECK is false, and length of null is null.
        return QStringLiteral("%1 TEXT COLLATE NOCASE CHECK (length(%1) <= %2)").arg(name).arg(info.size);
    case SpotFieldType::Double:
        return name + QStringLiteral(" REAL");
    case SpotFieldType::DateTime:
        return name + QStringLiteral(" TEXT");
    case SpotFieldType::Long:
        // The column could hold 64 bits; the range keeps out values that the narrowing to qint32
        // on reading would change.
        return name + QStringLiteral(" INTEGER CHECK (%1 BETWEEN -2147483648 AND 2147483647)").arg(name);
    }
    return name;
}

QStringList createStatements()
{
    QStringList columns;
    for (int i = 0; i < SpotFieldCount; ++i)
        columns << columnDefinition(static_cast<SpotField>(i));
    // The table comes first because the index statements name it. It has no IF NOT EXISTS, so
    // running this on a file that already has Spots fails.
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
    // The order here is the one recordFromStatement() and recordFromQuery() rely on, as they read
    // by position and not by name.
    QStringList names;
    for (const SpotFieldInfo& info : spotFields())
        names << quoted(info.name);
    return names.join(QStringLiteral(", "));
}

namespace {

// Writes "yyyy-MM-dd HH:mm:ss" of a valid time into out, as its UTC form formats; false for
// a time the text is made of otherwise (not at UTC's clock, a year the pattern does not
// write in four digits).
bool writeStoredTime(const QDateTime& utc, char* out)
{
    // At an offset of 0 the time's own date and clock are UTC's.
    if (!utc.isValid() || (utc.timeSpec() != Qt::UTC && utc.offsetFromUtc() != 0))
        return false;
    const QDate date = utc.date();
    const QTime time = utc.time();
    const int year = date.year();
    // Checked before anything is written, so false leaves the buffer untouched. Year 10000 would
    // lose its leading digit in four places and come out as 0000.
    if (year < 1 || year > 9999)
        return false;
    // Fills the digits from right to left, then moves out past them: put(7, 2) writes 7, then 0
    // before it, giving 07.
    const auto put = [&out](int value, int digits) {
        for (int i = digits - 1; i >= 0; --i) {
            out[i] = char('0' + value % 10);
            value /= 10;
        }
        out += digits;
    };
    put(year, 4);
    *out++ = '-';
    put(date.month(), 2);
    *out++ = '-';
    put(date.day(), 2);
    *out++ = ' ';
    put(time.hour(), 2);
    *out++ = ':';
    put(time.minute(), 2);
    *out++ = ':';
    put(time.second(), 2);
    return true;
}

// Ten characters of date, a space and eight of clock; no terminating zero is written, so the
// length must go along with the buffer.
constexpr int StoredTimeSize = 19;

} // namespace

QString timeToStored(const QDateTime& utc)
{
    // Written by hand where the pattern gives four-digit years: the grid's sort keys and
    // the filters make this text for every entry they look at, and the general formatter
    // parses its pattern each time.
    char text[StoredTimeSize];
    if (writeStoredTime(utc, text))
        return QString::fromLatin1(text, StoredTimeSize);
    // Converts a time of another offset first: 14:00:00 at +02:00 is stored as 12:00:00. An
    // invalid time gives an empty text.
    return utc.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

namespace {

// "yyyy-MM-dd HH:mm:ss" read by hand from UTF-16 units or UTF-8 bytes: it is read on every
// entry the recorder and the grid touch, and the general date-time parser is an order of
// magnitude slower.
template <typename Unit> QDateTime parseStoredTime(const Unit* text, qsizetype size)
{
    // The size is tested first, which keeps the fixed positions after it within the text.
    if (size != 19 || text[4] != Unit('-') || text[7] != Unit('-') || text[10] != Unit(' ')
        || text[13] != Unit(':') || text[16] != Unit(':'))
        return {};
    // Only ever sets ok to false, so one check after all six calls is enough, and the order in
    // which the arguments are evaluated does not matter.
    const auto number = [text](int from, int length, bool* ok) {
        int value = 0;
        for (int i = from; i < from + length; ++i) {
            const auto c = text[i];
            if (c < Unit('0') || c > Unit('9')) {
                *ok = false;
                return 0;
            }
            value = value * 10 + int(c - Unit('0'));
        }
        return value;
    };
    bool ok = true;
    const QDate date(number(0, 4, &ok), number(5, 2, &ok), number(8, 2, &ok));
    const QTime time(number(11, 2, &ok), number(14, 2, &ok), number(17, 2, &ok));
    // Digits alone are not enough: 2023-02-30 passes the digit test but is no date, and gives an
    // invalid result.
    if (!ok || !date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time, Qt::UTC);
}

} // namespace

QDateTime timeFromStored(const QVariant& stored)
{
    if (stored.isNull())
        return {};
    const QString text = stored.toString();
    return parseStoredTime(text.utf16(), text.size());
}

QDateTime timeFromStoredUtf8(const char* text, int size)
{
    return text ? parseStoredTime(text, size) : QDateTime();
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
        // Kept at 64 bits on purpose of the column's CHECK: 2147483648 reaches it unchanged and is
        // refused, where a narrowed value would wrap and be stored.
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
        // A text that is no time becomes null, so a record does not receive an invalid QDateTime
        // from here.
        return t.isValid() ? QVariant(t) : QVariant();
    }
    case SpotFieldType::Long:
        return static_cast<qint32>(stored.toLongLong());
    }
    return stored;
}

bool bindField(SqliteStatement& statement, int position, SpotField f, const QVariant& value)
{
    if (value.isNull())
        return statement.bindNull(position);
    // The exact type is tested because constData() is untyped; the casts below are valid only for
    // the very type held. A Frequency held as an int therefore leaves the switch and is converted
    // by toStored().
    const int type = value.typeId();
    switch (spotFieldInfo(f).type) {
    case SpotFieldType::Text:
        if (type == QMetaType::QString)
            return statement.bindText(position, *static_cast<const QString*>(value.constData()));
        break;
    case SpotFieldType::Double:
        if (type == QMetaType::Double)
            return statement.bindDouble(position, *static_cast<const double*>(value.constData()));
        break;
    case SpotFieldType::DateTime:
        if (type == QMetaType::QDateTime) {
            const auto& time = *static_cast<const QDateTime*>(value.constData());
            char text[StoredTimeSize];
            if (writeStoredTime(time, text))
                return statement.bindUtf8(position, text, StoredTimeSize);
        }
        break;
    case SpotFieldType::Long:
        if (type == QMetaType::Int)
            return statement.bindInt64(position, *static_cast<const int*>(value.constData()));
        break;
    }
    // Anything else the long way, with the same result.
    return statement.bindValue(position, toStored(f, value));
}

std::optional<qint64> usableLastTimeMinute(const QVariant& lastTime)
{
    // A QDateTime is passed on directly, which spares making its text and reading it again.
    if (lastTime.typeId() == QMetaType::QDateTime)
        return TimeWindowIndex::usableMinute(*static_cast<const QDateTime*>(lastTime.constData()));
    return TimeWindowIndex::usableMinute(toStored(SpotField::LastTime, lastTime));
}

SpotRecord recordFromStatement(const SqliteStatement& statement, int first)
{
    SpotRecord record;
    record.rowId = statement.int64(first);
    for (int i = 0; i < SpotFieldCount; ++i) {
        const auto f = static_cast<SpotField>(i);
        // The rowid takes the column at first, so with first 0 LastTime, field 4, is read from
        // column 5.
        const int column = first + 1 + i;
        QVariant& value = record.values[size_t(i)];
        // The stored kinds this program writes are read straight from the engine; any other
        // (an older file's odd value) goes through fromStored() as before.
        using Stored = SqliteStatement::StoredType;
        const Stored stored = statement.columnType(column);
        // The value stays the null QVariant it was constructed as.
        if (stored == Stored::Null)
            continue;
        // In this switch continue means the field is done, while break leads to the general
        // conversion below the switch.
        switch (spotFieldInfo(f).type) {
        case SpotFieldType::Text:
            if (stored == Stored::Text) {
                value = statement.text(column);
                continue;
            }
            break;
        case SpotFieldType::Double:
            if (stored == Stored::Float || stored == Stored::Integer) {
                value = statement.real(column);
                continue;
            }
            break;
        case SpotFieldType::DateTime:
            if (stored == Stored::Text) {
                int size = 0;
                const char* text = statement.utf8(column, &size);
                const QDateTime time = timeFromStoredUtf8(text, size);
                if (time.isValid())
                    value = time;
                // Stands outside the validity test: an unreadable text leaves the field null, the
                // same result fromStored() would give.
                continue;
            }
            break;
        case SpotFieldType::Long:
            if (stored == Stored::Integer) {
                value = static_cast<qint32>(statement.int64(column));
                continue;
            }
            break;
        }
        value = fromStored(f, statement.value(column));
    }
    return record;
}

SpotRecord recordFromQuery(const QSqlQuery& query, int first)
{
    SpotRecord record;
    // The query must already stand on a row; otherwise QSqlQuery returns invalid values, and the
    // record comes out with rowId 0 and null fields.
    record.rowId = query.value(first).toLongLong();
    for (int i = 0; i < SpotFieldCount; ++i)
        record.values[i] = fromStored(static_cast<SpotField>(i), query.value(first + 1 + i));
    return record;
}

} // namespace spotschema
} // namespace tallyburn
