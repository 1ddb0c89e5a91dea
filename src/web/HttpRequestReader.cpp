#include "web/HttpRequestReader.h"

#include <QByteArrayList>

#include <algorithm>

namespace tallyburn {

namespace {

bool isVisible(char ch)
{
    return ch > ' ' && ch < '\x7f';
}

// The characters of a method name, as HTTP has them for a token.
bool isTokenChar(char ch)
{
    static constexpr QByteArrayView kMarks = "!#$%&'*+-.^_`|~";
    return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9')
           || kMarks.contains(ch);
}

} // namespace

HttpRequestReader::State HttpRequestReader::add(QByteArrayView bytes)
{
    if (m_state != State::Incomplete)
        return m_state;
    const qsizetype end = bytes.indexOf('\n');
    const QByteArrayView part = end < 0 ? bytes : bytes.first(end);
    // The CR of a CRLF counts towards the cap, as it did when the line was only measured.
    const qsizetype room = m_lineCap + 1 - m_line.size();
    m_line.append(part.first(std::min(room, part.size())));
    if (m_line.size() > m_lineCap) {
        m_line.clear();
        m_state = State::TooBig;
        return m_state;
    }
    if (end < 0)
        return m_state;
    if (m_line.endsWith('\r'))
        m_line.chop(1);
    m_state = split() ? State::Complete : State::Bad;
    return m_state;
}

bool HttpRequestReader::split()
{
    if (!std::all_of(m_line.cbegin(), m_line.cend(), [](char ch) { return ch == ' ' || isVisible(ch); }))
        return false;
    const QByteArrayList parts = m_line.split(' ');
    // Two blanks in a row, or one at either end, leave an empty part.
    if (parts.size() < 2 || parts.size() > 3
        || std::any_of(parts.cbegin(), parts.cend(), [](const QByteArray& p) { return p.isEmpty(); }))
        return false;
    if (!std::all_of(parts.at(0).cbegin(), parts.at(0).cend(), isTokenChar))
        return false;
    m_method = parts.at(0);
    m_path = parts.at(1);
    if (parts.size() == 3)
        m_version = parts.at(2);
    return true;
}

} // namespace tallyburn
