#include "cluster/panes/PaneStyle.h"

#include "config/SettingsKeys.h"
#include "config/SettingsStore.h"

namespace tallyburn {

namespace {

int readColor(const SettingsStore& store, const Setting& setting, int fallback)
{
    bool ok = false;
    const int value = store.get(setting).trimmed().toInt(&ok);
    return ok && value >= 0 && value <= 0xFFFFFF ? value : fallback;
}

bool readFlag(const SettingsStore& store, const QString& key)
{
    return store.get(settings::clusterPaneStyle(key)).trimmed().compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
}

PaneFontSpec readFont(const SettingsStore& store, const QString& prefix)
{
    PaneFontSpec font;
    font.name = store.get(settings::clusterPaneStyle(prefix + QStringLiteral("FontName"))).trimmed();
    bool ok = false;
    const int size = store.get(settings::clusterPaneStyle(prefix + QStringLiteral("FontSize"))).trimmed().toInt(&ok);
    // A point size outside what anyone reads would make the pane unusable.
    font.pointSize = ok && size >= 4 && size <= 96 ? size : 10;
    font.bold = readFlag(store, prefix + QStringLiteral("FontBold"));
    font.italic = readFlag(store, prefix + QStringLiteral("FontItalic"));
    return font;
}

} // namespace

int PaneStyle::defaultRoleColor(int role)
{
    static constexpr std::array<int, kRoleCount> defaults{16777215, 0, 65280, 16711935, 16711680, 255};
    return role >= 0 && role < kRoleCount ? defaults[size_t(role)] : 0;
}

int PaneStyle::colorOf(PaneColorRole role) const
{
    const int r = static_cast<int>(role);
    return r >= 0 && r < kRoleCount ? roleColors[size_t(r)] : roleColors[1];
}

PaneStyle PaneStyle::load(const SettingsStore& store)
{
    PaneStyle style;
    for (int r = 0; r < kRoleCount; ++r)
        style.roleColors[size_t(r)] = readColor(store, settings::clusterPaneColor(r), defaultRoleColor(r));
    style.paneFont = readFont(store, QStringLiteral("Pane"));
    style.keyboardFont = readFont(store, QStringLiteral("Keyboard"));
    style.keyboardColor = readColor(store, settings::clusterPaneStyle(QStringLiteral("KeyboardColor"), QStringLiteral("16711680")), 16711680);
    style.keyboardBackgroundColor = readColor(
        store, settings::clusterPaneStyle(QStringLiteral("KeyboardBackgroundColor"), QStringLiteral("16777215")), 16777215);
    return style;
}

namespace {

void saveFont(SettingsStore& store, const QString& prefix, const PaneFontSpec& font)
{
    const auto flag = [](bool on) { return on ? QStringLiteral("True") : QStringLiteral("False"); };
    store.save(settings::clusterPaneStyle(prefix + QStringLiteral("FontName")), font.name);
    store.save(settings::clusterPaneStyle(prefix + QStringLiteral("FontSize")), QString::number(font.pointSize));
    store.save(settings::clusterPaneStyle(prefix + QStringLiteral("FontBold")), flag(font.bold));
    store.save(settings::clusterPaneStyle(prefix + QStringLiteral("FontItalic")), flag(font.italic));
}

} // namespace

void PaneStyle::save(SettingsStore& store) const
{
    for (int r = 0; r < kRoleCount; ++r)
        store.save(settings::clusterPaneColor(r), QString::number(roleColors[size_t(r)]));
    saveFont(store, QStringLiteral("Pane"), paneFont);
    saveFont(store, QStringLiteral("Keyboard"), keyboardFont);
    store.save(settings::clusterPaneStyle(QStringLiteral("KeyboardColor")), QString::number(keyboardColor));
    store.save(settings::clusterPaneStyle(QStringLiteral("KeyboardBackgroundColor")),
               QString::number(keyboardBackgroundColor));
}

} // namespace tallyburn
