#include "display/roomstate.h"

#include "display/roomjson.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>

namespace tavenra::display {

namespace {

QByteArray compact(const QJsonObject &o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); }

}  // namespace

RoomState::RoomState(const LanguageState &language, const Mirrors &mirrors, const TimeSource &time,
                     QObject *parent)
    : QObject(parent), language_(language), mirrors_(mirrors), time_(time),
      speakersSent_(speakersJson(mirrors.speakers))
{
    connect(&mirrors_.projection, &ProjectionMirror::changed, this, [this] {
        projectionChanged_ = true;
        dirty();
    });
    connect(&mirrors_.room, &RoomMirror::changed, this, &RoomState::dirty);
    connect(&mirrors_.plan, &PlanMirror::changed, this, &RoomState::dirty);
    connect(&mirrors_.speakers, &SpeakersMirror::changed, this, [this] {
        speakersChanged_ = true;
        dirty();
    });
    connect(&mirrors_.signIn, &SignInMirror::changed, this, [this] {
        signInChanged_ = true;
        dirty();
    });
}

QJsonObject RoomState::head(const char *type, qint64 seq) const
{
    const qint64 now = time_.currentMSecsSinceEpoch();
    return QJsonObject{
        {QStringLiteral("v"), Version},
        {QStringLiteral("type"), QLatin1String(type)},
        {QStringLiteral("seq"), seq},
        {QStringLiteral("now"), now},
        // The console's clock as the projection window shows it: its local time.
        {QStringLiteral("zone"), QDateTime::fromMSecsSinceEpoch(now).offsetFromUtc()},
    };
}

QJsonObject RoomState::projectionJson() const
{
    return display::projectionJson(mirrors_.projection, language_);
}

QByteArray RoomState::snapshot() const
{
    // What the snapshot holds is made again only after a change (a crowd of viewers that
    // connect together share it); its head, with the clock, is always now's.
    if (body_.isEmpty()) {
        QJsonObject o;
        o.insert(QStringLiteral("language"),
                 language_.english() ? QStringLiteral("en") : QStringLiteral("zh"));
        QJsonArray speeches;
        for (const RoomMirror::Speech &s : mirrors_.room.speeches())
            speeches.append(speechJson(s));
        o.insert(QStringLiteral("room"),
                 QJsonObject{{QStringLiteral("title"), mirrors_.room.title()},
                             {QStringLiteral("limit"), mirrors_.room.limitSeconds()},
                             {QStringLiteral("speeches"), speeches}});
        o.insert(QStringLiteral("projection"), projectionJson());
        // What there is not (no plan saved, the board off the projection, no sign-in yet) is
        // left out, as a page that knows nothing of it expects.
        const auto part = [&o](const char *name, const QJsonValue &value) {
            if (!value.isNull())
                o.insert(QLatin1String(name), value);
        };
        part("plan", planJson(mirrors_.plan));
        part("speakers", speakersJson(mirrors_.speakers));
        part("signIn", signInJson(mirrors_.signIn));
        body_ = compact(o);
    }
    // The head's fields, then the body's, in one object.
    QByteArray message = compact(head("snapshot", seq_));
    message.chop(1);
    message += ',';
    message += QByteArrayView(body_).sliced(1);
    return message;
}

void RoomState::dirty()
{
    body_.clear();
    if (pending_)
        return;
    pending_ = true;
    // Everything a turn of the event loop changes goes out together when the loop turns.
    QMetaObject::invokeMethod(this, &RoomState::flush, Qt::QueuedConnection);
}

void RoomState::flush()
{
    pending_ = false;
    QJsonObject o;
    const RoomMirror::Changes room = mirrors_.room.takeChanges();
    if (!room.units.empty()) {
        QJsonArray speeches;
        for (const quint8 unit : room.units) {
            if (const RoomMirror::Speech *s = mirrors_.room.speechOf(unit))
                speeches.append(speechJson(*s));
            else
                speeches.append(QJsonObject{{QStringLiteral("unit"), int(unit)},
                                            {QStringLiteral("speaking"), false}});
        }
        o.insert(QStringLiteral("speeches"), speeches);
    }
    if (room.limit)
        o.insert(QStringLiteral("limit"), mirrors_.room.limitSeconds());
    if (projectionChanged_)
        o.insert(QStringLiteral("projection"), projectionJson());
    projectionChanged_ = false;

    const PlanMirror::Changes plan = mirrors_.plan.takeChanges();
    if (plan.layout) {
        o.insert(QStringLiteral("plan"), planJson(mirrors_.plan));
    } else if (!plan.before.empty()) {
        QJsonArray seats;
        for (const PlanMirror::Seat &before : plan.before) {
            const auto it = mirrors_.plan.seats().find(before.address);
            // Changed and changed back within the turn: nothing to tell.
            if (it != mirrors_.plan.seats().end() && it->second != before)
                seats.append(seatJson(it->second, &before));
        }
        if (!seats.isEmpty())
            o.insert(QStringLiteral("seats"), seats);
    }
    if (speakersChanged_) {
        const QJsonValue speakers = speakersJson(mirrors_.speakers);
        if (speakers != speakersSent_) {
            o.insert(QStringLiteral("speakers"), speakers);
            speakersSent_ = speakers;
        }
    }
    speakersChanged_ = false;
    if (signInChanged_)
        o.insert(QStringLiteral("signIn"), signInJson(mirrors_.signIn));
    signInChanged_ = false;

    if (o.isEmpty())
        return;
    const QJsonObject h = head("change", ++seq_);
    for (auto it = h.begin(); it != h.end(); ++it)
        o.insert(it.key(), it.value());
    emit changes(compact(o));
}

}  // namespace tavenra::display
