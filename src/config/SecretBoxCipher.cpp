/*
 * Seals and opens short secrets with one symmetric key that lives in a file. Both seal() and
 * open() first go through key(), which returns the key held in memory, creates the file, or reads
 * and checks an existing one. The sealed text carries its own nonce, so the key file and the text
 * together are enough to open it. Failures return nothing and leave their reason in m_lastError.
 */
#include "config/SecretBoxCipher.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sodium.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tallyburn {

namespace {

// sodium_init() returns 0 on first use and 1 when already initialised, so only a negative result
// is a failure. The static keeps the answer, and the call runs once.
bool sodiumReady()
{
    static const bool ready = sodium_init() >= 0;
    return ready;
}

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// read() may deliver fewer bytes than asked, so the loop continues from where it stopped. A signal
// (EINTR) only repeats the call; end of file before size bytes counts as failure.
bool readExactly(int fd, unsigned char* buffer, size_t size)
{
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, buffer + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// The counterpart of readExactly(): a partial write continues with the remaining bytes, and an
// interrupted one is repeated.
bool writeAll(int fd, const unsigned char* buffer, size_t size)
{
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, buffer + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

} // namespace

SecretBoxCipher::SecretBoxCipher(QString keyFilePath) : m_keyFilePath(std::move(keyFilePath)) {}

// Sets m_key only once the key is completely written or read and checked, so a failed attempt is
// tried again at the next call.
std::optional<QByteArray> SecretBoxCipher::key()
{
    if (!m_key.isEmpty())
        return m_key;
    if (!sodiumReady()) {
        m_lastError = QStringLiteral("the encryption library cannot start");
        return std::nullopt;
    }
    QDir().mkpath(QFileInfo(m_keyFilePath).absolutePath());
    const QByteArray path = QFile::encodeName(m_keyFilePath);
    QByteArray material(crypto_secretbox_KEYBYTES, '\0');
    auto* bytes = reinterpret_cast<unsigned char*>(material.data());

    // O_EXCL: of two programs creating the key at once, one wins and the other reads its key.
    int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd >= 0) {
        randombytes_buf(bytes, material.size());
        // The key must reach the disk before anything is sealed with it: a password sealed under a
        // key lost in a crash could not be opened again.
        const bool written = writeAll(fd, bytes, material.size()) && ::fsync(fd) == 0;
        ::close(fd);
        if (!written) {
            m_lastError =
                QStringLiteral("cannot write the key file %1: %2").arg(m_keyFilePath, systemError());
            ::unlink(path.constData());
            return std::nullopt;
        }
        m_key = material;
        return m_key;
    }
    // EEXIST is the normal case after the first run and leads on to reading the file; any other
    // error ends here.
    if (errno != EEXIST) {
        m_lastError = QStringLiteral("cannot create the key file %1: %2").arg(m_keyFilePath, systemError());
        return std::nullopt;
    }

    // O_NOFOLLOW makes the open fail when the file name itself is a symbolic link.
    fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        m_lastError = QStringLiteral("cannot open the key file %1: %2").arg(m_keyFilePath, systemError());
        return std::nullopt;
    }
    struct stat info {};
    const bool statted = ::fstat(fd, &info) == 0;
    // The tests run left to right and stop at the first failure, so info is looked at only after
    // fstat() filled it, and bytes are read only from a regular file of this user with exactly the
    // key's length.
    const bool ok = statted && S_ISREG(info.st_mode) && info.st_uid == ::geteuid()
                    && info.st_size == static_cast<off_t>(material.size())
                    && readExactly(fd, bytes, material.size());
    // Someone loosened the mode: take it back to user-only before trusting the key further.
    if (ok && (info.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        ::fchmod(fd, S_IRUSR | S_IWUSR);
    ::close(fd);
    if (!ok) {
        // A read that broke off may have left part of a key in the buffer.
        sodium_memzero(bytes, material.size());
        m_lastError = QStringLiteral("the key file %1 is not a key of this user").arg(m_keyFilePath);
        return std::nullopt;
    }
    m_key = material;
    return m_key;
}

std::optional<QByteArray> SecretBoxCipher::seal(const QByteArray& plain)
{
    const std::optional<QByteArray> k = key();
    if (!k)
        return std::nullopt;
    // Layout is nonce (24 bytes), then authentication tag (16), then ciphertext as long as the
    // plain text. An 8-byte password gives 48 bytes, or 64 characters of base64.
    QByteArray box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size(), '\0');
    auto* nonce = reinterpret_cast<unsigned char*>(box.data());
    // The key stays the same, so each sealing needs its own nonce; sealing one password twice
    // therefore gives two different texts.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(plain.constData()),
                          static_cast<unsigned long long>(plain.size()), nonce,
                          reinterpret_cast<const unsigned char*>(k->constData()));
    return box.toBase64();
}

std::optional<QByteArray> SecretBoxCipher::open(const QByteArray& sealed)
{
    const auto decoded = QByteArray::fromBase64Encoding(sealed, QByteArray::AbortOnBase64DecodingErrors);
    // The minimum of 40 bytes keeps the sizes computed below from going negative; exactly 40 is a
    // sealed empty text.
    if (!decoded
        || decoded.decoded.size()
               < static_cast<qsizetype>(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES)) {
        m_lastError = QStringLiteral("the stored value is not an encrypted password");
        return std::nullopt;
    }
    const std::optional<QByteArray> k = key();
    if (!k)
        return std::nullopt;
    const QByteArray& box = decoded.decoded;
    const auto* nonce = reinterpret_cast<const unsigned char*>(box.constData());
    // The tag is still counted here: a 48-byte box leaves 24 bytes to open, and 8 of them are
    // plain text.
    const qsizetype cipherSize = box.size() - static_cast<qsizetype>(crypto_secretbox_NONCEBYTES);
    QByteArray plain(cipherSize - static_cast<qsizetype>(crypto_secretbox_MACBYTES), '\0');
    // The tag is checked as part of opening, so a wrong key or a changed byte gives an error and
    // not a garbled password.
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()),
                                   nonce + crypto_secretbox_NONCEBYTES,
                                   static_cast<unsigned long long>(cipherSize), nonce,
                                   reinterpret_cast<const unsigned char*>(k->constData()))
        != 0) {
        m_lastError = QStringLiteral("the stored password does not open with this user's key");
        return std::nullopt;
    }
    return plain;
}

} // namespace tallyburn
