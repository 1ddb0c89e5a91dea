#pragma once

#include "links/AdifRecord.h"
#include "links/TaggedFieldScanner.h"

#include <QByteArrayView>
#include <QString>

namespace tallyburn {

// Reads the records of an ADIF (.adi) text one at a time. A header is optional: whatever
// text comes before the first "<" is skipped, and the fields read before an <eoh> that comes
// ahead of any <eor> are the header's. Every record ends with <eor>. A record that cannot be
// read is reported with its reason and skipped up to its <eor>; the records after it are
// read as usual. The reader keeps one record at a time and only views into the text.
class AdifReader {
public:
    // More fields than any real record holds: a record beyond this is refused, so that a
    // hostile file of empty fields cannot grow a record without bound.
    static constexpr int MaxFieldsPerRecord = 2000;

    enum class Result { Record, Malformed, End };

    explicit AdifReader(QByteArrayView text);

    // Record: `record` holds the next record. Malformed: `problem` says why record number
    // `record.number` was skipped. End: nothing more.
    Result next(AdifRecord& record, QString& problem);

    const AdifRecord& header() const { return m_header; }
    bool hasHeader() const { return m_hasHeader; }
    // Why the header could not be read, empty when it could (the records are read anyway).
    QString headerProblem() const { return m_headerProblem; }

private:
    TaggedFieldScanner m_scanner;
    AdifRecord m_header;
    bool m_hasHeader = false;
    bool m_headerPossible = true; // no <eor> or <eoh> seen yet
    QString m_headerProblem;
    int m_recordNumber = 0;
};

} // namespace tallyburn
