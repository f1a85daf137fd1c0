#include "ui/camerapage.h"

#include "base/guard.h"
#include "ui/captions.h"
#include "ui/place.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>

namespace tavenra::ui {

namespace {

// Captions of the camera and video page. The type list and the zoom label read the same in
// both languages.
const std::initializer_list<Caption> &cameraPageCaptions()
{
    static const std::initializer_list<Caption> table = {
        {"GroupBox1", "摄像机控制", "Video camera control"},
        {"Label11", "选择摄像头型号                                                 选择摄像机号",
         "Select camera model no                             Select video camera no"},
        {"CheckBox1", "设置全景", "Setting full screen"},
        {"Label13", "选择话筒地址", "Select mic add"},
        {"Label19", "选择摄像机存储地址", "Select storage add for video camer"},
        {"Label16", "PAN 速度", "PAN speed"},
        {"Label17", "TILT速度", "TILT speed"},
        {"Label12", "Tele                           Wide", "Tele                           Wide"},
        {"Button13", "保存设置", "Save"},
        {"Button23", "清空全部预置位", "Delete"},
        {"GroupBox2", "视频控制", "Video control"},
        {"GroupBox3", "输入", "Input"},
        {"GroupBox4", "输出", "Output"},
        {"RadioButton3", "输入1", "Input1"},
        {"RadioButton4", "输入2", "Input2"},
        {"RadioButton5", "输入3", "Input3"},
        {"RadioButton6", "输入4", "Input4"},
        {"RadioButton7", "输出1", "Output1"},
        {"RadioButton8", "输出2", "Output2"},
        {"RadioButton9", "输出3", "Output3"},
        {"RadioButton10", "输出4", "Output4"},
        {"Button12", "切换", "Shifting"},
        {"CheckBox2", "1进4出", "1 in 4 out"},
        {"Label25", "模式状态：", "Mode status"},
        {"CheckBox3", "开启/关闭", " On/off"},
        {"Label21", "输入1：", "Input1"},
        {"Label22", "输入2：", "Input2"},
        {"Label23", "输入3：", "Input3"},
        {"Label24", "输入4：", "Input4"},
        {"Button22", "保存", "Save"},
        {"Button21", "清空", "Remove"},
    };
    return table;
}

// The captions of the start and linkage buttons, which show the camera control's state.
QString positionSettingCaption(bool setting, const LanguageState &language)
{
    return setting ? language.text("正在设置", "Setting") : language.text("开始设置", "Start Set");
}

QString linkageCaption(bool enabled, const LanguageState &language)
{
    return enabled ? language.text("允许联动", "Enable") : language.text("禁止联动", "Disable");
}

QSpinBox *spin(QWidget *parent, const char *name, int x, int y, int minimum, int maximum, int value)
{
    auto *s = place<QSpinBox>(parent, name, x, y, 97, 24);
    // setValue() clamps to the range in force, which is 0 to 99 in a new QSpinBox, so the range
    // has to be set first.
    s->setRange(minimum, maximum);
    s->setValue(value);
    return s;
}

}  // namespace

HoldButton::HoldButton(QWidget *parent) : QToolButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setAutoRaise(false);
}

void HoldButton::mousePressEvent(QMouseEvent *event)
{
    QToolButton::mousePressEvent(event);
    if (held_)
        return;  // a second mouse button on a held button starts nothing new
    // The state and the filter are in place before the signal goes out: if a slot opens a message
    // box, the window is blocked inside the emit, and letGo() must already find held_ true to send
    // the end.
    held_ = true;
    watchedWindow_ = window();
    watchedWindow_->installEventFilter(this);
    emit holdStarted();
}

void HoldButton::mouseReleaseEvent(QMouseEvent *event)
{
    QToolButton::mouseReleaseEvent(event);
    letGo();
}

// Common exit of a hold. Several causes can follow one another, such as a deactivated window and
// then the mouse release; the held_ test lets just the first emit holdEnded.
void HoldButton::letGo()
{
    if (!held_)
        return;
    held_ = false;
    if (watchedWindow_)
        watchedWindow_->removeEventFilter(this);
    watchedWindow_ = nullptr;
    // A hold that ends without a mouse release would otherwise leave the button drawn as pressed.
    setDown(false);
    emit holdEnded();
}

