/*
 * Answers the panes' requests for a save or open file name with a modal Qt dialog. Both overrides
 * hand their arguments to one helper and differ only in the accept mode, which also decides
 * whether the chosen file has to exist already.
 */
#include "cluster/ui/DialogFileChooser.h"

#include <QFileDialog>

namespace tallyburn {

namespace {

QString run(QWidget* parent, QFileDialog::AcceptMode mode, const QString& title, const QString& folder,
            const QString& filter, const QString& defaultSuffix)
{
    QFileDialog dialog(parent, title, folder, filter);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    // The dialog wants the suffix without its point.
    QString suffix = defaultSuffix;
    // ".txt" becomes "txt"; a suffix that comes without a point stays as it is.
    if (suffix.startsWith(u'.'))
        suffix.remove(0, 1);
    dialog.setDefaultSuffix(suffix);
    // Cancelling and an accepted dialog without a selection both give an empty string, so callers
    // have one case to test.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

} // namespace

QString DialogFileChooser::saveFileName(QWidget* parent, const QString& title, const QString& folder,
                                        const QString& filter, const QString& defaultSuffix)
{
    return run(parent, QFileDialog::AcceptSave, title, folder, filter, defaultSuffix);
}

QString DialogFileChooser::openFileName(QWidget* parent, const QString& title, const QString& folder,
                                        const QString& filter, const QString& defaultSuffix)
{
    return run(parent, QFileDialog::AcceptOpen, title, folder, filter, defaultSuffix);
}

} // namespace tallyburn
