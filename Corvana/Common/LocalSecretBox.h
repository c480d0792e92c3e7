#pragma once
// Protects the passwords kept in the settings file: AES-256-GCM with a
// random per-user key in its own 0600 file. A protected value is
// "gcm1:" followed by base64 of nonce (12) | cipher text | tag (16).
#include <QByteArray>
#include <QString>

class LocalSecretBox {
public:
    // keyPath: the key file; created with 32 random bytes on the first Seal.
    explicit LocalSecretBox(const QString& keyPath) : m_keyPath(keyPath) {}

    static bool IsSealed(const QString& stored);

    // Empty text stays empty. False when no key can be had or made.
    bool Seal(const QString& plain, QString* sealed);
    // A value without the marker is an older plain value and comes back as it
    // is. False for a sealed value that does not open (wrong key, tampered).
    bool Open(const QString& stored, QString* plain);

private:
    bool LoadKey(bool create, QByteArray* key);

    QString m_keyPath;
};