// Catches the ends of a hold that show on the button itself; those of its window come through
// eventFilter(). The event then goes on to the base class.
bool HoldButton::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::Hide:
    case QEvent::UngrabMouse:
        letGo();
        break;
    case QEvent::EnabledChange:
        if (!isEnabled())
            letGo();
        break;
    default:
        break;
    }
    return QToolButton::event(event);
}

// Only watches: the base class result lets the window handle its events as usual. letGo() removes
// this filter while it is running, which Qt allows.
bool HoldButton::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == watchedWindow_) {
        switch (event->type()) {
        case QEvent::WindowBlocked:
        case QEvent::WindowDeactivate:
        case QEvent::Hide:
        case QEvent::Close:
            letGo();
            break;
        default:
            break;
        }
    }
    return QToolButton::eventFilter(watched, event);
}

ReleaseCheckBox::ReleaseCheckBox(QWidget *parent) : QCheckBox(parent) {}

// Any mouse button and a release beside the box count too, so mouseReleased can come without a
// toggle before it.
void ReleaseCheckBox::mouseReleaseEvent(QMouseEvent *event)
{
    QCheckBox::mouseReleaseEvent(event);  // the click, and with it the toggle, happens here
    emit mouseReleased();
}

CameraPage::CameraPage(const LanguageState &language, camera::CameraControl &control,
                       camera::VideoMatrix &matrix, Notifier &notifier, QWidget *parent)
    : QWidget(parent), language_(language), notifier_(notifier), control_(control), matrix_(matrix)
{
    setObjectName(QStringLiteral("CameraPage"));
    control_.attachView(*this);
    buildCameraGroup();
    buildVideoGroup();
    applyCaptions(this, cameraPageCaptions(), language_.english());
    showPositionSetting(control_.positionSetting());
    showLinkage(control_.linkageShown());

    // The camera number field sits under the second phrase of the label above it.
    const QString head = typeAndNumberLabel->text().section(QStringLiteral("  "), 0, 0);
    const int gap =
        typeAndNumberLabel->text().indexOf(QRegularExpression(QStringLiteral("\\S")), head.size());
    const int x =
        typeAndNumberLabel->x() + QFontMetrics(typeAndNumberLabel->font())
                                      .horizontalAdvance(typeAndNumberLabel->text().left(gap));
    cameraNumberBox->move(qMin(x, cameraGroup->width() - cameraNumberBox->width() - 8),
                          cameraNumberBox->y());

    connect(&control_, &camera::CameraControl::positionSettingChanged, this,
            &CameraPage::showPositionSetting);
    connect(&control_, &camera::CameraControl::linkageShownChanged, this, &CameraPage::showLinkage);
    connect(&matrix_, &camera::VideoMatrix::statusReceived, this, &CameraPage::showModeStatus);
}

CameraPage::~CameraPage()
{
    // A button let go while the page is taken down has no camera to stop any more.
    for (HoldButton *b : findChildren<HoldButton *>())
        b->blockSignals(true);
    // Belongs in the destructor body, while the widgets still exist; the QWidget base deletes them
    // afterwards.
    control_.detachView();
}

