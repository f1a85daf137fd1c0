#pragma once

#include "display/planmirror.h"
#include "display/projectionmirror.h"
#include "display/roommirror.h"
#include "display/roomserver.h"
#include "display/roomstate.h"
#include "display/signinmirror.h"
#include "display/speakersmirror.h"
#include "settings/displaysettings.h"

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>

namespace tavenra::core {
class Core;
}

namespace tavenra::display {

// The room display: read-only pages for the screens of the room, served by the console while
// a meeting runs and the display is on ([Display] of Sys.ini). Off, it listens on nothing.
// Reads the console through its owners' signals (the vote's lines, the projection, the
// speaking time, the seat plan and what its seats show, the speakers list, the sign-in
// count), follows the display settings, and tells the records when it opened and
// closed and how many viewers it had at most.
class RoomDisplay : public QObject {
    Q_OBJECT
public:
    explicit RoomDisplay(core::Core &core, QObject *parent = nullptr);
    ~RoomDisplay() override;

    // The meeting began: from now on the display listens while it is on.
    void begin();
    // The console closes: the display stops, before the meeting ends.
    void end();

    bool listening() const { return server_.isListening(); }
    // Why the display does not listen although it is on (the port in use, say), in the
    // operator's language; empty when it listens, is off, or waits for the meeting.
    const QString &problem() const { return problem_; }
    int viewers() const { return server_.viewers(); }

    // The address a page opens: http://host:port/?key=…, host being the address listened
    // on, or for every interface this machine's first address on a network.
    static QString pageAddress(const settings::DisplayConfig &config);
    // This machine's IPv4 addresses on a network (loopback left out), in the system's order.
    static QList<QHostAddress> networkAddresses();

    RoomServer &server() { return server_; }
    RoomState &state() { return state_; }

signals:
    // Listening or not, the problem, or the viewers changed.
    void statusChanged();

private:
    void open();
    void shut();
    void follow(const settings::DisplayConfig &config);

    core::Core &core_;
    ProjectionMirror projection_;
    RoomMirror room_;
    PlanMirror plan_;
    SpeakersMirror speakers_;
    SignInMirror signIn_;
    RoomState state_;
    RoomServer server_;
    settings::DisplayConfig config_;
    bool running_ = false;  // between begin and end
    QString problem_;
};

}  // namespace tavenra::display
