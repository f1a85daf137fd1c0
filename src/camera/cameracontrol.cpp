/*
 * Turns operations on the camera page into messages for the link. Movement and stop codes are
 * encoded and sent from here, while position setting, saving, linkage and clearing go through the
 * tracking store. The button captions hold part of the page's state, so each operation reads the
 * view afresh. The operations need an attached view and throw before anything is sent without one;
 * readTimedOut() is the exception.
 */
#include "camera/cameracontrol.h"

#include "base/error.h"

namespace tavenra::camera {

CameraControl::CameraControl(const LanguageState &language, const PanelState &panel,
                             link::Link &link, Notifier &notifier, TimeSource &time)
    : language_(language), link_(link), store_(language, panel, link, notifier, time)
{
}

CameraView &CameraControl::view() const
{
    if (!view_)
        throw Error(QStringLiteral("The camera page is not there yet"));
    return *view_;
}

void CameraControl::cameraTypeChanged()
{
    // The third argument replaces the number the operator had set, so a change of type starts
    // again at 81 for Sony and at 1 for the Pelco types.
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
    // An action code without an encoding gives an empty payload, and nothing is sent for it.
    if (!payload.isEmpty())
        link_.sendFrame(payload);
}

// Releasing PanLeft sends PanTiltStop and releasing ZoomTele sends ZoomStop, with the camera type
// and number as they stand at the release.
void CameraControl::release(CameraAction action) { press(stopAfter(action)); }

void CameraControl::toggleStoreMode()
{
    CameraView &v = view();
    // The caption is the state, compared in the language in use now.
    const QString caption = v.startCaption();
    if (caption == language_.text(StartSetZh, StartSetEn)) {
        store_.sendStartPositionSetting(v.micAddress());
        v.setStartCaption(language_.text(SettingZh, SettingEn));
        v.setSaveEnabled(true);
    } else if (caption == language_.text(SettingZh, SettingEn)) {
        store_.sendStopPositionSetting(v.micAddress());
        v.setStartCaption(language_.text(StartSetZh, StartSetEn));
        v.setSaveEnabled(false);
    }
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
    if (v.panorama() && v.startCaption() == language_.text(SettingZh, SettingEn)) {
        store_.sendStopPositionSetting(v.micAddress());
        v.setStartCaption(language_.text(StartSetZh, StartSetEn));
    }
}

void CameraControl::save() { store_.Save(view()); }

void CameraControl::toggleLinkage()
{
    CameraView &v = view();
    // The value sent comes from the store's own flag; the caption is swapped separately
    // afterwards.
    store_.toggleLinkage();
    const QString caption = v.linkageCaption();
    if (caption == language_.text(EnableZh, EnableEn))
        v.setLinkageCaption(language_.text(DisableZh, DisableEn));
    else if (caption == language_.text(DisableZh, DisableEn))
        v.setLinkageCaption(language_.text(EnableZh, EnableEn));
}

void CameraControl::clearPresets() { store_.clearPresets(view()); }

void CameraControl::pageShown(int pageIndex)
{
    CameraView &v = view();
    v.setMicAddress(0);
    // Passing -1 starts the search at address 0, so the lowest unit present is proposed, or 0 when
    // there is none.
    if (pageIndex == CameraPageIndex)
        v.setMicAddress(store_.nextOnlineMic(-1).value_or(0));
}

void CameraControl::readTimedOut()
{
    // The pointer is tested directly because view() would throw when no view is attached.
    if (view_)
        view_->setSaveEnabled(true);
}

}  // namespace tavenra::camera