// Places the widgets first and connects them at the end, so that filling in the starting values
// calls no handler.
void CameraPage::buildCameraGroup()
{
    cameraGroup = place<QGroupBox>(this, "GroupBox1", 16, 16, 505, 560);
    QWidget *g = cameraGroup;

    typeAndNumberLabel = place<QLabel>(g, "Label11", 16, 28, 480, 18);
    cameraTypeList = place<QComboBox>(g, "ComboBox1", 16, 50, 145, 24);
    cameraTypeList->setEditable(false);
    // The order must match the numbering of camera::CameraType, because cameraType() casts the
    // index.
    cameraTypeList->addItems({QStringLiteral("SONY (9600)"), QStringLiteral("PelcoP  (9600)"),
                              QStringLiteral("PecoD (9600)")});
    cameraTypeList->setCurrentIndex(0);
    // The x of 300 is provisional, as the constructor moves the box. The control can replace the
    // range through setCameraNumberRange().
    cameraNumberBox = spin(g, "SpinEdit1", 300, 50, 81, 88, 81);

    panoramaBox = place<ReleaseCheckBox>(g, "CheckBox1", 16, 92, 240, 22);

    micAddressLabel = place<QLabel>(g, "Label13", 16, 128, 170, 18);
    micAddressBox = spin(g, "SpinEdit2", 16, 148, 0, 255, 1);
    storageAddressLabel = place<QLabel>(g, "Label19", 220, 128, 270, 18);
    storageAddressBox = spin(g, "SpinEdit7", 220, 148, 1, 255, 1);

    panSpeedLabel = place<QLabel>(g, "Label16", 16, 190, 170, 18);
    panSpeedBox = spin(g, "SpinEdit5", 16, 210, 1, 24, 10);
    tiltSpeedLabel = place<QLabel>(g, "Label17", 220, 190, 170, 18);
    tiltSpeedBox = spin(g, "SpinEdit6", 220, 210, 1, 23, 10);

    // The direction cross, with tele and wide side by side under it.
    upButton = place<HoldButton>(g, "SpeedButton1", 96, 256, 48, 48);
    leftButton = place<HoldButton>(g, "SpeedButton2", 40, 312, 48, 48);
    downButton = place<HoldButton>(g, "SpeedButton3", 96, 368, 48, 48);
    rightButton = place<HoldButton>(g, "SpeedButton4", 152, 312, 48, 48);
    upButton->setArrowType(Qt::UpArrow);
    leftButton->setArrowType(Qt::LeftArrow);
    downButton->setArrowType(Qt::DownArrow);
    rightButton->setArrowType(Qt::RightArrow);
    zoomLabel = place<QLabel>(g, "Label12", 48, 432, 200, 18);
    teleButton = place<HoldButton>(g, "SpeedButton5", 40, 454, 48, 40);
    wideButton = place<HoldButton>(g, "SpeedButton6", 152, 454, 48, 40);
    teleButton->setText(QStringLiteral("+"));
    wideButton->setText(QStringLiteral("−"));

    startSettingButton = place<QPushButton>(g, "Button26", 300, 256, 160, 30);
    saveButton = place<QPushButton>(g, "Button13", 300, 306, 160, 30);
    linkageButton = place<QPushButton>(g, "Button16", 300, 356, 160, 30);
    clearPresetsButton = place<QPushButton>(g, "Button23", 300, 406, 160, 30);
    saveButton->setEnabled(false);

    connect(cameraTypeList, &QComboBox::currentIndexChanged, this, [this] { cameraTypeChanged(); });
    // One row ties a button to the press and release handlers of the same movement; a mismatched
    // pair would release a movement that was never started.
    const std::pair<HoldButton *, std::pair<void (CameraPage::*)(), void (CameraPage::*)()>>
        speedButtons[] = {
            {upButton, {&CameraPage::upPressed, &CameraPage::upReleased}},
            {leftButton, {&CameraPage::leftPressed, &CameraPage::leftReleased}},
            {downButton, {&CameraPage::downPressed, &CameraPage::downReleased}},
            {rightButton, {&CameraPage::rightPressed, &CameraPage::rightReleased}},
            {teleButton, {&CameraPage::telePressed, &CameraPage::teleReleased}},
            {wideButton, {&CameraPage::widePressed, &CameraPage::wideReleased}},
        };
    for (const auto &[button, handlers] : speedButtons) {
        connect(button, &HoldButton::holdStarted, this, handlers.first);
        connect(button, &HoldButton::holdEnded, this, handlers.second);
    }
    connect(startSettingButton, &QPushButton::clicked, this, &CameraPage::startOrStopSetting);
    // When a click changes the box, toggled comes from inside the base class's release handling,
    // so panoramaToggled() runs before panoramaClicked(). The keyboard gives toggled alone.
    connect(panoramaBox, &QCheckBox::toggled, this, &CameraPage::panoramaToggled);
    connect(panoramaBox, &ReleaseCheckBox::mouseReleased, this, &CameraPage::panoramaClicked);
    connect(saveButton, &QPushButton::clicked, this, &CameraPage::savePosition);
    connect(linkageButton, &QPushButton::clicked, this, &CameraPage::toggleLinkage);
    connect(clearPresetsButton, &QPushButton::clicked, this, &CameraPage::clearPresets);
}

