#pragma once

#include <QObject>

#include <functional>

namespace tallyburn {

// The switch of the control explanations. While it is off no window of the program shows a
// tool tip: one filter on the application sees every tool tip request before the widget it
// is for, and drops it. The texts stay on the widgets as their code set them, so nothing
// needs to be stored, given back or kept in step with windows made later.
//
// It installs itself on the application for as long as it lives. `shown` is asked at every
// request, so the switch is wherever the program keeps it (the "Display"/"ShowTooltips"
// parameter, which the configuration window's box changes).
class ExplanationFilter : public QObject {
    Q_OBJECT
public:
    explicit ExplanationFilter(std::function<bool()> shown, QObject* parent = nullptr);

    bool explanationsShown() const { return m_shown(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<bool()> m_shown;
};

} // namespace tallyburn
