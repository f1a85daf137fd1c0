#include "ui/conferencepage.h"

#include "base/guard.h"
#include "ui/captionbutton.h"
#include "ui/captions.h"

#include <QBitmap>
#include <QEvent>
#include <QFile>
#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QTimer>
#include <QToolButton>

namespace tavenra::ui {

namespace {

const std::initializer_list<Caption> captions = {
    {"Button4", "话筒检测", "Checking of microphone"},
    {"Button5", "自动编号", "Automatic numbering"},
    {"Button6", "手动编号", "Manual numbering"},
    {"Button9", "工作模式", "Speech mode"},
    {"Button10", "关全部话筒", "All microphone off"},
    {"Button11", "身份设定", "Identification setting"},
    {"Button18", "网络连接主机", "Internet connecting with controller"},
    {"Button19", "软件修改密码", "Changing passport by software"},
    {"Button25", "语言选择", "Language Setup"},
    {"RecordsButton", "会议记录", "Meeting records"},
    {"SpeechTimeButton", "发言计时", "Speaking time"},
};

// The active-caption colour of the desktop the console was designed on.
const char *const PanelColour = "#99B4D1";

// A closed microphone looks like the panel; an open one stands out, so the operator sees
// at a glance who may speak.
const char *const MicStyle =
    "QToolButton { background: #99B4D1; border: 1px solid #6F8FB5; border-radius: 4px;"
    "  font-weight: bold; color: #10243E; }"
    "QToolButton:hover { border-color: #2F5F9A; }"
    "QToolButton:pressed { background: #7F9FC4; }"
    "QToolButton[open=\"true\"] { background: #3FA34D; border: 3px solid #1E6B2A;"
    "  color: white; }"
    // A speech near its limit, and one at it.
    "QToolButton[open=\"true\"][speech=\"warn\"] { background: #F2A516;"
    "  border: 3px solid #9A6100; color: #2B1B00; }"
    "QToolButton[open=\"true\"][speech=\"over\"] { background: #D83A34;"
    "  border: 3px solid #8A1510; color: white; }";

// The speaking time over the top of the picture, readable on every button colour. It is
// painted into the button rather than held by a child widget: a tick then only marks 256
// small rectangles for repainting, and only the buttons in sight are painted.
const QRect ClockRect(6, 4, 68, 17);
const QColor ClockBackground(16, 36, 62, 170);

const char *speechName(conference::SpeakingTime::Level level)
{
    switch (level) {
    case conference::SpeakingTime::Level::Warning:
        return "warn";
    case conference::SpeakingTime::Level::Over:
        return "over";
    case conference::SpeakingTime::Level::Normal:
        break;
    }
    return "";
}

QPushButton *commandButton(QWidget *parent, const char *name, int x, int y, int w, int h)
{
    auto *b = new CaptionButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(x, y, w, h);
    return b;
}

}  // namespace

QString ConferencePage::captionOf(const char *control, bool english)
{
    return ui::captionOf(captions, control, english);
}

ConferencePage::ConferencePage(const LanguageState &language, const QString &appDir,
                               conference::MicPanel &panel, conference::SpeakingTime &speakingTime,
                               Notifier &notifier, QWidget *parent)
    : QWidget(parent), language_(language), appDir_(appDir), panel_(panel),
      speakingTime_(speakingTime), notifier_(notifier)
{
    setObjectName(QStringLiteral("ConferencePage"));

    auto *frame = new QWidget(this);
    frame->setObjectName(QStringLiteral("Panel1"));
    frame->setGeometry(0, -8, 1057, 617);

    ScrollBox1 = new QScrollArea(frame);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setGeometry(0, 8, 1049, 513);
    ScrollBox1->setWidgetResizable(false);
    ScrollBox1->setStyleSheet(
        QStringLiteral("QScrollArea { background: %1; }").arg(QLatin1String(PanelColour)));
    canvas_ = new QWidget;
    canvas_->setObjectName(QStringLiteral("ScrollBox1Canvas"));
    canvas_->setStyleSheet(
        QStringLiteral("#ScrollBox1Canvas { background: %1; }").arg(QLatin1String(PanelColour)) +
        QLatin1String(MicStyle));
    canvas_->resize(1030, 500);
    ScrollBox1->setWidget(canvas_);

    Button4 = commandButton(frame, "Button4", 32, 528, 97, 33);
    Button5 = commandButton(frame, "Button5", 144, 528, 81, 33);
    Button6 = commandButton(frame, "Button6", 240, 528, 97, 33);
    Button9 = commandButton(frame, "Button9", 347, 528, 97, 33);
    Button25 = commandButton(frame, "Button25", 459, 528, 137, 33);
    Button10 = commandButton(frame, "Button10", 32, 576, 97, 33);
    Button11 = commandButton(frame, "Button11", 144, 576, 81, 33);
    Button18 = commandButton(frame, "Button18", 240, 576, 205, 33);
    Button19 = commandButton(frame, "Button19", 459, 576, 137, 33);
    // In line with Button25, to the right of every designed control.
    RecordsButton = commandButton(frame, "RecordsButton", 611, 528, 137, 33);
    // Under it, in line with Button19.
    SpeechTimeButton = commandButton(frame, "SpeechTimeButton", 611, 576, 137, 33);

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setGeometry(0, 608, 1057, 17);
    ProgressBar1->setRange(0, 256);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);

