#include "view/ui/CallsignDialog.h"

#include "common/ui/WindowFrame.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tallyburn {

CallsignDialog::CallsignDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_callsignEdit(new QLineEdit(this)), m_okButton(new QPushButton(QStringLiteral("OK"), this))
{
    setObjectName(QStringLiteral("callsignDialog"));
    setWindowTitle(QStringLiteral("Welcome to Tallyburn!"));
    setModal(true);

    auto* prompt = new QLabel(QStringLiteral("Please enter your callsign:"), this);
    prompt->setObjectName(QStringLiteral("promptLabel"));
    prompt->setBuddy(m_callsignEdit);
    m_callsignEdit->setObjectName(QStringLiteral("callsignEdit"));
    m_callsignEdit->setToolTip(QStringLiteral("your callsign"));
    m_okButton->setObjectName(QStringLiteral("okButton"));
    m_okButton->setToolTip(QStringLiteral("click after you've entered your callsign"));
    m_okButton->setDefault(true);
    connect(m_okButton, &QPushButton::clicked, this, &CallsignDialog::onOk);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(prompt);
    layout->addWidget(m_callsignEdit);
    layout->addWidget(m_okButton, 0, Qt::AlignHCenter);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // A fixed size of its own would cut the title to "Welc... urn!".
    prompt->setMinimumWidth(WindowFrame::titleWidth(*this) - 2 * layout->contentsMargins().left());
}

void CallsignDialog::onOk()
{
    // Blanks alone are no callsign: the prompt stays, as for an empty box.
    const QString text = m_callsignEdit->text().trimmed();
    if (text.isEmpty())
        return;
    m_callsign = text.toUpper();
    accept();
}

// Escape would reject the dialog: a callsign must be given.
void CallsignDialog::reject() {}

// OK hides the dialog without a close event; any close event comes from outside.
void CallsignDialog::closeEvent(QCloseEvent* event)
{
    event->ignore();
}

} // namespace tallyburn
