/*
 * Creates the labelled boxes and buttons that the configuration tabs are built from, giving each
 * its object name and tooltip. The specialised helpers go through the plain ones: a numeric box
 * starts as a line edit, a Help button as an ordinary button. Numeric boxes share one digit
 * validator, and those that discard Backspace also pass their key presses through this tab's event
 * filter.
 */
#include "config/ui/ConfigurationTab.h"

#include "common/DesktopShell.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStyle>

namespace tallyburn {

// The pattern accepts the empty string too, so a numeric box can be cleared and whoever reads it
// must handle empty text.
ConfigurationTab::ConfigurationTab(QWidget* parent)
    : QWidget(parent),
      m_digits(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this))
{
}

QLineEdit* ConfigurationTab::addLineEdit(const QString& name, const QString& text, const QString& explanation)
{
    auto* box = new QLineEdit(text, this);
    box->setObjectName(name);
    box->setToolTip(explanation);
    return box;
}

QLineEdit* ConfigurationTab::addNumericEdit(const QString& name, const QString& text,
                                            const QString& explanation, Backspace backspace)
{
    QLineEdit* box = addLineEdit(name, text, explanation);
    box->setValidator(m_digits);
    // A number of a few digits in a box as wide as the window reads as a text field.
    box->setMaximumWidth(box->fontMetrics().horizontalAdvance(QString(kNumberDigits, u'0'))
                         + box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) * 2 + 12);
    if (backspace == Backspace::Discarded)
        box->installEventFilter(this);
    return box;
}

// Returning true swallows the key press before the box sees it. Delete and the other keys take the
// normal route.
bool ConfigurationTab::eventFilter(QObject* watched, QEvent* event)
{
    // Only the boxes that discard Backspace have this filter.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Backspace)
        return true;
    return QWidget::eventFilter(watched, event);
}

QPushButton* ConfigurationTab::addButton(const QString& name, const QString& caption,
                                         const QString& explanation)
{
    auto* button = new QPushButton(caption, this);
    button->setObjectName(name);
    button->setToolTip(explanation);
    return button;
}

QPushButton* ConfigurationTab::addHelpButton(const QString& name, DesktopShell& desktop, const QString& page)
{
    QPushButton* help = addButton(name, QStringLiteral("Help"), QStringLiteral("display online help"));
    // The page name is copied into the connection but the shell is held by reference, so it must
    // outlive the button.
    connect(help, &QPushButton::clicked, this, [&desktop, page] { desktop.invokeHelp(page); });
    return help;
}

} // namespace tallyburn
