#pragma once

#include "camera/cameraview.h"

namespace tavenra::test {

// The fields of the camera control group as plain values, for driving the camera logic
// without a window. The state its captions show is the camera control's own.
class CameraFields : public camera::CameraView {
public:
    camera::CameraType type = camera::CameraType::Sony;
    int number = 81;
    int numberMinimum = 81;
    int numberMaximum = 88;
    int pan = 10;
    int tilt = 10;
    bool panoramaTicked = false;
    int mic = 1;
    int storage = 1;
    bool addressFieldsVisible = true;
    bool saveEnabled = false;

    camera::CameraType cameraType() const override { return type; }
    int cameraNumber() const override { return number; }
    void setCameraNumberRange(int minimum, int maximum, int value) override
    {
        numberMinimum = minimum;
        numberMaximum = maximum;
        number = value;
    }
    int panSpeed() const override { return pan; }
    int tiltSpeed() const override { return tilt; }
    bool panorama() const override { return panoramaTicked; }
    int micAddress() const override { return mic; }
    void setMicAddress(int address) override { mic = address; }
    int storageAddress() const override { return storage; }
    void setStorageAddress(int address) override { storage = address; }
    void setAddressFieldsVisible(bool visible) override { addressFieldsVisible = visible; }
    void setSaveEnabled(bool enabled) override { saveEnabled = enabled; }
};

}  // namespace tavenra::test
