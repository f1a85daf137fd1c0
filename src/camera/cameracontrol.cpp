#include "camera/cameracontrol.h"

namespace tavenra::camera {

CameraControl::CameraControl(SharedState &state, link::Link &link, Notifier &notifier,
                             CameraView &view, std::function<void(int)> delay)
    : state_(state), link_(link), view_(view), store_(state, link, notifier, std::move(delay))
{
}

void CameraControl::ComboBox1Change()
{
    if (view_.cameraType() == CameraType::Sony)
        view_.setCameraNumberRange(81, 88, 81);  // the VISCA headers 81h..88h
    else
        view_.setCameraNumberRange(0, 255, 1);
}

void CameraControl::press(CameraAction action)
{
    const QByteArray payload = encode(view_.cameraType(), action, view_.cameraNumber(),
                                      view_.panSpeed(), view_.tiltSpeed());
    if (!payload.isEmpty())
        link_.sendFrame(payload);
}

void CameraControl::release(CameraAction action) { press(stopAfter(action)); }

void CameraControl::Button26Click()
{
    // The caption is the state, compared in the language in use now.
    const QString caption = view_.startCaption();
    if (caption == state_.text(StartSetZh, StartSetEn)) {
        store_.sendStartPositionSetting(view_.micAddress());
        view_.setStartCaption(state_.text(SettingZh, SettingEn));
        view_.setSaveEnabled(true);
    } else if (caption == state_.text(SettingZh, SettingEn)) {
        store_.sendStopPositionSetting(view_.micAddress());
        view_.setStartCaption(state_.text(StartSetZh, StartSetEn));
        view_.setSaveEnabled(false);
    }
}

void CameraControl::CheckBox1Click()
{
    const bool ticked = view_.panorama();
    view_.setAddressFieldsVisible(!ticked);
    view_.setSaveEnabled(ticked);
}

void CameraControl::CheckBox1MouseUp()
{
    // Only a mouse tick ends position setting; a keyboard tick leaves it running.
    if (view_.panorama() && view_.startCaption() == state_.text(SettingZh, SettingEn)) {
        store_.sendStopPositionSetting(view_.micAddress());
        view_.setStartCaption(state_.text(StartSetZh, StartSetEn));
    }
}

void CameraControl::Button13Click() { store_.Save(view_); }

void CameraControl::Button16Click()
{
    store_.toggleLinkage();
    const QString caption = view_.linkageCaption();
    if (caption == state_.text(EnableZh, EnableEn))
        view_.setLinkageCaption(state_.text(DisableZh, DisableEn));
    else if (caption == state_.text(DisableZh, DisableEn))
        view_.setLinkageCaption(state_.text(EnableZh, EnableEn));
}

void CameraControl::Button23Click() { store_.clearPresets(view_); }

void CameraControl::PageControl1Change(int pageIndex)
{
    view_.setMicAddress(0);
    if (pageIndex == CameraPageIndex)
        view_.setMicAddress(store_.nextOnlineMic(-1).value_or(0));
}

void CameraControl::readTimedOut() { view_.setSaveEnabled(true); }

}  // namespace tavenra::camera
