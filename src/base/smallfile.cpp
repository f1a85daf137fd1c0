#include "base/smallfile.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace tavenra {

SmallFile readSmallFile(const QString &path, qint64 maxBytes)
{
    SmallFile result;
    const auto failed = [&](const QString &error) {
        result.error = error;
        return result;
    };
    // Opened without waiting: the opening of a pipe would wait for a writer.
    const int handle =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (handle < 0) {
        if (errno == ENOENT)
            result.outcome = SmallFile::Missing;
        return failed(QString::fromLocal8Bit(std::strerror(errno)));
    }
    QFile file;
    if (!file.open(handle, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(handle);
        return failed(file.errorString());
    }
    struct stat status = {};
    if (::fstat(handle, &status) != 0)
        return failed(QString::fromLocal8Bit(std::strerror(errno)));
    if (!S_ISREG(status.st_mode)) {
        result.outcome = SmallFile::NotRegular;
        return result;
    }
    // One byte past the limit tells a file at the limit from a larger one.
    QByteArray bytes = file.read(maxBytes + 1);
    if (file.error() != QFileDevice::NoError)
        return failed(file.errorString());
    if (bytes.size() > maxBytes) {
        result.outcome = SmallFile::TooLarge;
        return result;
    }
    result.outcome = SmallFile::Read;
    result.bytes = std::move(bytes);
    return result;
}

}  // namespace tavenra
