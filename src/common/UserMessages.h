#pragma once

#include <QString>

#include <cstdio>

namespace tallyburn {

// Where the core sends what an operator must read: a message box in the GUI, standard error
// in a headless run. Titled with the product name and answered with OK by the GUI.
class UserMessages {
public:
    virtual ~UserMessages() = default;
    virtual void showMessage(const QString& text) = 0;
};

// Headless: every message is one line on standard error.
class StderrMessages final : public UserMessages {
public:
    void showMessage(const QString& text) override
    {
        std::fprintf(stderr, "Tallyburn: %s\n", qPrintable(text));
        std::fflush(stderr);
    }
};

} // namespace tallyburn
