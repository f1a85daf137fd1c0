#pragma once

#include <QString>

namespace tavenra {

// Messages to the operator. Windows show them in message boxes; tests record them.
class Notifier {
public:
    virtual ~Notifier() = default;
    virtual void information(const QString &text) = 0;
    virtual void error(const QString &text) = 0;
};

}  // namespace tavenra
