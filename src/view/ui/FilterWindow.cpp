#include "view/ui/FilterWindow.h"

#include "view/FilterState.h"
#include "view/ui/ControlArray.h"
#include "view/ui/WindowPositionStore.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tallyburn {

FilterWindow::FilterWindow(FilterKind kind, FilterState& state, SettingsStore& settings,
                           const QString& windowName, Qt::WindowFlags flags, QWidget* parent)
    : QWidget(parent, flags), m_set(filterBoxSet(kind)), m_state(state), m_settings(settings),
      m_windowName(windowName)
{
    setObjectName(windowName);
    setWindowTitle(m_set.windowTitle);
    buildControls();
    WindowPositionStore::restore(*this, m_settings, /*resizable=*/false);
}

void FilterWindow::buildControls()
{
    auto* boxes = new QGridLayout;
    boxes->setHorizontalSpacing(10);
    m_boxes.assign(static_cast<size_t>(m_set.boxCount()), nullptr);
    int column = 0;
    for (int index : m_set.layoutOrder) {
        auto* box = new QCheckBox(this);
        controlarray::name(*box, m_set.boxName, index);
        box->setToolTip(m_set.explanations.value(index));
        box->setChecked(m_state.isChecked(m_set.kind, index));
        auto* label = new QLabel(m_set.labels.value(index), this);
        controlarray::name(*label, m_set.labelName, index);
        boxes->addWidget(box, 0, column, Qt::AlignHCenter);
        boxes->addWidget(label, 1, column, Qt::AlignHCenter);
        connect(box, &QCheckBox::toggled, this,
                [this, index](bool checked) { onBoxToggled(index, checked); });
        m_boxes[static_cast<size_t>(index)] = box;
        ++column;
    }

    auto* buttons = new QHBoxLayout;
    for (int i = 0; i < static_cast<int>(m_set.buttons.size()); ++i) {
        const FilterGroupButton& group = m_set.buttons[static_cast<size_t>(i)];
        auto* button = new QPushButton(group.caption, this);
        button->setObjectName(group.objectName);
        button->setToolTip(group.explanation);
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, [this, i] { onGroupButton(i); });
        buttons->addWidget(button);
        m_buttons.push_back(button);
    }

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(boxes);
    layout->addLayout(buttons);
    // A window without a sizing border keeps the size its controls need.
    if (!(windowFlags() & Qt::WindowMaximizeButtonHint))
        layout->setSizeConstraint(QLayout::SetFixedSize);
}

QCheckBox* FilterWindow::box(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_boxes.size()))
        return nullptr;
    return m_boxes[static_cast<size_t>(index)];
}

QPushButton* FilterWindow::groupButton(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_buttons.size()))
        return nullptr;
    return m_buttons[static_cast<size_t>(index)];
}

void FilterWindow::showBoxesOf(const FilterState& state)
{
    for (int index = 0; index < static_cast<int>(m_boxes.size()); ++index)
        m_boxes[static_cast<size_t>(index)]->setChecked(state.isChecked(m_set.kind, index));
}

void FilterWindow::onBoxToggled(int index, bool checked)
{
    m_state.setChecked(m_set.kind, index, checked);
    if (m_ignoreClicks)
        return;
    Q_EMIT applyRequested(m_set.kind);
    m_boxes[static_cast<size_t>(index)]->setFocus(Qt::MouseFocusReason);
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
        WindowPositionStore::save(*this, m_settings);
    m_unloading = true;
    close();
}

void FilterWindow::closeEvent(QCloseEvent* event)
{
    // From the title bar the window only hides; its place is kept for the next showing.
    if (!m_unloading && isVisible())
        WindowPositionStore::save(*this, m_settings);
    hide();
    event->accept();
}

} // namespace tallyburn
