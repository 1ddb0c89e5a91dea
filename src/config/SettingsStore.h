#pragma once

#include <QString>

namespace tallyburn {

// The per-user store of text values shared by the programs of the suite: one INI file per
// application at <config root>/Corvalet/<Application>.ini. Sections and keys compare
// without regard to case whatever capitalisation a file holds; this program writes them
// lower-cased. A read always gives the caller's default for a missing value; nothing is
// ever deleted; a write by another program is seen by the next read.
class SettingsStore {
public:
    explicit SettingsStore(QString configRoot);

    QString configRoot() const { return m_root; }
    QString filePath(const QString& application) const;

    QString get(const QString& application, const QString& section, const QString& key,
                const QString& defaultValue) const;
    void save(const QString& application, const QString& section, const QString& key,
              const QString& value);

private:
    QString m_root;
};

} // namespace tallyburn
