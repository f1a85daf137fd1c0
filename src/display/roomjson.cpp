/*
 * Turns what the room display's mirrors hold into JSON values, reading them and changing nothing.
 * Enum values go out as fixed strings through small switch helpers, so those strings are part of
 * the message format and must change together with whatever reads them. A part that is not in
 * force is told as null, which keeps it distinct from a part that is there but empty or zero.
 * Seats alone can also be told as a difference from an earlier state; the other functions build
 * their part whole each time.
 */
#include "display/roomjson.h"

#include <QJsonArray>

namespace tavenra::display {

namespace {

// Normal breaks out to the last return, which also catches a value outside the enumerators, so the
// string is never empty. Without a default label, a compiler can warn when a new enumerator is not
// handled here. The other name helpers follow the same pattern.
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

// "none" does not reach a message: projectionJson, the one caller, tells a decision only when the
// outcome is not None.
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

// Unlike an outcome, None is told here: a shown projection always has a status object, with kind
// "none" when neither countdown, time-up nor prompt applies.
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

QString kindName(conference::SpeakerList::Kind kind)
{
    switch (kind) {
    case conference::SpeakerList::Kind::Speak:
        break;
    case conference::SpeakerList::Kind::Reply:
        return QStringLiteral("reply");
    case conference::SpeakerList::Kind::PointOfOrder:
        return QStringLiteral("pointOfOrder");
    }
    return QStringLiteral("speak");
}

QString toneName(conference::FloorClock::Tone tone)
{
    switch (tone) {
    case conference::FloorClock::Tone::Normal:
        break;
    case conference::FloorClock::Tone::Amber:
        return QStringLiteral("amber");
    case conference::FloorClock::Tone::Red:
        return QStringLiteral("red");
    }
    return QStringLiteral("normal");
}

// Shared by the speaker on the floor and those waiting, so both have the same four keys;
// speakersJson adds the clock's keys for the floor only.
QJsonObject requestJson(const conference::SpeakerList::Request &r)
{
    return QJsonObject{{QStringLiteral("unit"), int(r.unit)},
                       {QStringLiteral("name"), r.name},
                       {QStringLiteral("organization"), r.organization},
                       {QStringLiteral("kind"), kindName(r.kind)}};
}

}  // namespace

QJsonObject speechJson(const RoomMirror::Speech &s)
{
    // "speaking" is always true here because a Speech exists in the mirror only while the
    // microphone is open. An ended speech has no Speech to pass in, so its end has to be told by
    // other means.
    return QJsonObject{{QStringLiteral("unit"), int(s.unit)},
                       {QStringLiteral("speaking"), true},
                       {QStringLiteral("name"), s.name},
                       {QStringLiteral("seconds"), s.seconds},
                       {QStringLiteral("level"), levelName(s.level)}};
}

QJsonObject projectionJson(const ProjectionMirror &projection, const LanguageState &language)
{
    // A hidden projection sends this one key; the others are absent, not null, so a reader must
    // look at "shown" first.
    if (!projection.shown())
        return QJsonObject{{QStringLiteral("shown"), false}};
    const ProjectionMirror::Lines &l = projection.lines();
    QJsonObject status{{QStringLiteral("kind"), statusName(l.statusKind)},
                       {QStringLiteral("text"), l.status}};
    // "seconds" and "mode" exist only for the kind they belong to: a countdown has "seconds" and
    // no "mode", a prompt the reverse, and the other kinds have neither.
    if (l.statusKind == ProjectionMirror::Status::Countdown)
        status.insert(QStringLiteral("seconds"), l.seconds);
    if (l.statusKind == ProjectionMirror::Status::Prompt)
        status.insert(QStringLiteral("mode"), l.promptMode);

    // Stays null until there is a result text; labels and counts are not told without it.
    QJsonValue result = QJsonValue::Null;
    if (!l.result.isEmpty()) {
        result = QJsonObject{
            {QStringLiteral("text"), l.result},
            {QStringLiteral("labels"), QJsonArray{l.labels[0], l.labels[1], l.labels[2]}},
            {QStringLiteral("counts"),
             QJsonArray{l.counts[0], l.counts[1], l.counts[2], l.counts[3]}}};
    }
    // Needs both an outcome and its text: an outcome whose text is still empty is told as null.
    QJsonValue decision = QJsonValue::Null;
    if (l.outcome != voting::Outcome::None && !l.decision.isEmpty()) {
        // The mirror holds the text by role, in the current language and in the other one, while
        // the message holds it by language. With English on, decision goes to "en" and
        // decisionOther to "zh"; with it off, they swap.
        const bool english = language.english();
        decision = QJsonObject{
            {QStringLiteral("outcome"), outcomeName(l.outcome)},
            {QStringLiteral("text"),
             QJsonObject{{QStringLiteral("zh"), english ? l.decisionOther : l.decision},
                         {QStringLiteral("en"), english ? l.decision : l.decisionOther}}}};
    }
    // Index into the per-chart arrays of points and titles: 0 for the pie, 1 for anything else,
    // which is then told as "bar". The kind below is derived from the same index, so it cannot
    // disagree with the data sent.
    const int c = l.chart == voting::Chart::Pie ? 0 : 1;
    QJsonArray points;
    for (const voting::Point &p : l.points[c])
        points.append(
            QJsonObject{{QStringLiteral("label"), p.label}, {QStringLiteral("value"), p.value}});
    // The chart is never null; without points it still goes out, with an empty "points" array.
    const QJsonObject chart{
        {QStringLiteral("kind"), c == 0 ? QStringLiteral("pie") : QStringLiteral("bar")},
        {QStringLiteral("title"), l.chartTitle[c]},
        {QStringLiteral("points"), points}};
    return QJsonObject{{QStringLiteral("shown"), true},        {QStringLiteral("title"), l.title},
                       {QStringLiteral("status"), status},     {QStringLiteral("result"), result},
                       {QStringLiteral("decision"), decision}, {QStringLiteral("chart"), chart}};
}

QJsonObject seatJson(const PlanMirror::Seat &s, const PlanMirror::Seat *before)
{
    // The address is put in unconditionally, since it tells which seat a difference belongs to.
    // When nothing differs, the object holds the address alone.
    QJsonObject o{{QStringLiteral("address"), s.address}};
    // Without a seat before, every field is told.
    const PlanMirror::Seat &b = before ? *before : s;
    // The comparison counts only when there is a seat before. Without one, b is s itself and every
    // comparison is true, so the test on before is what lets the fields through.
    const auto put = [&o, before](const char *name, bool same, const QJsonValue &value) {
        if (!before || !same)
            o.insert(QLatin1String(name), value);
    };
    put("x", b.corner.x() == s.corner.x(), s.corner.x());
    put("y", b.corner.y() == s.corner.y(), s.corner.y());
    put("name", b.name == s.name, s.name);
    put("online", b.online == s.online, s.online);
    put("open", b.open == s.open, s.open);
    put("level", b.level == s.level, levelName(s.level));
    put("signedIn", b.signedIn == s.signedIn, s.signedIn);
    put("answered", b.answered == s.answered, s.answered);
    // A whole seat has a key only where a named ballot's key may be shown.
    if (before || s.shownKey >= 0)
        put("key", b.shownKey == s.shownKey,
            s.shownKey >= 0 ? QJsonValue(s.shownKey) : QJsonValue(QJsonValue::Null));
    // For the key, a negative shownKey means none is shown. Going from 2 to -1 tells "key": null,
    // from -1 to 2 tells 2, and from -1 to -1 leaves it out.
    return o;
}

QJsonValue planJson(const PlanMirror &plan)
{
    // No seats means no plan, so the page gets null and not a plan with an empty list.
    if (plan.seats().empty())
        return QJsonValue::Null;
    QJsonArray seats;
    for (const auto &entry : plan.seats())
        seats.append(seatJson(entry.second));
    return QJsonObject{{QStringLiteral("seatWidth"), conference::SeatWidth},
                       {QStringLiteral("seatHeight"), conference::SeatHeight},
                       {QStringLiteral("seats"), seats}};
}

QJsonValue speakersJson(const SpeakersMirror &speakers)
{
    if (!speakers.shown())
        return QJsonValue::Null;
    // The floor may be free while the board is shown: "floor" is then null and "next" still lists
    // those waiting.
    QJsonValue floor = QJsonValue::Null;
    if (const auto &f = speakers.floor()) {
        QJsonObject o = requestJson(f->request);
        o.insert(QStringLiteral("seconds"), f->clock.seconds);
        o.insert(QStringLiteral("countdown"), f->clock.countdown);
        o.insert(QStringLiteral("tone"), toneName(f->clock.tone));
        floor = o;
    }
    QJsonArray next;
    for (const conference::SpeakerList::Request &r : speakers.next())
        next.append(requestJson(r));
    return QJsonObject{{QStringLiteral("floor"), floor}, {QStringLiteral("next"), next}};
}

QJsonValue signInJson(const SignInMirror &signIn)
{
    // Null keeps "not begun" apart from a sign-in that has begun with nobody signed in, which has
    // "signedIn" 0.
    if (!signIn.begun())
        return QJsonValue::Null;
    return QJsonObject{{QStringLiteral("signedIn"), signIn.signedIn()},
                       {QStringLiteral("notSignedIn"), signIn.notSignedIn()}};
}

}  // namespace tavenra::display
