#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace tallyburn {

// Encryption at rest for passwords when no desktop credential store answers: libsodium's
// secretbox (XSalsa20-Poly1305) under a random per-user key kept in a key file that only the
// user may read (mode 0600). The key file is created on first need and never replaced: a
// new key would make every stored password unreadable.
class SecretBoxCipher {
public:
    explicit SecretBoxCipher(QString keyFilePath);

    QString keyFilePath() const { return m_keyFilePath; }

    // base64(nonce | ciphertext), or nothing when the key file cannot be made or read.
    std::optional<QByteArray> seal(const QByteArray& plain);
    // Nothing when the key is unavailable, the text is not ours or it has been tampered with.
    std::optional<QByteArray> open(const QByteArray& sealed);

    // Why the last call failed, for the error log; never contains secret material.
    QString lastError() const { return m_lastError; }

private:
    std::optional<QByteArray> key();

    QString m_keyFilePath;
    QByteArray m_key;
    QString m_lastError;
};

} // namespace tallyburn
