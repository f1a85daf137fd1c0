#pragma once

#include "records/minisign.h"

#include <QString>

#include <optional>

namespace tavenra::records {

// The console's signing key: an Ed25519 key pair in the program folder, made at the first
// need. The secret key (tavenra.key) is the owner's alone (0600) from its first byte, as
// Sys.ini is; the public key (tavenra.pub, minisign's format) lies beside it for anyone to
// copy. A key file that is there is never written over: a damaged one stays as it is, and
// nothing is signed with it.
class SealKey {
public:
    static constexpr const char *SecretFile = "tavenra.key";
    static constexpr const char *PublicFile = "tavenra.pub";

    enum class Problem {
        None,
        Damaged,     // the secret key file is not a whole, unencrypted key
        Unreadable,  // it cannot be read (its mode, a folder)
        OnlyPublic,  // the public key is there without its secret key
        NotMade,     // the folder refused a new key
    };

    // folder: the program folder, ending with '/'.
    explicit SealKey(const QString &folder) : folder_(folder) {}

    // The key pair, read (or made, when the folder has neither file) at the first call. Null
    // when it cannot be used: problem() says why, and it is not tried again. A missing public
    // key is written again from the secret one.
    const KeyPair *pair();
    Problem problem() const { return problem_; }
    // What is wrong and what to do, in the language given; "" when nothing is.
    QString problemText(bool english) const;

    QString secretFile() const { return folder_ + QLatin1String(SecretFile); }
    QString publicFile() const { return folder_ + QLatin1String(PublicFile); }

private:
    void load();

    QString folder_;
    bool tried_ = false;
    std::optional<KeyPair> pair_;
    Problem problem_ = Problem::None;
    QString reason_;
};

// A public key file read for checking (the program folder's, or a copy kept elsewhere).
struct PublicKeyFile {
    enum class Problem { None, Missing, Damaged };
    std::optional<PublicKey> key;
    Problem problem = Problem::None;
};
PublicKeyFile readPublicKey(const QString &file);

}  // namespace tavenra::records