void CameraPage::buildVideoGroup()
{
    videoGroup = place<QGroupBox>(this, "GroupBox2", 540, 16, 505, 560);
    QWidget *g = videoGroup;

    inputGroup = place<QGroupBox>(g, "GroupBox3", 16, 28, 220, 150);
    outputGroup = place<QGroupBox>(g, "GroupBox4", 260, 28, 220, 150);
    QRadioButton **inputs[] = {&input1Button, &input2Button, &input3Button, &input4Button};
    QRadioButton **outputs[] = {&output1Button, &output2Button, &output3Button, &output4Button};
    for (int i = 0; i < 4; ++i) {
        const QByteArray in = "RadioButton" + QByteArray::number(3 + i);
        const QByteArray out = "RadioButton" + QByteArray::number(7 + i);
        *inputs[i] = place<QRadioButton>(inputGroup, in.constData(), 16, 26 + 30 * i, 180, 22);
        *outputs[i] = place<QRadioButton>(outputGroup, out.constData(), 16, 26 + 30 * i, 180, 22);
        connect(*inputs[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                handle([&] { matrix_.chooseInput(i); });
        });
        connect(*outputs[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                handle([&] { matrix_.chooseOutput(i); });
        });
    }
    input1Button->setChecked(true);
    output1Button->setChecked(true);

    oneToFourBox = place<QCheckBox>(g, "CheckBox2", 16, 196, 200, 22);
    switchButton = place<QPushButton>(g, "Button12", 260, 192, 120, 30);

    modeStatusLabel = place<QLabel>(g, "Label25", 16, 250, 110, 18);
    modeOnBox = place<QCheckBox>(g, "CheckBox3", 130, 248, 150, 22);
    QLabel **labels[] = {&modeValue1Label, &modeValue2Label, &modeValue3Label, &modeValue4Label};
    QLineEdit **edits[] = {&modeValue1Edit, &modeValue2Edit, &modeValue3Edit, &modeValue4Edit};
    // Every value field takes two hexadecimal digits and nothing else, so that a save never
    // trips over what the operator typed.
    const QRegularExpression pattern{QLatin1String(camera::VideoMatrix::ModeValuePattern)};
    for (int i = 0; i < 4; ++i) {
        const QByteArray label = "Label" + QByteArray::number(21 + i);
        const QByteArray edit = "Edit" + QByteArray::number(5 + i);
        *labels[i] = place<QLabel>(g, label.constData(), 16, 290 + 36 * i, 80, 18);
        *edits[i] = place<QLineEdit>(g, edit.constData(), 100, 286 + 36 * i, 60, 24);
        (*edits[i])->setMaxLength(2);
        (*edits[i])->setValidator(new QRegularExpressionValidator(pattern, *edits[i]));
    }
    saveModeButton = place<QPushButton>(g, "Button22", 16, 440, 100, 30);
    clearModeButton = place<QPushButton>(g, "Button21", 130, 440, 100, 30);

    connect(oneToFourBox, &QCheckBox::toggled, this, &CameraPage::oneToFourToggled);
    connect(switchButton, &QPushButton::clicked, this, &CameraPage::switchVideo);
    connect(saveModeButton, &QPushButton::clicked, this, &CameraPage::saveMode);
    connect(clearModeButton, &QPushButton::clicked, this, &CameraPage::clearModeValues);
}

// Signal handlers reach the control and the matrix through here, so that guarded() gets the page's
// notifier each time. The lambdas capture by reference and must have run by the time this returns.
template <typename Work>
void CameraPage::handle(Work &&work)
{
    guarded(notifier_, std::forward<Work>(work));
}

void CameraPage::pageChanged(int pageIndex)
{
    handle([&] { control_.pageShown(pageIndex); });
}

void CameraPage::showPositionSetting(bool setting)
{
    startSettingButton->setText(positionSettingCaption(setting, language_));
}

void CameraPage::showLinkage(bool enabled)
{
    linkageButton->setText(linkageCaption(enabled, language_));
}

// value(i) gives an empty string past the end of the list, so two values fill the first two fields
// and clear the others. Text being edited is overwritten.
void CameraPage::showModeStatus(bool on, const QStringList &values)
{
    modeOnBox->setChecked(on);
    QLineEdit *edits[] = {modeValue1Edit, modeValue2Edit, modeValue3Edit, modeValue4Edit};
    for (int i = 0; i < 4; ++i)
        edits[i]->setText(values.value(i));
}

void CameraPage::cameraTypeChanged()
{
    handle([&] { control_.cameraTypeChanged(); });
}

