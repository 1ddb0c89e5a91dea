#pragma once

#include "common/UserMessages.h"

class QWidget;

namespace tallyburn {

// The GUI's messages: a modal box titled with the product name and an OK button, over the
// window the operator is working in (the given parent when none is active).
class MessageBoxMessages final : public UserMessages {
public:
    explicit MessageBoxMessages(QWidget* parent = nullptr) : m_parent(parent) {}
    void setParent(QWidget* parent) { m_parent = parent; }
    void showMessage(const QString& text) override;

private:
    QWidget* m_parent;
};

} // namespace tallyburn
