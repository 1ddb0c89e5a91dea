#pragma once

#include "macros/ExpansionErrors.h"

#include <QStringList>

#include <functional>

namespace tallyburn::test {

// Keeps the text of every expansion error the operator would have been shown, in order.
class CollectedExpansionErrors final : public ExpansionErrors {
public:
    QStringList texts;
    // Runs while the "message box" is up, as the operator's clicks would.
    std::function<void()> onError;
    void macroError(int macroNumber, const QString& error) override
    {
        texts << macroErrorText(macroNumber, error);
        if (onError)
            onError();
    }
    void parameterError(const QString& parameter, const QString& message) override
    {
        texts << parameterErrorText(parameter, message);
        if (onError)
            onError();
    }
};

} // namespace tallyburn::test
