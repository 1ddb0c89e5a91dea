#pragma once

#include <QString>

#include <vector>

namespace tallyburn {

class ErrorLog;

// The field table of a tagged record as the suite's commands carry it ("updateprogress",
// "spotstation", "plotfullcall"): up to 100 (tag, value) pairs taken by position. The text
// is single-byte, so each character counts one in a length; characters beyond Latin-1 are
// kept as they came.
class TaggedRecord {
public:
    static constexpr int MaxFields = 100;

    struct Field {
        QString tag;
        QString value;
        bool operator==(const Field&) const = default;
    };

    explicit TaggedRecord(ErrorLog* errorLog = nullptr) : m_errorLog(errorLog) {}

    // Replaces the table with the fields of `text`. Malformed input ends the parse quietly
    // and keeps the fields found before it; a 101st field and a negative length are written
    // to the error log under "DDECommon.ParseRecord".
    void parseRecord(const QString& text);

    int count() const { return int(m_fields.size()); }
    // Field n of the latest parse, n from 1; an empty tag and value past the count.
    Field recordField(int n) const;

    // "<" + tag + ":" + length + ">" + value; the empty text for an empty tag.
    static QString makeTaggedField(const QString& tag, const QString& value);

private:
    ErrorLog* m_errorLog;
    std::vector<Field> m_fields;
};

} // namespace tallyburn
