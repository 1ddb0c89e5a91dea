/*
 * Converts passwords between plain text and the marked text kept in the settings. The marker at
 * the start of a stored value decides how it is read back: through the credential store, through
 * the key-file cipher, or as it stands. Writing tries the store first and falls back to the
 * cipher.
 */
#include "config/PasswordVault.h"

namespace tallyburn {

namespace {

const QString kSecretServiceMarker = QStringLiteral("secret-service:");
const QString kSecretBoxMarker = QStringLiteral("secretbox:");

} // namespace

PasswordVault::PasswordVault(QDBusConnection bus, QString keyFilePath)
    : m_secretService(std::move(bus)), m_cipher(std::move(keyFilePath))
{
}

// Lower-casing gives one account however section and key are spelled: "Cluster" and
// "ClusterPassword0" become "cluster/clusterpassword0".
QString PasswordVault::accountOf(const Setting& setting)
{
    return setting.section.toLower() + u'/' + setting.key.toLower();
}

bool PasswordVault::isProtectedForm(const QString& stored)
{
    return stored.startsWith(kSecretServiceMarker) || stored.startsWith(kSecretBoxMarker);
}

std::optional<QString> PasswordVault::reveal(const Setting& setting, const QString& stored)
{
    Q_UNUSED(setting);
    // The text after the marker is itself the account to look up, so setting plays no part in
    // reading.
    if (stored.startsWith(kSecretServiceMarker)) {
        const std::optional<QByteArray> secret =
            m_secretService.lookup(stored.mid(kSecretServiceMarker.size()));
        if (!secret) {
            m_lastError = m_secretService.lastError();
            return std::nullopt;
        }
        return QString::fromUtf8(*secret);
    }
    if (stored.startsWith(kSecretBoxMarker)) {
        const std::optional<QByteArray> plain = m_cipher.open(stored.mid(kSecretBoxMarker.size()).toLatin1());
        if (!plain) {
            m_lastError = m_cipher.lastError();
            return std::nullopt;
        }
        return QString::fromUtf8(*plain);
    }
    return stored;
}

std::optional<QString> PasswordVault::protect(const Setting& setting, const QString& password,
                                              const QString& stored)
{
    if (password.isEmpty())
        return QString(); // nothing to hide; an empty value is the "no password" of every row
    if (isProtectedForm(stored)) {
        // When the old value cannot be opened, the comparison fails and the password is protected
        // afresh.
        const std::optional<QString> current = reveal(setting, stored);
        if (current && *current == password)
            return stored;
    }
    const QByteArray secret = password.toUtf8();
    const QString account = accountOf(setting);
    if (m_secretService.isAvailable()) {
        if (m_secretService.store(account, secret))
            return kSecretServiceMarker + account;
        // A refusal here is not final, so lastError() may hold this text even when the cipher then
        // succeeds.
        m_lastError = m_secretService.lastError();
    }
    if (const std::optional<QByteArray> sealed = m_cipher.seal(secret))
        return kSecretBoxMarker + QString::fromLatin1(*sealed);
    m_lastError = m_cipher.lastError();
    return std::nullopt;
}

} // namespace tallyburn
