/*
 * Draws the band map from a private copy of a few fields per model row. Model signals either
 * update that copy in m_entries or mark it stale; both lead to a new layout, which is built only
 * when a paint, query or mouse event calls ensureLayout. layOut turns the entries into m_columns
 * and m_placed, and painting and hit testing work from those two. Placed calls refer to entries by
 * rowid and to columns by index, so ensureLayout has to run before either is used. Fading and the
 * radio line are worked out afresh at each paint and need no new layout.
 */
#include "view/ui/BandMapView.h"

#include "cluster/parsing/BandModeTable.h"
#include "common/Clock.h"
#include "common/LocaleInfo.h"
#include "common/ui/ColorConversion.h"
#include "common/ui/RepaintLimiter.h"
#include "links/SiblingLinks.h"
#include "view/DisplayModel.h"
#include "view/SpotColors.h"
#include "view/SpotRowStyle.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace tallyburn {

namespace {

// Rows read from the model at once when the whole view is read again.
constexpr int ReadBlock = 500;
// At most this many rows, the last of the view, are read when the whole view is read again.
constexpr int MaxEntriesRead = 10000;
// A change of more rows than this is read as a whole new view.
constexpr int LargestRangeRead = 4096;
// One wheel notch zooms a column by this factor; with Shift it scrolls a tenth of it.
constexpr double ZoomPerNotch = 1.25;
constexpr double ScrollPerNotch = 0.1;

} // namespace

BandMapView::BandMapView(const Services& services, QWidget* parent) : QWidget(parent), m_services(services)
{
    setObjectName(QStringLiteral("bandMapView"));
    // Qt does not clear the background for such a widget, so paintEvent has to fill the whole
    // rectangle itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumHeight(160);
    QFont bold = font();
    bold.setBold(true);
    setFont(bold);
    m_repaints = new RepaintLimiter(*this, RepaintLimiter::DefaultIntervalMs, this);

    const DisplayModel& model = m_services.displayModel;
    connect(&model, &QAbstractItemModel::modelReset, this, &BandMapView::onModelReset);
    connect(&model, &QAbstractItemModel::layoutChanged, this, &BandMapView::onModelReset);
    connect(&model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) { readRows(first, last); });
    connect(&model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                readRows(topLeft.row(), bottomRight.row());
            });
    // Connected to the signal before the removal because forgetRows asks the model for the rowid
    // of each row, which it can do only while the rows are still there.
    connect(&model, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex&, int first, int last) { forgetRows(first, last); });
    connect(&m_services.spotColors, &SpotColors::changed, this, qOverload<>(&QWidget::update));
    // The radio's line is not part of the layout, so a repaint is enough.
    const auto radioMoved = [this] { update(); };
    connect(&m_services.siblings, &SiblingLinks::linkChanged, this, radioMoved);
    connect(&m_services.siblings, &SiblingLinks::transceiverReadoutChanged, this, radioMoved);
}

BandMapView::~BandMapView() = default;

void BandMapView::setBands(const QStringList& names)
{
    if (names == m_bandNames)
        return;
    m_bandNames = names;
    // Each column keeps room for its scale and a call: a window too narrow for all scrolls.
    const QFontMetricsF metrics(font());
    const double columnWidth = scaleWidth() + 16 + metrics.horizontalAdvance(QStringLiteral("WW9WWW/P")) + 8;
    // bands() leaves out names the band plan does not hold, so the width counts the columns really
    // drawn. With no band at all, room for one column is still kept.
    setMinimumWidth(int(std::ceil(columnWidth * double(std::max<qsizetype>(1, bands().size())))));
    m_layoutDirty = true;
    update();
}

double BandMapView::scaleWidth() const
{
    // Room for a number as long as "0000000.0" plus a margin. setBands, layOut and drawColumn take
    // the axis position from here, which keeps labels and scale in line.
    return QFontMetricsF(font()).horizontalAdvance(QStringLiteral("0000000.0")) + 8;
}

QStringList BandMapView::bands() const
{
    QStringList shown;
    for (const BandMapLayout::Band& band : BandMapLayout::bandsOf(m_services.bandModes, m_bandNames))
        shown << band.name;
    return shown;
}

