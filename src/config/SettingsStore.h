#pragma once

#include "common/RgbColor.h"
#include "config/SettingsKeys.h"

#include <QString>

#include <map>
#include <memory>
#include <optional>

class QSettings;

namespace tallyburn {

class ErrorLog;

// The per-user store of text values shared by the programs of the suite: one INI file per
// application at <config root>/Corvalet/<Application>.ini. Sections and keys compare
// without regard to case whatever capitalisation a file holds; this program writes them
// lower-cased. A read always gives the caller's default for a missing value; nothing is
// ever deleted; a write by another program is seen by the next read. Writes replace the
// file atomically under a lock file, merged with what another writer put there meanwhile.
class SettingsStore {
public:
    explicit SettingsStore(QString configRoot, ErrorLog* errorLog = nullptr);
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    QString configRoot() const { return m_root; }
    QString suiteFolder() const;
    QString filePath(const QString& application) const;

    QString get(const QString& application, const QString& section, const QString& key,
                const QString& defaultValue) const;
    // False when the file could not be written; the failure is in the error log and the
    // value is written again with the next successful save.
    bool save(const QString& application, const QString& section, const QString& key, const QString& value);

    // The same through an entry of the settings table.
    QString get(const Setting& setting) const;
    bool save(const Setting& setting, const QString& value);

    // Typed values through the conversions of SettingValues.h. A colour is the stored one,
    // else the setting's default; nullopt when neither is a colour. A whole number or a
    // font flag is read from the stored text (the default where none is stored).
    std::optional<RgbColor> color(const Setting& setting) const;
    // The setting's own default colour; black where it has none.
    static RgbColor defaultColor(const Setting& setting);
    bool saveColor(const Setting& setting, const RgbColor& color);
    std::optional<int> integer(const Setting& setting) const;
    bool saveInteger(const Setting& setting, int value);
    bool isTrue(const Setting& setting) const;
    bool saveBoolean(const Setting& setting, bool value);

private:
    QSettings& fileOf(const QString& application) const;

    QString m_root;
    ErrorLog* m_errorLog;
    mutable std::map<QString, std::unique_ptr<QSettings>> m_files;
};

} // namespace tallyburn
