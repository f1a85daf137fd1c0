#pragma once

#include "base/notifier.h"
#include "base/state.h"
#include "base/time.h"
#include "camera/cameraview.h"
#include "camera/protocols.h"
#include "link/link.h"

#include <QByteArray>

namespace tavenra::camera {

// The camera linkage settings kept in the central unit: position setting for one microphone,
// the store, panorama and clear records, and the linkage switch. The console keeps no copy
// of what it stored and never reads it back. Owns LinkageEnabled.
class TrackingStore {
public:
    static constexpr int SaveWaitMs = 1000;

    TrackingStore(const LanguageState &language, const PanelState &panel, link::Link &link,
                  Notifier &notifier, TimeSource &time);

    quint8 LinkageEnabled() const { return linkageEnabled_; }

    // Payloads for Link::sendFrame.
    static QByteArray startPositionSetting(int mic);  // 18 EB mm
    static QByteArray stopPositionSetting(int mic);   // 18 EC mm
    static QByteArray linkageSwitch(bool on);         // 18 0F ff

    // Camera address byte of store and panorama records: Pelco-P counts cameras from 0.
    // Empty when the camera number cannot be formed (Pelco-P camera 0).
    static std::optional<quint8> recordCameraByte(CameraType type, int cameraNumber);
    // Raw BE 02 … 0D records; the video byte is always input 1, output 1.
    // Throw tavenra::Error when the camera address cannot be formed.
    QByteArray storeRecord(CameraType type, int cameraNumber, int mic, int storage) const;
    QByteArray panoramaRecord(CameraType type, int cameraNumber) const;
    static QByteArray clearRecord(int cameraNumber, int mic);

    void sendStartPositionSetting(int mic);
    void sendStopPositionSetting(int mic);
    // LinkageEnabled flips and its new value goes out.
    void toggleLinkage();
    // The clear message for the view's camera and microphone, then "Clear OK".
    void clearPresets(const CameraView &view);
    // The save of the camera page: the panorama record when the panorama box is ticked,
    // otherwise stop, record, move to the next online microphone and start again.
    void Save(CameraView &view);

    // BE b1 b2 b3 b4 0D: the central unit acknowledged a record; it says so when the two
    // address pairs agree.
    void storeAcknowledged(quint8 b1, quint8 b2, quint8 b3, quint8 b4);

    // The lowest address after `after` whose unit is present, wrapping round to 0; empty when
    // no unit is present. Pass -1 to search from 0.
    std::optional<int> nextOnlineMic(int after) const;

private:
    quint8 cameraByteOrThrow(CameraType type, int cameraNumber) const;
    void saveStoreRecord(CameraView &view);

    const LanguageState &language_;
    const PanelState &panel_;
    link::Link &link_;
    Notifier &notifier_;
    TimeSource &time_;
    quint8 linkageEnabled_ = 1;
};

}  // namespace tavenra::camera
