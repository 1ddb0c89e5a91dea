#pragma once

#include <QString>

namespace tallyburn {

// Where the expansion reports the errors an operator must read. The GUI shows each as a
// modal message box titled "Tallyburn" with an OK button; expansion waits for it to close.
class ExpansionErrors {
public:
    virtual ~ExpansionErrors() = default;
    // macroNumber 1..16; the text to show is macroErrorText(macroNumber, error).
    virtual void macroError(int macroNumber, const QString& error) = 0;
    // The text to show is parameterErrorText(parameter, message).
    virtual void parameterError(const QString& parameter, const QString& message) = 0;

    // The number takes the place of a sign, so two blanks precede it: "Error in macro  3: ...".
    static QString macroErrorText(int macroNumber, const QString& error)
    {
        const QString number = macroNumber < 0 ? QString::number(macroNumber)
                                               : QStringLiteral(" ") + QString::number(macroNumber);
        return QStringLiteral("Error in macro ") + number + QStringLiteral(": ") + error;
    }
    static QString parameterErrorText(const QString& parameter, const QString& message)
    {
        return QStringLiteral("Error in source parameter ") + parameter + QStringLiteral(": ") + message;
    }
};

} // namespace tallyburn
