/*
 * Holds the state behind the camera control group in public fields: the getters return a field as
 * it stands and the setters overwrite one. A test sets the inputs directly, runs the camera logic
 * on this object and then reads what the logic left behind. Nothing is checked or signalled, so
 * values hold until the next assignment.
 */
#pragma once

#include "camera/cameraview.h"

namespace tavenra::test {

// The camera control group as plain values, for driving the camera logic without a window.
class CameraFields : public camera::CameraView {
public:
    camera::CameraType type = camera::CameraType::Sony;
    int number = 81;
    // Only a record of the last range given: number is not clamped to it.
    int numberMinimum = 81;
    int numberMaximum = 88;
    int pan = 10;
    int tilt = 10;
    bool panoramaTicked = false;
    int mic = 1;
    int storage = 1;
    bool addressFieldsVisible = true;
    QString start = QStringLiteral("开始设置");
    // The overrides can set this but not report it, so a test reads the field itself.
    bool saveEnabled = false;
    QString linkage = QStringLiteral("允许联动");

    camera::CameraType cameraType() const override { return type; }
    int cameraNumber() const override { return number; }
    void setCameraNumberRange(int minimum, int maximum, int value) override
    {
        numberMinimum = minimum;
        numberMaximum = maximum;
        // The same field cameraNumber() returns: after (81, 88, 85) it gives 85 at once.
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
    QString startCaption() const override { return start; }
    void setStartCaption(const QString &caption) override { start = caption; }
    void setSaveEnabled(bool enabled) override { saveEnabled = enabled; }
    QString linkageCaption() const override { return linkage; }
    void setLinkageCaption(const QString &caption) override { linkage = caption; }
};

}  // namespace tavenra::test
