/*
 * Builds complete HTTP/1.1 responses as bytes; notFound() is make() with a fixed status and body,
 * and make() dates its reply with imfDate().
 */
#include "web/HttpReply.h"

#include <QLocale>

namespace tallyburn {

QByteArray HttpReply::imfDate(const QDateTime& utc)
{
    return QLocale::c().toString(utc.toUTC(), QStringLiteral("ddd, dd MMM yyyy HH:mm:ss")).toLatin1()
           + " GMT";
}

QByteArray HttpReply::make(const QByteArray& status, const QDateTime& now, const QByteArray& contentType,
                           const QByteArray& body, const QByteArrayList& extraHeaders)
{
    QByteArray reply = "HTTP/1.1 " + status + "\r\nDate: " + imfDate(now) + "\r\nContent-Type: " + contentType
                       + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n";
    // Extra headers are passed without a line end, as the CRLF is added here. One that ended in
    // CRLF itself would close the header block early.
    for (const QByteArray& header : extraHeaders)
        reply += header + "\r\n";
    reply += "Connection: close\r\n\r\n" + body;
    return reply;
}

QByteArray HttpReply::notFound(const QDateTime& now)
{
    return make(QByteArrayLiteral("404 Not Found"), now, QByteArrayLiteral("text/plain"),
                QByteArrayLiteral("Not Found\n"));
}

} // namespace tallyburn
