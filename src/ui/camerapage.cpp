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
const std::initializer_list<Caption> &captions()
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
        {"Button16", "允许联动", "Enable"},
        {"Button23", "清空全部预置位", "Delete"},
        {"Button26", "开始设置", "Start Set"},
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

QSpinBox *spin(QWidget *parent, const char *name, int x, int y, int minimum, int maximum, int value)
{
    auto *s = place<QSpinBox>(parent, name, x, y, 97, 24);
    s->setRange(minimum, maximum);
    s->setValue(value);
    return s;
}

}  // namespace

SpeedButton::SpeedButton(QWidget *parent) : QToolButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setAutoRaise(false);
}

void SpeedButton::mousePressEvent(QMouseEvent *event)
{
    QToolButton::mousePressEvent(event);
    if (held_)
        return;  // a second mouse button on a held button starts nothing new
    held_ = true;
    watchedWindow_ = window();
    watchedWindow_->installEventFilter(this);
    emit MouseDown();
}

void SpeedButton::mouseReleaseEvent(QMouseEvent *event)
{
    QToolButton::mouseReleaseEvent(event);
    letGo();
}

void SpeedButton::letGo()
{
    if (!held_)
        return;
    held_ = false;
    if (watchedWindow_)
        watchedWindow_->removeEventFilter(this);
    watchedWindow_ = nullptr;
    setDown(false);
    emit MouseUp();
}

bool SpeedButton::event(QEvent *event)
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

bool SpeedButton::eventFilter(QObject *watched, QEvent *event)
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

MouseUpCheckBox::MouseUpCheckBox(QWidget *parent) : QCheckBox(parent) {}

void MouseUpCheckBox::mouseReleaseEvent(QMouseEvent *event)
{
    QCheckBox::mouseReleaseEvent(event);  // the click, and with it the toggle, happens here
    emit MouseUp();
}

CameraPage::CameraPage(const LanguageState &language, camera::CameraControl &control,
                       camera::VideoMatrix &matrix, Notifier &notifier, QWidget *parent)
    : QWidget(parent), language_(language), notifier_(notifier), control_(control), matrix_(matrix)
{
    setObjectName(QStringLiteral("CameraPage"));
    control_.attachView(*this);
    buildCameraGroup();
    buildVideoGroup();
    applyCaptions(this, captions(), language_.english());

    // The camera number field sits under the second phrase of the label above it.
    const QString head = Label11->text().section(QStringLiteral("  "), 0, 0);
    const int gap = Label11->text().indexOf(QRegularExpression(QStringLiteral("\\S")), head.size());
    const int x =
        Label11->x() + QFontMetrics(Label11->font()).horizontalAdvance(Label11->text().left(gap));
    SpinEdit1->move(qMin(x, GroupBox1->width() - SpinEdit1->width() - 8), SpinEdit1->y());

    connect(&matrix_, &camera::VideoMatrix::statusReceived, this, &CameraPage::showModeStatus);
}

CameraPage::~CameraPage()
{
    // A button let go while the page is taken down has no camera to stop any more.
    for (SpeedButton *b : findChildren<SpeedButton *>())
        b->blockSignals(true);
    control_.detachView();
}

