#pragma once

#include "app/state.h"
#include "link/dispatcher.h"
#include "link/frame.h"
#include "link/link.h"
#include "support/fakes.h"
#include "ui/camerapage.h"

#include <QByteArray>
#include <QList>

#include <functional>
#include <memory>

namespace tavenra::test {

inline QByteArray bytes(const char *hex) { return QByteArray::fromHex(hex); }
// What SendComm puts on the wire for a payload.
inline QByteArray framed(const char *payloadHex) { return link::envelope(bytes(payloadHex)); }

// Hands the matrix status of the dispatcher to the page, as the composition root does.
class PageHandler : public link::ReceiveHandler {
public:
    void matrixStatus(quint8 on, quint8 a, quint8 b, quint8 c, quint8 d) override
    {
        if (page)
            page->matrixStatus(on, a, b, c, d);
    }
    ui::CameraPage *page = nullptr;
};

// The camera page on a recording serial link. The two kinds of wait are recorded with the
// bytes written before each; duringWait runs inside a wait, as the operator would.
struct CameraRig {
    struct Wait {
        QString kind;  // "delay" or "pause"
        int ms;
        QByteArray writtenBefore;
    };

    explicit CameraRig(bool english = false)
    {
        state.UseEnglish = english ? 1 : 0;
        serial.open(QStringLiteral("/dev/fake0"));
        camera::Waits waits;
        waits.delay = [this](int ms) { record(QStringLiteral("delay"), ms); };
        waits.pause = [this](int ms) { record(QStringLiteral("pause"), ms); };
        page = std::make_unique<ui::CameraPage>(state, link, notifier, waits);
        handler.page = page.get();
    }

    void record(const QString &kind, int ms)
    {
        waits << Wait{kind, ms, serial.writtenData()};
        if (duringWait) {
            auto once = std::move(duringWait);
            duringWait = nullptr;
            once();
        }
    }
    QByteArray written() const { return serial.writtenData(); }
    void clear()
    {
        serial.clearWritten();
        notifier.clear();
        waits.clear();
    }
    void online(std::initializer_list<int> addresses, quint8 value = 1)
    {
        for (int a : addresses)
            state.UnitState[size_t(a)] = value;
    }

    SharedState state;
    FakeSerialTransport serial;
    FakeUdpTransport udp;
    RecordingNotifier notifier;
    PageHandler handler;
    link::Dispatcher dispatcher{state, handler, notifier};
    link::Link link{state, serial, udp, dispatcher, notifier};
    std::unique_ptr<ui::CameraPage> page;
    QList<Wait> waits;
    std::function<void()> duringWait;
};

}  // namespace tavenra::test
