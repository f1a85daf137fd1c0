#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

#include <sodium.h>

namespace tavenra::records {

// Ed25519 keys and signatures (libsodium) in the file formats of minisign, so that anyone
// can check an export with Debian's minisign: `minisign -Vm minutes.pdf -p tavenra.pub`.
constexpr int KeyIdSize = 8;

struct PublicKey {
    QByteArray id;   // KeyIdSize bytes, as stored
    QByteArray key;  // 32 bytes

    // The id as minisign prints it: 16 hexadecimal digits (the bytes read little-endian).
    QString idText() const;
    bool verify(const QByteArray &message, const QByteArray &signature) const;
};

struct KeyPair {
    PublicKey pub;
    QByteArray secret;  // 64 bytes: the seed, then the public key

    static KeyPair generate();
    QByteArray sign(const QByteArray &message) const;
};

// "untrusted comment: minisign public key <id>", then base64 of "Ed", the id, the key.
QByteArray publicKeyFile(const PublicKey &key);
// None when bytes are not such a file.
std::optional<PublicKey> parsePublicKey(const QByteArray &bytes);

// minisign's secret key file, unencrypted (as `minisign -G -W` makes it), with its checksum.
QByteArray secretKeyFile(const KeyPair &key);
// None when bytes are not such a file, the key is encrypted, or its halves do not belong
// together (a damaged file).
std::optional<KeyPair> parseSecretKey(const QByteArray &bytes);

// A file's BLAKE2b-512 hash, fed as it is written: what a prehashed signature signs.
class FileHash {
public:
    FileHash();
    void update(const char *data, qint64 size);
    QByteArray finish();

private:
    crypto_generichash_state state_;
};
QByteArray fileHashOf(const QByteArray &bytes);

// A detached signature file (".minisig"): the prehashed form minisign 0.11 writes and
// verifies by default, with a trusted comment that the signature covers too.
QByteArray signatureFile(const KeyPair &key, const QByteArray &fileHash,
                         const QString &trustedComment);

struct Signature {
    bool prehashed = true;  // "ED"; false: the legacy form over the whole file ("Ed")
    QByteArray keyId;
    QByteArray signature;
    QByteArray trustedComment;  // after "trusted comment: "
    QByteArray globalSignature;
};
// None when bytes are not a whole signature file (truncated, damaged).
std::optional<Signature> parseSignature(const QByteArray &bytes);

enum class SignatureCheck { Good, OtherKey, FileChanged, CommentChanged };
// file: the signed file's bytes.
SignatureCheck checkSignature(const Signature &signature, const PublicKey &key,
                              const QByteArray &file);

}  // namespace tavenra::records
