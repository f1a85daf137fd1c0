#pragma once

#include "camera/protocols.h"

#include <QString>

namespace tavenra::camera {

// What the camera logic reads from and shows on the camera control group: the fields the
// operator types. Values are read at the moment they are needed, because the save sequence
// lets the operator change the fields while it waits. The state the buttons' captions show is
// the camera control's own (CameraControl's signals).
class CameraView {
public:
    virtual ~CameraView() = default;

    virtual CameraType cameraType() const = 0;
    virtual int cameraNumber() const = 0;
    virtual void setCameraNumberRange(int minimum, int maximum, int value) = 0;
    virtual int panSpeed() const = 0;
    virtual int tiltSpeed() const = 0;
    virtual bool panorama() const = 0;
    virtual int micAddress() const = 0;
    virtual void setMicAddress(int address) = 0;
    virtual int storageAddress() const = 0;
    virtual void setStorageAddress(int address) = 0;
    // The microphone and storage address fields with their labels.
    virtual void setAddressFieldsVisible(bool visible) = 0;
    virtual void setSaveEnabled(bool enabled) = 0;
};

}  // namespace tavenra::camera
