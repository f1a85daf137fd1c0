/*
 * Sends the central unit the settings that link microphones to camera positions and tells the
 * operator about them. Short payloads starting with 18h go through sendFrame(), complete BE to 0D
 * records through sendRaw(). Saving a position is a timed sequence of stop, wait, record, wait and
 * start; the event loop runs during the waits, so the view is read again after each. The linkage
 * flag is the one value that changes here, and the presence of microphones is looked up in the
 * panel state.
 */
#include "camera/trackingstore.h"

#include "base/error.h"

namespace tavenra::camera {

namespace {

// The camera byte arrives already converted, while the two addresses are written in plain binary:
// Sony camera 12 appears as 12h, microphone 12 as 0Ch.
QByteArray record(quint8 camera, int mic, int storage, quint8 type)
{
    QByteArray r;
    r.append(char(0xBE));
    r.append(char(0x02));
    r.append(char(camera));
    r.append(char(quint8(mic)));
    r.append(char(quint8(storage)));
    r.append(char(0x00));  // video: output 1, input 1
    r.append(char(type));
    r.append(char(0x0D));
    return r;
}

// The operand keeps its low 8 bits, so starting position setting for microphone 10 gives 18 EB 0A.
QByteArray frame(quint8 command, int operand)
{
    QByteArray p;
    p.append(char(0x18));
    p.append(char(command));
    p.append(char(quint8(operand)));
    return p;
}

}  // namespace

TrackingStore::TrackingStore(const LanguageState &language, const PanelState &panel,
                             link::Link &link, Notifier &notifier, TimeSource &time)
    : language_(language), panel_(panel), link_(link), notifier_(notifier), time_(time)
{
}

QByteArray TrackingStore::startPositionSetting(int mic) { return frame(0xEB, mic); }

QByteArray TrackingStore::stopPositionSetting(int mic) { return frame(0xEC, mic); }

QByteArray TrackingStore::linkageSwitch(bool on) { return frame(0x0F, on ? 1 : 0); }

std::optional<quint8> TrackingStore::recordCameraByte(CameraType type, int cameraNumber)
{
    // Pelco-P camera 11 becomes 10 and then byte 10h, while camera 11 of another type gives 11h.
    return digitsAsHex(type == CameraType::PelcoP ? cameraNumber - 1 : cameraNumber);
}

quint8 TrackingStore::cameraByteOrThrow(CameraType type, int cameraNumber) const
{
    const auto b = recordCameraByte(type, cameraNumber);
    if (!b) {
        // The message names the number after the Pelco-P shift, so camera 0 is reported as -1.
        const int n = type == CameraType::PelcoP ? cameraNumber - 1 : cameraNumber;
        throw Error(language_.text("“%1”不是有效的摄像机地址", "'%1' is not a valid camera address")
                        .arg(n));
    }
    return *b;
}

QByteArray TrackingStore::storeRecord(CameraType type, int cameraNumber, int mic, int storage) const
{
    return record(cameraByteOrThrow(type, cameraNumber), mic, storage, quint8(int(type)));
}

QByteArray TrackingStore::panoramaRecord(CameraType type, int cameraNumber) const
{
    // A panorama record has the layout of a store record with both addresses set to 0.
    return record(cameraByteOrThrow(type, cameraNumber), 0, 0, quint8(int(type)));
}

// Unlike the store and panorama records, this one does not throw for a negative camera number but
// writes 00.
QByteArray TrackingStore::clearRecord(int cameraNumber, int mic)
{
    // Every type is addressed by its plain camera number here, and the type byte is 00.
    return record(digitsAsHex(cameraNumber).value_or(0), mic, 0xFF, 0x00);
}

void TrackingStore::sendStartPositionSetting(int mic)
{
    link_.sendFrame(startPositionSetting(mic));
}

void TrackingStore::sendStopPositionSetting(int mic) { link_.sendFrame(stopPositionSetting(mic)); }

void TrackingStore::toggleLinkage()
{
    // The flag alternates between 1 and 0. It starts at 1, so the first toggle sends 18 0F 00.
    linkageEnabled_ = quint8(1 - linkageEnabled_);
    link_.sendFrame(linkageSwitch(linkageEnabled_ == 1));
}

void TrackingStore::clearPresets(const CameraView &view)
{
    link_.sendRaw(clearRecord(view.cameraNumber(), view.micAddress()));
    // Shown once the record has been handed to the link, without waiting for an answer from the
    // central unit.
    notifier_.information(language_.text("清空完成", "Clear OK"));
}

std::optional<int> TrackingStore::nextOnlineMic(int after) const
{
    for (int a = after + 1; a <= 255; ++a) {
        if (panel_.isPresent(a))
            return a;
    }
    // The second pass covers the whole range, so a unit that is alone finds itself again. With 3
    // and 7 present, a search after 3 gives 7 and a search after 7 gives 3.
    for (int a = 0; a <= 255; ++a) {
        if (panel_.isPresent(a))
            return a;
    }
    return std::nullopt;
}

void TrackingStore::storeAcknowledged(quint8 b1, quint8 b2, quint8 b3, quint8 b4)
{
    // Raised from the receive path: shown without holding the link up.
    if (b1 == b3 && b2 == b4)
        notifier_.notice(QStringLiteral("保存成功"));
}

void TrackingStore::Save(CameraView &view)
{
    if (view.panorama()) {
        link_.sendRaw(panoramaRecord(view.cameraType(), view.cameraNumber()));
        notifier_.information(language_.text("保存设置完成", "Save OK"));
        return;
    }
    saveStoreRecord(view);
}

void TrackingStore::saveStoreRecord(CameraView &view)
{
    // This uses the microphone shown before the wait; the record sent afterwards uses whatever the
    // fields hold then.
    sendStopPositionSetting(view.micAddress());
    time_.delay(SaveWaitMs);
    // The fields are read again: the operator may have changed them during the wait.
    link_.sendRaw(storeRecord(view.cameraType(), view.cameraNumber(), view.micAddress(),
                              view.storageAddress()));
    notifier_.information(language_.text("保存设置完成", "Save OK"));
    // The box is tested again because it may have been ticked during the wait, and then the
    // addresses stay as they are.
    if (!view.panorama()) {
        // With 3 and 7 online, saving 3 moves both fields to 7. With no unit online they keep
        // their values.
        if (const auto next = nextOnlineMic(view.micAddress())) {
            view.setMicAddress(*next);
            view.setStorageAddress(*next);
        }
    }
    time_.delay(SaveWaitMs);
    // Position setting starts for the address shown after the second wait, normally the microphone
    // just moved to.
    sendStartPositionSetting(view.micAddress());
}

}  // namespace tavenra::camera