void BandMapView::setFadeMinutes(int minutes)
{
    m_fadeMinutes = minutes;
    update();
}

// ---- the rows -------------------------------------------------------------------------

void BandMapView::remember(const SpotRecord& record)
{
    Entry entry;
    entry.callsign = record.text(SpotField::Callsign);
    entry.kHz = record.frequency();
    const QDateTime last = record.time(SpotField::LastTime);
    if (last.isValid())
        entry.lastTime = last.toSecsSinceEpoch();
    entry.needLevel = SpotRowStyle::needLevel(record).value_or(-1);
    // Replaces the entry a changed row already had. The new one starts with textWidth -1, so a
    // changed callsign is measured again at the next layout.
    m_entries.insert(record.rowId, entry);
}

void BandMapView::readAllRows()
{
    const DisplayModel& model = m_services.displayModel;
    m_entries.clear();
    const int rows = model.rowCount();
    // A view of a whole large spot file would hold the event loop for seconds at every filter
    // change, for more calls than a map can show: the newest rows of a time order are read.
    const int from = std::max(0, rows - MaxEntriesRead);
    m_entries.reserve(rows - from);
    std::vector<qint64> rowIds;
    // With 25000 rows, from is 15000 and the loop asks for 20 blocks of 500; the inner bound cuts
    // the last block short when the rows do not divide evenly.
    for (int first = from; first < rows; first += ReadBlock) {
        rowIds.clear();
        for (int row = first; row < std::min(rows, first + ReadBlock); ++row)
            rowIds.push_back(model.rowIdAt(row));
        // The model reads these past its cache, so the grid's rows stay in it; a failed read
        // is in the error log and leaves those rows off the map until the next reset.
        const std::optional<std::vector<SpotRecord>> records = model.recordsOf(rowIds);
        if (records)
            for (const SpotRecord& record : *records)
                remember(record);
    }
    m_stale = false;
}

void BandMapView::readRows(int first, int last)
{
    // The next ensureLayout reads the rows anew anyway, these included.
    if (m_stale)
        return;
    // Both ends are inclusive, so 4096 rows (last - first = 4095) are still read one by one and
    // 4097 make the copy stale. A hidden map only notes that it is out of date.
    if (!isVisible() || last - first >= LargestRangeRead) {
        m_stale = true;
        noteChange();
        return;
    }
    // Added and changed rows are in the model's cache: it has just placed them.
    for (int row = first; row <= last; ++row)
        if (const std::optional<SpotRecord> record = m_services.displayModel.recordAt(row))
            remember(*record);
    noteChange();
}

void BandMapView::forgetRows(int first, int last)
{
    if (m_stale)
        return;
    // No layout is requested here: showEvent marks the map stale again before it is next seen.
    if (!isVisible()) {
        m_stale = true;
        return;
    }
    for (int row = first; row <= last; ++row)
        m_entries.remove(m_services.displayModel.rowIdAt(row));
    // m_placed still names the removed rowids. The dirty layout noted here makes sure it is
    // rebuilt before anything looks them up.
    noteChange();
}

void BandMapView::onModelReset()
{
    m_stale = true;
    m_entries.clear();
    noteChange();
}

// Only marks the layout as dirty, so a burst of model changes costs one layout at the next paint
// or query instead of one per signal.
void BandMapView::noteChange()
{
    m_layoutDirty = true;
    m_repaints->noteChange();
    update();
}

// ---- layout ---------------------------------------------------------------------------

void BandMapView::ensureLayout()
{
    // Rows are read before the layout is made, and reading them forces a new layout even if
    // nothing else asked for one.
    if (m_stale) {
        readAllRows();
        m_layoutDirty = true;
    }
    if (m_layoutDirty)
        layOut();
}

