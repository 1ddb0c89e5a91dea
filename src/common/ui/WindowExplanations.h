#pragma once

#include "common/ExplanationTarget.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <QList>

namespace tallyburn {

class TooltipStore;

// One window under the explanation switch, for as long as this object lives: its controls
// are its named descendants within the window itself (Qt's own inner widgets, named "qt_...",
// are not controls, nor are the widgets of windows it owns), in the order of the widget
// tree, and their explanations are their tool tips.
class WindowExplanations final : public ExplanationTarget {
public:
    WindowExplanations(TooltipStore& store, const QString& listName, QWidget& window);
    ~WindowExplanations() override;
    WindowExplanations(const WindowExplanations&) = delete;
    WindowExplanations& operator=(const WindowExplanations&) = delete;

    int controlCount() const override;
    QString explanation(int control) const override;
    void setExplanation(int control, const QString& text) override;

private:
    QList<QWidget*> controls() const;

    TooltipStore& m_store;
    QPointer<QWidget> m_window;
};

} // namespace tallyburn
