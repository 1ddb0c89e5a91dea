#include "web/SpotPageBuilder.h"

#include "web/WebSpotSource.h"

#include <algorithm>
#include <span>

namespace tallyburn {

SpotPageBuilder::SpotPageBuilder(const WebSpotSource& source, QObject* parent)
    : QObject(parent), m_source(source)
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
    if (m_rowIds.empty()) {
        finish(false);
        return;
    }
    const QLocale& locale = m_source.locale();
    QString text;
    if (m_nextRow == 0)
        text = SpotPage::pageHead(m_frame, locale);
    const size_t count = std::min(m_rowIds.size() - m_nextRow, size_t(SliceRows));
    const std::optional<std::vector<SpotRecord>> entries =
        m_source.records(std::span<const qint64>(m_rowIds).subspan(m_nextRow, count));
    if (!entries) {
        finish(false);
        return;
    }
    // An entry taken off the grid since the request is left out rather than failing the page.
    for (const SpotRecord& entry : *entries)
        text += SpotPage::rowText(entry, locale) + QStringLiteral("\r\n");
    m_nextRow += count;
    const bool last = m_nextRow == m_rowIds.size();
    if (last)
        text += SpotPage::pageTail(m_frame);
    // One byte a character, as the whole page has it.
    const QByteArray bytes = text.toLatin1();
    if (m_file.write(bytes) != bytes.size()) {
        m_error = m_file.errorString();
        finish(false);
        return;
    }
    if (last)
        finish(m_file.flush() && m_file.seek(0));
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
    m_stage = made ? Stage::Head : Stage::Done;
    Q_EMIT finished(made);
}

QByteArray SpotPageBuilder::nextPiece()
{
    switch (m_stage) {
    case Stage::Head:
        m_stage = Stage::Page;
        return SpotPage::responseHead(m_frame.now, m_source.locale(), m_file.size());
    case Stage::Page:
        if (!m_file.atEnd()) {
            const QByteArray piece = m_file.read(PieceSize);
            if (!piece.isEmpty())
                return piece;
        }
        m_stage = Stage::End;
        return QByteArrayLiteral("\r\n");
    case Stage::End:
        m_stage = Stage::Done;
        return {};
    case Stage::Making:
    case Stage::Done:
        break;
    }
    return {};
}

} // namespace tallyburn