// Works in three passes: make a column per band, hand each entry to the column showing its
// frequency, then sort and stack each column's labels. m_placed comes out in column order and,
// within a column, by rising frequency.
void BandMapView::layOut()
{
    m_layoutDirty = false;
    m_columns.clear();
    m_placed.clear();
    const std::vector<BandMapLayout::Band> bands = BandMapLayout::bandsOf(m_services.bandModes, m_bandNames);
    if (bands.empty())
        return;
    const QFontMetricsF metrics(font());
    const double heading = metrics.height() + 6;
    const double width = double(this->width()) / double(bands.size());
    for (size_t i = 0; i < bands.size(); ++i) {
        Column column;
        column.band = bands[i];
        column.rect = QRectF(double(i) * width, 0, width, height());
        // Half a text line stays free above and below the scale, so that numbers centred on its
        // end marks fit. With a text height of 16 and a widget height of 400, the heading takes 22
        // and the map runs from 30 to 392. The minimum of 1 keeps pixelsPerKHz above zero in a
        // tiny window.
        column.map = QRectF(column.rect.left(), heading + metrics.height() / 2, width,
                            std::max(1.0, height() - heading - metrics.height()));
        const BandMapLayout::Range whole{bands[i].lowKHz, bands[i].highKHz};
        // A band that was not zoomed or scrolled yet has no entry in m_shown and starts with its
        // whole range. A remembered range passes through scrolledBy with no movement, with the
        // whole band as its limit.
        column.shown = BandMapLayout::scrolledBy(m_shown.value(bands[i].name, whole), 0, whole);
        m_columns.push_back(column);
    }

    // Each call goes to the column whose band holds its frequency, when that part is shown.
    struct Item {
        double kHz;
        qint64 rowId;
    };
    std::vector<std::vector<Item>> items(m_columns.size());
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it) {
        const double kHz = it->kHz;
        for (size_t c = 0; c < m_columns.size(); ++c) {
            const BandMapLayout::Range& shown = m_columns[c].shown;
            // Both ends count as shown. A call outside the shown part of its band matches no
            // column and gets no label, but its entry stays for when the column is scrolled or
            // zoomed back.
            if (kHz >= shown.lowKHz && kHz <= shown.highKHz) {
                items[c].push_back({kHz, it.key()});
                break;
            }
        }
    }
    const double labelHeight = metrics.height();
    const double scaleWidth = this->scaleWidth();
    std::vector<double> kHz;
    for (size_t c = 0; c < m_columns.size(); ++c) {
        std::vector<Item>& column = items[c];
        // The hash yields entries in no fixed order. Without the rowid as tie breaker, calls on
        // the same frequency could change places from one layout to the next.
        std::sort(column.begin(), column.end(), [](const Item& a, const Item& b) {
            return a.kHz < b.kHz || (a.kHz == b.kHz && a.rowId < b.rowId);
        });
        kHz.resize(column.size());
        std::transform(column.begin(), column.end(), kHz.begin(), [](const Item& item) { return item.kHz; });
        const Column& where = m_columns[c];
        const std::vector<BandMapLayout::Placed> placed = BandMapLayout::stackLabels(
            kHz, where.shown.lowKHz, where.pixelsPerKHz(), labelHeight, 0, where.map.height());
        // The 16 pixels between axis and label hold the tick and the leader. paintEvent gets the
        // axis back by subtracting the same 16, so the two must change together.
        const double left = where.rect.left() + scaleWidth + 16;
        for (size_t i = 0; i < column.size(); ++i) {
            Entry& entry = m_entries[column[i].rowId];
            // Measured once per entry and kept across layouts; a font change sets it back to -1.
            // The extra 2 pixels match the margin textImage adds.
            if (entry.textWidth < 0)
                entry.textWidth = metrics.horizontalAdvance(entry.callsign) + 2;
            const double textWidth = entry.textWidth;
            // labelY is the middle of the label, counted from the top of the map. With the map at
            // 30, labelY 100 and a label height of 16, the label starts at 122.
            const double top = where.map.top() + placed[i].labelY - labelHeight / 2;
            m_placed.push_back({column[i].rowId, int(c), QRectF(left, top, textWidth, labelHeight),
                                where.map.top() + placed[i].tickY});
        }
    }
}

std::vector<BandMapView::Call> BandMapView::calls()
{
    ensureLayout();
    const qint64 now = m_services.clock.utcNow().toSecsSinceEpoch();
    std::vector<Call> calls;
    calls.reserve(m_placed.size());
    for (const PlacedCall& placed : m_placed) {
        const Entry& entry = m_entries[placed.rowId];
        const double opacity = opacityOf(entry, now);
        calls.push_back({placed.rowId, entry.callsign, m_columns[size_t(placed.column)].band.name, entry.kHz,
                         placed.label, placed.tickY, colorOf(entry, opacity), opacity});
    }
    return calls;
}

