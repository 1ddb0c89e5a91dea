/*
 * Reads and writes settings files for QSettings through two callbacks that format() registers.
 * read() turns the text into a flat map of lower-cased "section/key" names with decoded values;
 * write() walks such a map and turns it back into sections with encoded values. decodeValue() must
 * undo whatever encodeValue() writes, since a value passes through both on a round trip. Comment
 * lines and lines that are no setting never enter the map, so they are gone once the file is
 * written again.
 */
#include "config/IniSettingsFormat.h"

#include <QIODevice>
#include <QStringList>

namespace tallyburn {

namespace {

// Keys written before any section header belong to the general section, as in QSettings'
// own INI files.
const QString kSectionBeforeAnyHeader = QStringLiteral("general");

// Looks at the raw value, before escaping. Spaces at either end need quotes because decodeValue()
// trims the text: " a" comes back with its space only if it was quoted.
bool needsQuotes(const QString& value)
{
    if (value.isEmpty())
        return false;
    if (value.front().isSpace() || value.back().isSpace())
        return true;
    for (const QChar c : value) {
        if (c == u';' || c == u',' || c == u'"' || c == u'#')
            return true;
    }
    return false;
}

int hexDigit(QChar c)
{
    if (c >= u'0' && c <= u'9')
        return c.unicode() - '0';
    if (c >= u'a' && c <= u'f')
        return c.unicode() - 'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c.unicode() - 'A' + 10;
    return -1;
}

} // namespace

QSettings::Format IniSettingsFormat::format()
{
    // A function-local static, so registerFormat() runs at the first call only and later calls
    // return the same format.
    static const QSettings::Format registered = QSettings::registerFormat(
        QStringLiteral("ini"), &IniSettingsFormat::read, &IniSettingsFormat::write, Qt::CaseInsensitive);
    return registered;
}

QString IniSettingsFormat::encodeValue(const QString& value)
{
    QString out;
    out.reserve(value.size() + 2);
    for (const QChar c : value) {
        switch (c.unicode()) {
        case '\\':
            out += QStringLiteral("\\\\");
            break;
        case '"':
            out += QStringLiteral("\\\"");
            break;
        case '\r':
            out += QStringLiteral("\\r");
            break;
        case '\n':
            out += QStringLiteral("\\n");
            break;
        case '\t':
            out += QStringLiteral("\\t");
            break;
        default:
            // Padded to two hex digits because decodeValue() accepts exactly two: code 7 is
            // written as \x07 and code 27 as \x1b.
            if (c.unicode() < 0x20 || c.unicode() == 0x7f)
                out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    if (needsQuotes(value))
        return u'"' + out + u'"';
    return out;
}

QString IniSettingsFormat::decodeValue(const QString& text)
{
    QString raw = text.trimmed();
    bool quoted = false;
    // Only the opening quote is dropped here; the loop stops at the closing one. Without a closing
    // quote the value runs to the end of the text, and a lone quote character is kept as it
    // stands.
    if (raw.size() >= 2 && raw.front() == u'"') {
        quoted = true;
        raw = raw.mid(1);
    }
    QString out;
    out.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar c = raw.at(i);
        if (quoted && c == u'"')
            break; // the closing quote; anything after it is not part of the value
        if (c != u'\\' || i + 1 >= raw.size()) {
            out += c;
            continue;
        }
        const QChar next = raw.at(i + 1);
        switch (next.unicode()) {
        case '\\':
            out += u'\\';
            ++i;
            break;
        case '"':
            out += u'"';
            ++i;
            break;
        case 'r':
            out += u'\r';
            ++i;
            break;
        case 'n':
            out += u'\n';
            ++i;
            break;
        case 't':
            out += u'\t';
            ++i;
            break;
        case 'x': {
            const int high = i + 2 < raw.size() ? hexDigit(raw.at(i + 2)) : -1;
            const int low = i + 3 < raw.size() ? hexDigit(raw.at(i + 3)) : -1;
            // For \x1b this gives 1 * 16 + 11 = 27; the i += 3 and the loop's own step together
            // pass its four characters.
            if (high >= 0 && low >= 0) {
                out += QChar(high * 16 + low);
                i += 3;
            } else {
                out += c; // not one of ours: keep the backslash as written
            }
            break;
        }
        default:
            // A backslash we did not write (a path typed by hand) stays as it is.
            out += c;
        }
    }
    return out;
}

bool IniSettingsFormat::read(QIODevice& device, QSettings::SettingsMap& map)
{
    QString text = QString::fromUtf8(device.readAll());
    if (text.startsWith(QChar(0xfeff)))
        text.remove(0, 1);
    QString section = kSectionBeforeAnyHeader;
    const QStringList lines = text.split(u'\n');
    for (const QString& rawLine : lines) {
        // Trimming also removes the carriage return that splitting at line feeds leaves in files
        // with CRLF line ends.
        const QString line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            const qsizetype close = line.indexOf(u']');
            // After "[]" or a header with no closing bracket, the lines that follow still count to
            // the section before.
            if (close > 1)
                section = line.mid(1, close - 1).trimmed().toLower();
            continue;
        }
        // The first equals sign splits the line: a=b=c is key a with the value b=c.
        const qsizetype equals = line.indexOf(u'=');
        if (equals <= 0)
            continue; // not a setting; the next write of the file drops it
        const QString key = line.left(equals).trimmed().toLower();
        if (key.isEmpty() || section.isEmpty())
            continue;
        // Of two spellings of one key in one file the later wins, as it would for one spelling.
        map.insert(section + u'/' + key, decodeValue(line.mid(equals + 1)));
    }
    return true;
}

bool IniSettingsFormat::write(QIODevice& device, const QSettings::SettingsMap& map)
{
    QString out;
    QString currentSection;
    bool first = true;
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        const QString path = it.key().toLower();
        // Only the first slash splits: "a/b/c" becomes key b/c in section a, which read() joins to
        // the same name again.
        const qsizetype slash = path.indexOf(u'/');
        const QString section = slash < 0 ? kSectionBeforeAnyHeader : path.left(slash);
        const QString key = slash < 0 ? path : path.mid(slash + 1);
        if (first || section != currentSection) {
            if (!first)
                out += u'\n';
            out += u'[' + section + QStringLiteral("]\n");
            currentSection = section;
            first = false;
        }
        out += key + u'=' + encodeValue(it.value().toString()) + u'\n';
    }
    const QByteArray bytes = out.toUtf8();
    // A failed or short write gives false, so QSettings learns that the file is not complete.
    return device.write(bytes) == bytes.size();
}

} // namespace tallyburn
