/*
 * Paints grid cells by a short route where a sample cell came out the same as the style's, and
 * through the style elsewhere. paint() picks out plain cells with a known row look and asks
 * placementFor() for the text position, which learnPlacement() finds by trial drawing when a
 * combination of font, height, density and style is new. Positions are cached in the delegate,
 * laid-out text in the proxy's row looks.
 */
#include "view/ui/SpotGridDelegate.h"

#include "view/ui/SpotGridProxy.h"

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QStaticText>
#include <QStyle>

#include <cmath>

namespace tallyburn {

namespace {

// Letters with a cap height, a descender and a digit: a baseline off by a pixel shows.
QString sampleText()
{
    return QStringLiteral("Hg8Qy");
}

qreal devicePixelRatio(const QStyleOptionViewItem& option)
{
    return option.widget ? option.widget->devicePixelRatioF() : qApp->devicePixelRatio();
}

} // namespace

SpotGridDelegate::SpotGridDelegate(const SpotGridProxy& proxy, QObject* parent)
    : QStyledItemDelegate(parent), m_proxy(proxy)
{
}

// Word wrap is on by default in a QTableView, and a view that leaves it on gets its cells drawn by
// the style; the short route needs it switched off.
bool SpotGridDelegate::isPlain(const QStyleOptionViewItem& option)
{
    // Only what the common style draws the same way everywhere: no selection or focus to
    // show, no hover that some styles light up, left-to-right text on one line.
    constexpr QStyle::State special =
        QStyle::State_Selected | QStyle::State_HasFocus | QStyle::State_MouseOver;
    return !(option.state & special) && option.direction == Qt::LeftToRight
           && option.displayAlignment == (Qt::AlignLeft | Qt::AlignVCenter)
           && !(option.features & QStyleOptionViewItem::WrapText);
}

const SpotGridDelegate::Placement& SpotGridDelegate::placementFor(const QStyleOptionViewItem& option,
                                                                  const QStyle* style) const
{
    const QFont& font = m_proxy.rowFont();
    const int height = option.rect.height();
    // Spares building the key and looking it up for every cell. The font compared is the proxy's
    // row font, not the one in the option.
    if (m_last && height == m_lastHeight && style == m_lastStyle && devicePixelRatio(option) == m_lastDensity
        && font == m_lastFont)
        return *m_last;
    const qreal density = devicePixelRatio(option);
    const QString key = font.key() + u'/' + QString::number(height) + u'/' + QString::number(density) + u'/'
                        + QString::number(quintptr(style), 16);
    auto known = m_placements.find(key);
    // A failed search is stored too, with its negative baseline, so it is not repeated at each
    // repaint.
    if (known == m_placements.end())
        known = m_placements.insert(key, learnPlacement(option, style));
    // Points into the hash, where an insertion can move the values. The insert above is the only
    // one, and the pointer is renewed right after it.
    m_last = &*known;
    m_lastFont = font;
    m_lastHeight = height;
    m_lastStyle = style;
    m_lastDensity = density;
    return *m_last;
}

SpotGridDelegate::Placement SpotGridDelegate::learnPlacement(const QStyleOptionViewItem& option,
                                                             const QStyle* style) const
{
    const QFont& font = m_proxy.rowFont();
    Placement placement;
    // The item view text margin of the common style.
    placement.margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, option.widget) + 1;
    placement.ascent = QFontMetricsF(font).ascent();
    const int height = option.rect.height();
    const QSize size(2 * placement.margin + QFontMetrics(font).horizontalAdvance(sampleText()) + 8, height);
    // Drawn at the screen's pixel density: on a dense screen the style may put the text on
    // a half pixel.
    const qreal density = devicePixelRatio(option);
    const auto blankImage = [size, density] {
        QImage image(size * density, QImage::Format_RGB32);
        image.setDevicePixelRatio(density);
        image.fill(Qt::white);
        return image;
    };
    QImage byStyle = blankImage();
    {
        QStyleOptionViewItem sample = option;
        sample.rect = QRect(QPoint(0, 0), size);
        sample.text = sampleText();
        sample.font = font;
        sample.features |= QStyleOptionViewItem::HasDisplay;
        // Black on white without the row's own colours, to match the trial drawings below pixel by
        // pixel.
        sample.palette.setBrush(QPalette::Text, QBrush(Qt::black));
        sample.backgroundBrush = QBrush();
        QPainter painter(&byStyle);
        style->drawControl(QStyle::CE_ItemViewItem, &sample, &painter, option.widget);
    }
    QStaticText glyphs(sampleText());
    glyphs.setTextFormat(Qt::PlainText);
    glyphs.prepare(QTransform(), font);
    const int steps = int(std::ceil(height * density));
    // Moves down one device pixel at a time: a height of 20 at density 1.5 gives 31 positions, 2/3
    // of a logical pixel apart. drawStaticText takes the top of the text, so the ascent is
    // subtracted from the baseline tried. The first exact match wins; without one the baseline
    // stays -1.
    for (int step = 0; step <= steps; ++step) {
        const qreal baseline = step / density;
        QImage ours = blankImage();
        QPainter painter(&ours);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawStaticText(QPointF(placement.margin, baseline - placement.ascent), glyphs);
        painter.end();
        if (ours == byStyle) {
            placement.baseline = baseline;
            break;
        }
    }
    return placement;
}

void SpotGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const
{
    const SpotGridProxy::RowLook* look = isPlain(option) ? m_proxy.lookOf(index.row()) : nullptr;
    const QStyle* style = option.widget ? option.widget->style() : QApplication::style();
    const Placement* placement = look ? &placementFor(option, style) : nullptr;
    if (!placement || placement->baseline < 0 || index.column() < 0 || index.column() >= SpotFieldCount) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // Filled before the test for empty text, so an empty cell of a marked row carries the mark
    // too.
    if (look->marked)
        painter->fillRect(option.rect, SpotGridProxy::kMarkColor);
    const auto column = size_t(index.column());
    const QString& text = look->texts[column];
    if (text.isEmpty())
        return;
    // With a margin of 3, a cell 60 wide leaves 54: a text 54 wide is drawn from its layout, one
    // 55 wide is elided.
    const QRect textRect = option.rect.adjusted(placement->margin, 0, -placement->margin, 0);
    const QFont& font = m_proxy.rowFont();
    QStaticText& glyphs = look->glyphs[column];
    // Empty means not laid out yet. A filled layout is not compared with the text, so a change of
    // the text must come with a fresh layout in the row look.
    if (glyphs.text().isEmpty()) {
        glyphs.setTextFormat(Qt::PlainText);
        glyphs.setText(text);
        glyphs.prepare(QTransform(), font);
    }
    // The view sets its own pen and font for whatever it draws next, as the style's
    // drawing does for each cell: neither is put back here.
    painter->setFont(font);
    painter->setPen(look->color);
    const QPointF topLeft(textRect.left(), option.rect.top() + placement->baseline - placement->ascent);
    if (glyphs.size().width() <= textRect.width()) {
        painter->drawStaticText(topLeft, glyphs);
        return;
    }
    const QString shown = QFontMetrics(font).elidedText(text, option.textElideMode, textRect.width());
    // Put back afterwards, as the clip would otherwise cut off the cells drawn next.
    painter->save();
    painter->setClipRect(option.rect);
    // drawText takes the baseline where drawStaticText takes the top: for a cell at 100 with
    // baseline 15 and ascent 12, a layout starts at 103 and this text stands on 115.
    painter->drawText(topLeft + QPointF(0, placement->ascent), shown);
    painter->restore();
}

} // namespace tallyburn