QRectF BandMapView::columnRect(const QString& band)
{
    ensureLayout();
    for (const Column& column : m_columns)
        if (column.band.name == band)
            return column.rect;
    return {};
}

std::optional<BandMapLayout::Range> BandMapView::shownRange(const QString& band)
{
    ensureLayout();
    for (const Column& column : m_columns)
        if (column.band.name == band)
            return column.shown;
    return std::nullopt;
}

std::optional<double> BandMapView::heightOf(const QString& band, double kHz)
{
    ensureLayout();
    // For a column showing 14000 to 14350 kHz on 700 pixels, one kHz is 2 pixels, so 14100 lies
    // 200 pixels below the top of the map. Higher frequencies stand lower on the screen.
    for (const Column& column : m_columns)
        if (column.band.name == band && kHz >= column.shown.lowKHz && kHz <= column.shown.highKHz)
            return column.map.top() + (kHz - column.shown.lowKHz) * column.pixelsPerKHz();
    return std::nullopt;
}

std::optional<std::pair<QString, double>> BandMapView::radioLine()
{
    const SiblingLinks& siblings = m_services.siblings;
    if (!siblings.isLinkUp(SiblingLinks::Sibling::TransceiverControl))
        return std::nullopt;
    // The readout arrives as text and is read by the user's number format. A text that is no
    // number gives no line.
    const std::optional<double> kHz =
        m_services.locale.parseUserNumber(siblings.transceiverFrequencyText().trimmed());
    if (!kHz)
        return std::nullopt;
    ensureLayout();
    for (const Column& column : m_columns)
        if (const std::optional<double> y = heightOf(column.band.name, *kHz))
            return std::pair{column.band.name, *y};
    return std::nullopt;
}

// Looks at the columns as they stand, so the caller runs ensureLayout first. Gives -1 for a point
// outside every column.
int BandMapView::columnAt(QPointF point) const
{
    for (size_t c = 0; c < m_columns.size(); ++c)
        if (m_columns[c].rect.contains(point))
            return int(c);
    return -1;
}

double BandMapView::opacityOf(const Entry& entry, qint64 now) const
{
    std::optional<qint64> age;
    // An entry without a valid last time passes on an empty age instead of a made-up one.
    if (entry.lastTime)
        age = now - *entry.lastTime;
    return BandMapLayout::opacityOf(age, m_fadeMinutes);
}

QColor BandMapView::colorOf(const Entry& entry, double opacity) const
{
    QColor color =
        entry.needLevel >= 0 ? toQColor(m_services.spotColors.spotColor(entry.needLevel)) : QColor(Qt::black);
    color.setAlphaF(float(opacity));
    return color;
}

// ---- painting and the mouse -----------------------------------------------------------

void BandMapView::refreshAges()
{
    // Opacity is worked out from the clock during the paint, so no layout is needed.
    if (isVisible())
        update();
}

void BandMapView::paintEvent(QPaintEvent*)
{
    ensureLayout();
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    const qint64 now = m_services.clock.utcNow().toSecsSinceEpoch();
    for (const Column& column : m_columns)
        drawColumn(painter, column);

    // The calls last, so that no scale mark hides one.
    const QRectF visible(rect());
    // The leaders from the scale to labels pushed away from their frequencies go in one
    // batch of one colour: drawn one by one, each long one would be a separate fill.
    std::vector<QLineF> leaders;
    leaders.reserve(m_placed.size());
    for (const PlacedCall& placed : m_placed) {
        if (!placed.label.intersects(visible))
            continue;
        const double axis = placed.label.left() - 16;
        // For a label starting at 116 the axis is at 100: the tick covers 100 to 106 and the
        // leader runs from 106 to 114, ending level with the middle of the label.
        leaders.emplace_back(QPointF(axis + 6, placed.tickY),
                             QPointF(placed.label.left() - 2, placed.label.center().y()));
    }
    painter.setPen(QColor(170, 170, 170));
    painter.drawLines(leaders.data(), int(leaders.size()));
    for (const PlacedCall& placed : m_placed) {
        if (!placed.label.intersects(visible))
            continue;
        const Entry& entry = m_entries[placed.rowId];
        const double opacity = opacityOf(entry, now);
        const double axis = placed.label.left() - 16;
        // The tick fades through the alpha of its colour, while the cached label image is opaque
        // and fades through the painter's opacity. That opacity is set back to 1 after each label,
        // or the next tick would fade twice.
        painter.setPen(colorOf(entry, opacity));
        painter.drawLine(QPointF(axis, placed.tickY), QPointF(axis + 6, placed.tickY));
        painter.setOpacity(opacity);
        painter.drawImage(placed.label.topLeft(), labelImage(placed.rowId, entry));
        painter.setOpacity(1);
    }

    // Painted after the calls, so the radio's line lies on top of them.
    if (const auto line = radioLine()) {
        for (const Column& column : m_columns) {
            if (column.band.name != line->first)
                continue;
            painter.setPen(QPen(QColor(220, 0, 0), 2));
            painter.drawLine(QPointF(column.rect.left() + 2, line->second),
                             QPointF(column.rect.right() - 2, line->second));
        }
    }
}

