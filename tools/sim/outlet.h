#pragma once

#include <QByteArray>
#include <QString>

namespace tavenra::sim {

// What a concern of the central unit says and answers. The central unit stands behind it, so
// that a concern never needs to know about silence (--silent), the TX lines or the way back.
class Outlet {
public:
    virtual void print(const QString &line) = 0;
    virtual void send(const QByteArray &bytes) = 0;

protected:
    ~Outlet() = default;
};

}  // namespace tavenra::sim
