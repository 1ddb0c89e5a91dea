#pragma once

#include "spots/SpotRecord.h"

#include <QByteArray>
#include <QDateTime>
#include <QLocale>
#include <QString>

#include <vector>

namespace tallyburn {

// What one spot page shows: the grid's newest entries in grid order, the propagation
// texts of the main window and the moment the page is made.
struct SpotPageContent {
    std::vector<SpotRecord> rows;
    QString refreshInterval; // seconds, as the configuration holds it
    QString sfi;
    QString a;
    QString k;
    QDateTime now; // UTC
};

// The HTML page of the newest spots and its HTTP response, byte for byte as browsers and
// scripts of long standing read it: a fixed-width listing inside <PRE>, needed entries in
// red (unworked) or blue (worked, unconfirmed), the propagation table below.
class SpotPage {
public:
    enum class Highlight { Plain, Unworked, Unconfirmed };

    // The whole response: status line, Date, Content-type, Content-length (the page alone,
    // not the CRLF after it), the page, CRLF. The page is single-byte text; a character
    // outside Latin-1 is sent as "?".
    static QByteArray response(const SpotPageContent& content, const QLocale& locale);
    static QString page(const SpotPageContent& content, const QLocale& locale);

    // The heading line of the listing, without its CRLF.
    static QString headingLine();
    // One row of the listing: the seven padded, escaped cells, wrapped in its colour.
    static QString rowText(const SpotRecord& entry, const QLocale& locale);
    static Highlight highlightOf(const SpotRecord& entry);

    // "Sun 07 Mar 2004 18:05:09 GMT", the day and month in the locale's language.
    static QString httpDate(const QDateTime& utc, const QLocale& locale);

    // "&", "<" and ">" as entities: cell values come from the network.
    static QString escaped(const QString& text);
};

} // namespace tallyburn
