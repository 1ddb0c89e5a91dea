#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QDateTime>

namespace tallyburn {

// The server's own HTTP/1.1 responses (everything but the spot page, whose bytes are fixed):
// an IMF date, the content type and length, "Connection: close" as the server closes after
// each answer.
class HttpReply {
public:
    static QByteArray make(const QByteArray& status, const QDateTime& now, const QByteArray& contentType,
                           const QByteArray& body, const QByteArrayList& extraHeaders = {});
    static QByteArray notFound(const QDateTime& now);
    // "Sun, 07 Mar 2004 18:05:09 GMT", in English whatever the locale.
    static QByteArray imfDate(const QDateTime& utc);
};

} // namespace tallyburn
