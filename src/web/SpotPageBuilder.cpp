/*
 * Turns a list of row ids into a complete HTTP response without blocking the event loop. start()
 * fixes the frame and the ids, then the timer drives makeSlice(), which reads a span of records,
 * has sliceText() encode it and appends it to the file. finish() ends every run that is not
 * cancelled: it builds the headers from the final file size and then signals. Only in the Made
 * stage do responseSize() and the piece readers give out anything.
 */
#include "web/SpotPageBuilder.h"

#include "web/SpotJson.h"
#include "web/WebSpotSource.h"

#include <algorithm>
#include <span>

namespace tallyburn {

SpotPageBuilder::SpotPageBuilder(const WebSpotSource& source, Form form, QObject* parent)
    : QObject(parent), m_source(source), m_form(form)
{
    // A zero interval: one slice each time the event loop has nothing else waiting.
    m_sliceTimer.setInterval(0);
    connect(&m_sliceTimer, &QTimer::timeout, this, &SpotPageBuilder::makeSlice);
}

bool SpotPageBuilder::start()
{
    if (!m_file.open()) {
        m_error = m_file.errorString();
        return false;
    }
    m_frame = m_source.frame();
    m_rowIds = m_source.rowIds();
    m_stage = Stage::Making;
    // Through the event loop even for the head, so that finished() never comes from start().
    m_sliceTimer.start();
    return true;
}

void SpotPageBuilder::makeSlice()
{
    if (m_stage != Stage::Making)
        return;
    if (m_rowIds.empty() && m_form == Form::Html) {
        finish(false);
        return;
    }
    const bool first = m_nextRow == 0;
    // 600 rows make slices of 256, 256 and 88. An empty grid gets here only as JSON, with a count
    // of 0: that slice is both first and last, so head and tail are still written.
    const size_t count = std::min(m_rowIds.size() - m_nextRow, size_t(SliceRows));
    const std::optional<std::vector<SpotRecord>> entries =
        m_source.records(std::span<const qint64>(m_rowIds).subspan(m_nextRow, count));
    if (!entries) {
        finish(false);
        return;
    }
    // Moves on by the ids asked for, not the records returned: fewer may come back, and counting
    // those would read some rows twice.
    m_nextRow += count;
    const bool last = m_nextRow == m_rowIds.size();
    const QByteArray bytes = sliceText(*entries, first, last);
    if (m_file.write(bytes) != bytes.size()) {
        m_error = m_file.errorString();
        finish(false);
        return;
    }
    if (last)
        finish(m_file.flush() && m_file.seek(0));
}

QByteArray SpotPageBuilder::sliceText(const std::vector<SpotRecord>& entries, bool first, bool last)
{
    // An entry taken off the grid since the request is left out rather than failing the page.
    if (m_form == Form::Json) {
        QByteArray bytes;
        if (first)
            bytes += SpotJson::documentHead(m_frame);
        for (const SpotRecord& entry : entries) {
            // The comma follows what has been written, not the slice number, since an earlier
            // slice may have yielded no entries.
            if (m_listed)
                bytes += ',';
            bytes += SpotJson::entryText(entry);
            m_listed = true;
        }
        if (last)
            bytes += SpotJson::documentTail(m_frame);
        return bytes;
    }
    const QLocale& locale = m_source.locale();
    QString text;
    if (first)
        text = SpotPage::pageHead(m_frame, locale);
    for (const SpotRecord& entry : entries)
        text += SpotPage::rowText(entry, locale) + QStringLiteral("\r\n");
    if (last)
        text += SpotPage::pageTail(m_frame);
    // One byte a character, as the whole page has it.
    return text.toLatin1();
}

void SpotPageBuilder::cancel()
{
    m_sliceTimer.stop();
    m_rowIds = {};
    m_stage = Stage::Done;
}

void SpotPageBuilder::finish(bool made)
{
    m_sliceTimer.stop();
    m_rowIds = {};
    // Stage, head and tail are set before the signal, so a slot may read the response at once.
    m_stage = made ? Stage::Made : Stage::Done;
    if (made) {
        if (m_form == Form::Json) {
            m_head = SpotJson::responseHead(m_frame.now, m_file.size());
        } else {
            m_head = SpotPage::responseHead(m_frame.now, m_source.locale(), m_file.size());
            m_tail = QByteArrayLiteral("\r\n");
        }
    }
    Q_EMIT finished(made);
}

qint64 SpotPageBuilder::responseSize() const
{
    return m_stage == Stage::Made ? m_head.size() + m_file.size() + m_tail.size() : 0;
}

QByteArray SpotPageBuilder::pieceAt(qint64 offset)
{
    if (m_stage != Stage::Made || offset < 0)
        return {};
    if (offset < m_head.size())
        return m_head.mid(offset);
    const qint64 inPage = offset - m_head.size();
    if (inPage < m_file.size()) {
        // Readers share one file position, so each read seeks to its own offset first.
        if (!m_file.seek(inPage))
            return {};
        return m_file.read(PieceSize);
    }
    // An offset at or past the end of the response gives an empty array, which tells the reader to
    // stop.
    return m_tail.mid(inPage - m_file.size());
}

QByteArray SpotPageBuilder::nextPiece()
{
    const QByteArray piece = pieceAt(m_handedOut);
    m_handedOut += piece.size();
    return piece;
}

} // namespace tallyburn