    applyCaptions(this, captions, language_.english());

    connect(Button4, &QPushButton::clicked, this, &ConferencePage::Button4Click);
    connect(Button5, &QPushButton::clicked, this, &ConferencePage::Button5Click);
    connect(Button6, &QPushButton::clicked, this, &ConferencePage::Button6Click);
    connect(Button9, &QPushButton::clicked, this, &ConferencePage::Button9Click);
    connect(Button25, &QPushButton::clicked, this, &ConferencePage::Button25Click);
    connect(Button10, &QPushButton::clicked, this, &ConferencePage::Button10Click);
    connect(Button11, &QPushButton::clicked, this, &ConferencePage::Button11Click);
    connect(Button18, &QPushButton::clicked, this, &ConferencePage::Button18Click);
    connect(Button19, &QPushButton::clicked, this, &ConferencePage::Button19Click);
    connect(RecordsButton, &QPushButton::clicked, this, &ConferencePage::RecordsButtonClick);
    connect(SpeechTimeButton, &QPushButton::clicked, this, &ConferencePage::SpeechTimeButtonClick);

    connect(&panel_, &conference::MicPanel::buttonCreated, this, &ConferencePage::createButton);
    connect(&panel_, &conference::MicPanel::cleared, this, &ConferencePage::removeButtons);
    connect(&panel_, &conference::MicPanel::micChanged, this, &ConferencePage::showOpenState);
    connect(&panel_, &conference::MicPanel::allMicsClosed, this, &ConferencePage::showAllClosed);
    connect(&speakingTime_, &conference::SpeakingTime::speechChanged, this,
            &ConferencePage::showSpeech);
    connect(&speakingTime_, &conference::SpeakingTime::ticked, this,
            &ConferencePage::showSpeakingTimes);
}

QString ConferencePage::clockShown(const QToolButton *button) const
{
    bool ok = false;
    const int address = button->text().toInt(&ok);
    if (!ok || address < 0 || address > 255 || !speakingTime_.speaking(quint8(address)))
        return QString();
    return conference::SpeakingTime::clockText(speakingTime_.seconds(quint8(address)));
}

void ConferencePage::paintClock(QToolButton *button, const QString &text)
{
    QPainter painter(button);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ClockBackground);
    painter.drawRoundedRect(QRectF(ClockRect), 3, 3);
    QFont font = button->font();
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(ClockRect, Qt::AlignCenter, text);
}

void ConferencePage::Button10Click()
{
    guarded(notifier_, [&] { panel_.CloseAllMic(); });
}

