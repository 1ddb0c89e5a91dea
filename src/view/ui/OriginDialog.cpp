/*
 * Asks for the operator's location and turns the pick into a number from 1 to 8. The constructor
 * registers the radio buttons in a group under their area numbers and ties the labels to them as
 * buddies; lookups, label clicks and OK all go through these links. The number is stored just
 * before the dialog is accepted, so callers read it after that.
 */
#include "view/ui/OriginDialog.h"

#include "common/ui/WindowFrame.h"

#include <QButtonGroup>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace tallyburn {

namespace {

// Indexed by area - 1, so area 4 is "SA". The order fixes the numbers that location() returns, and
// both arrays must keep it.
const char* const areaLabels[] = {"NA-E", "NA-M", "NA-W", "SA", "EU", "AF", "AS", "OC"};
const char* const areaExplanations[] = {"North American East",
                                        "North American Midwest",
                                        "North American West",
                                        "South America",
                                        "Europe",
                                        "Africa",
                                        "Asia",
                                        "Oceana"};

} // namespace

OriginDialog::OriginDialog(QWidget* parent)
    : QDialog(parent), m_options(new QButtonGroup(this)),
      m_okButton(new QPushButton(QStringLiteral("OK"), this))
{
    setObjectName(QStringLiteral("originDialog"));
    setWindowTitle(QStringLiteral("Welcome to Tallyburn!"));
    setModal(true);

    auto* prompt = new QLabel(QStringLiteral("Designate your location:"), this);
    prompt->setObjectName(QStringLiteral("promptLabel"));
    auto* options = new QGridLayout;
    for (int area = 0; area <= 8; ++area) {
        auto* option = new QRadioButton(this);
        option->setObjectName(QStringLiteral("areaRadio"));
        m_options->addButton(option, area);
        if (area == 0) {
            // Selected and out of sight: the group then shows no choice at all.
            option->setChecked(true);
            option->hide();
            // The hidden option gets no label and no grid cell, so area 1 lands in column 0 and
            // area 8 in column 7.
            continue;
        }
        option->setToolTip(QString::fromLatin1(areaExplanations[area - 1]));
        auto* label = new QLabel(QString::fromLatin1(areaLabels[area - 1]), this);
        label->setObjectName(QStringLiteral("areaLabel"));
        label->setBuddy(option);
        // A click on the name picks its option, as the name is what the operator reads.
        label->installEventFilter(this);
        options->addWidget(option, 0, area - 1, Qt::AlignHCenter);
        options->addWidget(label, 1, area - 1, Qt::AlignHCenter);
    }
    m_okButton->setObjectName(QStringLiteral("okButton"));
    m_okButton->setToolTip(QStringLiteral("click after you've specified your location"));
    m_okButton->setDefault(true);
    connect(m_okButton, &QPushButton::clicked, this, &OriginDialog::onOk);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(prompt);
    layout->addLayout(options);
    layout->addWidget(m_okButton, 0, Qt::AlignHCenter);
    // The dialog now takes its size from the layout alone, so extra width has to come from a
    // child: with a title width of 300 and a left margin of 11, the prompt asks for at least 278.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // A size of its own would cut the title to "Welc... urn!".
    prompt->setMinimumWidth(WindowFrame::titleWidth(*this) - 2 * layout->contentsMargins().left());
}

QRadioButton* OriginDialog::option(int area) const
{
    return qobject_cast<QRadioButton*>(m_options->button(area));
}

// The labels share one object name, so the buddy tells them apart. Area 0 and unknown areas have
// no label and give null.
QLabel* OriginDialog::label(int area) const
{
    const QRadioButton* named = option(area);
    const auto labels = findChildren<QLabel*>(QStringLiteral("areaLabel"));
    for (QLabel* candidate : labels)
        if (named && candidate->buddy() == named)
            return candidate;
    return nullptr;
}

// A QLabel hands focus to its buddy on a shortcut but does nothing on a click. The event is only
// observed here and still goes on to the base class.
bool OriginDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        if (const auto* name = qobject_cast<QLabel*>(watched))
            if (auto* picked = qobject_cast<QRadioButton*>(name->buddy()))
                picked->setChecked(true);
    }
    return QDialog::eventFilter(watched, event);
}

void OriginDialog::onOk()
{
    // Option 0 is the hidden "none yet".
    const int area = m_options->checkedId();
    // An id of -1 would mean that nothing is checked; it is turned away along with the hidden 0.
    if (area <= 0)
        return;
    m_location = area;
    accept();
}

} // namespace tallyburn
