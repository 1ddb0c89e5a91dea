#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace tallyburn {

// One bank of eight macros in a file: sixteen lines ended by CR LF, the title and then the
// contents of each macro in turn. The file does not say which bank it came from, so it
// loads into either.
//
// A contents line can hold no line break, yet the multi-line editor puts them in. Such a
// contents is written on its line with the breaks left out (it sends the same, since a
// macro's control characters are dropped before it is sent), and in full after the
// sixteenth line, which readers of the plain format ignore: a line "[Tallyburn multi-line
// contents]", then one line "<position>=<text>" per such macro, position 1..8, with "\\",
// "\r" and "\n" standing for a backslash, a carriage return and a line feed. Such a line
// replaces a contents only while that contents is exactly its text without the breaks, so a
// file of the plain format reads back as written, whatever backslashes its macros hold.
//
// The text is written as UTF-8; a file that is not valid UTF-8 is an older 8-bit one and is
// read as Latin-1.
class MacroFile {
public:
    static constexpr int kMacros = 8;
    static constexpr qint64 kMaxFileBytes = 1 << 20; // a bank is a few lines; refuse a device or a dump
    static inline const QString kTrailerMarker = QStringLiteral("[Tallyburn multi-line contents]");

    struct Macro {
        QString title;
        QString contents;
    };
    using Bank = std::array<Macro, kMacros>;

    // What a read found: each position's title and contents where the file had that line.
    struct Read {
        bool opened = false;
        std::array<std::optional<QString>, kMacros> titles;
        std::array<std::optional<QString>, kMacros> contents;
        QStringList errors; // the error-log texts, in order
    };

    // firstIndex is 0 for the normal bank, 8 for the ALT bank: it names the macros in the
    // error texts.
    static Read read(const QString& pathname, int firstIndex);
    // What the bytes of a file hold, as read() finds it once the file is open.
    static Read parse(const QByteArray& bytes, int firstIndex);
    // The error-log texts; empty when the whole bank was written.
    static QStringList write(const QString& pathname, const Bank& bank);

    // The file's bytes for a bank, and the lines of a file's bytes.
    static QByteArray encode(const Bank& bank);
    static QStringList decodeLines(const QByteArray& bytes);

    static QString escapeBreaks(const QString& text);
    static QString unescapeBreaks(const QString& text);
    static QString withoutBreaks(const QString& text);
};

} // namespace tallyburn
