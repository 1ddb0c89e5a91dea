/*
 * Looks up a macro's title and contents by index in the settings store, giving an empty text for
 * an invalid index, and derives the name of its key.
 */
#include "macros/MacroBank.h"

#include "config/SettingsKeys.h"
#include "config/SettingsStore.h"

namespace tallyburn {

MacroBank::MacroBank(const SettingsStore& store) : m_store(store) {}

QString MacroBank::title(int index) const
{
    return isIndex(index) ? m_store.get(settings::macroTitle(index)) : QString();
}

QString MacroBank::contents(int index) const
{
    return isIndex(index) ? m_store.get(settings::macroContent(index)) : QString();
}

QString MacroBank::macroName(int index)
{
    // The index is not range-checked here: 0 gives F5, and from kBankSize on, index - 3 follows
    // "ALT F".
    if (index < kBankSize)
        return QStringLiteral("F") + QString::number(index + 5);
    return QStringLiteral("ALT F") + QString::number(index - 3);
}

} // namespace tallyburn
