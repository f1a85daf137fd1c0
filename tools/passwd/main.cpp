// tavenra-passwd: stores the console's initial login password, hashed, beside the program.
// The password is read from standard input (one line), never from the command line, so it
// does not show in the process list.
#include "base/error.h"
#include "participants/initialpassword.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream in(stdin);
    const QString password = in.readLine().trimmed();
    if (password.isEmpty()) {
        std::fprintf(stderr, "tavenra-passwd: an empty password is not an initial password\n");
        return 2;
    }
    const QString appDir =
        QDir(QCoreApplication::applicationDirPath()).absolutePath() + QLatin1Char('/');
    try {
        tavenra::participants::writeInitialPassword(appDir, password);
    } catch (const tavenra::Error &e) {
        std::fprintf(stderr, "tavenra-passwd: %s\n", qPrintable(e.message()));
        return 1;
    }
    std::printf("Initial password stored (hashed) in %s%s\n", qPrintable(appDir),
                tavenra::participants::InitialPasswordFile);
    return 0;
}
