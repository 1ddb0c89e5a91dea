#pragma once

#include "config/SecretBoxCipher.h"
#include "config/SecretServiceClient.h"
#include "config/SettingsKeys.h"

#include <QString>

#include <optional>

namespace tallyburn {

// Turns a password into the form kept in the settings file and back. The file holds a
// marked reference: "secret-service:<account>" when the desktop credential store took the
// password, or "secretbox:<base64>" when it was encrypted with the per-user key file because
// no unlocked store answered. A value without a marker is a plain password left by an earlier
// version: it is read as it is, and the configuration load replaces it by a protected form
// at once.
class PasswordVault {
public:
    PasswordVault(QDBusConnection bus, QString keyFilePath);

    // The password, or nothing when a protected value cannot be opened now (store gone or
    // locked, key file lost); lastError() says why, without the password.
    std::optional<QString> reveal(const Setting& setting, const QString& stored);
    // The value to write for password; keeps `stored` when it already holds exactly this
    // password in protected form, so a save without change touches nothing. Nothing when no
    // protected form can be made: the caller then leaves the old value alone, since writing
    // the password in the clear is never an option.
    std::optional<QString> protect(const Setting& setting, const QString& password, const QString& stored);

    static bool isProtectedForm(const QString& stored);
    QString lastError() const { return m_lastError; }

private:
    static QString accountOf(const Setting& setting);

    SecretServiceClient m_secretService;
    SecretBoxCipher m_cipher;
    QString m_lastError;
};

} // namespace tallyburn
