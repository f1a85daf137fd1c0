#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace tavenra::test {

// A file or folder this thread may not write, even as root: the path loses its write bits
// and the thread the capabilities that override them, until the guard ends (the path then
// gets restoreMode back). With noReading, a mode without read bits keeps root from reading
// it too.
class ReadOnlyPath {
public:
    explicit ReadOnlyPath(const QString &path, mode_t readOnlyMode = 0555,
                          mode_t restoreMode = 0700, bool noReading = false)
        : path_(QFile::encodeName(path)), restore_(restoreMode)
    {
        ::chmod(path_.constData(), readOnlyMode);
        header_.version = _LINUX_CAPABILITY_VERSION_3;
        header_.pid = 0;
        if (::syscall(SYS_capget, &header_, saved_) == 0) {
            __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
            lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_FOWNER) |
                                      (noReading ? 1u << CAP_DAC_READ_SEARCH : 0u));
            lowered_ = ::syscall(SYS_capset, &header_, lowered) == 0;
        }
    }
    ~ReadOnlyPath()
    {
        if (lowered_)
            ::syscall(SYS_capset, &header_, saved_);
        ::chmod(path_.constData(), restore_);
    }
    ReadOnlyPath(const ReadOnlyPath &) = delete;
    ReadOnlyPath &operator=(const ReadOnlyPath &) = delete;

private:
    QByteArray path_;
    mode_t restore_;
    __user_cap_header_struct header_{};
    __user_cap_data_struct saved_[2]{};
    bool lowered_ = false;
};

}  // namespace tavenra::test
