#pragma once

#include "macros/MacroBank.h"
#include "macros/MacroFile.h"

#include <QObject>
#include <QString>

namespace tallyburn {

class ErrorLog;
class SettingsStore;

// The one writer of the sixteen macros (section "Macros", Title0..15 and Content0..15).
// Every change is saved at once and announced, so each window showing a bank relabels its
// buttons whoever made the change: typing in the macro window, its editor, or a loaded file.
class MacroStore : public QObject {
    Q_OBJECT
public:
    MacroStore(SettingsStore& store, ErrorLog& errorLog, QObject* parent = nullptr);

    QString title(int index) const;
    QString contents(int index) const;
    // index 0..15; another index changes nothing. An unchanged text is not announced again.
    void setTitle(int index, const QString& title);
    void setContents(int index, const QString& contents);

    // bank 0 is the normal bank (0..7), 1 the ALT bank (8..15). Failures go to the error
    // log; what was read before a failure stays in the bank.
    void loadBank(int bank, const QString& pathname);
    void saveBank(int bank, const QString& pathname) const;

    // "normal" for bank 0, "ALT" for the other.
    static QString bankName(int bank);

Q_SIGNALS:
    void titleChanged(int index, const QString& title);
    void contentsChanged(int index, const QString& contents);

private:
    SettingsStore& m_store;
    MacroBank m_bank; // the reading half, which the windows with macro buttons use too
    ErrorLog& m_errorLog;
};

} // namespace tallyburn
