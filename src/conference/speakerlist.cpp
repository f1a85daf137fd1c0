/*
 * Turns requests to speak into an ordered queue and hands the floor to its front. Each unit has at
 * most one entry, and the entry's kind decides where it is inserted. next() makes all its checks
 * before it changes anything, then takes the request off, moves the floor and works the
 * microphones through the panel. The panel's signals come back here, and the close of the floor
 * holder's microphone ends the floor. Signals about a single request go out before changed, which
 * carries the whole list.
 */
#include "conference/speakerlist.h"

#include "base/error.h"

#include <algorithm>

namespace tavenra::conference {

SpeakerList::SpeakerList(const LanguageState &language, MicPanel &panel,
                         const SpeechMode &speechMode, SpeakingTime &speakingTime,
                         SpeechBudgets &budgets, participants::ParticipantDb &database,
                         link::Link &link, QObject *parent)
    : QObject(parent), language_(language), panel_(panel), speechMode_(speechMode),
      speakingTime_(speakingTime), budgets_(budgets), database_(database), link_(link)
{
    // Room for a full list up front, so inserting requests does not reallocate; restore() reserves
    // the same for the list it puts in place.
    requests_.reserve(MaxRequests);
    connect(&panel_, &MicPanel::micChanged, this, &SpeakerList::micChanged);
    connect(&panel_, &MicPanel::allMicsClosed, this, &SpeakerList::allClosed);
}

int SpeakerList::indexOf(quint8 unit) const
{
    const auto it = std::find_if(requests_.begin(), requests_.end(),
                                 [unit](const Request &r) { return r.unit == unit; });
    return it == requests_.end() ? -1 : int(it - requests_.begin());
}

// Counts only the unbroken run at the top that ranks ahead of or equal to the kind. With point of
// order, reply, speak, reply, a new reply gets place 2 and a new point of order place 1: the reply
// further down, behind a speak request, does not count.
int SpeakerList::placeFor(Kind kind) const
{
    if (kind == Kind::Speak)
        return int(requests_.size());
    // Behind the requests of the same urgency or more that are already at the top.
    const auto ahead = [kind](const Request &r) {
        return r.kind == Kind::PointOfOrder || (kind == Kind::Reply && r.kind == Kind::Reply);
    };
    int place = 0;
    while (place < int(requests_.size()) && ahead(requests_[size_t(place)]))
        ++place;
    return place;
}

QString SpeakerList::unitName(quint8 unit, const QString &name) const
{
    const QString u = language_.english() ? QStringLiteral("Unit %1").arg(unit)
                                          : QStringLiteral("%1号").arg(unit);
    return name.isEmpty() ? u : u + QLatin1Char(' ') + name;
}

void SpeakerList::request(int address, Kind kind, const QString &name)
{
    // Checked before the cast to quint8, which would turn 256 into unit 0 and -1 into unit 255.
    if (address < 0 || address > 255)
        throw Error(name.isEmpty()
                        ? language_.text("该参会人没有话筒地址，不能加入发言名单。",
                                         "The participant has no unit address and cannot be "
                                         "added to the speakers list.")
                        : language_
                              .text("%1没有话筒地址，不能加入发言名单。",
                                    "%1 has no unit address and cannot be added to the "
                                    "speakers list.")
                              .arg(name));
    const quint8 unit = quint8(address);
    if (!panel_.state().isPresent(unit))
        throw Error(language_
                        .text("%1不在线，不能加入发言名单。",
                              "%1 is not online and cannot be added to the speakers list.")
                        .arg(unitName(unit, name)));
    const int listed = indexOf(unit);
    if (listed >= 0) {
        if (requests_[size_t(listed)].kind == kind)
            return;
        // Asked again with another kind: the request takes that kind's place.
        Request r = requests_[size_t(listed)];
        r.kind = kind;
        // Erased before the place is worked out, so the unit's old entry is not counted. With 5
        // (reply), 7 (speak), 9 (speak), a reply from 9 leaves 5, 7, gets place 1 and gives 5, 9,
        // 7.
        requests_.erase(requests_.begin() + listed);
        const int place = placeFor(kind);
        requests_.insert(requests_.begin() + place, r);
        emit moved(r, place);
        emit changed(requests_);
        return;
    }
    if (int(requests_.size()) >= MaxRequests)
        throw Error(language_
                        .text("发言名单已有 %1 个申请，不能再加。",
                              "The speakers list already holds %1 requests; no more can "
                              "be added.")
                        .arg(MaxRequests));
    // The stored name and organization come from the database; the name passed in serves only the
    // refusals above.
    const participants::ParticipantDb::Seat seat = database_.seatOf(unit);
    const Request r{unit, kind, seat.name, database_.organizationOf(unit)};
    const int place = placeFor(kind);
    requests_.insert(requests_.begin() + place, r);
    emit added(r, place);
    emit changed(requests_);
}

void SpeakerList::remove(quint8 unit)
{
    const int at = indexOf(unit);
    if (at < 0)
        return;
    // Copied, since the entry is gone by the time removed is emitted.
    const Request r = requests_[size_t(at)];
    requests_.erase(requests_.begin() + at);
    emit removed(r, at);
    emit changed(requests_);
}

void SpeakerList::move(int from, int to)
{
    const int n = int(requests_.size());
    if (from < 0 || from >= n || to < 0 || to >= n || from == to)
        return;
    // The rotation shifts only the entries between the two places and keeps their order. With A,
    // B, C, D, moving 0 to 2 gives B, C, A, D, and moving 3 to 1 gives A, D, B, C.
    const auto first = requests_.begin();
    if (from < to)
        std::rotate(first + from, first + from + 1, first + to + 1);
    else
        std::rotate(first + to, first + from, first + from + 1);
    emit moved(requests_[size_t(to)], to);
    emit changed(requests_);
}

int SpeakerList::openMics() const
{
    const auto &open = panel_.state().MicOpen;
    return int(std::count_if(open.begin(), open.end(), [](quint8 v) { return v != 0; }));
}

void SpeakerList::next()
{
    if (requests_.empty())
        throw Error(language_.text("发言名单是空的。", "The speakers list is empty."));
    // A copy, because the entry is erased below while its fields are still needed.
    const Request next = requests_.front();
    const quint8 unit = next.unit;
    const QString who = unitName(unit, next.name);
    if (!panel_.state().isPresent(unit))
        throw Error(language_
                        .text("%1不在线，不能给予发言权。发言名单保持不变。",
                              "%1 is not online and cannot be given the floor. The "
                              "speakers list stays as it is.")
                        .arg(who));
    if (!link_.canSend())
        throw Error(language_.text("与主机的连接已断开，无法切换话筒。发言名单保持不变。",
                                   "The link to the central unit is down: the microphones "
                                   "cannot be switched. The speakers list stays as it is."));
    const PanelState &panel = panel_.state();
    // The holder's microphone is closed only if another unit takes over and it is still open:
    // toggleMic flips the state, so calling it on a closed one would open it.
    const bool closeSpeaker = floor_ >= 0 && floor_ != unit && panel.MicOpen[size_t(floor_)] != 0;
    const bool openNext = panel.MicOpen[unit] == 0;
    // The budget matters only when a microphone has to be opened; a unit already speaking can take
    // the floor without this check.
    if (openNext && budgets_.secondsLeft(unit) == 0)
        throw Error(language_
                        .text("%1的发言时间限额已用完，不能给予发言权；"
                              "可把这个申请从名单中移除。",
                              "%1 has used up the speaking time budget and cannot be "
                              "given the floor; remove the request from the list.")
                        .arg(who));

    // A counted mode keeps the open microphones within its number.
    std::vector<quint8> earliest;
    const int number = speechMode_.number();
    // How many would be open afterwards. With two open, one of them the speaker's, and the next
    // one closed, that is 2 - 1 + 1 = 2; if neither open one is the speaker's, it is 3.
    int open = openMics() - (closeSpeaker ? 1 : 0) + (openNext ? 1 : 0);
    if (speechMode_.mode() != SpeechMode::Free && openNext && open > number) {
        if (speechMode_.mode() == SpeechMode::Limited)
            throw Error(language_
                            .text("限制发言模式最多同时打开 %1 个话筒，现已打开 %2 个："
                                  "请先关闭一个话筒。发言名单保持不变。",
                                  "The Limit speech mode allows %1 open microphones and "
                                  "%2 are open: close one first. The speakers list stays "
                                  "as it is.")
                            .arg(number)
                            .arg(open - 1));
        // First in first out: the earliest speeches make room, as the central unit would.
        for (const quint8 speaking : speakingTime_.speakers()) {
            if (open <= number)
                break;
            if (speaking == unit || (closeSpeaker && speaking == quint8(floor_)) ||
                panel.MicOpen[speaking] == 0)
                continue;
            earliest.push_back(speaking);
            --open;
        }
    }

    // Kept because setFloor() overwrites floor_ before the old speaker's microphone is closed.
    const int speaker = floor_;
    requests_.erase(requests_.begin());
    // Sent while floor() and floorRequest() still describe the previous holder, but with the
    // request already off the list.
    emit floorGiven(next);
    // The floor moves first: the speaker's close is not the end of the new speaker's floor.
    floorRequest_ = next;
    setFloor(unit);
    if (closeSpeaker)
        panel_.toggleMic(quint8(speaker));
    for (const quint8 u : earliest)
        panel_.closeMic(u);
    // The closes come first, so room is made before the new microphone opens. One that is already
    // open is only selected, since a toggle would close it.
    if (openNext)
        panel_.toggleMic(unit);
    else
        panel_.selectUnit(unit);
    emit changed(requests_);
}

void SpeakerList::giveExtraTime()
{
    // Without this check, the cast below would turn -1 into unit 255.
    if (floor_ < 0)
        throw Error(language_.text("现在没有人获得发言权。", "Nobody has the floor."));
    speakingTime_.giveExtraTime(quint8(floor_), ExtraSeconds);
}

void SpeakerList::restore(const std::vector<Request> &requests)
{
    if (int(requests.size()) > MaxRequests)
        throw Error(language_
                        .text("保存的发言名单有 %1 个申请，超过 %2 个，未恢复。",
                              "The speakers list kept holds %1 requests, more than %2: it "
                              "was not restored.")
                        .arg(requests.size())
                        .arg(MaxRequests));
    // Built apart from requests_ and moved in whole, with a single changed and no added signals.
    // The floor is not touched.
    std::vector<Request> list;
    list.reserve(MaxRequests);
    for (const Request &r : requests) {
        const bool listed = std::any_of(list.begin(), list.end(),
                                        [&r](const Request &l) { return l.unit == r.unit; });
        if (!listed)
            list.push_back(r);
    }
    requests_ = std::move(list);
    emit changed(requests_);
}

// Does nothing when the floor stays where it is, so floorChanged marks a real change: closing all
// microphones while nobody has the floor emits nothing.
void SpeakerList::setFloor(int unit)
{
    if (unit == floor_)
        return;
    floor_ = unit;
    emit floorChanged(floor_);
}

void SpeakerList::micChanged(quint8 unit, bool open)
{
    // After next() has moved the floor, the former speaker's close no longer matches floor_ and is
    // ignored here. With nobody on the floor, floor_ is -1, which no unit equals.
    if (!open && int(unit) == floor_)
        setFloor(-1);
}

void SpeakerList::allClosed() { setFloor(-1); }

}  // namespace tavenra::conference
