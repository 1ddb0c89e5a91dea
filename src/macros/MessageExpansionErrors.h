#pragma once

#include "macros/ExpansionErrors.h"

namespace tallyburn {

class ErrorLog;
class UserMessages;

// The expansion errors of a run without windows: each goes to the operator through
// UserMessages (standard error when headless) and, as a record of what was not sent, to the
// error log.
class MessageExpansionErrors final : public ExpansionErrors {
public:
    MessageExpansionErrors(UserMessages& messages, ErrorLog* errorLog);

    void macroError(int macroNumber, const QString& error) override;
    void parameterError(const QString& parameter, const QString& message) override;

private:
    void report(const QString& text);

    UserMessages& m_messages;
    ErrorLog* m_errorLog;
};

} // namespace tallyburn
