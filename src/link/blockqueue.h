#pragma once

#include <QByteArray>
#include <QObject>

#include <deque>
#include <functional>

namespace tavenra::link {

// Received blocks waiting for the window thread, handed on in order, at most BlocksPerTurn
// in one turn of the event loop (transport.h): the loop gets its turn between them.
class BlockQueue : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(const QByteArray &)>;

    explicit BlockQueue(Handler handler, QObject *parent = nullptr);

    // Handed on from the event loop, never inside push.
    void push(const QByteArray &block);
    // The blocks not yet handed on are dropped.
    void clear() { waiting_.clear(); }
    bool isEmpty() const { return waiting_.empty(); }

private:
    void schedule();
    void handOn();

    Handler handler_;
    std::deque<QByteArray> waiting_;
    bool scheduled_ = false;
};

}  // namespace tavenra::link
