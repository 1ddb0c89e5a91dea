#pragma once

#include <QString>

namespace tallyburn {

class SettingsStore;

// The sixteen macros as the settings store holds them (section "Macros", Title0..15 and
// Content0..15). Nothing is cached: the macro window writes the store, and every button and
// function key reads the title or contents at the moment it is used, so an edit there shows
// at the next use here.
class MacroBank {
public:
    static constexpr int kCount = 16;
    static constexpr int kBankSize = 8; // 0..7 the normal bank (F5..F12), 8..15 the ALT bank

    explicit MacroBank(const SettingsStore& store);

    // index 0..15; any other index is the empty text.
    QString title(int index) const;
    QString contents(int index) const;

    // "F5".."F12" for 0..7, "ALT F5".."ALT F12" for 8..15.
    static QString macroName(int index);

private:
    static bool isIndex(int index) { return index >= 0 && index < kCount; }

    const SettingsStore& m_store;
};

} // namespace tallyburn
