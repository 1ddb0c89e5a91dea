#pragma once

#include "config/SettingsKeys.h"

#include <QString>

#include <map>
#include <memory>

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
    bool save(const QString& application, const QString& section, const QString& key,
              const QString& value);

    // The same through an entry of the settings table.
    QString get(const Setting& setting) const;
    bool save(const Setting& setting, const QString& value);

private:
    QSettings& fileOf(const QString& application) const;

    QString m_root;
    ErrorLog* m_errorLog;
    mutable std::map<QString, std::unique_ptr<QSettings>> m_files;
};

} // namespace tallyburn
