#pragma once

#include <QObject>

namespace tavenra::voting {
class SignIn;
}

namespace tavenra::display {

// The sign-in count, once a sign-in has begun in this meeting: the units signed in and those
// of the panel that are not, as the sign-in window counts them. A count of units tells no
// result and no key, so the room display shows it whether the projection is shown or not.
class SignInMirror : public QObject {
    Q_OBJECT
public:
    explicit SignInMirror(const voting::SignIn &signIn, QObject *parent = nullptr);

    // A sign-in has begun since the display was made (in this meeting).
    bool begun() const { return begun_; }
    int signedIn() const { return signedIn_; }
    int notSignedIn() const { return notSignedIn_; }

signals:
    void changed();

private:
    bool begun_ = false;
    int signedIn_ = 0;
    int notSignedIn_ = 0;
};

}  // namespace tavenra::display
