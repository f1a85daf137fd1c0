#pragma once

#include "app/notifier.h"
#include "app/state.h"
#include "camera/cameraview.h"
#include "camera/trackingstore.h"
#include "link/link.h"

#include <QString>

namespace tavenra::camera {

// The camera control group of the camera page, without its widgets: the encoder calls of
// the direction and zoom buttons, the position-setting state held in the start button's
// caption, the panorama box, save, linkage and clear.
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

    // delay defaults to link::Delay.
    CameraControl(SharedState &state, link::Link &link, Notifier &notifier, CameraView &view,
                  std::function<void(int)> delay = {});

    // The camera type list changed: the camera number's limits follow the protocol.
    void ComboBox1Change();
    // A direction or zoom button went down (action 0..5) or came up again.
    void press(CameraAction action);
    void release(CameraAction action);
    void Button26Click();
    void CheckBox1Click();
    void CheckBox1MouseUp();
    void Button13Click();
    void Button16Click();
    void Button23Click();
    // The main window now shows page pageIndex.
    void PageControl1Change(int pageIndex);
    // The read indicator gave up: Save becomes usable whatever the state.
    void readTimedOut();

private:
    SharedState &state_;
    link::Link &link_;
    CameraView &view_;
    TrackingStore store_;
};

}  // namespace tavenra::camera
