/*
 * Turns the scanner's tokens into records, one per call of next(). Fields gather in the caller's
 * record until a marker decides what they were: the header, a finished record or a broken one.
 * Whatever cannot be read is skipped to the next marker, so one bad record does not stop the rest.
 * Records and header hold views, so the text must outlive the reader and everything read from it.
 */
#include "links/AdifReader.h"

namespace tallyburn {

AdifReader::AdifReader(QByteArrayView text) : m_scanner(text, TaggedFieldScanner::Dialect::Adif) {}

// Inside the switch, continue fetches the next token, while break leads to the recovery below the
// switch, which skips the rest of an unreadable record.
AdifReader::Result AdifReader::next(AdifRecord& record, QString& problem)
{
    record = AdifRecord();
    problem.clear();
    for (;;) {
        const TaggedToken token = m_scanner.next();
        switch (token.kind) {
        case TaggedToken::Kind::Field:
            if (record.fields.empty())
                record.offset = token.offset;
            // The check comes before the push, so a record may hold exactly 2000 fields and the
            // next one makes it unreadable.
            if (record.fields.size() >= size_t(MaxFieldsPerRecord)) {
                problem = QStringLiteral("more than %1 fields").arg(MaxFieldsPerRecord);
                break;
            }
            record.fields.push_back(token.field);
            continue;
        case TaggedToken::Kind::EndOfHeader:
            // Only the first marker of the text can end a header. The fields gathered so far then
            // turn out to be the header's, and the record starts afresh.
            if (m_headerPossible) {
                m_headerPossible = false;
                m_hasHeader = true;
                m_header = std::move(record);
                record = AdifRecord();
                continue;
            }
            if (record.fields.empty())
                continue; // a stray marker between records holds nothing to lose
            // No skipping here: the marker itself ends the broken record, and the next call starts
            // a new one right after it.
            problem = QStringLiteral("<eoh> inside a record");
            record.number = ++m_recordNumber;
            return Result::Malformed;
        case TaggedToken::Kind::EndOfRecord:
            // Even an empty record settles that no header can follow.
            m_headerPossible = false;
            if (record.fields.empty())
                continue; // an empty record is no QSO
            // Malformed records are counted as well, so the numbers match positions in the file:
            // if record 3 is unreadable, the next good one is 4.
            record.number = ++m_recordNumber;
            return Result::Record;
        case TaggedToken::Kind::End:
            if (record.fields.empty())
                return Result::End;
            record.number = ++m_recordNumber;
            problem = QStringLiteral("the text ends before the record's <eor>");
            return Result::Malformed;
        case TaggedToken::Kind::Malformed:
            problem = token.problem;
            // Still -1 when the very first token of the record is the bad one; otherwise the
            // offset of its first field stands.
            if (record.offset < 0)
                record.offset = token.offset;
            break;
        }
        // The record cannot be read: skip to its end, or learn that it was the header.
        const TaggedToken::Kind end = m_scanner.skipToRecordEnd();
        // The unreadable part ended in <eoh>, so it was the header. Its problem is kept aside and
        // reading goes on, since a bad header costs no records.
        if (end == TaggedToken::Kind::EndOfHeader && m_headerPossible) {
            m_headerPossible = false;
            m_hasHeader = true;
            m_headerProblem = problem;
            record = AdifRecord();
            problem.clear();
            continue;
        }
        m_headerPossible = false;
        // The fields read before the fault are dropped, so that nobody takes them for a whole
        // record; offset and number stay to tell the user where it was.
        const qsizetype offset = record.offset;
        record = AdifRecord();
        record.offset = offset;
        record.number = ++m_recordNumber;
        return Result::Malformed;
    }
}

} // namespace tallyburn
