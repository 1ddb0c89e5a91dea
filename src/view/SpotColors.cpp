#include "view/SpotColors.h"

#include "config/SettingsKeys.h"
#include "config/SettingsStore.h"

namespace tallyburn {

SpotColors::SpotColors(SettingsStore& settings, QObject* parent) : QObject(parent), m_settings(settings)
{
    for (int level = 0; level < LevelCount; ++level)
        m_colors[size_t(level)] = defaultColor(level);
}

int SpotColors::defaultColor(int level)
{
    return settings::spotPaneColor(level).defaultValue.toInt();
}

void SpotColors::loadSpotColors()
{
    for (int level = 0; level < LevelCount; ++level) {
        bool ok = false;
        const int color = m_settings.get(settings::spotPaneColor(level)).trimmed().toInt(&ok);
        m_colors[size_t(level)] = ok && color >= 0 && color <= 0xFFFFFF ? color : defaultColor(level);
    }
    Q_EMIT changed();
}

void SpotColors::saveSpotColors()
{
    for (int level = 0; level < LevelCount; ++level)
        m_settings.save(settings::spotPaneColor(level), QString::number(m_colors[size_t(level)]));
}

void SpotColors::setSpotColor(int level, int color)
{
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

int SpotColors::spotColor(int level) const
{
    if (level < 0 || level >= LevelCount)
        return 0;
    return m_colors[size_t(level)];
}

} // namespace tallyburn
