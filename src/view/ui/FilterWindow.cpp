#include "view/ui/FilterWindow.h"

#include "view/FilterState.h"
#include "view/ui/WindowPositionStore.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tallyburn {

namespace {

QString objectNameOf(FilterKind kind)
{
    switch (kind) {
    case FilterKind::Band:
        return QStringLiteral("bandFilterWindow");
    case FilterKind::Mode:
        return QStringLiteral("modeFilterWindow");
    case FilterKind::Origin:
        break;
    }
    return QStringLiteral("originFilterWindow");
}

// The names the windows' places have always been saved under ("BandFilterUILeft", ...),
// whatever the class and its objects are called.
QString settingsNameOf(FilterKind kind)
{
    switch (kind) {
    case FilterKind::Band:
        return QStringLiteral("BandFilterUI");
    case FilterKind::Mode:
        return QStringLiteral("ModeFilterUI");
    case FilterKind::Origin:
        break;
    }
    return QStringLiteral("OriginFilterUI");
}

// Never placed before: one step apart each, over the main window's grid, so that the three
// do not hide one another.
QPoint defaultPlaceOf(FilterKind kind)
{
    const int step = 40 * static_cast<int>(kind);
    return QPoint(80 + step, 140 + step);
}

Qt::WindowFlags windowFlagsOf(FilterKind kind)
{
    if (kind == FilterKind::Mode)
        return Qt::Window;
    // A fixed border: a title, a system menu, minimise and close, but no maximise.
    return Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
           | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint;
}

} // namespace

FilterWindow::FilterWindow(FilterKind kind, FilterState& state, SettingsStore& settings, QWidget* parent)
    : QWidget(parent, windowFlagsOf(kind)), m_set(filterBoxSet(kind)), m_state(state), m_settings(settings),
      m_settingsName(settingsNameOf(kind)), m_boxes(new QButtonGroup(this)), m_buttons(new QButtonGroup(this))
{
    setObjectName(objectNameOf(kind));
    setWindowTitle(m_set.windowTitle);
    buildControls();
    WindowPositionStore::restore(*this, m_settingsName, m_settings, defaultPlaceOf(kind),
                                 /*resizable=*/false);
}

void FilterWindow::buildControls()
{
    auto* boxes = new QGridLayout;
    boxes->setHorizontalSpacing(10);
    // Boxes, not options: any number of them may be checked.
    m_boxes->setExclusive(false);
    int column = 0;
    for (int index : m_set.layoutOrder) {
        auto* box = new QCheckBox(this);
        box->setObjectName(m_set.boxName);
        box->setToolTip(m_set.explanations.value(index));
        box->setChecked(m_state.isChecked(m_set.kind, index));
        auto* label = new QLabel(m_set.labels.value(index), this);
        label->setObjectName(m_set.labelName);
        label->setBuddy(box);
        boxes->addWidget(box, 0, column, Qt::AlignHCenter);
        boxes->addWidget(label, 1, column, Qt::AlignHCenter);
        m_boxes->addButton(box, index);
        ++column;
    }
    connect(m_boxes, &QButtonGroup::idToggled, this, &FilterWindow::onBoxToggled);

    auto* buttons = new QHBoxLayout;
    for (int i = 0; i < static_cast<int>(m_set.buttons.size()); ++i) {
        const FilterGroupButton& group = m_set.buttons[static_cast<size_t>(i)];
        auto* button = new QPushButton(group.caption, this);
        button->setObjectName(group.objectName);
        button->setToolTip(group.explanation);
        button->setAutoDefault(false);
        buttons->addWidget(button);
        m_buttons->addButton(button, i);
    }
    connect(m_buttons, &QButtonGroup::idClicked, this, &FilterWindow::onGroupButton);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(boxes);
    layout->addLayout(buttons);
    // A window without a sizing border keeps the size its controls need.
    if (!(windowFlags() & Qt::WindowMaximizeButtonHint))
        layout->setSizeConstraint(QLayout::SetFixedSize);
}

QCheckBox* FilterWindow::box(int index) const
{
    return qobject_cast<QCheckBox*>(m_boxes->button(index));
}

QLabel* FilterWindow::label(int index) const
{
    const QCheckBox* named = box(index);
    const auto labels = findChildren<QLabel*>(m_set.labelName);
    for (QLabel* candidate : labels)
        if (named && candidate->buddy() == named)
            return candidate;
    return nullptr;
}

QPushButton* FilterWindow::groupButton(int index) const
{
    return qobject_cast<QPushButton*>(m_buttons->button(index));
}

void FilterWindow::showBoxesOf(const FilterState& state)
{
    for (int index = 0; index < m_set.boxCount(); ++index)
        box(index)->setChecked(state.isChecked(m_set.kind, index));
}

void FilterWindow::onBoxToggled(int index, bool checked)
{
    m_state.setChecked(m_set.kind, index, checked);
    if (m_ignoreClicks)
        return;
    Q_EMIT applyRequested(m_set.kind);
    box(index)->setFocus(Qt::MouseFocusReason);
}

void FilterWindow::onGroupButton(int index)
{
    m_ignoreClicks = true;
    m_state.pressGroupButton(m_set.kind, index);
    showBoxesOf(m_state);
    activateWindow();
    setFocus(Qt::OtherFocusReason);
    // The boxes changed under the ignore flag: one application of the filter for all of them.
    Q_EMIT applyRequested(m_set.kind);
    m_ignoreClicks = false;
}

void FilterWindow::unload()
{
    if (isVisible())
        WindowPositionStore::save(*this, m_settingsName, m_settings);
    m_unloading = true;
    close();
}

void FilterWindow::closeEvent(QCloseEvent* event)
{
    // From the title bar the window only hides; its place is kept for the next showing.
    if (!m_unloading && isVisible())
        WindowPositionStore::save(*this, m_settingsName, m_settings);
    hide();
    event->accept();
}

} // namespace tallyburn
