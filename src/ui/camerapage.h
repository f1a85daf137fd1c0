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
class SpeedButton : public QToolButton {
    Q_OBJECT
public:
    explicit SpeedButton(QWidget *parent = nullptr);

    bool held() const { return held_; }

signals:
    void MouseDown();
    void MouseUp();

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
class MouseUpCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit MouseUpCheckBox(QWidget *parent = nullptr);

signals:
    void MouseUp();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
};

// The content of TabSheet3: camera control (GroupBox1) and video control (GroupBox2).
class CameraPage : public QWidget, public camera::CameraView {
    Q_OBJECT
public:
    // Attaches itself to control as the view it reads and shows, and shows the matrix's
    // mode status as it arrives.
    CameraPage(const LanguageState &language, camera::CameraControl &control,
               camera::VideoMatrix &matrix, Notifier &notifier, QWidget *parent = nullptr);
    ~CameraPage() override;

    // The main window's page changed to pageIndex (PageControl1's currentChanged).
    void PageControl1Change(int pageIndex);

    // Handlers of the camera control group.
    void ComboBox1Change();
    void SpeedButton1MouseDown();
    void SpeedButton2MouseDown();
    void SpeedButton3MouseDown();
    void SpeedButton4MouseDown();
    void SpeedButton5MouseDown();
    void SpeedButton6MouseDown();
    void SpeedButton1MouseUp();
    void SpeedButton2MouseUp();
    void SpeedButton3MouseUp();
    void SpeedButton4MouseUp();
    void SpeedButton5MouseUp();
    void SpeedButton6MouseUp();
    void Button26Click();
    void CheckBox1Click();
    void CheckBox1MouseUp();
    void Button13Click();
    void Button16Click();
    void Button23Click();
    // Handlers of the video control group.
    void CheckBox2Click();
    void Button12Click();
    void Button22Click();
    void Button21Click();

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
    QString startCaption() const override;
    void setStartCaption(const QString &caption) override;
    void setSaveEnabled(bool enabled) override;
    QString linkageCaption() const override;
    void setLinkageCaption(const QString &caption) override;

    QGroupBox *GroupBox1 = nullptr;
    QLabel *Label11 = nullptr;
    QComboBox *ComboBox1 = nullptr;
    QSpinBox *SpinEdit1 = nullptr;
    MouseUpCheckBox *CheckBox1 = nullptr;
    QLabel *Label13 = nullptr;
    QSpinBox *SpinEdit2 = nullptr;
    QLabel *Label19 = nullptr;
    QSpinBox *SpinEdit7 = nullptr;
    QLabel *Label16 = nullptr;
    QSpinBox *SpinEdit5 = nullptr;
    QLabel *Label17 = nullptr;
    QSpinBox *SpinEdit6 = nullptr;
    SpeedButton *SpeedButton1 = nullptr;
    SpeedButton *SpeedButton2 = nullptr;
    SpeedButton *SpeedButton3 = nullptr;
    SpeedButton *SpeedButton4 = nullptr;
    SpeedButton *SpeedButton5 = nullptr;
    SpeedButton *SpeedButton6 = nullptr;
    QLabel *Label12 = nullptr;
    QPushButton *Button26 = nullptr;
    QPushButton *Button13 = nullptr;
    QPushButton *Button16 = nullptr;
    QPushButton *Button23 = nullptr;

    QGroupBox *GroupBox2 = nullptr;
    QGroupBox *GroupBox3 = nullptr;
    QRadioButton *RadioButton3 = nullptr;
    QRadioButton *RadioButton4 = nullptr;
    QRadioButton *RadioButton5 = nullptr;
    QRadioButton *RadioButton6 = nullptr;
    QGroupBox *GroupBox4 = nullptr;
    QRadioButton *RadioButton7 = nullptr;
    QRadioButton *RadioButton8 = nullptr;
    QRadioButton *RadioButton9 = nullptr;
    QRadioButton *RadioButton10 = nullptr;
    QCheckBox *CheckBox2 = nullptr;
    QPushButton *Button12 = nullptr;
    QLabel *Label25 = nullptr;
    QCheckBox *CheckBox3 = nullptr;
    QLabel *Label21 = nullptr;
    QLabel *Label22 = nullptr;
    QLabel *Label23 = nullptr;
    QLabel *Label24 = nullptr;
    QLineEdit *Edit5 = nullptr;
    QLineEdit *Edit6 = nullptr;
    QLineEdit *Edit7 = nullptr;
    QLineEdit *Edit8 = nullptr;
    QPushButton *Button22 = nullptr;
    QPushButton *Button21 = nullptr;

private:
    void buildCameraGroup();
    void buildVideoGroup();
    void showModeStatus(bool on, const QStringList &values);
    template <typename Work>
    void handle(Work &&work);

    const LanguageState &language_;
    Notifier &notifier_;
    camera::CameraControl &control_;
    camera::VideoMatrix &matrix_;
};

}  // namespace tavenra::ui
