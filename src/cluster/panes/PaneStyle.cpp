/*
 * Moves the pane colours and fonts between the settings store and a PaneStyle. load() and save()
 * go through the same settings, so the key names put together in readFont() and saveFont() must
 * stay alike; a key changed on one side only would no longer be read back. Values are judged on
 * the way in: save() writes a font size as it stands, and load() replaces one that is out of
 * range.
 */
#include "cluster/panes/PaneStyle.h"

#include "config/SettingsKeys.h"
#include "config/SettingsStore.h"

namespace tallyburn {

namespace {

RgbColor readColor(const SettingsStore& store, const Setting& setting, const RgbColor& fallback)
{
    return store.color(setting).value_or(fallback);
}

// The prefix picks the font: "Pane" leads to PaneFontName, PaneFontSize, PaneFontBold and
// PaneFontItalic.
PaneFontSpec readFont(const SettingsStore& store, const QString& prefix)
{
    PaneFontSpec font;
    font.name = store.get(settings::clusterPaneStyle(prefix + QStringLiteral("FontName"))).trimmed();
    // A size outside 4 to 96 becomes 10, not the nearest limit: 96 stays 96, but 97 gives 10.
    const std::optional<int> size =
        store.integer(settings::clusterPaneStyle(prefix + QStringLiteral("FontSize")));
    // A point size outside what anyone reads would make the pane unusable.
    font.pointSize = size && *size >= 4 && *size <= 96 ? *size : 10;
    font.bold = store.isTrue(settings::clusterPaneStyle(prefix + QStringLiteral("FontBold")));
    font.italic = store.isTrue(settings::clusterPaneStyle(prefix + QStringLiteral("FontItalic")));
    return font;
}

} // namespace

RgbColor PaneStyle::defaultRoleColor(int role)
{
    // The store is asked only about roles 0 to 5, so a stray number never becomes a settings key.
    return role >= 0 && role < kRoleCount ? SettingsStore::defaultColor(settings::clusterPaneColor(role))
                                          : RgbColor{};
}

RgbColor PaneStyle::colorOf(PaneColorRole role) const
{
    const int r = static_cast<int>(role);
    // A role outside the array takes entry 1 of this style, whatever colour was loaded there, not
    // the default of that role.
    return r >= 0 && r < kRoleCount ? roleColors[size_t(r)] : roleColors[1];
}

PaneStyle PaneStyle::load(const SettingsStore& store)
{
    PaneStyle style;
    for (int r = 0; r < kRoleCount; ++r)
        style.roleColors[size_t(r)] = readColor(store, settings::clusterPaneColor(r), defaultRoleColor(r));
    style.paneFont = readFont(store, QStringLiteral("Pane"));
    style.keyboardFont = readFont(store, QStringLiteral("Keyboard"));
    // A default-constructed style supplies the struct's initial keyboard colours as fallbacks, so
    // they are written down in one place.
    const PaneStyle factory;
    style.keyboardColor =
        readColor(store, settings::clusterPaneStyle(QStringLiteral("KeyboardColor")), factory.keyboardColor);
    style.keyboardBackgroundColor =
        readColor(store, settings::clusterPaneStyle(QStringLiteral("KeyboardBackgroundColor")),
                  factory.keyboardBackgroundColor);
    return style;
}

namespace {

void saveFont(SettingsStore& store, const QString& prefix, const PaneFontSpec& font)
{
    store.save(settings::clusterPaneStyle(prefix + QStringLiteral("FontName")), font.name);
    store.saveInteger(settings::clusterPaneStyle(prefix + QStringLiteral("FontSize")), font.pointSize);
    store.saveBoolean(settings::clusterPaneStyle(prefix + QStringLiteral("FontBold")), font.bold);
    store.saveBoolean(settings::clusterPaneStyle(prefix + QStringLiteral("FontItalic")), font.italic);
}

} // namespace

void PaneStyle::save(SettingsStore& store) const
{
    for (int r = 0; r < kRoleCount; ++r)
        store.saveColor(settings::clusterPaneColor(r), roleColors[size_t(r)]);
    saveFont(store, QStringLiteral("Pane"), paneFont);
    saveFont(store, QStringLiteral("Keyboard"), keyboardFont);
    store.saveColor(settings::clusterPaneStyle(QStringLiteral("KeyboardColor")), keyboardColor);
    store.saveColor(settings::clusterPaneStyle(QStringLiteral("KeyboardBackgroundColor")),
                    keyboardBackgroundColor);
}

} // namespace tallyburn
