#pragma once

#include <QString>

#include <stdexcept>

namespace tavenra {

// A failure that ends the handler it happens in. The message is already in the operator's
// language and names the file, port or database that failed.
class Error : public std::runtime_error {
public:
    explicit Error(const QString &message)
        : std::runtime_error(message.toStdString()), message_(message)
    {
    }
    const QString &message() const { return message_; }

private:
    QString message_;
};

}  // namespace tavenra
