#pragma once

#include "base/state.h"
#include "base/time.h"
#include "display/planmirror.h"
#include "display/projectionmirror.h"
#include "display/roommirror.h"
#include "display/signinmirror.h"
#include "display/speakersmirror.h"

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QObject>

namespace tavenra::display {

// The room display's state as JSON (the format is in README, "Room display"): a snapshot of
// everything, and the changes since, at most one message for each turn of the event loop
// however many reports came in it. Every message carries values, never a reason to fetch.
class RoomState : public QObject {
    Q_OBJECT
public:
    static constexpr int Version = 1;

    // What the messages are made from.
    struct Mirrors {
        ProjectionMirror &projection;
        RoomMirror &room;
        PlanMirror &plan;
        SpeakersMirror &speakers;
        SignInMirror &signIn;
    };

    RoomState(const LanguageState &language, const Mirrors &mirrors, const TimeSource &time,
              QObject *parent = nullptr);

    // Everything as it stands now.
    QByteArray snapshot() const;
    // The projection as the page's projection view shows it: nothing but that it is hidden
    // while the projection window is, else the window's elements.
    QJsonObject projectionJson() const;
    // Counts the messages: a snapshot carries the number of the last change before it.
    qint64 sequence() const { return seq_; }

signals:
    // The changes of one turn of the event loop, as one message.
    void changes(const QByteArray &message);

private:
    void dirty();
    void flush();
    QJsonObject head(const char *type, qint64 seq) const;

    const LanguageState &language_;
    Mirrors mirrors_;
    const TimeSource &time_;
    bool pending_ = false;
    bool projectionChanged_ = false;
    bool speakersChanged_ = false;
    bool signInChanged_ = false;
    // The speakers board as last sent: a change in what it is made from need not change it.
    QJsonValue speakersSent_;
    qint64 seq_ = 0;
    // The snapshot's body as it stood after the last change; empty: to be made.
    mutable QByteArray body_;
};

}  // namespace tavenra::display
