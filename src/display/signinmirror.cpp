/*
 * Holds the latest sign-in counts and signals only when a report differs from them.
 */
#include "display/signinmirror.h"

#include "voting/signin.h"

namespace tavenra::display {

SignInMirror::SignInMirror(const voting::SignIn &signIn, QObject *parent) : QObject(parent)
{
    connect(&signIn, &voting::SignIn::countChanged, this, [this](int signedIn, int notSignedIn) {
        // The first report passes even with 0 and 0, which equal the starting values.
        if (begun_ && signedIn == signedIn_ && notSignedIn == notSignedIn_)
            return;
        begun_ = true;
        signedIn_ = signedIn;
        notSignedIn_ = notSignedIn;
        emit changed();
    });
}

}  // namespace tavenra::display
