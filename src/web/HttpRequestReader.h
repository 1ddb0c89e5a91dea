#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace tallyburn {

// The request line of one HTTP request, read from its bytes as they arrive in pieces of any
// size, with no socket in sight: complete at its line feed (after CR or alone), too big once
// it passes the cap before one comes, bad when it is not a method, a target and perhaps a
// version of visible ASCII between single blanks. Headers and body are not read, and no
// more than the cap and one byte is ever held, whatever a client sends.
class HttpRequestReader {
public:
    enum class State { Incomplete, Complete, TooBig, Bad };
    static constexpr qsizetype DefaultLineCap = 8192;

    explicit HttpRequestReader(qsizetype lineCap = DefaultLineCap) : m_lineCap(lineCap) {}

    // Takes the next bytes; once the state is other than Incomplete, later bytes are ignored.
    State add(QByteArrayView bytes);
    State state() const { return m_state; }

    // Complete or bad: the line without its line end. Empty while incomplete or too big.
    QByteArray requestLine() const
    {
        return m_state == State::Complete || m_state == State::Bad ? m_line : QByteArray();
    }
    // Complete only, else empty: the parts of the line as sent. The path is the request
    // target whole (query included); the version is empty for a line of two parts.
    QByteArray method() const { return m_method; }
    QByteArray path() const { return m_path; }
    QByteArray version() const { return m_version; }

private:
    bool split();

    qsizetype m_lineCap;
    State m_state = State::Incomplete;
    QByteArray m_line;
    QByteArray m_method;
    QByteArray m_path;
    QByteArray m_version;
};

} // namespace tallyburn