void ConferencePage::createButton(quint8 address, int slot)
{
    auto *b = new QToolButton(canvas_);
    b->setObjectName(QStringLiteral("Mic%1").arg(slot));
    b->setGeometry(conference::MicPanel::slotGeometry(slot));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setText(QString::number(address));
    b->setProperty("open", false);

    // The picture is read for every button, so one replaced on disk shows on the next.
    const QString path = appDir_ + QStringLiteral("BMP/1.bmp");
    QImageReader reader(path);
    const QImage picture = reader.read();
    if (!picture.isNull()) {
        // As with the classic bitmap buttons, the colour of the lower-left pixel is the
        // picture's background and lets the button's own colour through.
        QPixmap pixmap = QPixmap::fromImage(picture);
        pixmap.setMask(pixmap.createMaskFromColor(picture.pixelColor(0, picture.height() - 1)));
        b->setIcon(QIcon(pixmap));
        b->setIconSize(QSize(56, 56));
    } else if (!pictureErrorShown_) {
        pictureErrorShown_ = true;
        notifier_.error(
            language_.text("无法读取话筒图片 %1：%2", "Cannot read the microphone picture %1: %2")
                .arg(path, reader.errorString()));
    }

    b->installEventFilter(this);
    connect(b, &QToolButton::clicked, this, [this, b] { NewButtonClick(b); });
    b->show();
    micButtons_.push_back(b);
    byAddress_.emplace(address, b);
    if (speakingTime_.speaking(address))
        setSpeechLook(b, speakingTime_.level(address));

    const QRect r = conference::MicPanel::slotGeometry(slot);
    if (r.y() + r.height() + 12 > canvas_->height())
        canvas_->resize(canvas_->width(), r.y() + r.height() + 12);
}

void ConferencePage::removeButtons()
{
    for (QToolButton *b : micButtons_)
        b->deleteLater();
    micButtons_.clear();
    byAddress_.clear();
    stale_.clear();
    canvas_->resize(1030, 500);
}

void ConferencePage::showOpenState(quint8 address, bool open)
{
    if (byAddress_.count(address) == 0)
        return;
    stale_[address] = open;
    if (!refreshQueued_) {
        refreshQueued_ = true;
        QTimer::singleShot(0, this, &ConferencePage::refreshOpenStates);
    }
}

void ConferencePage::showAllClosed()
{
    for (const auto &entry : byAddress_)
        showOpenState(quint8(entry.first), false);
}

void ConferencePage::refreshOpenStates()
{
    refreshQueued_ = false;
    for (const auto &[address, open] : stale_) {
        const auto range = byAddress_.equal_range(address);
        for (auto it = range.first; it != range.second; ++it) {
            QToolButton *b = it->second;
            if (b->property("open").toBool() == open)
                continue;
            b->setProperty("open", open);
            b->style()->unpolish(b);
            b->style()->polish(b);
        }
    }
    stale_.clear();
}

void ConferencePage::setSpeechLook(QToolButton *button, conference::SpeakingTime::Level level)
{
    const char *name = speechName(level);
    if (button->property("speech").toByteArray() == name)
        return;
    button->setProperty("speech", QByteArray(name));
    button->style()->unpolish(button);
    button->style()->polish(button);
}

void ConferencePage::showSpeech(quint8 address, bool speaking)
{
    const conference::SpeakingTime::Level level =
        speaking ? speakingTime_.level(address) : conference::SpeakingTime::Level::Normal;
    const auto range = byAddress_.equal_range(address);
    for (auto it = range.first; it != range.second; ++it) {
        it->second->update(ClockRect);
        setSpeechLook(it->second, level);
    }
}

void ConferencePage::showSpeakingTimes()
{
    for (const quint8 address : speakingTime_.speakers()) {
        const auto range = byAddress_.equal_range(address);
        if (range.first == range.second)
            continue;
        const conference::SpeakingTime::Level level = speakingTime_.level(address);
        for (auto it = range.first; it != range.second; ++it) {
            it->second->update(ClockRect);
            setSpeechLook(it->second, level);
        }
    }
}

void ConferencePage::NewButtonClick(QToolButton *button)
{
    bool ok = false;
    const int a = button->text().toInt(&ok, 10);
    if (!ok || a < 0 || a > 255)
        return;
    guarded(notifier_, [&] { panel_.NewButtonClick(quint8(a)); });
}

void ConferencePage::Pop2MouseDown(QToolButton *button)
{
    bool ok = false;
    const int a = button->text().toInt(&ok, 10);
    if (ok && a >= 0 && a <= 255)
        panel_.Pop2MouseDown(quint8(a));
}

bool ConferencePage::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        if (auto *b = qobject_cast<QToolButton *>(watched))
            Pop2MouseDown(b);
    } else if (event->type() == QEvent::Paint) {
        // The button paints itself first, the speaking time goes over it.
        auto *b = qobject_cast<QToolButton *>(watched);
        const QString clock = b ? clockShown(b) : QString();
        if (!clock.isEmpty()) {
            static_cast<QObject *>(b)->event(event);
            paintClock(b, clock);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace tavenra::ui
