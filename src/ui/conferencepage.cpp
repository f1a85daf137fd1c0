/*
 * Builds the conference page and keeps its microphone buttons in step with MicPanel and
 * SpeakingTime. Their signals create, remove and repaint the buttons; a click on one goes back to
 * the panel as a call, while the command buttons, apart from the one closing all microphones, only
 * pass their clicks on as signals. Open states are gathered in stale_ and applied together at the
 * next turn of the event loop, whereas clocks are updated at once. Both find their buttons through
 * byAddress_, which has to be filled and emptied together with micButtons_.
 */
#include "ui/conferencepage.h"

#include "base/guard.h"
#include "ui/captionbutton.h"
#include "ui/captions.h"

#include <QBitmap>
#include <QEvent>
#include <QGuiApplication>
#include <QImageReader>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>

namespace tavenra::ui {

namespace {

// Rows are matched to buttons by object name, so each name must equal the one given to
// commandButton in the constructor. A misspelt row is passed over and its button stays without a
// caption.
const std::initializer_list<Caption> conferencePageCaptions = {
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
    {"SpeechTimeButton", "发言时间…", "Speaking time…"},
    {"SeatPlanButton", "座位图", "Seat plan"},
    {"SpeakersButton", "发言名单…", "Speakers list…"},
    {"DisplayButton", "房间显示…", "Room display…"},
};

QPushButton *commandButton(QWidget *parent, const char *name, int x, int y, int w, int h)
{
    auto *b = new CaptionButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(x, y, w, h);
    return b;
}

}  // namespace

// The ui:: is needed: inside the class the bare name finds this member and hides the function that
// takes a table. "Button4" with english true gives "Checking of microphone".
QString ConferencePage::captionOf(const char *control, bool english)
{
    return ui::captionOf(conferencePageCaptions, control, english);
}

// Keeps references, appDir included, so all of them must outlive the page; a temporary string
// would leave appDir_ dangling. Buttons the panel announced before the connections below were made
// are not replayed.
ConferencePage::ConferencePage(const LanguageState &language, const QString &appDir,
                               conference::MicPanel &panel, conference::SpeakingTime &speakingTime,
                               Notifier &notifier, QWidget *parent)
    : QWidget(parent), language_(language), appDir_(appDir), panel_(panel),
      speakingTime_(speakingTime), notifier_(notifier)
{
    setObjectName(QStringLiteral("ConferencePage"));

    auto *frame = new QWidget(this);
    frame->setObjectName(QStringLiteral("Panel1"));
    // The frame starts 8 pixels above the page, so a child's y is 8 less on the page: the scroll
    // area at 8 begins at the top, and the lower buttons, ending at 609 in the frame, end at 601,
    // above the progress bar at 608.
    frame->setGeometry(0, -8, 1057, 617);

    micArea = new QScrollArea(frame);
    micArea->setObjectName(QStringLiteral("ScrollBox1"));
    micArea->setGeometry(0, 8, 1049, 513);
    micArea->setWidgetResizable(false);
    // The panel's colour through the palette, not a style sheet: a style sheet would reach
    // every microphone button under it.
    QPalette panelColours = micArea->palette();
    panelColours.setColor(QPalette::Window, MicButton::PanelColour);
    panelColours.setColor(QPalette::Base, MicButton::PanelColour);
    micArea->viewport()->setPalette(panelColours);
    micArea->viewport()->setAutoFillBackground(true);
    canvas_ = new QWidget;
    canvas_->setObjectName(QStringLiteral("ScrollBox1Canvas"));
    canvas_->setPalette(panelColours);
    canvas_->setAutoFillBackground(true);
    canvas_->resize(1030, 500);
    // The canvas was made without a parent; from here on the scroll area owns it.
    micArea->setWidget(canvas_);

    checkButton = commandButton(frame, "Button4", 32, 528, 97, 33);
    autoNumberButton = commandButton(frame, "Button5", 144, 528, 81, 33);
    manualNumberButton = commandButton(frame, "Button6", 240, 528, 97, 33);
    speechModeButton = commandButton(frame, "Button9", 347, 528, 97, 33);
    languageButton = commandButton(frame, "Button25", 459, 528, 137, 33);
    closeAllButton = commandButton(frame, "Button10", 32, 576, 97, 33);
    identityButton = commandButton(frame, "Button11", 144, 576, 81, 33);
    networkButton = commandButton(frame, "Button18", 240, 576, 205, 33);
    passwordButton = commandButton(frame, "Button19", 459, 576, 137, 33);
    // In line with the language button, to the right of every designed control.
    recordsButton = commandButton(frame, "RecordsButton", 611, 528, 137, 33);
    // Under it, in line with the password button.
    speakingTimeButton = commandButton(frame, "SpeechTimeButton", 611, 576, 137, 33);
    // At the right end of the upper row.
    seatPlanButton = commandButton(frame, "SeatPlanButton", 915, 528, 137, 33);
    seatPlanButton->setCheckable(true);
    // Right of the records button.
    speakersButton = commandButton(frame, "SpeakersButton", 763, 528, 137, 33);
    // Under the speakers list's button: the room display's settings.
    displayButton = commandButton(frame, "DisplayButton", 763, 576, 137, 33);

    checkProgress = new QProgressBar(this);
    checkProgress->setObjectName(QStringLiteral("ProgressBar1"));
    checkProgress->setGeometry(0, 608, 1057, 17);
    checkProgress->setRange(0, 256);
    checkProgress->setValue(0);
    checkProgress->setTextVisible(false);

    // Has to follow the creation of the buttons, which it looks up by name.
    applyCaptions(this, conferencePageCaptions, language_.english());

    connect(checkButton, &QPushButton::clicked, this, &ConferencePage::checkClicked);
    connect(autoNumberButton, &QPushButton::clicked, this, &ConferencePage::autoNumberClicked);
    connect(manualNumberButton, &QPushButton::clicked, this, &ConferencePage::manualNumberClicked);
    connect(speechModeButton, &QPushButton::clicked, this, &ConferencePage::speechModeClicked);
    connect(languageButton, &QPushButton::clicked, this,
            [this] { emit languageClicked(languageButton->pos()); });
    connect(closeAllButton, &QPushButton::clicked, this, &ConferencePage::closeAllMics);
    connect(identityButton, &QPushButton::clicked, this, &ConferencePage::identityClicked);
    connect(networkButton, &QPushButton::clicked, this, &ConferencePage::networkClicked);
    connect(passwordButton, &QPushButton::clicked, this, &ConferencePage::passwordClicked);
    connect(recordsButton, &QPushButton::clicked, this, &ConferencePage::recordsClicked);
    connect(speakingTimeButton, &QPushButton::clicked, this, &ConferencePage::speakingTimeClicked);
    connect(seatPlanButton, &QPushButton::clicked, this, &ConferencePage::seatPlanClicked);
    connect(speakersButton, &QPushButton::clicked, this, &ConferencePage::speakersClicked);
    connect(displayButton, &QPushButton::clicked, this, &ConferencePage::displayClicked);

    connect(&panel_, &conference::MicPanel::buttonCreated, this, &ConferencePage::createButton);
    connect(&panel_, &conference::MicPanel::cleared, this, &ConferencePage::removeButtons);
    connect(&panel_, &conference::MicPanel::micChanged, this, &ConferencePage::showOpenState);
    connect(&panel_, &conference::MicPanel::allMicsClosed, this, &ConferencePage::showAllClosed);
    connect(&speakingTime_, &conference::SpeakingTime::speechChanged, this,
            &ConferencePage::showSpeech);
    connect(&speakingTime_, &conference::SpeakingTime::ticked, this,
            &ConferencePage::showSpeakingTimes);
}

void ConferencePage::setCheckCaption(const QString &caption) { checkButton->setText(caption); }

// QProgressBar ignores a value outside its range, here 0 to 256, and stays where it was.
void ConferencePage::setCheckProgress(int value) { checkProgress->setValue(value); }

// The plan must not be null; the frame becomes its parent and owner. setParent hides a widget, so
// showSeatPlan has to come last to bring up the right one of the two views.
void ConferencePage::setSeatPlan(QWidget *plan)
{
    seatPlan_ = plan;
    plan->setParent(micArea->parentWidget());
    plan->setGeometry(micArea->geometry());
    showSeatPlan(seatPlanButton->isChecked());
}

// May be called before setSeatPlan: the choice is then held by the button's check mark alone and
// applied later. setChecked does not emit clicked, so this never sends seatPlanClicked.
void ConferencePage::showSeatPlan(bool shown)
{
    seatPlanButton->setChecked(shown);
    if (!seatPlan_)
        return;
    seatPlan_->setVisible(shown);
    micArea->setVisible(!shown);
}

void ConferencePage::closeAllMics()
{
    guarded(notifier_, [&] { panel_.closeAllMics(); });
}

// An address may come again with another slot; the multimap keeps both buttons. An unreadable
// picture costs only the icon: the button is still made, and the error is shown once per page.
void ConferencePage::createButton(quint8 address, int slot)
{
    auto *b = new MicButton(address, canvas_);
    b->setObjectName(QStringLiteral("Mic%1").arg(slot));
    b->setGeometry(conference::MicPanel::slotGeometry(slot));

    // The picture is read for every button, so one replaced on disk shows on the next.
    const QString path = appDir_ + QStringLiteral("BMP/1.bmp");
    QImageReader reader(path);
    const QImage picture = reader.read();
    if (!picture.isNull()) {
        // The same picture keeps the same icon, so the buttons share their drawn faces.
        if (picture != lastPicture_) {
            lastPicture_ = picture;
            // As with the classic bitmap buttons, the colour of the lower-left pixel is the
            // picture's background and lets the button's own colour through.
            QPixmap pixmap = QPixmap::fromImage(picture);
            // In a picture 56 pixels high the sample is the pixel at (0, 55). Pixels of exactly
            // that colour turn transparent wherever they are, inside the drawing too.
            pixmap.setMask(pixmap.createMaskFromColor(picture.pixelColor(0, picture.height() - 1)));
            pictureIcon_ = QIcon(pixmap);
        }
        b->setIcon(pictureIcon_);
        b->setIconSize(QSize(56, 56));
    } else if (!pictureErrorShown_) {
        pictureErrorShown_ = true;
        notifier_.error(
            language_.text("无法读取话筒图片 %1：%2", "Cannot read the microphone picture %1: %2")
                .arg(path, reader.errorString()));
    }

    // Lets eventFilter see the mouse press, which selects the unit before the click, sent on
    // release, toggles it.
    b->installEventFilter(this);
    connect(b, &QToolButton::clicked, this, [this, b] { toggleMic(b); });
    b->show();
    micButtons_.push_back(b);
    byAddress_.emplace(address, b);
    // A button made while its unit is speaking shows the clock at once, not only at the next
    // signal.
    showSpeechOf(b, speakingTime_.speech(address));

    const QRect r = conference::MicPanel::slotGeometry(slot);
    // Keeps 12 pixels free under the lowest button and never shrinks: a slot ending at y 500 makes
    // the canvas 512 high, one ending at 480 leaves it at 500.
    if (r.y() + r.height() + 12 > canvas_->height())
        canvas_->resize(canvas_->width(), r.y() + r.height() + 12);
}

// deleteLater keeps each button alive until control is back in the event loop, so a handler of its
// own can finish. The containers are emptied at once, so later reports cannot reach a button about
// to go. A refresh already queued still runs, over whatever came in since.
void ConferencePage::removeButtons()
{
    for (MicButton *b : micButtons_)
        b->deleteLater();
    micButtons_.clear();
    byAddress_.clear();
    stale_.clear();
    canvas_->resize(1030, 500);
}

// Queues at most one refresh at a time. The last report wins: open followed by closed before the
// refresh applies only closed. Addresses without a button are dropped.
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
    // Left true, this would keep showOpenState from ever queuing another refresh.
    refreshQueued_ = false;
    for (const auto &[address, open] : stale_) {
        const auto range = byAddress_.equal_range(address);
        for (auto it = range.first; it != range.second; ++it)
            it->second->setOpen(open);
    }
    stale_.clear();
}

