/*
 * Converts a bank of eight macros to file bytes and back. Saving goes from write through encode;
 * loading goes from read, which checks the file, through parse and decodeLines. The two directions
 * meet in withoutBreaks: it makes the plain contents line on writing, and on reading it decides
 * whether a trailer line still belongs to that contents. Nothing is kept between calls, and
 * failures come back as texts for the caller to log.
 */
#include "macros/MacroFile.h"

#include "macros/MacroBank.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

namespace tallyburn {

namespace {

const QString kEndOfFile = QStringLiteral("end of file reached");

QString decodeText(const QByteArray& bytes)
{
    // Stateless makes a sequence cut off at the end of the bytes an error instead of a wait for
    // more input. The conversion runs on assignment to the QString, so hasError must be asked
    // after it.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        return QString::fromLatin1(bytes);
    return text;
}

} // namespace

QString MacroFile::withoutBreaks(const QString& text)
{
    QString flat = text;
    flat.remove(u'\r');
    flat.remove(u'\n');
    return flat;
}

// The backslash is doubled as well, so a typed backslash and n, written \\n, stays distinct from a
// real line feed, written \n.
QString MacroFile::escapeBreaks(const QString& text)
{
    QString escaped;
    escaped.reserve(text.size() + 8);
    for (const QChar c : text) {
        if (c == u'\\')
            escaped += QStringLiteral("\\\\");
        else if (c == u'\r')
            escaped += QStringLiteral("\\r");
        else if (c == u'\n')
            escaped += QStringLiteral("\\n");
        else
            escaped += c;
    }
    return escaped;
}

QString MacroFile::unescapeBreaks(const QString& text)
{
    QString plain;
    plain.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A lone backslash at the very end is kept. Any other pair is consumed whole, so \\n gives
        // a backslash and the letter n, not a line feed.
        if (c != u'\\' || i + 1 == text.size()) {
            plain += c;
            continue;
        }
        const QChar next = text.at(++i);
        if (next == u'r')
            plain += u'\r';
        else if (next == u'n')
            plain += u'\n';
        else
            plain += next; // "\\", and an unknown pair keeps its second character
    }
    return plain;
}

QByteArray MacroFile::encode(const Bank& bank)
{
    const QByteArray lineEnd("\r\n");
    QByteArray bytes;
    QStringList trailer;
    for (int k = 0; k < kMacros; ++k) {
        const Macro& macro = bank[size_t(k)];
        bytes += withoutBreaks(macro.title).toUtf8() + lineEnd;
        const QString flat = withoutBreaks(macro.contents);
        bytes += flat.toUtf8() + lineEnd;
        if (flat != macro.contents)
            trailer << QString::number(k + 1) + u'=' + escapeBreaks(macro.contents);
    }
    if (!trailer.isEmpty()) {
        bytes += kTrailerMarker.toUtf8() + lineEnd;
        for (const QString& line : std::as_const(trailer))
            bytes += line.toUtf8() + lineEnd;
    }
    return bytes;
}

QStringList MacroFile::decodeLines(const QByteArray& bytes)
{
    // Splitting at LF takes both LF and CR LF files, as a CR left at a line's end is chopped
    // below. Empty bytes give no lines at all.
    QStringList lines = decodeText(bytes).split(u'\n');
    // The text after the last line end is a last line only when it holds something.
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    for (QString& line : lines)
        if (line.endsWith(u'\r'))
            line.chop(1);
    return lines;
}

MacroFile::Read MacroFile::read(const QString& pathname, int firstIndex)
{
    Read result;
    QFile file(pathname);
    // Only a regular file: a FIFO or a device would block the window or never end.
    const QFileInfo info(pathname);
    if (!info.isFile()) {
        result.errors << QStringLiteral("Unable to open macro file ") + pathname
                             + (info.exists() ? QStringLiteral(" : not a regular file")
                                              : QStringLiteral(" : no such file"));
        return result;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        result.errors << QStringLiteral("Unable to open macro file ") + pathname + QStringLiteral(" : ")
                             + file.errorString();
        return result;
    }
    result.opened = true;
    // One byte past the cap tells a file too large, even one that grows while it is read.
    const QByteArray bytes = file.read(kMaxFileBytes + 1);
    if (file.error() != QFileDevice::NoError) {
        result.errors << QStringLiteral("Error while reading macro file ") + pathname + QStringLiteral(" : ")
                             + file.errorString();
        return result;
    }
    if (bytes.size() > kMaxFileBytes) {
        result.errors << QStringLiteral("Error while reading macro file ") + pathname
                             + QStringLiteral(" : the file is larger than 1 MB");
        return result;
    }
    // parse returns a fresh Read, so opened has to be set again on it.
    Read parsed = parse(bytes, firstIndex);
    parsed.opened = true;
    return parsed;
}

MacroFile::Read MacroFile::parse(const QByteArray& bytes, int firstIndex)
{
    Read result;
    const QStringList lines = decodeLines(bytes);
    for (int k = 0; k < kMacros; ++k) {
        const int titleLine = 2 * k;
        if (titleLine < lines.size())
            result.titles[size_t(k)] = lines.at(titleLine);
        // A missing line leaves its optional unset, unlike an empty line. With five lines,
        // positions 0 and 1 are complete, position 2 has only its title, and positions 2 to 7 each
        // add an error.
        if (titleLine + 1 < lines.size()) {
            result.contents[size_t(k)] = lines.at(titleLine + 1);
        } else {
            result.errors << QStringLiteral("Error while reading macro ")
                                 + MacroBank::macroName(firstIndex + k) + QStringLiteral(" : ") + kEndOfFile;
        }
    }
    const qsizetype trailerLine = 2 * kMacros;
    if (lines.size() > trailerLine && lines.at(trailerLine) == kTrailerMarker) {
        for (qsizetype i = trailerLine + 1; i < lines.size(); ++i) {
            const QString& line = lines.at(i);
            const qsizetype equals = line.indexOf(u'=');
            bool isNumber = false;
            const int position = line.left(equals).toInt(&isNumber);
            // Without an equals sign, left(-1) returns the whole line and a bare 3 would pass as a
            // position, so equals is tested too. Unusable lines are skipped without an error.
            if (equals < 0 || !isNumber || position < 1 || position > kMacros)
                continue;
            const QString full = unescapeBreaks(line.mid(equals + 1));
            std::optional<QString>& contents = result.contents[size_t(position - 1)];
            // Once a text with breaks is in place, a second line for the same position no longer
            // matches, so the first one stands.
            if (contents && *contents == withoutBreaks(full))
                contents = full;
        }
    }
    return result;
}

QStringList MacroFile::write(const QString& pathname, const Bank& bank)
{
    // Written whole to a temporary beside it and then renamed, so a failed save leaves the
    // file the operator had.
    QSaveFile file(pathname);
    if (!file.open(QIODevice::WriteOnly))
        return {QStringLiteral("Unable to open macro file ") + pathname + QStringLiteral(" : ")
                + file.errorString()};
    // A failed write skips commit, and the QSaveFile then discards its temporary.
    if (file.write(encode(bank)) < 0 || !file.commit())
        return {QStringLiteral("Error while writing macro file ") + pathname + QStringLiteral(" : ")
                + file.errorString()};
    return {};
}

} // namespace tallyburn
