#pragma once

#include "config/FirstRunPrompts.h"

class QWidget;

namespace tallyburn {

// The first-run questions of the GUI: the modal welcome dialogs, one after the other as the
// session asks. Nothing else is shown until they are answered.
class FirstRunDialogs final : public FirstRunPrompts {
public:
    explicit FirstRunDialogs(QWidget* parent = nullptr) : m_parent(parent) {}

    std::optional<QString> captureCallsign() override;
    int captureOrigin() override;

private:
    QWidget* m_parent;
};

} // namespace tallyburn
