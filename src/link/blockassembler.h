#pragma once

#include "base/time.h"

#include <QByteArray>
#include <QObject>

#include <memory>

namespace tavenra::link {

// Gathers received serial bytes into blocks the way the central unit's replies are read:
// a block ends after 100 ms without a byte, or when it holds 2048 bytes.
class BlockAssembler : public QObject {
    Q_OBJECT
public:
    static constexpr int SilenceMs = 100;
    static constexpr int MaxBlock = 2048;

    explicit BlockAssembler(TimeSource &time, QObject *parent = nullptr);
    void feed(const QByteArray &bytes);
    // Forget a partial block (the port was closed).
    void reset();

signals:
    void block(const QByteArray &block);

private:
    void flush();

    QByteArray pending_;
    std::unique_ptr<Timer> silence_;
};

}  // namespace tavenra::link
