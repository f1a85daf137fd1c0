#pragma once

#include <QString>
#include <QtGlobal>

#include <array>

namespace tavenra {

// The state that the subsystems share, under the names the rest of the code uses for it.
// One instance lives in the composition root and is passed by reference; everything here
// is touched only from the event-loop thread.
struct SharedState {
    quint8 UseEnglish = 0;
    QString AppDir;  // ends with '/'
    QString StoredPassword;
    qint32 DeviceConnected = 0;       // 0 none found, -1 connected
    qint32 FirstConnectPending = -1;  // nonzero until the first connect reply
    qint32 NetMode = 0;               // 1 network link, anything else serial
    QString RemoteHost;
    QString RemotePort;
    std::array<quint8, 256> MicOpen{};
    std::array<quint8, 256> UnitState{};
    std::array<quint8, 256> UnitKind{};
    qint32 MicCount = 0;
    QString MicOLList;
    QString MicOLSaved;
    qint32 CheckMode = 0;
    qint32 SelectedMic = 0;
    quint8 LinkageEnabled = 1;
    qint32 MatrixInput = 0;
    qint32 MatrixOutput = 0;
    qint32 ReadPending = 0;
    qint32 ReadWaitTicks = 0;
    qint32 VoteCount1 = 0;
    qint32 VoteCount2 = 0;
    qint32 VoteCount3 = 0;
    qint32 VoteNone = 0;
    QString VoteLabel1;
    QString VoteLabel2;
    QString VoteLabel3;
    qint32 SignInActive = 0;
    qint32 SignInCount = 0;

    // A unit that answered (UnitState 1 or 2): saved at close, offered by the camera page.
    bool isPresent(int address) const
    {
        const quint8 s = UnitState[size_t(address & 0xFF)];
        return s == 1 || s == 2;
    }

    // The text in the operator's current language.
    QString text(const char *chinese, const char *english) const
    {
        return QString::fromUtf8(UseEnglish == 1 ? english : chinese);
    }
};

}  // namespace tavenra
