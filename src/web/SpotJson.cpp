/*
 * Converts spot page content to JSON and wraps it in an HTTP response. response() serialises
 * document(), which calls entry() for each row, and HttpReply adds the headers. The highlights
 * come from SpotPage, so the JSON and the HTML page agree on which entries are needed.
 */
#include "web/SpotJson.h"

#include "web/HttpReply.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace tallyburn {

namespace {

// A null value becomes JSON null, which readers can tell from an empty string.
QJsonValue textOf(const SpotRecord& record, SpotField field)
{
    const QVariant& value = record.value(field);
    return value.isNull() ? QJsonValue() : QJsonValue(value.toString());
}

// An invalid time becomes null. Converting to UTC first makes Qt end the text in "Z", as in
// "2004-03-07T18:05:09Z".
QJsonValue isoTime(const QDateTime& time)
{
    return time.isValid() ? QJsonValue(time.toUTC().toString(Qt::ISODate)) : QJsonValue();
}

} // namespace

QJsonObject SpotJson::entry(const SpotRecord& record)
{
    // One highlight feeds both booleans, so at most one of them is true; a plain entry has both
    // false.
    const SpotPage::Highlight highlight = SpotPage::highlightOf(record);
    const QVariant& frequency = record.value(SpotField::Frequency);
    return QJsonObject{
        {QStringLiteral("callsign"), textOf(record, SpotField::Callsign)},
        {QStringLiteral("dxccPrefix"), textOf(record, SpotField::DXCCPrefix)},
        {QStringLiteral("frequency"), frequency.isNull() ? QJsonValue() : QJsonValue(record.frequency())},
        {QStringLiteral("source"), textOf(record, SpotField::Source)},
        {QStringLiteral("lastTime"), isoTime(record.time(SpotField::LastTime))},
        {QStringLiteral("notes"), textOf(record, SpotField::Notes)},
        {QStringLiteral("network"), textOf(record, SpotField::Network)},
        {QStringLiteral("unworked"), highlight == SpotPage::Highlight::Unworked},
        {QStringLiteral("unconfirmed"), highlight == SpotPage::Highlight::Unconfirmed},
    };
}

QJsonObject SpotJson::document(const SpotPageContent& content)
{
    QJsonArray spots;
    for (const SpotRecord& record : content.rows)
        spots.append(entry(record));
    return QJsonObject{
        {QStringLiteral("time"), isoTime(content.now)},
        {QStringLiteral("sfi"), content.sfi},
        {QStringLiteral("a"), content.a},
        {QStringLiteral("k"), content.k},
        {QStringLiteral("spots"), spots},
    };
}

QByteArray SpotJson::response(const SpotPageContent& content)
{
    // The serialised text is UTF-8 and is already bytes here, so the length in the header counts
    // bytes. The same moment gives the Date header and the "time" field.
    return HttpReply::make(QByteArrayLiteral("200 OK"), content.now, QByteArrayLiteral("application/json"),
                           QJsonDocument(document(content)).toJson(QJsonDocument::Compact),
                           {QByteArrayLiteral("Cache-Control: no-cache")});
}

} // namespace tallyburn
