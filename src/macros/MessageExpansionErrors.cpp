/*
 * Both error callbacks build their text and pass it to report, which shows it first and then logs
 * it.
 */
#include "macros/MessageExpansionErrors.h"

#include "common/ErrorLog.h"
#include "common/UserMessages.h"

namespace tallyburn {

MessageExpansionErrors::MessageExpansionErrors(UserMessages& messages, ErrorLog* errorLog)
    : m_messages(messages), m_errorLog(errorLog)
{
}

void MessageExpansionErrors::report(const QString& text)
{
    m_messages.showMessage(text);
    // The log may be null; the message is then shown but not recorded. Neither object is owned
    // here.
    if (m_errorLog)
        m_errorLog->logEvent(text);
}

void MessageExpansionErrors::macroError(int macroNumber, const QString& error)
{
    report(macroErrorText(macroNumber, error));
}

void MessageExpansionErrors::parameterError(const QString& parameter, const QString& message)
{
    report(parameterErrorText(parameter, message));
}

} // namespace tallyburn
