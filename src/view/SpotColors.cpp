/*
 * Holds one colour per need level and moves it between memory and the settings store. Memory
 * starts with the defaults until loadSpotColors() reads the stored values, and setSpotColor() and
 * resetSpotColors() change memory alone until saveSpotColors() writes it. Loading, setting and
 * resetting emit changed(); construction and saving do not.
 */
#include "view/SpotColors.h"

#include "config/SettingsKeys.h"
#include "config/SettingsStore.h"

namespace tallyburn {

SpotColors::SpotColors(SettingsStore& settings, QObject* parent) : QObject(parent), m_settings(settings)
{
    for (int level = 0; level < LevelCount; ++level)
        m_colors[size_t(level)] = defaultColor(level);
}

RgbColor SpotColors::defaultColor(int level)
{
    return SettingsStore::defaultColor(settings::spotPaneColor(level));
}

void SpotColors::loadSpotColors()
{
    for (int level = 0; level < LevelCount; ++level)
        m_colors[size_t(level)] =
            m_settings.color(settings::spotPaneColor(level)).value_or(defaultColor(level));
    Q_EMIT changed();
}

void SpotColors::saveSpotColors()
{
    for (int level = 0; level < LevelCount; ++level)
        m_settings.saveColor(settings::spotPaneColor(level), m_colors[size_t(level)]);
}

void SpotColors::setSpotColor(int level, const RgbColor& color)
{
    // A level outside 0 to 2 is dropped without a signal.
    if (level < 0 || level >= LevelCount)
        return;
    m_colors[size_t(level)] = color;
    Q_EMIT changed();
}

void SpotColors::resetSpotColors()
{
    for (int level = 0; level < LevelCount; ++level)
        m_colors[size_t(level)] = defaultColor(level);
    Q_EMIT changed();
}

RgbColor SpotColors::spotColor(int level) const
{
    if (level < 0 || level >= LevelCount)
        return RgbColor{};
    return m_colors[size_t(level)];
}

} // namespace tallyburn
