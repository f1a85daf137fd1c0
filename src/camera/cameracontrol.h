#pragma once

#include "base/notifier.h"
#include "base/state.h"
#include "base/time.h"
#include "camera/cameraview.h"
#include "camera/trackingstore.h"
#include "link/link.h"

#include <QString>

namespace tavenra::camera {

// The camera control group of the camera page, without its widgets: the encoder calls of
// the direction and zoom buttons, the position-setting state held in the start button's
// caption, the panorama box, save, linkage and clear. What it reads and shows goes through
// the view the window attaches; until then the operations throw.
class CameraControl {
public:
    static constexpr int CameraPageIndex = 2;

    // Captions that carry state, Chinese and English.
    static constexpr const char *StartSetZh = "开始设置";
    static constexpr const char *StartSetEn = "Start Set";
    static constexpr const char *SettingZh = "正在设置";
    static constexpr const char *SettingEn = "Setting";
    static constexpr const char *EnableZh = "允许联动";
    static constexpr const char *EnableEn = "Enable";
    static constexpr const char *DisableZh = "禁止联动";
    static constexpr const char *DisableEn = "Disable";

    CameraControl(const LanguageState &language, const PanelState &panel, link::Link &link,
                  Notifier &notifier, TimeSource &time);

    void attachView(CameraView &view) { view_ = &view; }
    void detachView() { view_ = nullptr; }
    TrackingStore &store() { return store_; }

    // The camera type changed: the camera number's limits follow the protocol.
    void cameraTypeChanged();
    // A direction or zoom button went down (action 0..5) or came up again.
    void press(CameraAction action);
    void release(CameraAction action);
    // The start button: position setting for the microphone starts, or stops.
    void toggleStoreMode();
    // The panorama box changed: the address fields hide while it is ticked.
    void panoramaToggled();
    // A mouse tick of the panorama box ends position setting.
    void panoramaClicked();
    // Save: the panorama record, or the position of this microphone and on to the next.
    void save();
    void toggleLinkage();
    void clearPresets();
    // The main window now shows page pageIndex: the camera page proposes a microphone.
    void pageShown(int pageIndex);
    // The read indicator gave up: Save becomes usable whatever the state.
    void readTimedOut();

private:
    CameraView &view() const;

    const LanguageState &language_;
    link::Link &link_;
    TrackingStore store_;
    CameraView *view_ = nullptr;
};

}  // namespace tavenra::camera
