#pragma once

#include "view/BandMapLayout.h"

#include <QCache>
#include <QColor>
#include <QHash>
#include <QImage>
#include <QRectF>
#include <QWidget>

#include <optional>
#include <vector>

class QPainter;

namespace tallyburn {

class BandModeTable;
class Clock;
class DisplayModel;
class LocaleInfo;
class RepaintLimiter;
class SiblingLinks;
class SpotColors;
class SpotRecord;

// The band map's drawing: one column per band, each a vertical kHz scale with the calls of
// the display model's rows at their frequencies, stacked where they crowd, coloured by need
// and fading with age, and the radio's frequency as a line across its band.
//
// It reads the rows the grid shows: a few fields of every row are kept here, taken from the
// model as it announces its changes (never a query of its own), and only while the map is
// shown; a hidden map reads the rows again when it is shown. Repaints after changes are held
// to a display rate. The mouse wheel zooms each column on its own around the pointer (with
// Shift it scrolls the column); a click on a call announces its entry.
class BandMapView : public QWidget {
    Q_OBJECT
public:
    struct Services {
        const DisplayModel& displayModel;
        const BandModeTable& bandModes;
        const SpotColors& spotColors;
        const Clock& clock;
        const LocaleInfo& locale;
        const SiblingLinks& siblings;
    };

    // One call as it is drawn now.
    struct Call {
        qint64 rowId = 0;
        QString callsign;
        QString band;
        double kHz = 0;
        QRectF label;   // where its text stands
        double tickY;   // the height of its frequency on the scale
        QColor color;   // the need colour (black when none), its alpha the fading
        double opacity; // 1 new ... BandMapLayout::FaintOpacity old
    };

    explicit BandMapView(const Services& services, QWidget* parent = nullptr);
    ~BandMapView() override;

    // The columns, by band name ("20m"); bands the band plan does not hold get none.
    void setBands(const QStringList& names);
    QStringList bands() const;
    void setFadeMinutes(int minutes);

    // The calls laid out for the current rows and size, in column order, lowest first.
    std::vector<Call> calls();
    // The column of a band and the part of the band it shows.
    QRectF columnRect(const QString& band);
    std::optional<BandMapLayout::Range> shownRange(const QString& band);
    // The height of a frequency in a column; nothing when the column does not show it.
    std::optional<double> heightOf(const QString& band, double kHz);
    // The band and height of the radio's line while the transceiver link is up and its
    // frequency lies in a shown part of a column.
    std::optional<std::pair<QString, double>> radioLine();

public Q_SLOTS:
    // Calls fade as the clock runs: a shown map is painted again.
    void refreshAges();

Q_SIGNALS:
    // The operator clicked a call: the entry's rowid.
    void callClicked(qint64 rowId);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // What is kept of one row.
    struct Entry {
        QString callsign;
        double kHz = 0;
        std::optional<qint64> lastTime; // seconds since the epoch
        int needLevel = -1;             // SpotRowStyle's level, -1 when the call is black
        double textWidth = -1;          // measured at the first layout
    };
    // A callsign drawn once in its colour: drawing the text anew at every repaint would cost
    // most of the paint. Kept while the callsign and the colour stay.
    struct LabelImage {
        QString callsign;
        QRgb color;
        QImage image;
    };
    struct Column {
        BandMapLayout::Band band;
        QRectF rect;
        QRectF map; // the scale's part of rect, below the heading
        BandMapLayout::Range shown;
        double pixelsPerKHz() const { return map.height() / shown.span(); }
    };
    struct PlacedCall {
        qint64 rowId;
        int column;
        QRectF label;
        double tickY;
    };

    void remember(const SpotRecord& record);
    void readAllRows();
    void readRows(int first, int last);
    void forgetRows(int first, int last);
    void onModelReset();
    void noteChange();
    void ensureLayout();
    void layOut();
    int columnAt(QPointF point) const;
    double scaleWidth() const;
    QColor colorOf(const Entry& entry, double opacity) const;
    double opacityOf(const Entry& entry, qint64 now) const;
    void drawColumn(QPainter& painter, const Column& column);
    const QImage& labelImage(qint64 rowId, const Entry& entry);
    QImage textImage(const QString& text, const QColor& color) const;

    Services m_services;
    RepaintLimiter* m_repaints = nullptr;
    QStringList m_bandNames;
    int m_fadeMinutes = BandMapLayout::DefaultFadeMinutes;
    QHash<qint64, Entry> m_entries;
    // The part of each band its column shows, kept while the column comes and goes.
    QHash<QString, BandMapLayout::Range> m_shown;
    // Set when the kept rows no longer follow the model (the map was hidden).
    bool m_stale = true;
    bool m_layoutDirty = true;
    std::vector<Column> m_columns;
    std::vector<PlacedCall> m_placed;
    // By rowid, its cost in KiB.
    QCache<qint64, LabelImage> m_labelImages{LabelImageKiB};
    static constexpr int LabelImageKiB = 16 * 1024;
    QImage m_lastLabelImage;
    // The scale's numbers, drawn once each.
    QHash<QString, QImage> m_scaleImages;
    static constexpr int MaxScaleImages = 4096;
};

} // namespace tallyburn
