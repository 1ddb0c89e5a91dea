#include "view/MainCaption.h"

namespace tallyburn {

QString MainCaption::text(const QLocale& locale) const
{
    QString caption = QStringLiteral("Tallyburn ") + version + QStringLiteral(" @ ")
                      + locale.toString(utcNow.toUTC(), QStringLiteral("dd-MMM-yyyy HH:mm"))
                      + QStringLiteral(" Z") + linkSuffix;
    // The error note outranks the log name: an operator who sees errors must learn where
    // they are, even while awards are being checked.
    if (errorsLogged)
        caption += QStringLiteral(" - ") + QStringLiteral("see error log in ") + errorLogPathname;
    else if (logOpen)
        caption += QStringLiteral(" (log: ") + logSimpleName + u')';
    else
        caption += QStringLiteral(" (no award checking)");
    return caption;
}

QString MainCaption::linkSuffixFor(const QString& codes)
{
    return codes.isEmpty() ? QString() : QStringLiteral(" [") + codes + u']';
}

} // namespace tallyburn
