#pragma once

#include "web/SpotPage.h"

#include <QByteArray>
#include <QObject>
#include <QTemporaryFile>
#include <QTimer>

#include <vector>

namespace tallyburn {

class WebSpotSource;

// One long spot page (HTML or JSON) made a slice of rows per turn of the event loop, so
// that the program goes on with everything else while a page of every entry of a large grid
// grows. The rows are those of the grid when start() is called, in its order.
//
// The page goes to a temporary file as it is made: its Content-length must be known before
// the first byte is sent, and a page of a million rows is too large to hold in memory. Once
// it is made, any number of clients read the response from it, each at its own place.
class SpotPageBuilder : public QObject {
    Q_OBJECT
public:
    static constexpr int SliceRows = 256;
    static constexpr qint64 PieceSize = 64 * 1024;
    enum class Form { Html, Json };

    SpotPageBuilder(const WebSpotSource& source, Form form, QObject* parent = nullptr);

    // False, with errorString() saying why, when there is no file to make the page in.
    bool start();
    QString errorString() const { return m_error; }
    // No more slices and no finished(): its client has gone.
    void cancel();

    // After finished(true): the whole response's length, and at most PieceSize bytes of it
    // from `offset` on (status line and headers, the page, the HTML page's closing CRLF);
    // empty at its end, or when the file can no longer be read.
    qint64 responseSize() const;
    QByteArray pieceAt(qint64 offset);
    // pieceAt() for one reader: the piece after the last one handed out.
    QByteArray nextPiece();

Q_SIGNALS:
    // Not true when an entry cannot be read, the file cannot be written or, for the HTML
    // page, which has no form for it, the grid is empty.
    void finished(bool made);

private:
    enum class Stage { Making, Made, Done };

    void makeSlice();
    QByteArray sliceText(const std::vector<SpotRecord>& entries, bool first, bool last);
    void finish(bool made);

    const WebSpotSource& m_source;
    Form m_form;
    bool m_listed = false; // a JSON entry is written, so the next takes a ","
    SpotPageContent m_frame;
    std::vector<qint64> m_rowIds;
    size_t m_nextRow = 0;
    QTemporaryFile m_file;
    QByteArray m_head;
    QByteArray m_tail;
    qint64 m_handedOut = 0;
    QTimer m_sliceTimer;
    Stage m_stage = Stage::Making;
    QString m_error;
};

} // namespace tallyburn
