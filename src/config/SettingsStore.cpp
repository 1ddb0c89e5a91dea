/*
 * Keeps text values in one INI file per application, each reached through a QSettings object that
 * is opened on first use and cached in a map. The overloads that take a Setting and the typed
 * readers and writers pass down to the two string versions of get and save. Those two sync with
 * the disk on each call, so a read sees other programs' changes and a save knows its outcome
 * before it returns.
 */
#include "config/SettingsStore.h"

#include "common/ErrorLog.h"
#include "config/IniSettingsFormat.h"
#include "config/SettingValues.h"

#include <QDir>
#include <QSettings>

namespace tallyburn {

namespace {

// Folding both parts gives one spelling per value: "Spot" and "BandFilter0" become
// "spot/bandfilter0", however the caller wrote them.
QString settingPath(const QString& section, const QString& key)
{
    return section.toLower() + u'/' + key.toLower();
}

} // namespace

SettingsStore::SettingsStore(QString configRoot, ErrorLog* errorLog)
    : m_root(std::move(configRoot)), m_errorLog(errorLog)
{
}

SettingsStore::~SettingsStore() = default;

QString SettingsStore::suiteFolder() const
{
    return m_root + QStringLiteral("/Corvalet");
}

QString SettingsStore::filePath(const QString& application) const
{
    return suiteFolder() + u'/' + application + QStringLiteral(".ini");
}

// The returned reference lasts until a failed save() erases the entry, so fetch it anew for each
// operation.
QSettings& SettingsStore::fileOf(const QString& application) const
{
    auto found = m_files.find(application);
    if (found == m_files.end()) {
        QDir().mkpath(suiteFolder());
        auto settings = std::make_unique<QSettings>(filePath(application), IniSettingsFormat::format());
        settings->setFallbacksEnabled(false);
        found = m_files.emplace(application, std::move(settings)).first;
    }
    return *found->second;
}

QString SettingsStore::get(const QString& application, const QString& section, const QString& key,
                           const QString& defaultValue) const
{
    QSettings& file = fileOf(application);
    // sync() re-reads the file when another program has changed it since our last look.
    file.sync();
    const QVariant value = file.value(settingPath(section, key));
    // Only an absent key gives an invalid variant. A key stored with empty text returns that empty
    // text, not the default.
    if (!value.isValid())
        return defaultValue;
    return value.toString();
}

bool SettingsStore::save(const QString& application, const QString& section, const QString& key,
                         const QString& value)
{
    QSettings& file = fileOf(application);
    file.setValue(settingPath(section, key), value);
    // setValue() changes only memory; the sync does the writing, so the status below covers this
    // value.
    file.sync();
    if (file.status() == QSettings::NoError)
        return true;
    // A QSettings keeps its error status; a fresh one over the same (shared, still pending)
    // file lets the next save try again and report its own outcome.
    m_files.erase(application);
    if (m_errorLog) {
        m_errorLog->logError(
            75, QStringLiteral("Config.SaveSetting"),
            QStringLiteral("cannot write %1 (section %2, key %3)").arg(filePath(application), section, key));
    }
    return false;
}

QString SettingsStore::get(const Setting& setting) const
{
    return get(setting.application, setting.section, setting.key, setting.defaultValue);
}

bool SettingsStore::save(const Setting& setting, const QString& value)
{
    return save(setting.application, setting.section, setting.key, value);
}

std::optional<RgbColor> SettingsStore::color(const Setting& setting) const
{
    // Stored text that does not parse as a colour is treated like a missing one and gives way to
    // the default.
    if (const std::optional<RgbColor> stored = settingvalues::parseColor(get(setting)))
        return stored;
    return settingvalues::parseColor(setting.defaultValue);
}

RgbColor SettingsStore::defaultColor(const Setting& setting)
{
    return settingvalues::parseColor(setting.defaultValue).value_or(RgbColor{});
}

bool SettingsStore::saveColor(const Setting& setting, const RgbColor& color)
{
    return save(setting, settingvalues::colorText(color));
}

// There is no second attempt with the default here: when stored text is not accepted by
// parseInteger, its result is passed on as it is.
std::optional<int> SettingsStore::integer(const Setting& setting) const
{
    return settingvalues::parseInteger(get(setting));
}

bool SettingsStore::saveInteger(const Setting& setting, int value)
{
    return save(setting, QString::number(value));
}

bool SettingsStore::isTrue(const Setting& setting) const
{
    return settingvalues::isTrue(get(setting));
}

bool SettingsStore::saveBoolean(const Setting& setting, bool value)
{
    return save(setting, settingvalues::boolean(value));
}

} // namespace tallyburn
