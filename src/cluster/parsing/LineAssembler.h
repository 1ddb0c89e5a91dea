#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

namespace tallyburn {

// Gathers the bytes a node sends into lines, one assembler per cluster window. Only a
// carriage return ends a line, and the line is handed on with carriage return and line
// feed appended; bell and line feed are dropped; codes 32 to 127 are kept and every other
// byte becomes "*". A line may arrive over any number of chunks.
//
// A node (or anything else on the port) that never sends a carriage return would make one
// line grow without end. So a line that reaches the capacity without one is handed on as it
// is, marked as cut, and gathering starts afresh with the next byte.
class LineAssembler {
public:
    static constexpr qsizetype DefaultCapacity = 8192;

    struct Line {
        QString text;     // ends with carriage return and line feed
        bool cut = false; // the capacity was reached before a carriage return
    };

    explicit LineAssembler(qsizetype capacity = DefaultCapacity);

    // Takes bytes of chunk from position pos on until a line is complete and returns it, with
    // pos just after the last byte taken; returns nothing once the chunk is used up (pos is
    // then chunk.size() and an unfinished line waits for the next chunk).
    std::optional<Line> take(QByteArrayView chunk, qsizetype& pos);

    // Forgets the unfinished line.
    void clear() { m_buffer.clear(); }
    qsizetype pendingSize() const { return m_buffer.size(); }
    qsizetype capacity() const { return m_capacity; }

private:
    Line finish(bool cut);

    QByteArray m_buffer;
    qsizetype m_capacity;
};

} // namespace tallyburn
