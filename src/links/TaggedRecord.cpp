/*
 * Turns a tagged text into a table of tag and value pairs by running the scanner in its Command
 * dialect, and builds single fields in the same form. parseRecord() has to run before
 * recordField() can return anything, and each parse discards the earlier table.
 */
#include "links/TaggedRecord.h"

#include "common/ErrorLog.h"
#include "links/TaggedFieldScanner.h"

namespace tallyburn {

namespace {

const QString ParseProcedure = QStringLiteral("DDECommon.ParseRecord");

} // namespace

void TaggedRecord::parseRecord(const QString& text)
{
    m_fields.clear();
    // One byte per character, so offsets into the bytes are offsets into the text and the
    // values can be taken from the text itself, whatever characters it holds.
    const QByteArray bytes = text.toLatin1();
    TaggedFieldScanner scanner(bytes, TaggedFieldScanner::Dialect::Command);
    const auto sliceOf = [&](QByteArrayView view) {
        return text.mid(view.data() - bytes.constData(), view.size());
    };
    for (;;) {
        const TaggedToken token = scanner.next();
        if (token.kind == TaggedToken::Kind::Malformed) {
            if (m_errorLog)
                m_errorLog->logError(5, ParseProcedure, token.problem);
            return;
        }
        if (token.kind != TaggedToken::Kind::Field)
            return;
        // Tested only once another field has been read, so a record of exactly 100 fields is no
        // error.
        if (m_fields.size() == size_t(MaxFields)) {
            if (m_errorLog)
                m_errorLog->logError(9, ParseProcedure, QStringLiteral("more than %1 fields").arg(MaxFields));
            return;
        }
        m_fields.push_back(Field{sliceOf(token.field.tag), sliceOf(token.field.value)});
    }
}

TaggedRecord::Field TaggedRecord::recordField(int n) const
{
    if (n < 1 || n > count())
        return {};
    return m_fields[size_t(n - 1)];
}

// The size counts UTF-16 units, matching the one byte per unit that parseRecord() scans: "mode"
// and "CW" give "<mode:2>CW". A length above 32767 would be read back as 0.
QString TaggedRecord::makeTaggedField(const QString& tag, const QString& value)
{
    if (tag.isEmpty())
        return {};
    return QLatin1Char('<') + tag + QLatin1Char(':') + QString::number(value.size()) + QLatin1Char('>')
           + value;
}

} // namespace tallyburn
