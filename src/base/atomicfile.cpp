#include "base/atomicfile.h"

#include <QFile>
#include <QSaveFile>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavenra {

bool writeFileAtomically(const QString &path, const QByteArray &data, QString *reason)
{
    const auto fail = [reason](const QString &why) {
        if (reason)
            *reason = why;
        return false;
    };
    const QByteArray native = QFile::encodeName(path);
    // QSaveFile gives a new file 0666 less the umask, and the file it replaces gains owner
    // write. Creating the file empty with 0600 first makes the temporary file private before
    // anything is written into it; its mode is then set to the old file's, exactly.
    bool created = false;
    struct stat old;
    if (::stat(native.constData(), &old) != 0) {
        const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST)
            return fail(QString::fromLocal8Bit(std::strerror(errno)));
        if (fd >= 0)
            ::close(fd);
        created = fd >= 0;
        if (::stat(native.constData(), &old) != 0)
            return fail(QString::fromLocal8Bit(std::strerror(errno)));
    }
    QSaveFile out(path);
    const auto failAndUndo = [&](const QString &why) {
        out.cancelWriting();
        if (created)
            QFile::remove(path);
        return fail(why);
    };
    // Unbuffered, so that a short write (a file-size limit, a disk filling up) is seen here:
    // buffered, the short write happens inside commit(), which then renames the cut-off
    // file over the old one without a word.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return failAndUndo(out.errorString());
    if (::fchmod(out.handle(), old.st_mode & 07777) != 0)
        return failAndUndo(QString::fromLocal8Bit(std::strerror(errno)));
    errno = 0;
    if (out.write(data) != data.size()) {
        // A short write sets no error of the device: the system's reason is the clear one.
        const int cause = errno;
        return failAndUndo(cause != 0 ? QString::fromLocal8Bit(std::strerror(cause))
                                      : out.errorString());
    }
    if (!out.commit()) {
        const QString why = out.errorString();
        if (created)
            QFile::remove(path);
        return fail(why);
    }
    return true;
}

bool createFileAtomically(const QString &path, const QByteArray &data, QString *reason,
                          bool *existed)
{
    *existed = false;
    const auto fail = [reason](int error) {
        if (reason)
            *reason = QString::fromLocal8Bit(std::strerror(error));
        return false;
    };
    QByteArray temporary = QFile::encodeName(path) + ".XXXXXX";
    // mkstemp makes it 0600.
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        return fail(errno);
    qsizetype written = 0;
    while (written < data.size()) {
        const ssize_t n = ::write(fd, data.constData() + written, size_t(data.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            const int error = n < 0 ? errno : ENOSPC;
            ::close(fd);
            ::unlink(temporary.constData());
            return fail(error);
        }
        written += n;
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        const int error = errno;
        ::unlink(temporary.constData());
        return fail(error);
    }
    // A link is made whole or not at all, and never over an existing name.
    const int linked = ::link(temporary.constData(), QFile::encodeName(path).constData());
    const int error = errno;
    ::unlink(temporary.constData());
    if (linked == 0)
        return true;
    *existed = error == EEXIST;
    return fail(error);
}

}  // namespace tavenra
