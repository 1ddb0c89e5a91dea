/*
 * Renders the newest spots as an HTML page and wraps it in an HTTP response. response() encodes
 * what page() builds, and page() joins the heading line, one rowText() for each entry and the
 * propagation table. The listing lines up only because headingLine() and rowText() pad their cells
 * with the same width helpers in the same order, so a column change has to be made in both. Colour
 * is decided apart from the text, in highlightOf(), which SpotJson uses as well.
 */
#include "web/SpotPage.h"

#include "view/SpotGridColumns.h"

namespace tallyburn {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// A text cell is two wider than its field, so a full value keeps a blank on each side.
int textWidth(SpotField field)
{
    return spotFieldInfo(field).size + 2;
}

constexpr int kFrequencyWidth = 14;
constexpr int kTimeWidth = 17;

// Pads but does not cut: a text longer than the width stays whole and pushes the rest of its line
// to the right. The same holds for right().
QString left(const QString& text, int width)
{
    return text.leftJustified(width, u' ');
}

QString right(const QString& text, int width)
{
    return text.rightJustified(width, u' ');
}

QString frequencyCell(const SpotRecord& entry, const QLocale& locale)
{
    // An entry without a frequency gives an empty text, which the caller pads to a blank cell, so
    // the columns after it stay in place.
    if (entry.value(SpotField::Frequency).isNull())
        return {};
    // The grid's form without the two blanks it leads with: the cell pads on its own.
    return SpotGridColumns::frequencyText(entry.frequency(), locale).mid(2);
}

QString timeCell(const SpotRecord& entry, const QLocale& locale)
{
    const QDateTime time = entry.time(SpotField::LastTime);
    if (!time.isValid())
        return {};
    return SpotGridColumns::timeText(time, locale) + u'Z';
}

// The comparison is exact: an empty text or any other letter counts as neither worked nor
// confirmed.
bool isWorkedOrConfirmed(const QString& progress)
{
    return progress == u'F' || progress == u'W';
}

} // namespace

QString SpotPage::escaped(const QString& text)
{
    QString out;
    out.reserve(text.size());
    // One pass over the input means entities already written are not escaped again: "<" becomes
    // "&lt;" and not "&amp;lt;".
    for (const QChar ch : text) {
        if (ch == u'&')
            out += QStringLiteral("&amp;");
        else if (ch == u'<')
            out += QStringLiteral("&lt;");
        else if (ch == u'>')
            out += QStringLiteral("&gt;");
        else
            out += ch;
    }
    return out;
}

QString SpotPage::headingLine()
{
    // The Notes heading is one narrower than its values, as the page has always had it.
    return left(QStringLiteral("Callsign"), textWidth(SpotField::Callsign))
           + right(QStringLiteral("DXCC"), textWidth(SpotField::DXCCPrefix))
           + right(QStringLiteral("Freq"), kFrequencyWidth)
           + right(QStringLiteral("Source"), textWidth(SpotField::Source))
           + right(QStringLiteral("LastTime"), kTimeWidth)
           + right(QStringLiteral("Notes"), textWidth(SpotField::Notes) - 1)
           + right(QStringLiteral("Network"), textWidth(SpotField::Network));
}

// The mode is judged before the band, and the first of them without an F or W settles the result.
// With such a mode the entry is Unworked if the mode is sought and Plain if not, even when the
// band is sought and unworked too.
SpotPage::Highlight SpotPage::highlightOf(const SpotRecord& entry)
{
    const QString modeProgress = entry.text(SpotField::ModeProgress);
    const QString bandProgress = entry.text(SpotField::BandProgress);
    const bool modeSought = entry.text(SpotField::ModeSought) == u'Y';
    const bool bandSought = entry.text(SpotField::BandSought) == u'Y';
    if (!isWorkedOrConfirmed(modeProgress))
        return modeSought ? Highlight::Unworked : Highlight::Plain;
    if (!isWorkedOrConfirmed(bandProgress))
        return bandSought ? Highlight::Unworked : Highlight::Plain;
    // Both progress values are F or W from here on. Mode sought "Y", progress "W" and worked "N"
    // give Unconfirmed; with progress "F" the mode no longer counts and only the band can still
    // give it.
    const bool newMode = modeSought && modeProgress == u'W' && entry.text(SpotField::ModeWorked) == u'N';
    const bool newBand = bandSought && bandProgress == u'W' && entry.text(SpotField::BandWorked) == u'N';
    return newMode || newBand ? Highlight::Unconfirmed : Highlight::Plain;
}

