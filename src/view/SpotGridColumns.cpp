#include "view/SpotGridColumns.h"

#include "spots/SpotSchema.h"

#include <algorithm>

namespace tallyburn {

QString SpotGridColumns::caption(SpotField field)
{
    switch (field) {
    case SpotField::DXCCPrefix:
        return QStringLiteral("Prefix");
    case SpotField::SpotTime:
        return QStringLiteral("RcvdTime");
    case SpotField::Origin:
        return QStringLiteral("LastOrigin");
    default:
        return QString::fromLatin1(spotFieldInfo(field).name);
    }
}

QString SpotGridColumns::frequencyText(double kHz, const QLocale& locale)
{
    // "  #,###,###.0": digit placeholders only, so a frequency below 1 kHz (0 marks an
    // unreadable one) shows no integer digit at all.
    QLocale grouped = locale;
    grouped.setNumberOptions(grouped.numberOptions() & ~QLocale::OmitGroupSeparator);
    QString text = grouped.toString(kHz, 'f', 1);
    const qsizetype digits = text.startsWith(grouped.negativeSign()) ? grouped.negativeSign().size() : 0;
    if (text.mid(digits).startsWith(grouped.zeroDigit() + grouped.decimalPoint()))
        text.remove(digits, grouped.zeroDigit().size());
    return QStringLiteral("  ") + text;
}

QString SpotGridColumns::timeText(const QDateTime& utc, const QLocale& locale)
{
    return locale.toString(utc.toUTC(), QStringLiteral("dd-MMM-yy HHmm"));
}

QString SpotGridColumns::displayText(SpotField field, const QVariant& value, const QLocale& locale)
{
    if (value.isNull() || !value.isValid())
        return {};
    switch (spotFieldInfo(field).type) {
    case SpotFieldType::Double:
        return frequencyText(value.toDouble(), locale);
    case SpotFieldType::DateTime: {
        const QDateTime time = value.toDateTime();
        return time.isValid() ? timeText(time, locale) : QString();
    }
    case SpotFieldType::Long:
        return QString::number(value.toLongLong());
    case SpotFieldType::Text:
        break;
    }
    return value.toString();
}

int SpotGridColumns::defaultWidthInCharacters(SpotField field)
{
    const SpotFieldInfo& info = spotFieldInfo(field);
    int size = info.size;
    if (info.type == SpotFieldType::DateTime || info.type == SpotFieldType::Double)
        size = 8;
    else if (info.type == SpotFieldType::Long)
        size = 4;
    return std::max(int(qstrlen(info.name)), size) + 1;
}

} // namespace tallyburn
