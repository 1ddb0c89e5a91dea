#pragma once

#include <QByteArrayView>
#include <QString>

namespace tallyburn {

// One <tag:length>value field as it stands in the text it was read from: the views stay
// valid only as long as that text does.
struct TaggedField {
    QByteArrayView tag;
    QByteArrayView type; // ADIF's optional data-type indicator (<tag:len:type>), else empty
    QByteArrayView value;
};

// One step of a scan: a field, an end marker, the end of the text, or a reason why the text
// at this point is not a field.
struct TaggedToken {
    enum class Kind { Field, EndOfRecord, EndOfHeader, End, Malformed };
    Kind kind = Kind::End;
    TaggedField field;     // for Field
    qsizetype offset = -1; // of the "<" that starts the item, -1 at the end
    QString problem;       // for Malformed
};

// The one reader of the <tag:length>value syntax, shared by ADIF files and the tagged
// records of the suite's commands. It never copies: every field is a view into the text, so
// a hostile length can cost no memory, and it never looks back, so a value holding "<" or
// ">" is taken whole because its length says so. Lengths count bytes of the 8-bit text.
//
// The two dialects differ only in how strictly they read:
// - Adif: <tag:length> or <tag:length:type>, markers <eor> and <eoh> in any case, text
//   between fields skipped. A length that is not a number or runs past the end, an empty
//   tag, an unclosed or unknown specifier give Malformed; skipToRecordEnd() then finds the
//   next record.
// - Command: the sibling programs' lenient form. Everything after the first ":" is the
//   length; what is not a 16-bit number counts as 0; a negative one gives Malformed; a
//   value cut short by the end of the text is taken as far as it goes; <eor> stops the
//   record; a specifier without ">" or ":" silently ends it.
class TaggedFieldScanner {
public:
    enum class Dialect { Adif, Command };

    // The longest ADIF field specifier looked for: field names are short, so a "<" whose
    // ">" is further away than this is not a field.
    static constexpr qsizetype MaxSpecifierLength = 1024;

    TaggedFieldScanner(QByteArrayView text, Dialect dialect);

    TaggedToken next();
    // After Malformed: moves past the next <eor> or <eoh>, whichever comes first, and says
    // which one it was (End when there is none).
    TaggedToken::Kind skipToRecordEnd();

    qsizetype position() const { return m_pos; }
    QByteArrayView text() const { return m_text; }

private:
    TaggedToken nextAdif(qsizetype open);
    TaggedToken nextCommand(qsizetype open);
    TaggedToken malformed(qsizetype open, QString problem);

    QByteArrayView m_text;
    Dialect m_dialect;
    qsizetype m_pos = 0;
};

} // namespace tallyburn
