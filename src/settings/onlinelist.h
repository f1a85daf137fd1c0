#pragma once

#include "settings/sysini.h"

#include <QObject>
#include <QString>

namespace tavenra::settings {

// [Online] MicOL: the units that were on the panel when the console last closed, read at
// the start to lay the panel out again and written at the shutdown. Owns the key; the panel
// owns the units themselves, and Core decides when the one becomes the other.
class OnlineList : public QObject {
    Q_OBJECT
public:
    explicit OnlineList(SysIni &sysIni, QObject *parent = nullptr)
        : QObject(parent), sysIni_(sysIni)
    {
    }

    // As stored: "0" when no list was ever kept (base/micol.h reads it).
    QString micOL() const { return sysIni_.micOL(); }
    // Throws tavenra::Error when Sys.ini cannot be written: the file then stays as it was
    // and nothing is emitted.
    void setMicOL(const QString &text);

signals:
    void micOLChanged(const QString &text);

private:
    SysIni &sysIni_;
};

}  // namespace tavenra::settings
