#pragma once

#include <QString>
#include <QtGlobal>

#include <array>

namespace tavenra {

// The state the subsystems share, under the names the rest of the code uses for it. Each
// group has one owner that alone writes it and hands others a const reference; changes
// travel as the owner's signals, carrying the new value. Everything here is touched only
// from the event-loop thread.

// Owner: settings::Language.
struct LanguageState {
    quint8 UseEnglish = 0;  // 0 Chinese, 1 English

    bool english() const { return UseEnglish == 1; }
    // The text in the operator's current language.
    QString text(const char *chinese, const char *english) const
    {
        return QString::fromUtf8(UseEnglish == 1 ? english : chinese);
    }
};

// Owner: link::Link.
struct LinkState {
    qint32 DeviceConnected = 0;       // 0 none found, -1 connected
    qint32 FirstConnectPending = -1;  // nonzero until the first connect reply
    qint32 NetMode = 0;               // 1 network link, anything else serial
    QString RemoteHost;
    QString RemotePort;
};

// Owner: conference::MicPanel. The units on the panel, their microphones, and the online
// list the check and the start-up build.
struct PanelState {
    std::array<quint8, 256> MicOpen{};
    std::array<quint8, 256> UnitState{};
    std::array<quint8, 256> UnitKind{};
    qint32 MicCount = 0;
    QString MicOLList;
    qint32 SelectedMic = 0;

    // A unit that answered (UnitState 1 or 2): saved at close, offered by the camera page.
    bool isPresent(int address) const
    {
        const quint8 s = UnitState[size_t(address & 0xFF)];
        return s == 1 || s == 2;
    }
};

// Owner: conference::SpeechMode. The read indicator of the speech mode read.
struct ReadIndicatorState {
    qint32 ReadPending = 0;
    qint32 ReadWaitTicks = 0;
};

// Owner: voting::VoteProcedure.
struct TallyState {
    qint32 VoteCount1 = 0;
    qint32 VoteCount2 = 0;
    qint32 VoteCount3 = 0;
    qint32 VoteNone = 0;
    QString VoteLabel1;
    QString VoteLabel2;
    QString VoteLabel3;
};

// Owner: voting::SignIn.
struct SignInState {
    qint32 SignInActive = 0;  // 1: key 1 counts as a sign-in, not a vote
    qint32 SignInCount = 0;
};

}  // namespace tavenra
