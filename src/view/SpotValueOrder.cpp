/*
 * Orders field values by the rules of SQLite. compareStored settles nulls first and then compares
 * by the field's declared type, with compareNoCase for texts.
 */
#include "view/SpotValueOrder.h"

#include <QByteArray>

#include <cmath>

namespace tallyburn::spotorder {

bool isNull(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return true;
    // In Qt 6 a QVariant that holds a null QString or an invalid QDateTime is not itself null, so
    // the content is tested by type.
    switch (value.typeId()) {
    case QMetaType::QString:
        return value.toString().isNull();
    case QMetaType::QDateTime:
        return !value.toDateTime().isValid();
    case QMetaType::Double:
    case QMetaType::Float:
        return std::isnan(value.toDouble());
    default:
        return false;
    }
}

namespace {

int compareNumbers(double a, double b)
{
    // A NaN would come out equal to every number here; compareStored has already sorted NaN values
    // out as nulls.
    return a < b ? -1 : (a > b ? 1 : 0);
}

} // namespace

int compareNoCase(std::string_view a, std::string_view b)
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        // The bytes are compared unsigned; with a signed char, UTF-8 bytes above 127 would sort
        // before ASCII.
        const unsigned char ca = foldNoCase(static_cast<unsigned char>(a[i]));
        const unsigned char cb = foldNoCase(static_cast<unsigned char>(b[i]));
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

int compareNoCase(const QString& a, const QString& b)
{
    // UTF-16 order differs from UTF-8 order: U+1F600 sorts before U+FF01 by code units but after
    // it by UTF-8 bytes.
    const QByteArray ua = a.toUtf8();
    const QByteArray ub = b.toUtf8();
    return compareNoCase(std::string_view(ua.constData(), size_t(ua.size())),
                         std::string_view(ub.constData(), size_t(ub.size())));
}

int compareStored(SpotField field, const QVariant& a, const QVariant& b)
{
    const bool nullA = isNull(a);
    const bool nullB = isNull(b);
    if (nullA || nullB)
        return nullA == nullB ? 0 : (nullA ? -1 : 1);
    switch (spotFieldInfo(field).type) {
    case SpotFieldType::Text:
        return compareNoCase(a.toString(), b.toString());
    case SpotFieldType::DateTime: {
        // Stored as "yyyy-MM-dd HH:mm:ss" without a collation: plain byte order.
        const int c = QString::compare(a.toString(), b.toString(), Qt::CaseSensitive);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    case SpotFieldType::Double:
    case SpotFieldType::Long:
        return compareNumbers(a.toDouble(), b.toDouble());
    }
    return 0;
}

} // namespace tallyburn::spotorder