void CameraPage::buildCameraGroup()
{
    GroupBox1 = place<QGroupBox>(this, "GroupBox1", 16, 16, 505, 560);
    QWidget *g = GroupBox1;

    Label11 = place<QLabel>(g, "Label11", 16, 28, 480, 18);
    ComboBox1 = place<QComboBox>(g, "ComboBox1", 16, 50, 145, 24);
    ComboBox1->setEditable(false);
    ComboBox1->addItems({QStringLiteral("SONY (9600)"), QStringLiteral("PelcoP  (9600)"),
                         QStringLiteral("PecoD (9600)")});
    ComboBox1->setCurrentIndex(0);
    SpinEdit1 = spin(g, "SpinEdit1", 300, 50, 81, 88, 81);

    CheckBox1 = place<MouseUpCheckBox>(g, "CheckBox1", 16, 92, 240, 22);

    Label13 = place<QLabel>(g, "Label13", 16, 128, 170, 18);
    SpinEdit2 = spin(g, "SpinEdit2", 16, 148, 0, 255, 1);
    Label19 = place<QLabel>(g, "Label19", 220, 128, 270, 18);
    SpinEdit7 = spin(g, "SpinEdit7", 220, 148, 1, 255, 1);

    Label16 = place<QLabel>(g, "Label16", 16, 190, 170, 18);
    SpinEdit5 = spin(g, "SpinEdit5", 16, 210, 1, 24, 10);
    Label17 = place<QLabel>(g, "Label17", 220, 190, 170, 18);
    SpinEdit6 = spin(g, "SpinEdit6", 220, 210, 1, 23, 10);

    // The direction cross, with tele and wide side by side under it.
    SpeedButton1 = place<SpeedButton>(g, "SpeedButton1", 96, 256, 48, 48);
    SpeedButton2 = place<SpeedButton>(g, "SpeedButton2", 40, 312, 48, 48);
    SpeedButton3 = place<SpeedButton>(g, "SpeedButton3", 96, 368, 48, 48);
    SpeedButton4 = place<SpeedButton>(g, "SpeedButton4", 152, 312, 48, 48);
    SpeedButton1->setArrowType(Qt::UpArrow);
    SpeedButton2->setArrowType(Qt::LeftArrow);
    SpeedButton3->setArrowType(Qt::DownArrow);
    SpeedButton4->setArrowType(Qt::RightArrow);
    Label12 = place<QLabel>(g, "Label12", 48, 432, 200, 18);
    SpeedButton5 = place<SpeedButton>(g, "SpeedButton5", 40, 454, 48, 40);
    SpeedButton6 = place<SpeedButton>(g, "SpeedButton6", 152, 454, 48, 40);
    SpeedButton5->setText(QStringLiteral("+"));
    SpeedButton6->setText(QStringLiteral("−"));

    Button26 = place<QPushButton>(g, "Button26", 300, 256, 160, 30);
    Button13 = place<QPushButton>(g, "Button13", 300, 306, 160, 30);
    Button16 = place<QPushButton>(g, "Button16", 300, 356, 160, 30);
    Button23 = place<QPushButton>(g, "Button23", 300, 406, 160, 30);
    Button13->setEnabled(false);

    connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this] { ComboBox1Change(); });
    const std::pair<SpeedButton *, std::pair<void (CameraPage::*)(), void (CameraPage::*)()>>
        speedButtons[] = {
            {SpeedButton1, {&CameraPage::SpeedButton1MouseDown, &CameraPage::SpeedButton1MouseUp}},
            {SpeedButton2, {&CameraPage::SpeedButton2MouseDown, &CameraPage::SpeedButton2MouseUp}},
            {SpeedButton3, {&CameraPage::SpeedButton3MouseDown, &CameraPage::SpeedButton3MouseUp}},
            {SpeedButton4, {&CameraPage::SpeedButton4MouseDown, &CameraPage::SpeedButton4MouseUp}},
            {SpeedButton5, {&CameraPage::SpeedButton5MouseDown, &CameraPage::SpeedButton5MouseUp}},
            {SpeedButton6, {&CameraPage::SpeedButton6MouseDown, &CameraPage::SpeedButton6MouseUp}},
        };
    for (const auto &[button, handlers] : speedButtons) {
        connect(button, &SpeedButton::MouseDown, this, handlers.first);
        connect(button, &SpeedButton::MouseUp, this, handlers.second);
    }
    connect(Button26, &QPushButton::clicked, this, &CameraPage::Button26Click);
    connect(CheckBox1, &QCheckBox::toggled, this, &CameraPage::CheckBox1Click);
    connect(CheckBox1, &MouseUpCheckBox::MouseUp, this, &CameraPage::CheckBox1MouseUp);
    connect(Button13, &QPushButton::clicked, this, &CameraPage::Button13Click);
    connect(Button16, &QPushButton::clicked, this, &CameraPage::Button16Click);
    connect(Button23, &QPushButton::clicked, this, &CameraPage::Button23Click);
}

