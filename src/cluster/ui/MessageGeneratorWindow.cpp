/*
 * Lets the operator type lines and pass them to a cluster parser as received text. The edit boxes
 * hold the current wording, and m_texts catches up when a row is sent or the texts are saved, so
 * both paths copy from the boxes first. The callback given to m_texts leads to processIncoming().
 */
#include "cluster/ui/MessageGeneratorWindow.h"

#include "cluster/parsing/ClusterIncoming.h"
#include "common/ui/WindowFrame.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>

namespace tallyburn {

// The callback keeps a reference to slotZero, which therefore has to outlive this window.
MessageGeneratorWindow::MessageGeneratorWindow(SettingsStore& store, ClusterIncoming& slotZero,
                                               QWidget* parent)
    : QWidget(parent, Qt::Window),
      m_texts(store, [&slotZero](const QString& text) { slotZero.processIncoming(text); })
{
    setObjectName(QStringLiteral("messageGeneratorWindow"));
    setWindowTitle(QStringLiteral("Message Generator"));
    // Only the main window ends the program when it closes.
    setAttribute(Qt::WA_QuitOnClose, false);
    // Loading comes before the loop, which fills the boxes from m_texts.
    m_texts.load();
    auto* layout = new QGridLayout(this);
    for (int row = 0; row < MessageGeneratorTexts::kRows; ++row) {
        auto* box = new QLineEdit(m_texts.text(row), this);
        box->setObjectName(QStringLiteral("messageEdit%1").arg(row));
        box->setMinimumWidth(box->fontMetrics().horizontalAdvance(QLatin1Char('M')) * 50);
        auto* send = new QPushButton(QStringLiteral("Send"), this);
        send->setObjectName(QStringLiteral("sendButton%1").arg(row));
        layout->addWidget(box, row, 0);
        layout->addWidget(send, row, 1);
        m_boxes[size_t(row)] = box;
        // The row is captured by value because the loop counter is gone when a click arrives. The
        // explicit this-> is needed since the local button hides the method of the same name.
        connect(send, &QPushButton::clicked, this, [this, row] { this->send(row); });
        connect(box, &QLineEdit::returnPressed, this, [this, row] { this->send(row); });
    }
}

void MessageGeneratorWindow::present()
{
    // Its place is not kept between runs: at its first showing it goes where the whole
    // window is on the screen, rather than wherever the window manager finds room.
    if (!m_placed) {
        // Later calls skip this and leave the window where the operator has moved it.
        WindowFrame::placeAt(*this, QPoint(40, 40));
        m_placed = true;
    }
    show();
    raise();
    activateWindow();
}

void MessageGeneratorWindow::send(int row)
{
    // The method is public, so a row outside the table is ignored here instead of indexing past
    // the boxes.
    if (row < 0 || row >= MessageGeneratorTexts::kRows)
        return;
    m_texts.setText(row, m_boxes[size_t(row)]->text());
    m_texts.send(row);
}

void MessageGeneratorWindow::saveTexts()
{
    for (int row = 0; row < MessageGeneratorTexts::kRows; ++row)
        m_texts.setText(row, m_boxes[size_t(row)]->text());
    m_texts.save();
}

void MessageGeneratorWindow::closeEvent(QCloseEvent* event)
{
    // The texts are saved before closed() goes out, so a receiver of the signal finds them stored.
    saveTexts();
    QWidget::closeEvent(event);
    Q_EMIT closed();
}

} // namespace tallyburn
