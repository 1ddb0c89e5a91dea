#include "view/ui/SpotGridDelegate.h"

#include "view/ui/SpotGridProxy.h"

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QStaticText>
#include <QStyle>

namespace tallyburn {

namespace {

// Letters with a cap height, a descender and a digit: a baseline off by a pixel shows.
QString sampleText()
{
    return QStringLiteral("Hg8Qy");
}

} // namespace

SpotGridDelegate::SpotGridDelegate(const SpotGridProxy& proxy, QObject* parent)
    : QStyledItemDelegate(parent), m_proxy(proxy)
{
}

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

int SpotGridDelegate::baselineFor(const QStyleOptionViewItem& option, const QStyle* style, int margin) const
{
    const QFont& font = m_proxy.rowFont();
    const int height = option.rect.height();
    const QString key =
        font.key() + u'/' + QString::number(height) + u'/' + QString::number(quintptr(style), 16);
    const auto known = m_baselines.constFind(key);
    if (known != m_baselines.constEnd())
        return *known;

    const QFontMetrics metrics(font);
    const QSize size(2 * margin + metrics.horizontalAdvance(sampleText()) + 8, height);
    QImage byStyle(size, QImage::Format_RGB32);
    byStyle.fill(Qt::white);
    {
        QStyleOptionViewItem sample = option;
        sample.rect = QRect(QPoint(0, 0), size);
        sample.text = sampleText();
        sample.font = font;
        sample.features |= QStyleOptionViewItem::HasDisplay;
        sample.palette.setBrush(QPalette::Text, QBrush(Qt::black));
        sample.backgroundBrush = QBrush();
        QPainter painter(&byStyle);
        style->drawControl(QStyle::CE_ItemViewItem, &sample, &painter, option.widget);
    }
    QStaticText glyphs(sampleText());
    glyphs.setTextFormat(Qt::PlainText);
    glyphs.prepare(QTransform(), font);
    int found = -1;
    for (int baseline = 0; baseline <= height && found < 0; ++baseline) {
        QImage ours(size, QImage::Format_RGB32);
        ours.fill(Qt::white);
        QPainter painter(&ours);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawStaticText(QPointF(margin, baseline - QFontMetricsF(font).ascent()), glyphs);
        painter.end();
        if (ours == byStyle)
            found = baseline;
    }
    m_baselines.insert(key, found);
    return found;
}

void SpotGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const
{
    const SpotGridProxy::RowLook* look = isPlain(option) ? m_proxy.lookOf(index.row()) : nullptr;
    const QWidget* widget = option.widget;
    const QStyle* style = widget ? widget->style() : QApplication::style();
    // The item view text margin of the common style.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const int baseline = look ? baselineFor(option, style, margin) : -1;
    if (baseline < 0 || index.column() < 0 || index.column() >= SpotFieldCount) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    if (look->marked)
        painter->fillRect(option.rect, SpotGridProxy::kMarkColor);
    const auto column = size_t(index.column());
    const QString& text = look->texts[column];
    if (text.isEmpty())
        return;
    const QRect textRect = option.rect.adjusted(margin, 0, -margin, 0);
    const QFont& font = m_proxy.rowFont();
    QStaticText& glyphs = look->glyphs[column];
    if (glyphs.text().isEmpty()) {
        glyphs.setTextFormat(Qt::PlainText);
        glyphs.setText(text);
        glyphs.prepare(QTransform(), font);
    }
    painter->save();
    painter->setFont(font);
    painter->setPen(look->color);
    const qreal ascent = QFontMetricsF(font).ascent();
    const QPointF topLeft(textRect.left(), option.rect.top() + baseline - ascent);
    if (glyphs.size().width() <= textRect.width()) {
        painter->drawStaticText(topLeft, glyphs);
    } else {
        const QString shown = QFontMetrics(font).elidedText(text, option.textElideMode, textRect.width());
        painter->setClipRect(option.rect);
        painter->drawText(topLeft + QPointF(0, ascent), shown);
    }
    painter->restore();
}

} // namespace tallyburn
