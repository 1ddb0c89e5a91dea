/*
 * Turns stored field values into the texts the grid shows, and lists sample texts from which a
 * column's default width can be measured. displayText chooses a format by the field's declared
 * type and hands frequencies and times to frequencyText and timeText. widthSamples calls the same
 * two formatters, so a measured sample has the same shape as a shown cell and a change of format
 * reaches both. The functions keep no state; the caller passes the locale in each time.
 */
#include "view/SpotGridColumns.h"

#include "spots/SpotSchema.h"

#include <QTimeZone>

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
    // The caller's locale may carry the option to omit group separators; it is cleared on the
    // copy, or 14025 would show without its comma.
    grouped.setNumberOptions(grouped.numberOptions() & ~QLocale::OmitGroupSeparator);
    QString text = grouped.toString(kHz, 'f', 1);
    // A minus sign stays in front and only the zero after it goes: -0.5 is first "-0.5", then
    // "-.5".
    const qsizetype digits = text.startsWith(grouped.negativeSign()) ? grouped.negativeSign().size() : 0;
    // The test runs on the rounded text, not on the number: 0.96 has become "1.0" and keeps its
    // digit, while 0 becomes ".0".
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
    // Without this test a null frequency would convert to 0 and show as ".0" instead of an empty
    // cell.
    if (value.isNull() || !value.isValid())
        return {};
    switch (spotFieldInfo(field).type) {
    case SpotFieldType::Double:
        return frequencyText(value.toDouble(), locale);
    case SpotFieldType::DateTime: {
        const QDateTime time = value.toDateTime();
        // A value that does not convert to a date and time gives an empty cell.
        return time.isValid() ? timeText(time, locale) : QString();
    }
    case SpotFieldType::Long:
        return QString::number(value.toLongLong());
    case SpotFieldType::Text:
        break;
    }
    return value.toString();
}

QStringList SpotGridColumns::widthSamples(SpotField field, const QLocale& locale)
{
    QStringList samples{caption(field)};
    const SpotFieldInfo& info = spotFieldInfo(field);
    switch (field) {
    case SpotField::Frequency:
        // 10 GHz in kHz, the top of the band plans that operators spot on.
        samples << frequencyText(10368888.8, locale);
        return samples;
    case SpotField::FirstTime:
    case SpotField::LastTime:
    case SpotField::SpotTime:
        // Month names differ in width, and so do digits in some fonts.
        for (int month = 1; month <= 12; ++month)
            samples << timeText(QDateTime(QDate(2028, month, 28), QTime(23, 58), QTimeZone::utc()), locale);
        return samples;
    case SpotField::Index:
        samples << QString::number(8888888);
        return samples;
    case SpotField::Band:
        // Several labels are given because character count does not settle the width in a
        // proportional font.
        samples << QStringList{QStringLiteral("2200M"), QStringLiteral("630M"), QStringLiteral("160M"),
                               QStringLiteral("23CM"),  QStringLiteral("13CM"), QStringLiteral("?")};
        return samples;
    case SpotField::Mode:
        samples << QStringList{QStringLiteral("RTTY"), QStringLiteral("MFSK"), QStringLiteral("SSTV"),
                               QStringLiteral("PSK"),  QStringLiteral("SSB"),  QStringLiteral("CW")};
        return samples;
    case SpotField::Origin:
        samples << QStringList{QStringLiteral("NA-E"), QStringLiteral("NA-M"), QStringLiteral("NA-W"),
                               QStringLiteral("SA"),   QStringLiteral("EU"),   QStringLiteral("AF"),
                               QStringLiteral("AS"),   QStringLiteral("OC"),   QStringLiteral("?")};
        return samples;
    // The remaining fields have no list of labels here, so their declared size decides below.
    default:
        break;
    }
    if (info.size == 1) // the flags and progress codes
        samples << QStringList{QStringLiteral("Y"), QStringLiteral("N"), QStringLiteral("F"),
                               QStringLiteral("W"), QStringLiteral("U"), QStringLiteral("?")};
    else // callsigns, prefixes, notes and networks, filled to their size
        samples << QString(info.size, u'A');
    return samples;
}

} // namespace tallyburn