QString SpotPage::rowText(const SpotRecord& entry, const QLocale& locale)
{
    // Padding first, escaping after: the blanks are counted on what the browser shows.
    const QString cells =
        escaped(left(entry.text(SpotField::Callsign), textWidth(SpotField::Callsign)))
        + escaped(right(entry.text(SpotField::DXCCPrefix), textWidth(SpotField::DXCCPrefix)))
        + escaped(right(frequencyCell(entry, locale), kFrequencyWidth))
        + escaped(right(entry.text(SpotField::Source), textWidth(SpotField::Source)))
        + escaped(right(timeCell(entry, locale), kTimeWidth))
        + escaped(right(entry.text(SpotField::Notes), textWidth(SpotField::Notes)))
        + escaped(right(entry.text(SpotField::Network), textWidth(SpotField::Network)));
    // The tags go around cells that are already padded, so they take no width in the listing.
    switch (highlightOf(entry)) {
    case Highlight::Unworked:
        return QStringLiteral("<FONT color=\"#FF0000\"><B>") + cells + QStringLiteral("</B></FONT>");
    case Highlight::Unconfirmed:
        return QStringLiteral("<FONT color=\"#0000FF\"><B>") + cells + QStringLiteral("</B></FONT>");
    case Highlight::Plain:
        break;
    }
    return cells;
}

// Differs from HttpReply::imfDate() in having no comma after the day and in taking its names from
// the locale, so the two are not interchangeable.
QString SpotPage::httpDate(const QDateTime& utc, const QLocale& locale)
{
    return locale.toString(utc.toUTC(), QStringLiteral("ddd dd MMM yyyy HH:mm:ss")) + QStringLiteral(" GMT");
}

QString SpotPage::page(const SpotPageContent& content, const QLocale& locale)
{
    // In an English locale, 7 March 2004 at 18:05 UTC gives "07 Mar 04  1805"; the "Z" is added
    // with the text that follows it.
    const QString stamp = locale.toString(content.now.toUTC(), QStringLiteral("dd MMM yy  HHmm"));
    QString page;
    // An estimate to spare reallocations, not a limit: 25 rows reserve 1200 + 25 * 140 = 4700
    // characters, and a longer page still grows.
    page.reserve(1200 + qsizetype(content.rows.size()) * 140);
    page += QStringLiteral("<HTML><HEAD><TITLE>DX Status</TITLE></HEAD>") + kCrLf
            + QStringLiteral("<META HTTP-EQUIV=\"Pragma\" CONTENT=\"no-cache\">") + kCrLf
            + QStringLiteral("<META HTTP-EQUIV=\"Refresh\" CONTENT=") + content.refreshInterval + u'>' + kCrLf
            + QStringLiteral(
                "<Body><div align=\"center\"><center><table border=\"0\" width=\"100%\"><tr>"
                "<td width=\"25%\" valign=\"top\" align=\"left\"></td>"
                "<td width=\"50%\" valign=\"top\" align=\"center\"><H4><font face=\"Arial\">DX Spots @ ")
            + stamp
            + QStringLiteral("Z</font></H4></td><td width=\"25%\" valign=\"top\" align=\"right\"></td>"
                             "</tr></table></center></div><LEFT><PRE><B>");
    // Closes the bold opened at the end of the block above, so it covers the heading alone. Inside
    // <PRE> the CRLF after each line is what breaks the listing into rows.
    page += headingLine() + kCrLf + QStringLiteral("</B>");
    for (const SpotRecord& entry : content.rows)
        page += rowText(entry, locale) + kCrLf;
    // Each opening cell is used twice, for the caption and for the value under it, so both rows of
    // the table share colour and width.
    const QString sfiCell =
        QStringLiteral("<td width=\"50%\"><font color=\"#008000\" face=\"Arial\"><strong>");
    const QString aCell = QStringLiteral("<td width=\"25%\"><font color=\"#FF0000\" face=\"Arial\"><strong>");
    const QString kCell = QStringLiteral("<td width=\"25%\"><font color=\"#0000FF\" face=\"Arial\"><strong>");
    const QString cellEnd = QStringLiteral("</strong></font></td>");
    page +=
        QStringLiteral("</LEFT></PRE><div align=\"center\"><center><table border=\"2\" width=\"200\"><tr>")
        + sfiCell + QStringLiteral("SFI") + cellEnd + aCell + u'A' + cellEnd + kCell + u'K' + cellEnd
        + QStringLiteral("</tr><tr>") + sfiCell + escaped(content.sfi) + cellEnd + aCell + escaped(content.a)
        + cellEnd + kCell + escaped(content.k) + cellEnd
        + QStringLiteral("</tr></table></center></div></BODY></HTML>");
    return page;
}

QByteArray SpotPage::response(const SpotPageContent& content, const QLocale& locale)
{
    // One byte a character, so the length in characters is the length on the wire.
    const QByteArray body = page(content, locale).toLatin1();
    // The length comes from the encoded body, so the head can only be built after it. Date and the
    // time shown in the page come from the same moment. The second CRLF at the end is the blank
    // line that closes the headers.
    const QString head = QStringLiteral("HTTP/1.1 200 OK") + kCrLf + QStringLiteral("Date: ")
                         + httpDate(content.now, locale) + kCrLf + QStringLiteral("Content-type: text/html")
                         + kCrLf + QStringLiteral("Content-length: ") + QString::number(body.size()) + kCrLf
                         + kCrLf;
    return head.toLatin1() + body + "\r\n";
}

} // namespace tallyburn
