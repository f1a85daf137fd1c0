/*
 * Turns the camera page's buttons into link messages: movements are encoded and sent from here,
 * while position setting, saving and linkage go through the tracking store. attachView must come
 * first, because every handler except readTimedOut fetches the view, and throws without one,
 * before it sends anything. The two shown states flip only while the language is still the one
 * noted at attachment.
 */
#include "camera/cameracontrol.h"

#include "base/error.h"

namespace tavenra::camera {

CameraControl::CameraControl(const LanguageState &language, const PanelState &panel,
                             link::Link &link, Notifier &notifier, TimeSource &time,
                             QObject *parent)
    : QObject(parent), language_(language), link_(link),
      store_(language, panel, link, notifier, time)
{
}

void CameraControl::attachView(CameraView &view)
{
    view_ = &view;
    captionsEnglish_ = language_.english();
}

CameraView &CameraControl::view() const
{
    if (!view_)
        throw Error(QStringLiteral("The camera page is not there yet"));
    return *view_;
}

void CameraControl::cameraTypeChanged()
{
    if (view().cameraType() == CameraType::Sony)
        view().setCameraNumberRange(81, 88, 81);  // the VISCA headers 81h..88h
    else
        view().setCameraNumberRange(0, 255, 1);
}

void CameraControl::press(CameraAction action)
{
    CameraView &v = view();
    const QByteArray payload =
        encode(v.cameraType(), action, v.cameraNumber(), v.panSpeed(), v.tiltSpeed());
    // An action code with no encoding gives an empty payload, and nothing is sent for it.
    if (!payload.isEmpty())
        link_.sendFrame(payload);
}

// Releasing PanLeft (2) sends PanTiltStop (8); releasing ZoomTele (4) sends ZoomStop (9).
void CameraControl::release(CameraAction action) { press(stopAfter(action)); }

void CameraControl::toggleStoreMode()
{
    CameraView &v = view();
    if (!captionsRecognised())
        return;
    if (!positionSetting_)
        store_.sendStartPositionSetting(v.micAddress());
    else
        store_.sendStopPositionSetting(v.micAddress());
    // The message above is chosen by the old state, so the flip has to follow it; Save then takes
    // the new state.
    showPositionSetting(!positionSetting_);
    v.setSaveEnabled(positionSetting_);
}

void CameraControl::showPositionSetting(bool setting)
{
    positionSetting_ = setting;
    emit positionSettingChanged(setting);
}

void CameraControl::panoramaToggled()
{
    CameraView &v = view();
    const bool ticked = v.panorama();
    v.setAddressFieldsVisible(!ticked);
    v.setSaveEnabled(ticked);
}

void CameraControl::panoramaClicked()
{
    CameraView &v = view();
    // Only a mouse tick ends position setting; a keyboard tick leaves it running.
    if (v.panorama() && positionSetting_ && captionsRecognised()) {
        store_.sendStopPositionSetting(v.micAddress());
        showPositionSetting(false);
    }
}

void CameraControl::save() { store_.Save(view()); }

void CameraControl::toggleLinkage()
{
    view();  // without the camera group nothing goes out
    store_.toggleLinkage();
    if (captionsRecognised()) {
        linkageShown_ = !linkageShown_;
        emit linkageShownChanged(linkageShown_);
    }
}

void CameraControl::clearPresets() { store_.clearPresets(view()); }

void CameraControl::pageShown(int pageIndex)
{
    CameraView &v = view();
    // Every page change resets the address to 0; the camera page then proposes the lowest present
    // unit, or keeps 0 when there is none.
    v.setMicAddress(0);
    if (pageIndex == CameraPageIndex)
        v.setMicAddress(store_.nextOnlineMic(-1).value_or(0));
}

void CameraControl::readTimedOut()
{
    // Tests the pointer itself, because view() would throw while no page is attached.
    if (view_)
        view_->setSaveEnabled(true);
}

}  // namespace tavenra::camera
