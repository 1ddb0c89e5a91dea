/*
 * Turns raw chunks into lines by looking each byte up in an action table built at compile time.
 * take() gathers into a buffer that outlives the call, so the caller repeats it with the same
 * chunk and pos until it returns nothing, then brings the next chunk.
 */
#include "cluster/parsing/LineAssembler.h"

#include <array>

namespace tallyburn {

namespace {

enum class ByteAction : unsigned char { Keep, Star, Drop, EndLine };

constexpr std::array<ByteAction, 256> makeActions()
{
    std::array<ByteAction, 256> actions{};
    for (int code = 0; code < 256; ++code)
        actions[code] = (code >= 32 && code <= 127) ? ByteAction::Keep : ByteAction::Star;
    actions[7] = ByteAction::Drop;
    actions[10] = ByteAction::Drop;
    actions[13] = ByteAction::EndLine;
    return actions;
}

constexpr std::array<ByteAction, 256> kActions = makeActions();

} // namespace

LineAssembler::LineAssembler(qsizetype capacity) : m_capacity(capacity < 1 ? 1 : capacity) {}

LineAssembler::Line LineAssembler::finish(bool cut)
{
    m_buffer.append("\r\n", 2);
    Line line{QString::fromLatin1(m_buffer), cut};
    m_buffer.clear();
    return line;
}

std::optional<LineAssembler::Line> LineAssembler::take(QByteArrayView chunk, qsizetype& pos)
{
    const qsizetype size = chunk.size();
    while (pos < size) {
        // Copy a run of plain characters at once; most of a line is one such run.
        qsizetype run = pos;
        // The run never takes more than the room left. With a capacity of 4, "ABCDEF" and a
        // carriage return give "ABCD" marked as cut with pos at 4, then "EF" uncut.
        const qsizetype room = m_capacity - m_buffer.size();
        const qsizetype limit = std::min(size, pos + room);
        while (run < limit && kActions[static_cast<unsigned char>(chunk[run])] == ByteAction::Keep)
            ++run;
        if (run > pos) {
            m_buffer.append(chunk.data() + pos, run - pos);
            pos = run;
            continue;
        }
        const ByteAction action = kActions[static_cast<unsigned char>(chunk[pos])];
        // EndLine and Drop come before the test for a full buffer, since neither adds a character:
        // a line of exactly the capacity followed by its carriage return is not cut.
        if (action == ByteAction::EndLine) {
            ++pos;
            return finish(false);
        }
        if (action == ByteAction::Drop) {
            ++pos;
            continue;
        }
        // A character to add, but the line is full: hand on what there is first.
        if (m_buffer.size() >= m_capacity)
            return finish(true);
        if (action == ByteAction::Star) {
            m_buffer.append('*');
            ++pos;
        }
    }
    return std::nullopt;
}

} // namespace tallyburn