// The reference is good only until the next call, which may push the image out of the cache or
// overwrite m_lastLabelImage. The caller draws it at once.
const QImage& BandMapView::labelImage(qint64 rowId, const Entry& entry)
{
    // Taken at full opacity, so that ageing does not change the colour and a fading call keeps its
    // cached image.
    const QRgb color = colorOf(entry, 1).rgb();
    if (const LabelImage* kept = m_labelImages.object(rowId);
        kept && kept->callsign == entry.callsign && kept->color == color)
        return kept->image;
    auto* made = new LabelImage{entry.callsign, color, textImage(entry.callsign, QColor::fromRgb(color))};
    // Copied before the insert because QCache takes ownership and deletes an object it refuses.
    // The copy shares its pixels and is cheap. The cost is in KiB and at least 1: an image of 8000
    // bytes counts as 8.
    const QImage image = made->image;
    // An image larger than the whole cache is not kept: it is drawn from a copy this once.
    if (!m_labelImages.insert(rowId, made, int(image.sizeInBytes() / 1024) + 1))
        return m_lastLabelImage = image;
    return m_labelImages.object(rowId)->image;
}

void BandMapView::drawColumn(QPainter& painter, const Column& column)
{
    const QFontMetricsF metrics(font());
    const double scaleWidth = this->scaleWidth();
    const double axis = column.rect.left() + scaleWidth;
    painter.setPen(QColor(160, 160, 160));
    painter.drawLine(QPointF(column.rect.right(), 0), QPointF(column.rect.right(), column.rect.bottom()));
    painter.setPen(Qt::black);
    const QRectF heading(column.rect.left(), 0, column.rect.width(), metrics.height() + 6);
    painter.drawText(heading.adjusted(scaleWidth, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                     column.band.name);
    painter.drawText(QRectF(column.rect.left(), 0, scaleWidth - 4, heading.height()),
                     Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("kHz"));
    painter.drawLine(QPointF(axis, column.map.top()), QPointF(axis, column.map.bottom()));

    const double step = BandMapLayout::scaleStep(column.pixelsPerKHz(), metrics.height() * 2);
    // Steps below 1 kHz need a decimal, or neighbouring marks such as 14000.5 and 14001 could show
    // the same number.
    const int decimals = step < 1 ? 1 : 0;
    // Counted in whole steps, so that a long run of marks does not drift.
    const qint64 first = qint64(std::ceil(column.shown.lowKHz / step - 1e-9));
    const qint64 last = qint64(std::floor(column.shown.highKHz / step + 1e-9));
    painter.setPen(QColor(90, 90, 90));
    for (qint64 mark = first; mark <= last; ++mark) {
        const double kHz = double(mark) * step;
        const double y = column.map.top() + (kHz - column.shown.lowKHz) * column.pixelsPerKHz();
        painter.drawLine(QPointF(axis - 4, y), QPointF(axis, y));
        const QString text = QString::number(kHz, 'f', decimals);
        auto kept = m_scaleImages.find(text);
        // The text alone serves as key because the scale numbers share one colour. Zooming and
        // scrolling keep adding new numbers, so the whole store is emptied once it has grown past
        // its limit.
        if (kept == m_scaleImages.end()) {
            if (m_scaleImages.size() > MaxScaleImages)
                m_scaleImages.clear();
            kept = m_scaleImages.insert(text, textImage(text, QColor(90, 90, 90)));
        }
        // In logical units, as the painter counts: an image of 120 by 40 pixels at a ratio of 2
        // measures 60 by 20. The number is then right-aligned beside its mark and centred on it.
        const QSizeF size = kept->deviceIndependentSize();
        painter.drawImage(QPointF(axis - 6 - size.width(), y - size.height() / 2), *kept);
    }
}

QImage BandMapView::textImage(const QString& text, const QColor& color) const
{
    const QFontMetricsF metrics(font());
    const qreal ratio = devicePixelRatioF();
    // The image is sized in device pixels so that text stays sharp on scaled screens: a text 40
    // wide plus 2 at a ratio of 1.5 gives 63. Rounding up avoids cutting off a part pixel.
    const QSize size(int(std::ceil((metrics.horizontalAdvance(text) + 2) * ratio)),
                     int(std::ceil(metrics.height() * ratio)));
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // Set before the painter is opened, so that the drawing below can use logical coordinates.
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setFont(font());
    painter.setPen(color);
    // drawText takes the baseline here, so the ascent puts the top of the text at the image's
    // upper edge.
    painter.drawText(QPointF(1, metrics.ascent()), text);
    return image;
}

void BandMapView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_layoutDirty = true;
}

