/*
 * Seals short texts with AES-256-GCM and opens them again, using a key kept in a file of its own.
 * Seal creates that file when it is missing, whereas Open only reads it, since a fresh key could
 * not open an old value. Results are handed out only after the cipher has finished, so the output
 * text is untouched when a cipher step fails.
 */
#include "Common/LocalSecretBox.h"

#include <fcntl.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDebug>
#include <QFile>

namespace {

const char kMarker[] = "gcm1:";
constexpr int kKeySize = 32;
constexpr int kNonceSize = 12;
constexpr int kTagSize = 16;

// Frees the context on each return path; OpenSSL accepts null there.
struct CipherCtx {
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    ~CipherCtx() { EVP_CIPHER_CTX_free(ctx); }
};

}  // namespace

bool LocalSecretBox::IsSealed(const QString& stored) { return stored.startsWith(kMarker); }

bool LocalSecretBox::LoadKey(bool create, QByteArray* key) {
    const QByteArray path = QFile::encodeName(m_keyPath);
    unsigned char bytes[kKeySize] = {};
    int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
        const ssize_t n = ::read(fd, bytes, kKeySize);
        ::close(fd);
        *key = QByteArray(reinterpret_cast<const char*>(bytes), kKeySize);
        OPENSSL_cleanse(bytes, kKeySize);
        // A file with fewer than 32 bytes is refused and left alone rather than replaced.
        if (n == kKeySize) return true;
        qDebug() << "LocalSecretBox: key file has a wrong size:" << m_keyPath;
        return false;
    }
    if (!create) return false;
    if (RAND_bytes(bytes, kKeySize) != 1) return false;
    // O_EXCL makes this fail if the file already exists, so an existing key is not overwritten.
    fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        qDebug() << "LocalSecretBox: cannot create the key file:" << m_keyPath;
        return false;
    }
    const bool ok = ::write(fd, bytes, kKeySize) == kKeySize;
    ::close(fd);
    *key = QByteArray(reinterpret_cast<const char*>(bytes), kKeySize);
    // Wipes the stack copy of the key; the caller keeps the one in the byte array.
    OPENSSL_cleanse(bytes, kKeySize);
    return ok;
}

bool LocalSecretBox::Seal(const QString& plain, QString* sealed) {
    if (!sealed) return false;
    // Returns before the key is loaded, so an empty password creates no key file.
    if (plain.isEmpty()) {
        sealed->clear();
        return true;
    }
    QByteArray key;
    if (!LoadKey(true, &key)) return false;
    const QByteArray text = plain.toUtf8();
    // One buffer holds nonce, cipher text and tag. GCM adds no padding, so 5 bytes of text take 12
    // + 5 + 16 = 33 bytes, or 44 base64 characters.
    QByteArray out(kNonceSize + text.size() + kTagSize, '\0');
    auto* nonce = reinterpret_cast<unsigned char*>(out.data());
    // GCM must not repeat a nonce under the same key, so each call draws a new one; the same text
    // sealed twice gives different values.
    if (RAND_bytes(nonce, kNonceSize) != 1) return false;
    CipherCtx c;
    int len = 0;
    // The nonce length must be set after the cipher is chosen and before the nonce is given, hence
    // two init calls. The tag exists only after the final step.
    if (!c.ctx || EVP_EncryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) != 1 ||
        EVP_EncryptInit_ex(c.ctx, nullptr, nullptr, reinterpret_cast<const unsigned char*>(key.constData()), nonce) !=
            1 ||
        EVP_EncryptUpdate(c.ctx, nonce + kNonceSize, &len, reinterpret_cast<const unsigned char*>(text.constData()),
                          text.size()) != 1 ||
        EVP_EncryptFinal_ex(c.ctx, nonce + kNonceSize + len, &len) != 1 ||
        EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_GET_TAG, kTagSize, nonce + kNonceSize + text.size()) != 1) {
        return false;
    }
    *sealed = QString(kMarker) + QString::fromLatin1(out.toBase64());
    return true;
}

bool LocalSecretBox::Open(const QString& stored, QString* plain) {
    if (!plain) return false;
    if (!IsSealed(stored)) {
        *plain = stored;
        return true;
    }
    // The marker's size counts its terminator, so 6 - 1 skips the five characters of "gcm1:".
    const QByteArray raw = QByteArray::fromBase64(stored.mid(int(sizeof(kMarker)) - 1).toLatin1());
    // Fewer than 28 bytes cannot hold a nonce and a tag, and would make the text size below
    // negative.
    if (raw.size() < kNonceSize + kTagSize) return false;
    QByteArray key;
    if (!LoadKey(false, &key)) return false;
    const int textSize = raw.size() - kNonceSize - kTagSize;
    QByteArray text(textSize, '\0');
    auto* in = reinterpret_cast<const unsigned char*>(raw.constData());
    CipherCtx c;
    int len = 0;
    QByteArray tag = raw.right(kTagSize);
    // The tag is set before the final step, which compares it. Until that succeeds the decrypted
    // bytes are unverified, so they stay in the local buffer.
    if (!c.ctx || EVP_DecryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) != 1 ||
        EVP_DecryptInit_ex(c.ctx, nullptr, nullptr, reinterpret_cast<const unsigned char*>(key.constData()), in) != 1 ||
        EVP_DecryptUpdate(c.ctx, reinterpret_cast<unsigned char*>(text.data()), &len, in + kNonceSize, textSize) != 1 ||
        EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_TAG, kTagSize, tag.data()) != 1 ||
        EVP_DecryptFinal_ex(c.ctx, reinterpret_cast<unsigned char*>(text.data()) + len, &len) != 1) {
        qDebug() << "LocalSecretBox: a stored value does not open";
        return false;
    }
    *plain = QString::fromUtf8(text);
    return true;
}