// Each of the six press handlers has a release handler with the same movement constant; a new
// movement needs both.
void CameraPage::upPressed()
{
    handle([&] { control_.press(camera::TiltUp); });
}
void CameraPage::leftPressed()
{
    handle([&] { control_.press(camera::PanLeft); });
}
void CameraPage::downPressed()
{
    handle([&] { control_.press(camera::TiltDown); });
}
void CameraPage::rightPressed()
{
    handle([&] { control_.press(camera::PanRight); });
}
void CameraPage::telePressed()
{
    handle([&] { control_.press(camera::ZoomTele); });
}
void CameraPage::widePressed()
{
    handle([&] { control_.press(camera::ZoomWide); });
}
// Runs on holdEnded, so also when the hold ended without a mouse release, for example because the
// window lost activation.
void CameraPage::upReleased()
{
    handle([&] { control_.release(camera::TiltUp); });
}
void CameraPage::leftReleased()
{
    handle([&] { control_.release(camera::PanLeft); });
}
void CameraPage::downReleased()
{
    handle([&] { control_.release(camera::TiltDown); });
}
void CameraPage::rightReleased()
{
    handle([&] { control_.release(camera::PanRight); });
}
void CameraPage::teleReleased()
{
    handle([&] { control_.release(camera::ZoomTele); });
}
void CameraPage::wideReleased()
{
    handle([&] { control_.release(camera::ZoomWide); });
}

void CameraPage::startOrStopSetting()
{
    handle([&] { control_.toggleStoreMode(); });
}
void CameraPage::panoramaToggled()
{
    handle([&] { control_.panoramaToggled(); });
}
void CameraPage::panoramaClicked()
{
    handle([&] { control_.panoramaClicked(); });
}
void CameraPage::savePosition()
{
    handle([&] { control_.save(); });
}
void CameraPage::toggleLinkage()
{
    handle([&] { control_.toggleLinkage(); });
}
void CameraPage::clearPresets()
{
    handle([&] { control_.clearPresets(); });
}

// Hides the output choice only; the checked output button stays as it was and shows again when the
// box is cleared.
void CameraPage::oneToFourToggled() { outputGroup->setVisible(!oneToFourBox->isChecked()); }

void CameraPage::switchVideo()
{
    handle([&] { matrix_.switchNow(oneToFourBox->isChecked()); });
}

// The texts go in field order, the same order in which showModeStatus() fills them.
void CameraPage::saveMode()
{
    handle([&] {
        matrix_.saveMode(modeOnBox->isChecked(), {modeValue1Edit->text(), modeValue2Edit->text(),
                                                  modeValue3Edit->text(), modeValue4Edit->text()});
    });
}

// Empties the fields on the page and nothing more: the matrix is not called and the on/off box
// keeps its state.
void CameraPage::clearModeValues()
{
    for (QLineEdit *e : {modeValue1Edit, modeValue2Edit, modeValue3Edit, modeValue4Edit})
        e->clear();
}

// An index of -1, meaning nothing selected, becomes 0. A fourth list entry would need a higher
// upper bound, or it would be read as 2.
camera::CameraType CameraPage::cameraType() const
{
    return camera::CameraType(qBound(0, cameraTypeList->currentIndex(), 2));
}

int CameraPage::cameraNumber() const { return cameraNumberBox->value(); }

// Range before value: going from 81..88 to 1..255 with value 1, calling setValue() first would
// clamp to 81, and the box would stay there.
void CameraPage::setCameraNumberRange(int minimum, int maximum, int value)
{
    cameraNumberBox->setRange(minimum, maximum);
    cameraNumberBox->setValue(value);
}

int CameraPage::panSpeed() const { return panSpeedBox->value(); }

int CameraPage::tiltSpeed() const { return tiltSpeedBox->value(); }

bool CameraPage::panorama() const { return panoramaBox->isChecked(); }

int CameraPage::micAddress() const { return micAddressBox->value(); }

void CameraPage::setMicAddress(int address) { micAddressBox->setValue(address); }

int CameraPage::storageAddress() const { return storageAddressBox->value(); }

void CameraPage::setStorageAddress(int address) { storageAddressBox->setValue(address); }

// Hidden boxes keep their values, and the getters go on returning them. The casts give the braced
// list one element type, which the loop needs.
void CameraPage::setAddressFieldsVisible(bool visible)
{
    for (QWidget *w :
         {static_cast<QWidget *>(micAddressLabel), static_cast<QWidget *>(micAddressBox),
          static_cast<QWidget *>(storageAddressLabel), static_cast<QWidget *>(storageAddressBox)})
        w->setVisible(visible);
}

void CameraPage::setSaveEnabled(bool enabled) { saveButton->setEnabled(enabled); }

}  // namespace tavenra::ui
