#include "web/SpotJson.h"

#include "web/HttpReply.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace tallyburn {

namespace {

QJsonValue textOf(const SpotRecord& record, SpotField field)
{
    const QVariant& value = record.value(field);
    return value.isNull() ? QJsonValue() : QJsonValue(value.toString());
}

QJsonValue isoTime(const QDateTime& time)
{
    return time.isValid() ? QJsonValue(time.toUTC().toString(Qt::ISODate)) : QJsonValue();
}

} // namespace

QJsonObject SpotJson::entry(const SpotRecord& record)
{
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
    const QByteArray body = QJsonDocument(document(content)).toJson(QJsonDocument::Compact);
    return responseHead(content.now, body.size()) + body;
}

QByteArray SpotJson::responseHead(const QDateTime& now, qint64 bodyLength)
{
    return HttpReply::head(QByteArrayLiteral("200 OK"), now, QByteArrayLiteral("application/json"),
                           bodyLength, {QByteArrayLiteral("Cache-Control: no-cache")});
}

// A JSON object writes its keys in sorted order: "a", "k", "sfi", then "spots", then "time".
// The parts are cut from objects of the keys before and after the list, so that every value
// is written as the whole document writes it.
QByteArray SpotJson::documentHead(const SpotPageContent& content)
{
    QByteArray head = QJsonDocument(QJsonObject{
                                        {QStringLiteral("a"), content.a},
                                        {QStringLiteral("k"), content.k},
                                        {QStringLiteral("sfi"), content.sfi},
                                    })
                          .toJson(QJsonDocument::Compact);
    head.chop(1); // its "}"
    return head + ",\"spots\":[";
}

QByteArray SpotJson::entryText(const SpotRecord& record)
{
    return QJsonDocument(entry(record)).toJson(QJsonDocument::Compact);
}

QByteArray SpotJson::documentTail(const SpotPageContent& content)
{
    const QByteArray time = QJsonDocument(QJsonObject{{QStringLiteral("time"), isoTime(content.now)}})
                                .toJson(QJsonDocument::Compact);
    return "]," + time.mid(1); // without its "{"
}

} // namespace tallyburn
