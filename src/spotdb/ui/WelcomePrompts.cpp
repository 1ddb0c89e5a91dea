/*
 * Asks for the callsign and the location in modal dialogs and returns them as trimmed upper-case
 * text and as a number from 1 to 8.
 */
#include "spotdb/ui/WelcomePrompts.h"

#include <QInputDialog>
#include <QStringList>

namespace tallyburn {

std::optional<QString> WelcomePrompts::captureCallsign()
{
    // A callsign must be given: asking again until one is typed, as the program is of no use
    // without it.
    for (;;) {
        bool ok = false;
        const QString text = QInputDialog::getText(nullptr, QStringLiteral("Welcome to Tallyburn!"),
                                                   QStringLiteral("Please enter your callsign:"),
                                                   QLineEdit::Normal, QString(), &ok);
        // Only cancelling ends the loop without an answer; confirming a blank text asks again.
        if (!ok)
            return std::nullopt;
        if (!text.trimmed().isEmpty())
            return text.trimmed().toUpper();
    }
}

int WelcomePrompts::captureOrigin()
{
    const QStringList areas{QStringLiteral("NA-E"), QStringLiteral("NA-M"), QStringLiteral("NA-W"),
                            QStringLiteral("SA"),   QStringLiteral("EU"),   QStringLiteral("AF"),
                            QStringLiteral("AS"),   QStringLiteral("OC")};
    bool ok = false;
    const QString choice = QInputDialog::getItem(nullptr, QStringLiteral("Welcome to Tallyburn!"),
                                                 QStringLiteral("Designate your location:"), areas, 0, false, &ok);
    // The shift by one keeps 0 free for a cancelled dialog: "NA-E" gives 1, "EU" 5 and "OC" 8.
    // Reordering the list would therefore change the meaning of the numbers returned.
    return ok ? int(areas.indexOf(choice)) + 1 : 0;
}

} // namespace tallyburn
