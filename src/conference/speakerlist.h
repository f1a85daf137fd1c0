#pragma once

#include "base/state.h"
#include "conference/micpanel.h"
#include "conference/speakingtime.h"
#include "conference/speechbudgets.h"
#include "conference/speechmode.h"
#include "link/link.h"
#include "participants/participantdb.h"

#include <QObject>
#include <QString>

#include <vector>

namespace tavenra::conference {

// The speakers list: who has asked for the floor, in the order they will get it, and who has
// it now. The central unit never reports a request to speak, so the operator keeps the list:
// a request to speak goes to the end, a reply right after the speaker (behind the points of
// order and replies already there), a point of order to the top (behind those already
// there); the operator moves and removes requests, and Next gives the floor to the first.
// A unit is listed once: asked again with the same kind it stays where it is, with another
// kind it takes the new kind's place.
//
// Next works the microphones as the operator's clicks would: the speaker's microphone is
// closed and the next one's opened by the panel's own click, so the bytes are a click's. In
// a counted speech mode the open microphones stay within the mode's number: first in first
// out closes the earliest speeches to make room, limited refuses while it is full.
//
// Owns the requests and the floor (the unit given it, until its microphone closes). Nothing
// is sent and nothing changes while the list is empty and nobody has been given the floor.
class SpeakerList : public QObject {
    Q_OBJECT
public:
    static constexpr int MaxRequests = 256;
    // What the operator's extra time button gives the speaker.
    static constexpr int ExtraSeconds = 60;

    // Stored in the meeting records: never renumber.
    enum class Kind : quint8 { Speak = 0, Reply = 1, PointOfOrder = 2 };
    struct Request {
        quint8 unit = 0;
        Kind kind = Kind::Speak;
        QString name;  // as the participant database named the unit when it asked
        QString organization;
    };

    SpeakerList(const LanguageState &language, MicPanel &panel, const SpeechMode &speechMode,
                SpeakingTime &speakingTime, SpeechBudgets &budgets,
                participants::ParticipantDb &database, link::Link &link, QObject *parent = nullptr);

    const std::vector<Request> &requests() const { return requests_; }
    bool empty() const { return requests_.empty(); }
    // Where the unit is listed; -1: not listed.
    int indexOf(quint8 unit) const;
    // The unit that has the floor; -1: nobody.
    int floor() const { return floor_; }
    // The request that was given the floor (meaningful while floor() is not -1).
    const Request &floorRequest() const { return floorRequest_; }

    // The unit at address asks for the floor. name (when known) names a participant in a
    // refusal. Throws tavenra::Error, the list unchanged, for an address that is none
    // (-1, or beyond 255), a unit not online, or a full list.
    void request(int address, Kind kind, const QString &name = QString());
    // Takes the unit's request off the list (nothing when it is not listed).
    void remove(quint8 unit);
    // Moves the request at from to the place to (both counted in the list as it stands).
    void move(int from, int to);
    // Gives the floor to the first request. Throws tavenra::Error, nothing sent and the list
    // unchanged, when the list is empty, the unit is not online, the link cannot carry the
    // clicks, its budget is used up or a limited speech mode is full.
    void next();
    // ExtraSeconds more for the speaker who has the floor. Throws tavenra::Error when nobody
    // has it or the speech has no limit.
    void giveExtraTime();
    // The list kept from an earlier run (the records). Throws tavenra::Error, the list
    // unchanged, when it holds more than MaxRequests; a unit listed twice keeps its first.
    void restore(const std::vector<Request> &requests);

signals:
    // The list as it now stands.
    void changed(const std::vector<tavenra::conference::SpeakerList::Request> &requests);
    // The unit that has the floor now; -1: nobody.
    void floorChanged(int unit);
    // For the records: a request was added at position, moved there (or took another kind
    // there), removed from it, or given the floor.
    void added(const tavenra::conference::SpeakerList::Request &request, int position);
    void moved(const tavenra::conference::SpeakerList::Request &request, int position);
    void removed(const tavenra::conference::SpeakerList::Request &request, int position);
    void floorGiven(const tavenra::conference::SpeakerList::Request &request);

private:
    int placeFor(Kind kind) const;
    void micChanged(quint8 unit, bool open);
    void allClosed();
    void setFloor(int unit);
    QString unitName(quint8 unit, const QString &name) const;
    int openMics() const;

    const LanguageState &language_;
    MicPanel &panel_;
    const SpeechMode &speechMode_;
    SpeakingTime &speakingTime_;
    SpeechBudgets &budgets_;
    participants::ParticipantDb &database_;
    link::Link &link_;
    std::vector<Request> requests_;
    int floor_ = -1;
    Request floorRequest_;
};

}  // namespace tavenra::conference
