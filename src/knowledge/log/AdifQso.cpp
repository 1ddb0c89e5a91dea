/*
 * Turns one ADIF record into a contact in the log's terms. fromRecord() first refuses oversized
 * CALL, BAND, MODE or SUBMODE values, then a call or mode that cannot be used, each time returning
 * nullopt with the reason in `problem`. Damage in the other fields does not cost the contact: the
 * member stays empty, or a flag is set for DXCC. status() later grades the contact from the two
 * confirmation texts stored here.
 */
#include "knowledge/log/AdifQso.h"

#include "knowledge/log/AdifBandMode.h"
#include "links/AdifRecord.h"

#include <QDate>
#include <QStringDecoder>
#include <QTime>

namespace tallyburn {

namespace {

// Generous bounds on what a logger writes; a value beyond them is a damaged record.
constexpr qsizetype MaxCallLength = 32;
constexpr qsizetype MaxShortField = 32;

// ADI files are 8-bit text: UTF-8 from newer loggers, Latin-1 from older ones.
QString decoded(QByteArrayView bytes)
{
    // Stateless makes a sequence cut off at the end count as an error too. A lone byte E9 is
    // invalid UTF-8, so the whole value is read again as Latin-1, which has a character for every
    // byte.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        text = QString::fromLatin1(bytes);
    return text;
}

bool printable(const QString& text)
{
    for (const QChar c : text)
        if (c.unicode() < 32 || c.unicode() == 127)
            return false;
    return true;
}

bool isYes(const QString& value)
{
    // "V" is the older "verified" form of a received confirmation.
    const QString v = value.trimmed().toUpper();
    return v == QLatin1String("Y") || v == QLatin1String("V");
}

} // namespace

// LoTW is asked first, so a contact confirmed both ways reports LotwConfirmed.
AdifQso::Status AdifQso::status() const
{
    if (isYes(lotwQslRcvd))
        return Status::LotwConfirmed;
    if (isYes(qslRcvd))
        return Status::CardConfirmed;
    return Status::Worked;
}

std::optional<AdifQso> AdifQso::fromRecord(const AdifRecord& record, QString& problem)
{
    const auto field = [&](const char* tag) { return record.value(QByteArrayView(tag)); };
    const auto tooLong = [&](const char* tag, qsizetype limit) {
        if (field(tag).size() <= limit)
            return false;
        problem =
            QStringLiteral("the %1 field is %2 bytes long").arg(QLatin1String(tag)).arg(field(tag).size());
        return true;
    };
    if (tooLong("CALL", MaxCallLength) || tooLong("BAND", MaxShortField) || tooLong("MODE", MaxShortField)
        || tooLong("SUBMODE", MaxShortField))
        return std::nullopt;

    // Fields read only in part: a damaged one cannot cost more than this.
    const auto text = [&](const char* tag) {
        // first() must not be asked for more bytes than there are, hence the minimum: 5 bytes stay
        // 5, 500 become 32.
        const QByteArrayView value = field(tag);
        return decoded(value.first(std::min(value.size(), MaxShortField))).trimmed();
    };

    AdifQso qso;
    qso.call = decoded(field("CALL")).trimmed().toUpper();
    if (qso.call.isEmpty()) {
        problem = QStringLiteral("no CALL");
        return std::nullopt;
    }
    // The ends are already trimmed, so a space found here stands inside the call.
    if (!printable(qso.call) || qso.call.contains(QLatin1Char(' '))) {
        problem = QStringLiteral("the CALL \"%1\" is not a callsign").arg(qso.call.simplified());
        return std::nullopt;
    }

    // 14.074 MHz is kept as 14074 kHz; without a readable FREQ the optional stays unset.
    if (const std::optional<double> mhz = adif::frequencyMHz(text("FREQ")))
        qso.frequencyKHz = *mhz * 1000.0;
    qso.band = adif::spotBand(text("BAND"));
    // BAND wins over FREQ; the frequency is used only when BAND gives no spot band.
    if (qso.band.isEmpty() && qso.frequencyKHz)
        qso.band = adif::bandOfFrequencyMHz(*qso.frequencyKHz / 1000.0);
    qso.mode = adif::spotMode(text("MODE"), text("SUBMODE"));
    if (!printable(qso.mode)) {
        problem = QStringLiteral("the MODE is not a mode");
        return std::nullopt;
    }

    // 20240131 becomes 2024-01-31, while 20240231 is no date and leaves the member empty.
    const QDate date = QDate::fromString(text("QSO_DATE"), QStringLiteral("yyyyMMdd"));
    if (date.isValid())
        qso.date = date.toString(Qt::ISODate);
    // The length picks the format: 1830 gives 18:30:00, and any other length has to parse as
    // HHmmss.
    const QString timeText = text("TIME_ON");
    const QTime time = timeText.size() == 4 ? QTime::fromString(timeText, QStringLiteral("HHmm"))
                                            : QTime::fromString(timeText, QStringLiteral("HHmmss"));
    if (time.isValid())
        qso.time = time.toString(QStringLiteral("HH:mm:ss"));

    // Three outcomes stay apart: no field leaves both members at their defaults, "0" is stored as
    // 0, and "-5" or "abc" sets only the flag.
    if (record.has("DXCC")) {
        bool ok = false;
        const int number = text("DXCC").toInt(&ok);
        if (ok && number >= 0)
            qso.dxcc = number;
        else
            qso.dxccUnreadable = true;
    }
    qso.qslRcvd = text("QSL_RCVD").toUpper();
    qso.lotwQslRcvd = text("LOTW_QSL_RCVD").toUpper();
    return qso;
}

} // namespace tallyburn
