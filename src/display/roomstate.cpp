#include "display/roomstate.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>

namespace tavenra::display {

namespace {

QString levelName(conference::SpeakingTime::Level level)
{
    switch (level) {
    case conference::SpeakingTime::Level::Normal:
        break;
    case conference::SpeakingTime::Level::Warning:
        return QStringLiteral("warning");
    case conference::SpeakingTime::Level::Over:
        return QStringLiteral("over");
    }
    return QStringLiteral("normal");
}

QString outcomeName(voting::Outcome outcome)
{
    switch (outcome) {
    case voting::Outcome::None:
        break;
    case voting::Outcome::Adopted:
        return QStringLiteral("adopted");
    case voting::Outcome::Rejected:
        return QStringLiteral("rejected");
    case voting::Outcome::NoQuorum:
        return QStringLiteral("noquorum");
    }
    return QStringLiteral("none");
}

QString statusName(ProjectionMirror::Status status)
{
    switch (status) {
    case ProjectionMirror::Status::None:
        break;
    case ProjectionMirror::Status::Countdown:
        return QStringLiteral("countdown");
    case ProjectionMirror::Status::TimeUp:
        return QStringLiteral("timeUp");
    case ProjectionMirror::Status::Prompt:
        return QStringLiteral("prompt");
    }
    return QStringLiteral("none");
}

QJsonObject speechJson(const RoomMirror::Speech &s)
{
    return QJsonObject{{QStringLiteral("unit"), int(s.unit)},
                       {QStringLiteral("speaking"), true},
                       {QStringLiteral("name"), s.name},
                       {QStringLiteral("seconds"), s.seconds},
                       {QStringLiteral("level"), levelName(s.level)}};
}

QByteArray compact(const QJsonObject &o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); }

}  // namespace

RoomState::RoomState(const LanguageState &language, ProjectionMirror &projection, RoomMirror &room,
                     const TimeSource &time, QObject *parent)
    : QObject(parent), language_(language), projection_(projection), room_(room), time_(time)
{
    connect(&projection, &ProjectionMirror::changed, this, [this] {
        projectionChanged_ = true;
        dirty();
    });
    connect(&room, &RoomMirror::changed, this, &RoomState::dirty);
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
    if (!projection_.shown())
        return QJsonObject{{QStringLiteral("shown"), false}};
    const ProjectionMirror::Lines &l = projection_.lines();
    QJsonObject status{{QStringLiteral("kind"), statusName(l.statusKind)},
                       {QStringLiteral("text"), l.status}};
    if (l.statusKind == ProjectionMirror::Status::Countdown)
        status.insert(QStringLiteral("seconds"), l.seconds);
    if (l.statusKind == ProjectionMirror::Status::Prompt)
        status.insert(QStringLiteral("mode"), l.promptMode);

    QJsonValue result = QJsonValue::Null;
    if (!l.result.isEmpty()) {
        result = QJsonObject{
            {QStringLiteral("text"), l.result},
            {QStringLiteral("labels"), QJsonArray{l.labels[0], l.labels[1], l.labels[2]}},
            {QStringLiteral("counts"),
             QJsonArray{l.counts[0], l.counts[1], l.counts[2], l.counts[3]}}};
    }
    QJsonValue decision = QJsonValue::Null;
    if (l.outcome != voting::Outcome::None && !l.decision.isEmpty()) {
        const bool english = language_.english();
        decision = QJsonObject{
            {QStringLiteral("outcome"), outcomeName(l.outcome)},
            {QStringLiteral("text"),
             QJsonObject{{QStringLiteral("zh"), english ? l.decisionOther : l.decision},
                         {QStringLiteral("en"), english ? l.decision : l.decisionOther}}}};
    }
    const int c = l.chart == voting::Chart::Pie ? 0 : 1;
    QJsonArray points;
    for (const voting::Point &p : l.points[c])
        points.append(
            QJsonObject{{QStringLiteral("label"), p.label}, {QStringLiteral("value"), p.value}});
    const QJsonObject chart{
        {QStringLiteral("kind"), c == 0 ? QStringLiteral("pie") : QStringLiteral("bar")},
        {QStringLiteral("title"), l.chartTitle[c]},
        {QStringLiteral("points"), points}};
    return QJsonObject{{QStringLiteral("shown"), true},        {QStringLiteral("title"), l.title},
                       {QStringLiteral("status"), status},     {QStringLiteral("result"), result},
                       {QStringLiteral("decision"), decision}, {QStringLiteral("chart"), chart}};
}

QByteArray RoomState::snapshot() const
{
    QJsonObject o = head("snapshot", seq_);
    o.insert(QStringLiteral("language"),
             language_.english() ? QStringLiteral("en") : QStringLiteral("zh"));
    QJsonArray speeches;
    for (const RoomMirror::Speech &s : room_.speeches())
        speeches.append(speechJson(s));
    o.insert(QStringLiteral("room"), QJsonObject{{QStringLiteral("title"), room_.title()},
                                                 {QStringLiteral("limit"), room_.limitSeconds()},
                                                 {QStringLiteral("speeches"), speeches}});
    o.insert(QStringLiteral("projection"), projectionJson());
    return compact(o);
}

void RoomState::dirty()
{
    if (pending_)
        return;
    pending_ = true;
    // Everything a turn of the event loop changes goes out together when the loop turns.
    QMetaObject::invokeMethod(this, &RoomState::flush, Qt::QueuedConnection);
}

void RoomState::flush()
{
    pending_ = false;
    const RoomMirror::Changes room = room_.takeChanges();
    if (room.empty() && !projectionChanged_)
        return;
    QJsonObject o = head("change", ++seq_);
    if (!room.units.empty()) {
        QJsonArray speeches;
        for (const quint8 unit : room.units) {
            if (const RoomMirror::Speech *s = room_.speechOf(unit))
                speeches.append(speechJson(*s));
            else
                speeches.append(QJsonObject{{QStringLiteral("unit"), int(unit)},
                                            {QStringLiteral("speaking"), false}});
        }
        o.insert(QStringLiteral("speeches"), speeches);
    }
    if (room.limit)
        o.insert(QStringLiteral("limit"), room_.limitSeconds());
    if (projectionChanged_)
        o.insert(QStringLiteral("projection"), projectionJson());
    projectionChanged_ = false;
    emit changes(compact(o));
}

}  // namespace tavenra::display
