/*
 * Makes and checks Ed25519 signatures with libsodium and reads and writes the text files that hold
 * keys and signatures. A writer joins fixed-size fields into one blob, encodes it as base64 and
 * puts it below a comment line. A parser goes the other way: linesOf splits the file, base64
 * insists on the exact blob size, and the fields are then cut out by offset. The order and sizes
 * of the fields must therefore agree between each writer and its parser. A signature is made over
 * a file's hash and again over that signature with its comment, and checkSignature tests both.
 */
#include "records/minisign.h"

#include <QList>
#include <QtEndian>

namespace tavenra::records {

namespace {

// The space after the colon is part of the prefix: startsWith requires it, and parseSignature cuts
// off this length to get at the comment.
const QByteArray untrusted("untrusted comment: ");
const QByteArray trusted("trusted comment: ");

// "Ed": Ed25519; "ED": Ed25519 over the file's BLAKE2b-512 hash.
const QByteArray plainAlgorithm("Ed");
const QByteArray prehashedAlgorithm("ED");
// The length is given because a constructor going by the terminating zero would stop at once and
// make an empty array, shifting the fields behind it.
const QByteArray noKdf("\0\0", 2);
const QByteArray blake2Checksum("B2");

// The terms follow the order in which secretKeyFile joins its fields: 158 bytes in all. A public
// key blob has 42 bytes and a signature blob 74.
constexpr int SecretKeyBlob = 2 + 2 + 2 + 32 + 8 + 8 + KeyIdSize + 64 + 32;
constexpr int PublicKeyBlob = 2 + KeyIdSize + 32;
constexpr int SignatureBlob = 2 + KeyIdSize + 64;
constexpr int CommentMax = 1024;

void ready()
{
    // Safe to call again and from any thread; it fails only without a source of randomness.
    if (sodium_init() < 0)
        qFatal("libsodium cannot be used on this machine");
}

// The const form reads without detaching. The other one calls data(), which detaches a shared
// array first, so that libsodium does not write into another copy's bytes.
const unsigned char *bytes(const QByteArray &b)
{
    return reinterpret_cast<const unsigned char *>(b.constData());
}
unsigned char *bytes(QByteArray &b) { return reinterpret_cast<unsigned char *>(b.data()); }

// The lines of a key or signature file: "\n" ends each, a "\r" before it is dropped.
QList<QByteArray> linesOf(const QByteArray &file)
{
    QList<QByteArray> lines = file.split('\n');
    for (QByteArray &line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
    }
    // A file that ends in "\n" splits into one empty piece too many. Just one is dropped: "a\n\n"
    // still counts as two lines, so an extra blank line fails the parsers' line counts.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Refuses illegal characters and any other length than size, so that callers can cut the result at
// fixed offsets without further tests.
std::optional<QByteArray> base64(const QByteArray &line, int size)
{
    const auto decoded =
        QByteArray::fromBase64Encoding(line, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != size)
        return std::nullopt;
    return decoded.decoded;
}

// The public key needs no separate place in the sum, since the second half of the secret repeats
// it.
QByteArray checksumOf(const KeyPair &key)
{
    QByteArray sum(32, Qt::Uninitialized);
    const QByteArray input = plainAlgorithm + key.pub.id + key.secret;
    crypto_generichash(bytes(sum), 32, bytes(input), quint64(input.size()), nullptr, 0);
    return sum;
}

}  // namespace

// The id must hold eight bytes. Bytes 01 02 and six zeros read as 0x201 and give
// "0000000000000201"; number() leaves out leading zeros, hence the padding.
QString PublicKey::idText() const
{
    return QString::fromLatin1(QByteArray::number(qFromLittleEndian<quint64>(id.constData()), 16)
                                   .rightJustified(16, '0')
                                   .toUpper());
}

// libsodium is not told the lengths of the signature and the key, so both are tested first. A
// wrong size is simply a failed check; a return of 0 means the signature fits.
bool PublicKey::verify(const QByteArray &message, const QByteArray &signature) const
{
    ready();
    return signature.size() == crypto_sign_BYTES && key.size() == crypto_sign_PUBLICKEYBYTES &&
           crypto_sign_verify_detached(bytes(signature), bytes(message), quint64(message.size()),
                                       bytes(key)) == 0;
}

// The arrays get their full size beforehand because libsodium writes straight into them. The id is
// random and not derived from the key.
KeyPair KeyPair::generate()
{
    ready();
    KeyPair k;
    k.pub.id = QByteArray(KeyIdSize, Qt::Uninitialized);
    k.pub.key = QByteArray(crypto_sign_PUBLICKEYBYTES, Qt::Uninitialized);
    k.secret = QByteArray(crypto_sign_SECRETKEYBYTES, Qt::Uninitialized);
    randombytes_buf(k.pub.id.data(), KeyIdSize);
    crypto_sign_keypair(bytes(k.pub.key), bytes(k.secret));
    return k;
}

// The secret must be the full 64 bytes, as its length is not passed on. The signature's length is
// fixed, so none is asked for.
QByteArray KeyPair::sign(const QByteArray &message) const
{
    ready();
    QByteArray signature(crypto_sign_BYTES, Qt::Uninitialized);
    crypto_sign_detached(bytes(signature), nullptr, bytes(message), quint64(message.size()),
                         bytes(secret));
    return signature;
}

QByteArray publicKeyFile(const PublicKey &key)
{
    return untrusted + "minisign public key " + key.idText().toLatin1() + '\n' +
           (plainAlgorithm + key.id + key.key).toBase64() + '\n';
}

// The id comes from the blob, not from the comment line, which is there for people to read. The
// blob holds the tag at 0, the id at 2 and the key from 10 to 41.
std::optional<PublicKey> parsePublicKey(const QByteArray &file)
{
    const QList<QByteArray> lines = linesOf(file);
    if (lines.size() != 2 || !lines[0].startsWith(untrusted))
        return std::nullopt;
    const std::optional<QByteArray> blob = base64(lines[1], PublicKeyBlob);
    if (!blob || !blob->startsWith(plainAlgorithm))
        return std::nullopt;
    PublicKey key;
    key.id = blob->mid(2, KeyIdSize);
    key.key = blob->mid(2 + KeyIdSize);
    return key;
}

QByteArray secretKeyFile(const KeyPair &key)
{
    // No key derivation: the file is the owner's alone (0600), as Sys.ini is.
    const QByteArray blob = plainAlgorithm + noKdf + blake2Checksum + QByteArray(32 + 8 + 8, '\0') +
                            key.pub.id + key.secret + checksumOf(key);
    return untrusted + "tavenra secret key, unencrypted: keep it private\n" + blob.toBase64() +
           '\n';
}

std::optional<KeyPair> parseSecretKey(const QByteArray &file)
{
    const QList<QByteArray> lines = linesOf(file);
    if (lines.size() != 2 || !lines[0].startsWith(untrusted))
        return std::nullopt;
    const std::optional<QByteArray> blob = base64(lines[1], SecretKeyBlob);
    if (!blob || blob->mid(0, 2) != plainAlgorithm || blob->mid(2, 2) != noKdf ||
        blob->mid(4, 2) != blake2Checksum)
        return std::nullopt;
    // This is 54: the id is at 54, the secret at 62 and the checksum from 126 to 157, the end of
    // the blob.
    constexpr int at = 2 + 2 + 2 + 32 + 8 + 8;
    KeyPair key;
    key.pub.id = blob->mid(at, KeyIdSize);
    key.secret = blob->mid(at + KeyIdSize, crypto_sign_SECRETKEYBYTES);
    const QByteArray checksum = blob->mid(at + KeyIdSize + crypto_sign_SECRETKEYBYTES);
    // minisign itself leaves the checksum of an unencrypted key empty.
    if (checksum != checksumOf(key) && checksum != QByteArray(32, '\0'))
        return std::nullopt;
    // The secret key holds its seed and its public key: a damaged byte in either shows.
    ready();
    QByteArray pk(crypto_sign_PUBLICKEYBYTES, Qt::Uninitialized);
    QByteArray sk(crypto_sign_SECRETKEYBYTES, Qt::Uninitialized);
    // Reads the first 32 bytes of the secret, the seed, and works out both halves anew. If the
    // result differs from the stored secret, seed and public key do not belong together.
    crypto_sign_seed_keypair(bytes(pk), bytes(sk), bytes(key.secret));
    const bool whole =
        sodium_memcmp(sk.constData(), key.secret.constData(), size_t(sk.size())) == 0;
    // Wiped before the result is acted on, so that neither way out leaves this second copy of the
    // secret in memory.
    sodium_memzero(sk.data(), size_t(sk.size()));
    if (!whole)
        return std::nullopt;
    key.pub.key = pk;
    return key;
}

// Call update any number of times, then finish once, which ends the state. The pieces may be cut
// anywhere: "ab" and "c" hash as "abc" does.
FileHash::FileHash()
{
    ready();
    crypto_generichash_init(&state_, nullptr, 0, crypto_generichash_BYTES_MAX);
}

void FileHash::update(const char *data, qint64 size)
{
    crypto_generichash_update(&state_, reinterpret_cast<const unsigned char *>(data),
                              quint64(size));
}

QByteArray FileHash::finish()
{
    QByteArray out(crypto_generichash_BYTES_MAX, Qt::Uninitialized);
    crypto_generichash_final(&state_, bytes(out), size_t(out.size()));
    return out;
}

QByteArray fileHashOf(const QByteArray &file)
{
    FileHash h;
    h.update(file.constData(), file.size());
    return h.finish();
}

QByteArray signatureFile(const KeyPair &key, const QByteArray &fileHash,
                         const QString &trustedComment)
{
    QByteArray comment = trustedComment.toUtf8();
    // A line break would split the comment and spoil the four-line form that parseSignature
    // requires.
    comment.replace('\n', ' ').replace('\r', ' ');
    // Counts UTF-8 bytes, not characters. The cut comes before signing, so the bytes signed are
    // those written.
    comment.truncate(CommentMax);
    const QByteArray signature = key.sign(fileHash);
    // Covers the first signature as well as the comment, so a comment cannot be moved to another
    // file's signature.
    const QByteArray global = key.sign(signature + comment);
    return untrusted + "signature from tavenra secret key " + key.pub.idText().toLatin1() + '\n' +
           (prehashedAlgorithm + key.pub.id + signature).toBase64() + '\n' + trusted + comment +
           '\n' + global.toBase64() + '\n';
}

// Takes the file apart without verifying anything; that is left to checkSignature.
std::optional<Signature> parseSignature(const QByteArray &file)
{
    const QList<QByteArray> lines = linesOf(file);
    if (lines.size() != 4 || !lines[0].startsWith(untrusted) || !lines[2].startsWith(trusted))
        return std::nullopt;
    const std::optional<QByteArray> blob = base64(lines[1], SignatureBlob);
    const std::optional<QByteArray> global = base64(lines[3], crypto_sign_BYTES);
    if (!blob || !global)
        return std::nullopt;
    Signature s;
    const QByteArray algorithm = blob->left(2);
    if (algorithm != prehashedAlgorithm && algorithm != plainAlgorithm)
        return std::nullopt;
    s.prehashed = algorithm == prehashedAlgorithm;
    s.keyId = blob->mid(2, KeyIdSize);
    s.signature = blob->mid(2 + KeyIdSize);
    s.trustedComment = lines[2].mid(trusted.size());
    s.globalSignature = *global;
    return s;
}

// The order decides the answer: a signature by another key would also fail verify, and is told
// apart by its id first. CommentChanged therefore implies that the file itself matched.
SignatureCheck checkSignature(const Signature &s, const PublicKey &key, const QByteArray &file)
{
    if (s.keyId != key.id)
        return SignatureCheck::OtherKey;
    if (!key.verify(s.prehashed ? fileHashOf(file) : file, s.signature))
        return SignatureCheck::FileChanged;
    if (!key.verify(s.signature + s.trustedComment, s.globalSignature))
        return SignatureCheck::CommentChanged;
    return SignatureCheck::Good;
}

}  // namespace tavenra::records
