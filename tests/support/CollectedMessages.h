#pragma once

#include "common/UserMessages.h"

#include <QStringList>

#include <functional>

namespace tallyburn::test {

// Keeps every message the operator would have been shown, in order.
class CollectedMessages final : public UserMessages {
public:
    QStringList texts;
    // Runs while the "message box" is up, as the operator's click would.
    std::function<void()> onMessage;
    void showMessage(const QString& text) override
    {
        texts << text;
        if (onMessage)
            onMessage();
    }
};

} // namespace tallyburn::test