void ConferencePage::showSpeechOf(MicButton *button, const conference::SpeakingTime::Speech &speech)
{
    button->setSpeech(speech.level);
    button->setClock(speech.speaking ? conference::SpeakingTime::clockText(speech.seconds)
                                     : QString());
}

void ConferencePage::showSpeech(const conference::SpeakingTime::Speech &speech)
{
    const auto range = byAddress_.equal_range(speech.unit);
    for (auto it = range.first; it != range.second; ++it)
        showSpeechOf(it->second, speech);
}

void ConferencePage::showSpeakingTimes(
    const std::vector<conference::SpeakingTime::Speech> &speeches)
{
    for (const conference::SpeakingTime::Speech &speech : speeches)
        showSpeech(speech);
}

// Ctrl alone asks to speak, Ctrl with Shift asks to reply, and Shift alone toggles like a plain
// click.
void ConferencePage::toggleMic(const MicButton *button)
{
    // Ctrl makes the click a request for the speakers list, not a switch.
    const Qt::KeyboardModifiers keys = QGuiApplication::keyboardModifiers();
    if (keys & Qt::ControlModifier) {
        emit requestClicked(button->address(), keys & Qt::ShiftModifier
                                                   ? conference::SpeakerList::Kind::Reply
                                                   : conference::SpeakerList::Kind::Speak);
        return;
    }
    guarded(notifier_, [&] { panel_.toggleMic(button->address()); });
}

void ConferencePage::selectUnit(const MicButton *button) { panel_.selectUnit(button->address()); }

// Any mouse button selects the unit, with or without Ctrl. The base class returns false, so the
// press travels on to the button; returning true would swallow it and no click would follow.
bool ConferencePage::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        if (auto *b = qobject_cast<MicButton *>(watched))
            selectUnit(b);
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace tavenra::ui
