#pragma once

#include "links/TaggedFieldScanner.h"

#include <QByteArrayView>

#include <vector>

namespace tallyburn {

// The fields of one ADIF record (or of the header), as views into the file's text.
struct AdifRecord {
    std::vector<TaggedField> fields;
    int number = 0;        // 1 for the first record after the header
    qsizetype offset = -1; // byte offset of the record's first field in the text

    // The value of the first field named `tag` (ADIF names ignore case); empty when absent.
    QByteArrayView value(QByteArrayView tag) const;
    bool has(QByteArrayView tag) const;
};

} // namespace tallyburn
