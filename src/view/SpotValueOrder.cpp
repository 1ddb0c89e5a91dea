#include "view/SpotValueOrder.h"

#include <QByteArray>

#include <cmath>

namespace tallyburn::spotorder {

bool isNull(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return true;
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

inline unsigned char foldAscii(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
}

int compareNumbers(double a, double b)
{
    return a < b ? -1 : (a > b ? 1 : 0);
}

} // namespace

int compareNoCase(const QString& a, const QString& b)
{
    const QByteArray ua = a.toUtf8();
    const QByteArray ub = b.toUtf8();
    const qsizetype n = std::min(ua.size(), ub.size());
    for (qsizetype i = 0; i < n; ++i) {
        const unsigned char ca = foldAscii(static_cast<unsigned char>(ua[i]));
        const unsigned char cb = foldAscii(static_cast<unsigned char>(ub[i]));
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    return ua.size() < ub.size() ? -1 : (ua.size() > ub.size() ? 1 : 0);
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
