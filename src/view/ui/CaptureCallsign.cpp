#include "view/ui/CaptureCallsign.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tallyburn {

CaptureCallsign::CaptureCallsign(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_newCallsign(new QLineEdit(this)), m_ok(new QPushButton(QStringLiteral("OK"), this))
{
    setObjectName(QStringLiteral("CaptureCallsign"));
    setWindowTitle(QStringLiteral("Welcome to Tallyburn!"));
    setModal(true);

    auto* prompt = new QLabel(QStringLiteral("Please enter your callsign:"), this);
    prompt->setObjectName(QStringLiteral("Label1"));
    prompt->setBuddy(m_newCallsign);
    m_newCallsign->setObjectName(QStringLiteral("NewCallsign"));
    m_newCallsign->setToolTip(QStringLiteral("your callsign"));
    m_ok->setObjectName(QStringLiteral("OKCmd"));
    m_ok->setToolTip(QStringLiteral("click after you've entered your callsign"));
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &CaptureCallsign::onOk);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(prompt);
    layout->addWidget(m_newCallsign);
    layout->addWidget(m_ok, 0, Qt::AlignHCenter);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void CaptureCallsign::onOk()
{
    // Blanks alone are no callsign: the prompt stays, as for an empty box.
    const QString text = m_newCallsign->text().trimmed();
    if (text.isEmpty())
        return;
    m_callsign = text.toUpper();
    accept();
}

// Escape would reject the dialog: a callsign must be given.
void CaptureCallsign::reject() {}

// OK hides the dialog without a close event; any close event comes from outside.
void CaptureCallsign::closeEvent(QCloseEvent* event)
{
    event->ignore();
}

} // namespace tallyburn