void BandMapView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A hidden map did not follow the model.
    m_stale = true;
}

void BandMapView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::FontChange)
        return;
    // Labels are measured and laid out in the font they are drawn in.
    for (Entry& entry : m_entries)
        entry.textWidth = -1;
    // The cached images are looked up by callsign, colour or text, not by font, so old ones would
    // go on being used if they were kept.
    m_labelImages.clear();
    m_scaleImages.clear();
    m_layoutDirty = true;
}

void BandMapView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // The model may have changed since the last paint; this brings the labels up to date before
    // the point is tested against them.
    ensureLayout();
    const QPointF point = event->position();
    // The newest layout's labels do not overlap: at most one holds the point.
    for (const PlacedCall& placed : m_placed)
        if (placed.label.contains(point)) {
            // Returns straight after the signal, so a slot that causes a new layout does not
            // disturb the loop over m_placed.
            Q_EMIT callClicked(placed.rowId);
            return;
        }
}

void BandMapView::wheelEvent(QWheelEvent* event)
{
    ensureLayout();
    const int c = columnAt(event->position());
    const QPoint delta = event->angleDelta();
    // Qt reports 120 for one notch of a common wheel. Finer devices send parts of it: 60 is half a
    // notch and zooms by about 1.12. Sideways movement counts only when there is no vertical one.
    const double notches = double(delta.y() != 0 ? delta.y() : delta.x()) / 120.0;
    if (c < 0 || notches == 0) {
        // Left unaccepted, the event goes on to the parent widget, which may scroll with it.
        event->ignore();
        return;
    }
    const Column& column = m_columns[size_t(c)];
    const BandMapLayout::Range whole{column.band.lowKHz, column.band.highKHz};
    BandMapLayout::Range shown;
    if (event->modifiers() & Qt::ShiftModifier) {
        // Wheel up shows lower frequencies, which stand higher up.
        shown =
            BandMapLayout::scrolledBy(column.shown, -notches * ScrollPerNotch * column.shown.span(), whole);
    } else {
        // The frequency under the pointer, the reverse of heightOf: 200 pixels below the top of
        // the map at 2 pixels per kHz, from 14000, is 14100.
        const double anchor =
            column.shown.lowKHz + (event->position().y() - column.map.top()) / column.pixelsPerKHz();
        // The power makes notches multiply: two give 1.5625, and one back gives 0.8, which undoes
        // one forward.
        shown = BandMapLayout::zoomedAround(column.shown, anchor, std::pow(ZoomPerNotch, notches), whole);
    }
    // Stored by band name because layOut discards m_columns and takes each shown range from here.
    m_shown.insert(column.band.name, shown);
    m_layoutDirty = true;
    update();
    event->accept();
}

} // namespace tallyburn
