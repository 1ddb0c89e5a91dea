/*
 * Lays the transmit pane and its clear button side by side and sizes both from the keyboard font.
 * The pane takes the spare width and the button stays a square. The constructor sets no height, so
 * applyStyle() has to run before the row is one line high, and again when the font changes.
 */
#include "cluster/ui/KeyboardRow.h"

#include "cluster/panes/PaneStyle.h"
#include "cluster/ui/KeyboardPane.h"
#include "cluster/ui/PaneLook.h"
#include "common/ui/ColorConversion.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPushButton>

namespace tallyburn {

KeyboardRow::KeyboardRow(QWidget* parent) : QWidget(parent)
{
    m_pane = new KeyboardPane(this);
    m_pane->setObjectName(QStringLiteral("transmitPane"));
    m_pane->setToolTip(
        QStringLiteral("Enter information to be transmitted, then strike the Enter key to tranmit it"));

    m_clearButton = new QPushButton(QStringLiteral("X"), this);
    m_clearButton->setObjectName(QStringLiteral("clearTransmitPaneButton"));
    m_clearButton->setToolTip(QStringLiteral("click to  clear the transmit pane"));
    // A click leaves the focus in the pane, so the operator can type on at once.
    m_clearButton->setFocusPolicy(Qt::NoFocus);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(m_pane, 1);
    row->addWidget(m_clearButton);

    connect(m_clearButton, &QPushButton::clicked, this, [this] {
        m_pane->clear();
        Q_EMIT cleared();
    });
}

void KeyboardRow::applyStyle(const PaneStyle& style)
{
    // Starting from the pane's present palette keeps the colour roles that are not set here.
    QPalette keyboard = m_pane->palette();
    keyboard.setColor(QPalette::Base, toQColor(style.keyboardBackgroundColor));
    keyboard.setColor(QPalette::Text, toQColor(style.keyboardColor));
    m_pane->setPalette(keyboard);
    m_pane->setFont(fontFromSpec(style.keyboardFont));
    // One line of the transmit font with room for the frame.
    const int height = QFontMetrics(m_pane->font()).height() + 12;
    // A font 16 pixels high gives a pane of 28 pixels and a button of 28 by 28.
    m_pane->setFixedHeight(height);
    m_clearButton->setFixedSize(height, height);
}

} // namespace tallyburn
