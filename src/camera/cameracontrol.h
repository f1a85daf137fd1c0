#pragma once

#include "base/notifier.h"
#include "base/state.h"
#include "base/time.h"
#include "camera/cameraview.h"
#include "camera/trackingstore.h"
#include "link/link.h"

#include <QObject>

namespace tavenra::camera {

// The camera control group of the camera page, without its widgets: the encoder calls of
// the direction and zoom buttons, position setting for a microphone, the panorama box, save,
// linkage and clear. It reads the fields through the view the window attaches (until then
// the operations throw) and keeps the state the start and linkage buttons show, telling it
// by its signals.
//
// The page writes those captions once, in the language in use when it attaches. Once the
// operator has chosen the other language (for the next start) the buttons no longer
// recognise their captions: the start button does nothing and the linkage caption stays,
// while the linkage switch itself goes on.
class CameraControl : public QObject {
    Q_OBJECT
public:
    static constexpr int CameraPageIndex = 2;

    CameraControl(const LanguageState &language, const PanelState &panel, link::Link &link,
                  Notifier &notifier, TimeSource &time, QObject *parent = nullptr);

    void attachView(CameraView &view);
    void detachView() { view_ = nullptr; }
    TrackingStore &store() { return store_; }

    // Position setting runs for the microphone (the start button shows "Setting").
    bool positionSetting() const { return positionSetting_; }
    // The linkage the linkage button shows as on ("Enable"). It follows LinkageEnabled only
    // while the captions are recognised.
    bool linkageShown() const { return linkageShown_; }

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

signals:
    void positionSettingChanged(bool setting);
    void linkageShownChanged(bool enabled);

private:
    CameraView &view() const;
    // The language in use is still the one the captions were written in.
    bool captionsRecognised() const { return language_.english() == captionsEnglish_; }
    void showPositionSetting(bool setting);

    const LanguageState &language_;
    link::Link &link_;
    TrackingStore store_;
    CameraView *view_ = nullptr;
    bool captionsEnglish_ = false;
    bool positionSetting_ = false;
    bool linkageShown_ = true;
};

}  // namespace tavenra::camera
