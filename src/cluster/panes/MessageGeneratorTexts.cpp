/*
 * Holds the generator's rows in memory between the settings store and the feed. Edits reach the
 * store only through save(), while send() uses the text in memory, saved or not.
 */
#include "cluster/panes/MessageGeneratorTexts.h"

#include "config/SettingsKeys.h"
#include "config/SettingsStore.h"

namespace tallyburn {

MessageGeneratorTexts::MessageGeneratorTexts(SettingsStore& store, Feed feed)
    : m_store(store), m_feed(std::move(feed))
{
}

void MessageGeneratorTexts::load()
{
    for (int row = 0; row < kRows; ++row)
        m_texts[size_t(row)] = m_store.get(settings::generatorMessage(row));
}

void MessageGeneratorTexts::save()
{
    for (int row = 0; row < kRows; ++row)
        m_store.save(settings::generatorMessage(row), m_texts[size_t(row)]);
}

QString MessageGeneratorTexts::text(int row) const
{
    return isRow(row) ? m_texts[size_t(row)] : QString();
}

void MessageGeneratorTexts::setText(int row, const QString& text)
{
    if (isRow(row))
        m_texts[size_t(row)] = text;
}

bool MessageGeneratorTexts::send(int row)
{
    // The row is checked first because it indexes the array: 0 to 7 pass, 8 is refused before any
    // access.
    if (!isRow(row) || m_texts[size_t(row)].isEmpty() || !m_feed)
        return false;
    m_feed(m_texts[size_t(row)] + QStringLiteral("\r\n"));
    return true;
}

} // namespace tallyburn