void CameraPage::buildVideoGroup()
{
    GroupBox2 = place<QGroupBox>(this, "GroupBox2", 540, 16, 505, 560);
    QWidget *g = GroupBox2;

    GroupBox3 = place<QGroupBox>(g, "GroupBox3", 16, 28, 220, 150);
    GroupBox4 = place<QGroupBox>(g, "GroupBox4", 260, 28, 220, 150);
    QRadioButton **inputs[] = {&RadioButton3, &RadioButton4, &RadioButton5, &RadioButton6};
    QRadioButton **outputs[] = {&RadioButton7, &RadioButton8, &RadioButton9, &RadioButton10};
    for (int i = 0; i < 4; ++i) {
        const QByteArray in = "RadioButton" + QByteArray::number(3 + i);
        const QByteArray out = "RadioButton" + QByteArray::number(7 + i);
        *inputs[i] = place<QRadioButton>(GroupBox3, in.constData(), 16, 26 + 30 * i, 180, 22);
        *outputs[i] = place<QRadioButton>(GroupBox4, out.constData(), 16, 26 + 30 * i, 180, 22);
        connect(*inputs[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                handle([&] { matrix_.chooseInput(i); });
        });
        connect(*outputs[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                handle([&] { matrix_.chooseOutput(i); });
        });
    }
    RadioButton3->setChecked(true);
    RadioButton7->setChecked(true);

    CheckBox2 = place<QCheckBox>(g, "CheckBox2", 16, 196, 200, 22);
    Button12 = place<QPushButton>(g, "Button12", 260, 192, 120, 30);

    Label25 = place<QLabel>(g, "Label25", 16, 250, 110, 18);
    CheckBox3 = place<QCheckBox>(g, "CheckBox3", 130, 248, 150, 22);
    QLabel **labels[] = {&Label21, &Label22, &Label23, &Label24};
    QLineEdit **edits[] = {&Edit5, &Edit6, &Edit7, &Edit8};
    // Every value field takes two hexadecimal digits and nothing else, so that a save never
    // trips over what the operator typed.
    const QRegularExpression pattern(QLatin1String(camera::VideoMatrix::ModeValuePattern));
    for (int i = 0; i < 4; ++i) {
        const QByteArray label = "Label" + QByteArray::number(21 + i);
        const QByteArray edit = "Edit" + QByteArray::number(5 + i);
        *labels[i] = place<QLabel>(g, label.constData(), 16, 290 + 36 * i, 80, 18);
        *edits[i] = place<QLineEdit>(g, edit.constData(), 100, 286 + 36 * i, 60, 24);
        (*edits[i])->setMaxLength(2);
        (*edits[i])->setValidator(new QRegularExpressionValidator(pattern, *edits[i]));
    }
    Button22 = place<QPushButton>(g, "Button22", 16, 440, 100, 30);
    Button21 = place<QPushButton>(g, "Button21", 130, 440, 100, 30);

    connect(CheckBox2, &QCheckBox::toggled, this, &CameraPage::CheckBox2Click);
    connect(Button12, &QPushButton::clicked, this, &CameraPage::Button12Click);
    connect(Button22, &QPushButton::clicked, this, &CameraPage::Button22Click);
    connect(Button21, &QPushButton::clicked, this, &CameraPage::Button21Click);
}

template <typename Work>
void CameraPage::handle(Work &&work)
{
    guarded(notifier_, std::forward<Work>(work));
}

void CameraPage::PageControl1Change(int pageIndex)
{
    handle([&] { control_.pageShown(pageIndex); });
}

void CameraPage::showModeStatus(bool on, const QStringList &values)
{
    CheckBox3->setChecked(on);
    QLineEdit *edits[] = {Edit5, Edit6, Edit7, Edit8};
    for (int i = 0; i < 4; ++i)
        edits[i]->setText(values.value(i));
}

void CameraPage::ComboBox1Change()
{
    handle([&] { control_.cameraTypeChanged(); });
}

