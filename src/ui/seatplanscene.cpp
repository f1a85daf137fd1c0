/*
 * Keeps one item per unit address in seats_ and draws the plan from them, with the picture beneath
 * and, on the console, a tray for online units the plan leaves out. Signals from the sources patch
 * single fields of a seat's look through change(), while relayout() alone creates, deletes and
 * positions items. A new plan goes through showPlan(): the picture is loaded first, because the
 * room's extent depends on it, then the seats are laid out, then layoutChanged tells the views to
 * fit again. The flags editing_ and votesShown_ decide which signals are followed and what a seat
 * made later is given.
 */
#include "ui/seatplanscene.h"

#include "base/guard.h"
#include "conference/micpanel.h"
#include "conference/seatplanstore.h"
#include "conference/speakingtime.h"
#include "participants/participantdb.h"
#include "ui/seatitem.h"
#include "voting/signin.h"
#include "voting/vote.h"

#include <QGraphicsPixmapItem>
#include <QGraphicsRectItem>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsSimpleTextItem>
#include <QGuiApplication>
#include <QPainter>
#include <QTimer>

#include <cmath>

namespace tavenra::ui {

namespace {

using conference::GridStep;
using conference::RoomWidth;
using conference::SeatHeight;
using conference::SeatPitchX;
using conference::SeatPitchY;
using conference::SeatWidth;

// The room drawn in the editor when the plan does not say how large it is.
constexpr int DefaultRoomHeight = 900;
// Units in a row of the tray while nothing is placed: as many as the panel's buttons.
constexpr int TrayColumnsAlone = 11;
constexpr int Margin = 16;

// There is no default label, so a compiler can warn when a level is added; until it is mapped
// here, such a level is drawn as Normal.
reports::SeatLook::Speech speechOf(conference::SpeakingTime::Level level)
{
    switch (level) {
    case conference::SpeakingTime::Level::Warning:
        return reports::SeatLook::Speech::Warning;
    case conference::SpeakingTime::Level::Over:
        return reports::SeatLook::Speech::Over;
    case conference::SpeakingTime::Level::Normal:
        break;
    }
    return reports::SeatLook::Speech::Normal;
}

// The clock is emptied when the unit is not speaking, so the time of an ended speech does not stay
// on the seat. The level is taken over either way.
void takeSpeech(reports::SeatLook &look, const conference::SpeakingTime::Speech &speech)
{
    look.speech = speechOf(speech.level);
    look.clock = speech.speaking ? conference::SpeakingTime::clockText(speech.seconds) : QString();
}

}  // namespace

SeatPlanScene::SeatPlanScene(const Sources &sources, Use use, QObject *parent)
    : QGraphicsScene(parent), sources_(sources), use_(use),
      fontFamily_(QGuiApplication::font().family())
{
    // Seats are added, removed and moved as a whole: an index would be rebuilt for each.
    setItemIndexMethod(NoIndex);
    // In the projection trayBox_ and trayCaption_ stay null, which is why placeTray() returns
    // before touching them there.
    if (use_ == Use::Console) {
        trayBox_ = addRect(QRectF(), QPen(QColor(0xB8, 0xC4, 0xD2), 1, Qt::DashLine),
                           QColor(0xE6, 0xEB, 0xF1));
        // Above the picture at -10 and below items at the default 0.
        trayBox_->setZValue(-5);
        trayCaption_ = addSimpleText(
            sources_.language.text("未安排座位的单元", "Units not placed on the plan"));
        QFont caption = QGuiApplication::font();
        caption.setPixelSize(20);
        caption.setBold(true);
        trayCaption_->setFont(caption);
        trayCaption_->setBrush(QColor(0x3B, 0x4A, 0x5C));
    }
    // The picture item exists from the start and is never replaced; loadBackground() only swaps
    // its pixmap, so picture_ can be used without a null check.
    picture_ = addPixmap(QPixmap());
    picture_->setZValue(-10);
    picture_->setTransformationMode(Qt::SmoothTransformation);

    // A scene may be made after a vote has begun, when unitVotesCleared has already passed. One
    // answered unit is enough to show the marks. The counter is an int because a quint8 would wrap
    // from 255 to 0 and never end the loop.
    for (int a = 0; a < 256; ++a)
        votesShown_ = votesShown_ || sources_.vote.unitVote(quint8(a)).answered;

    conference::MicPanel *panel = &sources_.panel;
    connect(panel, &conference::MicPanel::micChanged, this, &SeatPlanScene::showOpen);
    // The signal names no unit, so each seat is closed in turn.
    connect(panel, &conference::MicPanel::allMicsClosed, this, [this] {
        for (const auto &entry : seats_)
            showOpen(quint8(entry.first), false);
    });
    // Buttons may be created in a series; relayoutSoon() merges the signals of one burst into a
    // single layout.
    connect(panel, &conference::MicPanel::buttonCreated, this, &SeatPlanScene::relayoutSoon);
    connect(panel, &conference::MicPanel::cleared, this, &SeatPlanScene::relayoutSoon);
    if (use_ == Use::Console) {
        const conference::SpeakingTime *speaking = &sources_.speakingTime;
        connect(speaking, &conference::SpeakingTime::speechChanged, this,
                [this](const conference::SpeakingTime::Speech &speech) {
                    change(speech.unit, [&](reports::SeatLook &l) { takeSpeech(l, speech); });
                });
        connect(speaking, &conference::SpeakingTime::ticked, this,
                [this](const std::vector<conference::SpeakingTime::Speech> &speeches) {
                    for (const conference::SpeakingTime::Speech &speech : speeches)
                        change(speech.unit, [&](reports::SeatLook &l) { takeSpeech(l, speech); });
                });
        connect(&sources_.speakers, &conference::SpeakerList::changed, this,
                &SeatPlanScene::showPlaces);
    }
    const voting::SignIn *signIn = &sources_.signIn;
    // From here until unitVotesCleared, showVote() drops what arrives and new seats get no vote
    // marks.
    connect(signIn, &voting::SignIn::opened, this, &SeatPlanScene::hideVotes);
    // A new reading of the units starts the list of those signed in afresh.
    connect(signIn, &voting::SignIn::reading, this, [this] {
        for (const auto &entry : seats_)
            change(entry.first, [](reports::SeatLook &l) { l.signedIn = false; });
    });
    connect(signIn, &voting::SignIn::unitSignedIn, this,
            [this](quint8 unit) { change(unit, [](reports::SeatLook &l) { l.signedIn = true; }); });
    const voting::VoteProcedure *vote = &sources_.vote;
    // The flag is raised before any vote of the new round can arrive; showVote() would ignore it
    // otherwise.
    connect(vote, &voting::VoteProcedure::unitVotesCleared, this, [this] {
        votesShown_ = true;
        for (const auto &entry : seats_)
            change(entry.first, [](reports::SeatLook &l) {
                l.answered = false;
                l.key = -1;
            });
    });
    connect(vote, &voting::VoteProcedure::unitVoted, this, &SeatPlanScene::showVote);
    // While the editor runs the scene shows a draft, which a change in the store must not
    // overwrite. Whoever ends the editing has to show the stored plan again.
    connect(&sources_.plans, &conference::SeatPlanStore::changed, this,
            [this](const conference::SeatPlan &plan) {
                if (!editing_)
                    showPlan(plan);
            });
    connect(sources_.participants.model(), &participants::ParticipantModel::rowsShown, this,
            &SeatPlanScene::refreshNames);

    // Comes last because building the seats needs picture_, the tray items and votesShown_ to be
    // set.
    showPlan(sources_.plans.plan());
}

SeatPlanScene::~SeatPlanScene() = default;

// Every later edit of a seat's look goes through here. The look is copied, altered by the callable
// and handed back whole with setLook(), so several fields change in one call. An address without a
// seat is ignored, which lets the signal handlers pass on units that the plan does not show.
template <typename Change>
void SeatPlanScene::change(int address, Change &&change)
{
    const auto it = seats_.find(address);
    if (it == seats_.end())
        return;
    reports::SeatLook look = it->second->look();
    change(look);
    it->second->setLook(look);
}

void SeatPlanScene::showOpen(quint8 address, bool open)
{
    change(address, [open](reports::SeatLook &l) { l.open = open; });
}

// A vote arriving after a sign-in has opened is dropped. A vote without a key gives -1, so a seat
// can be marked as answered while its choice stays unknown.
void SeatPlanScene::showVote(const voting::UnitVote &vote)
{
    if (!votesShown_)
        return;
    change(vote.unit, [&](reports::SeatLook &l) {
        l.answered = vote.answered;
        l.key = vote.key ? int(*vote.key) : -1;
    });
}

// Only the marks on the seats are wiped; the votes stay with VoteProcedure. The flag keeps
// lookFromOwners() from bringing them back on a seat made afterwards.
void SeatPlanScene::hideVotes()
{
    votesShown_ = false;
    for (const auto &entry : seats_)
        change(entry.first, [](reports::SeatLook &l) {
            l.answered = false;
            l.key = -1;
        });
}

void SeatPlanScene::refreshNames()
{
    for (const auto &entry : seats_) {
        const QString name = sources_.participants.seatOf(entry.first).name;
        change(entry.first, [&](reports::SeatLook &l) { l.name = name; });
    }
}

// Places count from 1, and 0 means not in the list. With requests from units 7 and 3 in that
// order, place[7] is 1, place[3] is 2 and the other entries stay 0, which also clears units that
// have left the list. Seat addresses index the array, so they must lie in 0 to 255.
void SeatPlanScene::showPlaces(const std::vector<conference::SpeakerList::Request> &requests)
{
    std::array<int, 256> place{};
    for (size_t i = 0; i < requests.size(); ++i)
        place[requests[i].unit] = int(i) + 1;
    for (const auto &entry : seats_)
        change(entry.first, [&](reports::SeatLook &l) { l.place = place[size_t(entry.first)]; });
}

// Collects the present state for a seat that missed the earlier signals. It must agree with the
// handlers above: the same -1 for no key, the same places from 1, and votes only while votesShown_
// is set. It leaves look.online alone; relayout() fills that in.
reports::SeatLook SeatPlanScene::lookFromOwners(int address)
{
    const quint8 unit = quint8(address);
    reports::SeatLook look;
    look.address = address;
    look.name = sources_.participants.seatOf(address).name;
    look.open = sources_.panel.state().MicOpen[unit] != 0;
    if (use_ == Use::Console) {
        takeSpeech(look, sources_.speakingTime.speech(unit));
        look.place = sources_.speakers.indexOf(unit) + 1;
    }
    look.signedIn = sources_.signIn.isSignedIn(unit);
    if (votesShown_) {
        const voting::UnitVote vote = sources_.vote.unitVote(unit);
        look.answered = vote.answered;
        look.key = vote.key ? int(*vote.key) : -1;
    }
    return look;
}

void SeatPlanScene::showPlan(const conference::SeatPlan &plan)
{
    plan_ = plan;
    // The picture comes before the layout, since room() measures background_.
    loadBackground();
    relayout();
}

void SeatPlanScene::setEditing(bool editing)
{
    if (use_ != Use::Console || editing == editing_)
        return;
    // Set before relayout(), because room() is larger in the editor and new items take their
    // editable state from the flag.
    editing_ = editing;
    for (const auto &entry : seats_)
        entry.second->setEditable(editing_);
    relayout();
    // The grid is painted in drawBackground(), so the whole scene has to be repainted even if no
    // seat moved.
    update();
}

void SeatPlanScene::loadBackground()
{
    const QString file = conference::backgroundPath(plan_, sources_.plans.programFolder());
    if (file == backgroundFile_)
        return;
    // The path is remembered before the reading, so a picture that cannot be read is not tried
    // again at each showPlan() but only once the path changes.
    backgroundFile_ = file;
    background_ = reports::readBackground(file);
    if (background_.isNull()) {
        picture_->setPixmap(QPixmap());
        return;
    }
    picture_->setPixmap(QPixmap::fromImage(background_));
    // Scales the picture to the width that pictureRect() gives it in scene units: a picture 3200
    // pixels wide with a rectangle 1600 wide is drawn at 0.5, in both directions, so its
    // proportions hold.
    const double scale = reports::pictureRect(background_).width() / background_.width();
    picture_->setTransform(QTransform::fromScale(scale, scale));
    picture_->setOpacity(use_ == Use::Console ? 0.55 : 0.4);
}

QRectF SeatPlanScene::room() const
{
    QRectF r = reports::roomBounds(plan_, background_);
    // In the editor the room is at least RoomWidth by DefaultRoomHeight, so an empty or small plan
    // still offers space to drop seats.
    if (editing_) {
        r |= QRectF(0, 0, RoomWidth,
                    qMax<double>(DefaultRoomHeight, reports::pictureRect(background_).height()));
    }
    return r;
}

QRectF SeatPlanScene::contentRect() const
{
    QRectF r = room();
    // Makes space for the caption, which placeTray() puts 30 above the tray. tray_ must be up to
    // date before this is called.
    if (!tray_.isNull())
        r |= tray_.adjusted(0, -32, 0, 0);
    if (r.isEmpty())
        r = QRectF(0, 0, RoomWidth, DefaultRoomHeight);
    return r.adjusted(-Margin, -Margin, Margin, Margin);
}

void SeatPlanScene::fitInto(QGraphicsView &view, double maxScale) const
{
    const QRectF content = contentRect();
    const QSizeF room = view.viewport()->size();
    if (content.isEmpty() || room.isEmpty())
        return;
    // The tighter direction decides: content of 1000 by 500 in a viewport of 800 by 600 gives 0.8
    // and 1.2, so 0.8 is used unless maxScale is lower. The empty sizes turned away above would
    // divide by zero or scale to nothing.
    const double scale =
        qMin(maxScale, qMin(room.width() / content.width(), room.height() / content.height()));
    view.setTransform(QTransform::fromScale(scale, scale));
    view.centerOn(content.center());
}

void SeatPlanScene::relayoutSoon()
{
    if (relayoutQueued_)
        return;
    relayoutQueued_ = true;
    // Runs once control is back in the event loop. The flag is lowered before the layout, so a
    // request made during it queues another. With this as the context the call is dropped if the
    // scene is destroyed first.
    QTimer::singleShot(0, this, [this] {
        relayoutQueued_ = false;
        relayout();
    });
}

// Brings seats_ in line with the plan and the panel: unwanted items go, kept ones are moved,
// missing ones are made. Kept items retain their look and selection, as only online and the
// position are refreshed.
void SeatPlanScene::relayout()
{
    std::array<bool, 256> online{};
    for (const quint8 a : sources_.panel.addresses())
        online[a] = true;
    std::vector<int> tray;
    if (use_ == Use::Console) {
        // Counting upwards leaves the tray sorted, which the binary search in wanted relies on.
        for (int a = 0; a < 256; ++a) {
            if (online[size_t(a)] && plan_.seats.count(a) == 0)
                tray.push_back(a);
        }
    }
    const auto wanted = [&](int a) {
        return plan_.seats.count(a) != 0 || std::binary_search(tray.begin(), tray.end(), a);
    };
    for (auto it = seats_.begin(); it != seats_.end();) {
        if (wanted(it->first)) {
            ++it;
            continue;
        }
        // removeItem() hands the item back to the caller, so it has to be deleted here. erase()
        // returns the next entry, which keeps the loop valid.
        removeItem(it->second);
        delete it->second;
        it = seats_.erase(it);
    }
    const auto make = [&](int a) {
        auto *item = new SeatItem(a, fontFamily_);
        reports::SeatLook look = lookFromOwners(a);
        look.online = online[size_t(a)];
        item->setLook(look);
        if (use_ == Use::Console) {
            // Only a unit with a button can be pressed or clicked: the seat's click is its.
            const auto hasButton = [this](int unit) {
                const auto &units = sources_.panel.addresses();
                return std::find(units.begin(), units.end(), quint8(unit)) != units.end();
            };
            item->setActions(
                [this, hasButton](int unit) {
                    if (hasButton(unit))
                        sources_.panel.selectUnit(quint8(unit));
                },
                [this, hasButton](int unit, Qt::KeyboardModifiers keys) {
                    // The modifiers of the buttons' Ctrl-click; a unit without a button is
                    // asked for too, so the list says why it cannot take it.
                    if (keys & Qt::ControlModifier) {
                        emit requestClicked(quint8(unit),
                                            keys & Qt::ShiftModifier
                                                ? conference::SpeakerList::Kind::Reply
                                                : conference::SpeakerList::Kind::Speak);
                        return;
                    }
                    if (hasButton(unit))
                        guarded(sources_.notifier, [&] { sources_.panel.toggleMic(quint8(unit)); });
                });
            item->setEditable(editing_);
        }
        addItem(item);
        seats_[a] = item;
        return item;
    };
    for (const auto &seat : plan_.seats) {
        const int a = seat.first;
        const auto it = seats_.find(a);
        SeatItem *item = it == seats_.end() ? make(a) : it->second;
        change(a, [&](reports::SeatLook &l) { l.online = online[size_t(a)]; });
        item->setPos(seat.second);
    }
    for (const int a : tray) {
        if (seats_.count(a) == 0)
            make(a);
        change(a, [](reports::SeatLook &l) { l.online = true; });
    }
    // The order matters: placeTray() sets tray_, contentRect() reads it, and the listeners of
    // layoutChanged fit their views to the result.
    placeTray(tray, room());
    setSceneRect(contentRect());
    emit layoutChanged();
}

// Lays the units out row by row to the left of the room. Each unit must already have an item,
// since seats_[] would insert a null pointer for an unknown address.
void SeatPlanScene::placeTray(const std::vector<int> &units, const QRectF &room)
{
    if (use_ != Use::Console)
        return;
    const int n = int(units.size());
    if (n == 0) {
        tray_ = QRectF();
        trayBox_->hide();
        trayCaption_->hide();
        return;
    }
    int columns = 0;
    if (room.isEmpty()) {
        columns = qMin(n, TrayColumnsAlone);
    } else {
        // As tall as the room, so the tray stands beside it.
        const int rows = qMax(3, int((qMax(0.0, room.bottom()) + GridStep) / SeatPitchY));
        // Both divisions round up. With 20 units and space for 9 rows, 28 / 9 gives 3 columns; the
        // rows are then counted anew as 22 / 3 = 7, so the tray is no taller than it needs to be.
        columns = (n + rows - 1) / rows;
    }
    const int rows = (n + columns - 1) / columns;
    const double width = columns * SeatPitchX - GridStep;
    const double height = rows * SeatPitchY - GridStep;
    // The seats end TrayGap to the left of x = 0, so tray positions are negative; planAsPlaced()
    // tells them from the room by that.
    const QPointF origin(-TrayGap - width, room.isEmpty() ? 0.0 : qMax(0.0, room.top()));
    // With 3 columns, the unit at index 4 stands in column 1 of row 1, both counted from 0.
    for (int i = 0; i < n; ++i)
        seats_[units[size_t(i)]]->setPos(
            origin + QPointF((i % columns) * SeatPitchX, (i / columns) * SeatPitchY));
    tray_ =
        QRectF(origin, QSizeF(width, height)).adjusted(-GridStep, -GridStep, GridStep, GridStep);
    trayBox_->setRect(tray_);
    trayBox_->show();
    trayCaption_->setPos(tray_.left(), tray_.top() - 30);
    trayCaption_->show();
}

// Reads the plan back from the items' positions. Units in the tray have items too and are told
// apart by their centre: left of half the gap, at x = -24, means off the plan. A centre at -30 is
// left out; one at -10 stays and is snapped.
conference::SeatPlan SeatPlanScene::planAsPlaced() const
{
    conference::SeatPlan plan;
    plan.background = plan_.background;
    for (const auto &[a, item] : seats_) {
        const QPointF centre = item->pos() + QPointF(SeatWidth / 2.0, SeatHeight / 2.0);
        if (centre.x() < -TrayGap / 2.0)
            continue;
        plan.seats[a] = conference::snapped(item->pos());
    }
    return plan;
}

// The addresses come out in ascending order, because seats_ is a sorted map.
std::vector<int> SeatPlanScene::chosen() const
{
    std::vector<int> out;
    for (const auto &[a, item] : seats_) {
        if (item->isSelected())
            out.push_back(a);
    }
    return out;
}

// Replaces the selection, as seats not listed are deselected. Outside the editor this clears it
// altogether.
void SeatPlanScene::choose(const std::vector<int> &addresses)
{
    for (const auto &[a, item] : seats_)
        item->setSelected(editing_ &&
                          std::find(addresses.begin(), addresses.end(), a) != addresses.end());
}

// The scene keeps ownership, and the next relayout() may delete the item, so the pointer should
// not be stored.
SeatItem *SeatPlanScene::seat(int address) const
{
    const auto it = seats_.find(address);
    return it == seats_.end() ? nullptr : it->second;
}

QRectF SeatPlanScene::seatRect(int address) const
{
    const SeatItem *item = seat(address);
    return item ? QRectF(item->pos(), QSizeF(SeatWidth, SeatHeight)) : QRectF();
}

void SeatPlanScene::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    // The base class goes first, so the items have handled the release before listeners read their
    // positions. The signal also follows a plain click; the receiver has to compare plans to see
    // whether anything moved.
    QGraphicsScene::mouseReleaseEvent(event);
    if (editing_ && event->button() == Qt::LeftButton)
        emit seatsMoved();
}

void SeatPlanScene::drawBackground(QPainter *painter, const QRectF &rect)
{
    painter->fillRect(rect, use_ == Use::Console ? QColor(0xF4, 0xF6, 0xF9) : QColor(Qt::white));
    if (!editing_)
        return;
    // The room and its grid, a line every four steps.
    const QRectF r = room();
    painter->fillRect(r, Qt::white);
    // A pen of width 0 is cosmetic: the lines stay one pixel wide at any zoom.
    painter->setPen(QPen(QColor(0xE3, 0xE8, 0xEE), 0));
    const double step = 4 * GridStep;
    for (double x = r.left(); x <= r.right(); x += step)
        painter->drawLine(QPointF(x, r.top()), QPointF(x, r.bottom()));
    for (double y = r.top(); y <= r.bottom(); y += step)
        painter->drawLine(QPointF(r.left(), y), QPointF(r.right(), y));
    painter->setPen(QPen(QColor(0x9A, 0xA8, 0xB8), 0));
    painter->drawRect(r);
}

}  // namespace tavenra::ui
