/*
 * Puts change notices and bank files on top of the stored macros. Reads go through m_bank to the
 * same settings store the setters save to, so a saved text is what the next read returns. loadBank
 * feeds a file through the setters, so a loaded macro is saved and announced just like a typed
 * one.
 */
#include "macros/MacroStore.h"

#include "common/ErrorLog.h"
#include "config/SettingsKeys.h"
#include "config/SettingsStore.h"
#include "macros/MacroBank.h"

namespace tallyburn {

MacroStore::MacroStore(SettingsStore& store, ErrorLog& errorLog, QObject* parent)
    : QObject(parent), m_store(store), m_bank(store), m_errorLog(errorLog)
{
}

QString MacroStore::title(int index) const
{
    return m_bank.title(index);
}

QString MacroStore::contents(int index) const
{
    return m_bank.contents(index);
}

void MacroStore::setTitle(int index, const QString& title)
{
    // The comparison also ends the round trip when a listener hands the announced text back.
    if (index < 0 || index >= MacroBank::kCount || this->title(index) == title)
        return;
    // Saved before the signal, so a slot that reads the store finds the new text.
    m_store.save(settings::macroTitle(index), title);
    Q_EMIT titleChanged(index, title);
}

void MacroStore::setContents(int index, const QString& contents)
{
    if (index < 0 || index >= MacroBank::kCount || this->contents(index) == contents)
        return;
    m_store.save(settings::macroContent(index), contents);
    Q_EMIT contentsChanged(index, contents);
}

void MacroStore::loadBank(int bank, const QString& pathname)
{
    const int first = bank == 0 ? 0 : MacroBank::kBankSize;
    const MacroFile::Read read = MacroFile::read(pathname, first);
    for (int k = 0; k < MacroFile::kMacros; ++k) {
        // A line the file lacked leaves that macro as it was. For the ALT bank, k = 3 is index 11.
        if (read.titles[size_t(k)])
            setTitle(first + k, *read.titles[size_t(k)]);
        if (read.contents[size_t(k)])
            setContents(first + k, *read.contents[size_t(k)]);
    }
    for (const QString& error : read.errors)
        m_errorLog.logEvent(error);
}

void MacroStore::saveBank(int bank, const QString& pathname) const
{
    const int first = bank == 0 ? 0 : MacroBank::kBankSize;
    MacroFile::Bank macros;
    for (int k = 0; k < MacroFile::kMacros; ++k)
        macros[size_t(k)] = {title(first + k), contents(first + k)};
    for (const QString& error : MacroFile::write(pathname, macros))
        m_errorLog.logEvent(error);
}

QString MacroStore::bankName(int bank)
{
    return bank == 0 ? QStringLiteral("normal") : QStringLiteral("ALT");
}

} // namespace tallyburn