void CameraPage::SpeedButton1MouseDown()
{
    handle([&] { control_.press(camera::TiltUp); });
}
void CameraPage::SpeedButton2MouseDown()
{
    handle([&] { control_.press(camera::PanLeft); });
}
void CameraPage::SpeedButton3MouseDown()
{
    handle([&] { control_.press(camera::TiltDown); });
}
void CameraPage::SpeedButton4MouseDown()
{
    handle([&] { control_.press(camera::PanRight); });
}
void CameraPage::SpeedButton5MouseDown()
{
    handle([&] { control_.press(camera::ZoomTele); });
}
void CameraPage::SpeedButton6MouseDown()
{
    handle([&] { control_.press(camera::ZoomWide); });
}
void CameraPage::SpeedButton1MouseUp()
{
    handle([&] { control_.release(camera::TiltUp); });
}
void CameraPage::SpeedButton2MouseUp()
{
    handle([&] { control_.release(camera::PanLeft); });
}
void CameraPage::SpeedButton3MouseUp()
{
    handle([&] { control_.release(camera::TiltDown); });
}
void CameraPage::SpeedButton4MouseUp()
{
    handle([&] { control_.release(camera::PanRight); });
}
void CameraPage::SpeedButton5MouseUp()
{
    handle([&] { control_.release(camera::ZoomTele); });
}
void CameraPage::SpeedButton6MouseUp()
{
    handle([&] { control_.release(camera::ZoomWide); });
}

void CameraPage::Button26Click()
{
    handle([&] { control_.toggleStoreMode(); });
}
void CameraPage::CheckBox1Click()
{
    handle([&] { control_.panoramaToggled(); });
}
void CameraPage::CheckBox1MouseUp()
{
    handle([&] { control_.panoramaClicked(); });
}
void CameraPage::Button13Click()
{
    handle([&] { control_.save(); });
}
void CameraPage::Button16Click()
{
    handle([&] { control_.toggleLinkage(); });
}
void CameraPage::Button23Click()
{
    handle([&] { control_.clearPresets(); });
}

void CameraPage::CheckBox2Click() { GroupBox4->setVisible(!CheckBox2->isChecked()); }

void CameraPage::Button12Click()
{
    handle([&] { matrix_.switchNow(CheckBox2->isChecked()); });
}

void CameraPage::Button22Click()
{
    handle([&] {
        matrix_.saveMode(CheckBox3->isChecked(),
                         {Edit5->text(), Edit6->text(), Edit7->text(), Edit8->text()});
    });
}

void CameraPage::Button21Click()
{
    for (QLineEdit *e : {Edit5, Edit6, Edit7, Edit8})
        e->clear();
}

camera::CameraType CameraPage::cameraType() const
{
    return camera::CameraType(qBound(0, ComboBox1->currentIndex(), 2));
}

int CameraPage::cameraNumber() const { return SpinEdit1->value(); }

void CameraPage::setCameraNumberRange(int minimum, int maximum, int value)
{
    SpinEdit1->setRange(minimum, maximum);
    SpinEdit1->setValue(value);
}

int CameraPage::panSpeed() const { return SpinEdit5->value(); }

int CameraPage::tiltSpeed() const { return SpinEdit6->value(); }

bool CameraPage::panorama() const { return CheckBox1->isChecked(); }

int CameraPage::micAddress() const { return SpinEdit2->value(); }

void CameraPage::setMicAddress(int address) { SpinEdit2->setValue(address); }

int CameraPage::storageAddress() const { return SpinEdit7->value(); }

void CameraPage::setStorageAddress(int address) { SpinEdit7->setValue(address); }

void CameraPage::setAddressFieldsVisible(bool visible)
{
    for (QWidget *w : {static_cast<QWidget *>(Label13), static_cast<QWidget *>(SpinEdit2),
                       static_cast<QWidget *>(Label19), static_cast<QWidget *>(SpinEdit7)})
        w->setVisible(visible);
}

QString CameraPage::startCaption() const { return Button26->text(); }

void CameraPage::setStartCaption(const QString &caption) { Button26->setText(caption); }

void CameraPage::setSaveEnabled(bool enabled) { Button13->setEnabled(enabled); }

QString CameraPage::linkageCaption() const { return Button16->text(); }

void CameraPage::setLinkageCaption(const QString &caption) { Button16->setText(caption); }

}  // namespace tavenra::ui
