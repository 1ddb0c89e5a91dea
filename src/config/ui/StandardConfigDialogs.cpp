/*
 * Runs each dialog modally and returns once the user has answered. A cancelled dialog comes back
 * as an empty string, nullopt or false, so a caller must take these as no choice made.
 */
#include "config/ui/StandardConfigDialogs.h"

#include <QFileDialog>
#include <QFontDialog>
#include <QMessageBox>

namespace tallyburn {

QString StandardConfigDialogs::chooseSpotDatabase(QWidget* parent, const QString& folder)
{
    QFileDialog dialog(parent, QStringLiteral("Spot database"), folder,
                       QStringLiteral("Spot database (*.db)"));
    // A name typed without an extension gets this one: "spots" becomes "spots.db".
    dialog.setDefaultSuffix(QStringLiteral("db"));
    // A name that does not exist yet is allowed: the Open button then creates it.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

QString StandardConfigDialogs::chooseProgram(QWidget* parent, const QString& folder)
{
    // Programs here carry no extension, so the list shows executable files rather than a
    // name pattern.
    QFileDialog dialog(parent, QStringLiteral("Help browser"), folder);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setFilter(QDir::AllDirs | QDir::Files | QDir::Executable | QDir::NoDotAndDotDot);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

std::optional<QFont> StandardConfigDialogs::chooseFont(QWidget* parent, const QFont& initial)
{
    // Needed because getFont returns the initial font when the user cancels, which by itself would
    // look like a choice.
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, initial, parent, QStringLiteral("Font"));
    if (!ok)
        return std::nullopt;
    return font;
}

bool StandardConfigDialogs::confirm(QWidget* parent, const QString& question)
{
    // No is the default button and also what Escape answers, so a hasty Enter or a closed box does
    // not confirm.
    return QMessageBox::question(parent, QStringLiteral("Tallyburn"), question,
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
           == QMessageBox::Yes;
}

} // namespace tallyburn
