#pragma once

#include "base/notifier.h"
#include "base/state.h"
#include "camera/cameracontrol.h"
#include "camera/cameraview.h"
#include "camera/videomatrix.h"
#include "link/link.h"

#include <QCheckBox>
#include <QToolButton>
#include <QWidget>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace tavenra::ui {

// A picture button that never takes the focus and reports the press and the release of any
// mouse button, not only the left one. A camera moves while its button is held, so a button
// that loses the mouse in any other way (a message box opens over the window, the window is
// left, hidden or closed, the button is disabled or hidden) reports the release all the same:
// the stop must go out.
class HoldButton : public QToolButton {
    Q_OBJECT
public:
    explicit HoldButton(QWidget *parent = nullptr);

    bool held() const { return held_; }

signals:
    void holdStarted();
    void holdEnded();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void letGo();

    bool held_ = false;
    QWidget *watchedWindow_ = nullptr;
};

// A check box that reports a mouse release after its own click handling has run.
class ReleaseCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit ReleaseCheckBox(QWidget *parent = nullptr);

signals:
    void mouseReleased();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
};

// The content of the camera page: camera control and video control.
class CameraPage : public QWidget, public camera::CameraView {
    Q_OBJECT
public:
    // Attaches itself to control as the view it reads and shows, and shows the matrix's
    // mode status as it arrives.
    CameraPage(const LanguageState &language, camera::CameraControl &control,
               camera::VideoMatrix &matrix, Notifier &notifier, QWidget *parent = nullptr);
    ~CameraPage() override;

    // The main window's page changed to pageIndex (the tabs' currentChanged).
    void pageChanged(int pageIndex);

    // Handlers of the camera control group.
    void cameraTypeChanged();
    void upPressed();
    void leftPressed();
    void downPressed();
    void rightPressed();
    void telePressed();
    void widePressed();
    void upReleased();
    void leftReleased();
    void downReleased();
    void rightReleased();
    void teleReleased();
    void wideReleased();
    void startOrStopSetting();
    void panoramaToggled();
    void panoramaClicked();
    void savePosition();
    void toggleLinkage();
    void clearPresets();
    // Handlers of the video control group.
    void oneToFourToggled();
    void switchVideo();
    void saveMode();
    void clearModeValues();

    // CameraView
    camera::CameraType cameraType() const override;
    int cameraNumber() const override;
    void setCameraNumberRange(int minimum, int maximum, int value) override;
    int panSpeed() const override;
    int tiltSpeed() const override;
    bool panorama() const override;
    int micAddress() const override;
    void setMicAddress(int address) override;
    int storageAddress() const override;
    void setStorageAddress(int address) override;
    void setAddressFieldsVisible(bool visible) override;
    void setSaveEnabled(bool enabled) override;

private:
    QGroupBox *cameraGroup = nullptr;
    QLabel *typeAndNumberLabel = nullptr;
    QComboBox *cameraTypeList = nullptr;
    QSpinBox *cameraNumberBox = nullptr;
    ReleaseCheckBox *panoramaBox = nullptr;
    QLabel *micAddressLabel = nullptr;
    QSpinBox *micAddressBox = nullptr;
    QLabel *storageAddressLabel = nullptr;
    QSpinBox *storageAddressBox = nullptr;
    QLabel *panSpeedLabel = nullptr;
    QSpinBox *panSpeedBox = nullptr;
    QLabel *tiltSpeedLabel = nullptr;
    QSpinBox *tiltSpeedBox = nullptr;
    HoldButton *upButton = nullptr;
    HoldButton *leftButton = nullptr;
    HoldButton *downButton = nullptr;
    HoldButton *rightButton = nullptr;
    HoldButton *teleButton = nullptr;
    HoldButton *wideButton = nullptr;
    QLabel *zoomLabel = nullptr;
    QPushButton *startSettingButton = nullptr;
    QPushButton *saveButton = nullptr;
    QPushButton *linkageButton = nullptr;
    QPushButton *clearPresetsButton = nullptr;

    QGroupBox *videoGroup = nullptr;
    QGroupBox *inputGroup = nullptr;
    QRadioButton *input1Button = nullptr;
    QRadioButton *input2Button = nullptr;
    QRadioButton *input3Button = nullptr;
    QRadioButton *input4Button = nullptr;
    QGroupBox *outputGroup = nullptr;
    QRadioButton *output1Button = nullptr;
    QRadioButton *output2Button = nullptr;
    QRadioButton *output3Button = nullptr;
    QRadioButton *output4Button = nullptr;
    QCheckBox *oneToFourBox = nullptr;
    QPushButton *switchButton = nullptr;
    QLabel *modeStatusLabel = nullptr;
    QCheckBox *modeOnBox = nullptr;
    QLabel *modeValue1Label = nullptr;
    QLabel *modeValue2Label = nullptr;
    QLabel *modeValue3Label = nullptr;
    QLabel *modeValue4Label = nullptr;
    QLineEdit *modeValue1Edit = nullptr;
    QLineEdit *modeValue2Edit = nullptr;
    QLineEdit *modeValue3Edit = nullptr;
    QLineEdit *modeValue4Edit = nullptr;
    QPushButton *saveModeButton = nullptr;
    QPushButton *clearModeButton = nullptr;

    void buildCameraGroup();
    void buildVideoGroup();
    // The camera control's state, as the start and linkage buttons' captions.
    void showPositionSetting(bool setting);
    void showLinkage(bool enabled);
    void showModeStatus(bool on, const QStringList &values);
    template <typename Work>
    void handle(Work &&work);

    const LanguageState &language_;
    Notifier &notifier_;
    camera::CameraControl &control_;
    camera::VideoMatrix &matrix_;
};

}  // namespace tavenra::ui
