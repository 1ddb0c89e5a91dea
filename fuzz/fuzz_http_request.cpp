// The web server's request reader on whatever a client may send: the bytes are cut into
// chunks (the first byte sets their size, as reads of a socket would, and whether the line cap
// is small enough for the fuzzer to reach it), and the outcome is checked against the same
// bytes read in one piece and against where the first line feed lies.
#include "FuzzSupport.h"

#include "web/HttpRequestReader.h"

#include <algorithm>

using namespace tallyburn;

namespace {

constexpr qsizetype kSmallCap = 64;

bool isRequestChar(char ch)
{
    return ch >= ' ' && ch < '\x7f';
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const qsizetype cap = (data[0] & 0x80) ? kSmallCap : HttpRequestReader::DefaultLineCap;
    const qsizetype chunk = (data[0] & 0x7F) + 1;
    const QByteArray bytes = fuzz::bytesOf(data + 1, size - 1);

    HttpRequestReader pieces(cap);
    for (qsizetype pos = 0; pos < bytes.size(); pos += chunk)
        pieces.add(QByteArrayView(bytes).sliced(pos, std::min(chunk, bytes.size() - pos)));
    HttpRequestReader whole(cap);
    whole.add(bytes);

    using State = HttpRequestReader::State;
    fuzz::require(pieces.state() == whole.state(), "same state whatever the chunks");
    fuzz::require(pieces.requestLine() == whole.requestLine(), "same line whatever the chunks");
    fuzz::require(pieces.path() == whole.path(), "same path whatever the chunks");

    // The state follows from where the first line feed is (bytes before it, a CR among them).
    const qsizetype lineFeed = bytes.indexOf('\n');
    const qsizetype before = lineFeed < 0 ? bytes.size() : lineFeed;
    if (before > cap)
        fuzz::require(whole.state() == State::TooBig, "a line past the cap is too big");
    else if (lineFeed < 0)
        fuzz::require(whole.state() == State::Incomplete, "no line feed, no line");
    else
        fuzz::require(whole.state() == State::Complete || whole.state() == State::Bad,
                      "a line ends at its line feed");

    const QByteArray line = whole.requestLine();
    fuzz::require(line.size() <= cap, "the line within the cap");
    fuzz::require(!line.contains('\n'), "no line feed in the line");
    if (whole.state() == State::Complete) {
        fuzz::require(std::all_of(line.cbegin(), line.cend(), isRequestChar),
                      "a request line is visible ASCII");
        QByteArray parts = whole.method() + ' ' + whole.path();
        if (!whole.version().isEmpty())
            parts += ' ' + whole.version();
        fuzz::require(parts == line, "method, path and version make the line");
        fuzz::require(!whole.method().isEmpty() && !whole.path().isEmpty(), "a method and a path");
    } else {
        fuzz::require(whole.method().isEmpty() && whole.path().isEmpty(), "no parts of a refused line");
    }
    return 0;
}
