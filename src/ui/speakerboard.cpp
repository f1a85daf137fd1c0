/*
 * Shows the speakers list in large type for the room. A change of the list or of the floor
 * rewrites the lines through showList, while the ticks of the speaking time touch the clock alone.
 * The whole texts are kept apart from the labels, and fitLines cuts them to the board's width,
 * after a list change as well as after a resize. The clock's type shrinks and grows with the
 * board.
 */
#include "ui/speakerboard.h"

#include "records/texts.h"
#include "ui/fonts.h"
#include "ui/lineholder.h"

#include <QLabel>
#include <QVBoxLayout>

namespace tavenra::ui {

namespace {

const QColor Ink(0x0b, 0x3d, 0x91);
const QColor Amber(0xD9, 0x8C, 0x00);
const QColor Red(0xD0, 0x18, 0x18);

// The clock's holder: as wide as its widest time while the board has that room, in the middle
// of it, narrower when the board is.
class ClockHolder : public LineHolder {
public:
    using LineHolder::LineHolder;
    // updateGeometry makes the layout ask for the hint again; without it the holder would keep its
    // old width after the type changes.
    void setPreferredWidth(int width)
    {
        preferred_ = width;
        updateGeometry();
    }
    QSize sizeHint() const override { return QSize(preferred_, height()); }

private:
    int preferred_ = 0;
};

QLabel *line(QWidget *parent, const char *name, int pixels, bool bold)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setTextFormat(Qt::PlainText);
    l->setAlignment(Qt::AlignCenter);
    QFont f = kaiFont(pixels, bold);
    // The size must be in pixels: fitLines reads it back with pixelSize(), which gives -1 for a
    // font sized in points.
    f.setPixelSize(pixels);
    l->setFont(f);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, Ink);
    l->setPalette(p);
    return l;
}

}  // namespace

SpeakerBoard::SpeakerBoard(const LanguageState &language, QWidget *parent)
    : QWidget(parent), language_(language)
{
    setObjectName(QStringLiteral("SpeakerBoard"));
    // Opaque over what lies under it in the window (the vote's chart).
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 12, 24, 12);
    layout->setSpacing(4);
    speakerLine_ = line(this, "BoardSpeaker", 54, true);
    organizationLine_ = line(this, "BoardOrganization", 30, false);
    clockLine_ = line(this, "BoardClock", ClockPixels, true);
    nextTitle_ = line(this, "BoardNextTitle", 30, true);
    // Set once; showList only shows or hides this title.
    nextTitle_->setText(language_.text("下一位", "Next"));
    // Each line keeps its room, so a new name or second repaints that line alone.
    const auto hold = [this, layout](QLabel *label, int stretch = 0) {
        label->setWordWrap(false);
        layout->addWidget(new LineHolder(label, this), stretch);
    };
    hold(speakerLine_);
    hold(organizationLine_);
    // The clock repaints every second: it takes the room of its widest time, not the line,
    // in the middle of the board; a board narrower than that (beside the seat plan on a small
    // projector) draws it smaller.
    clockLine_->setWordWrap(false);
    auto *clock = new ClockHolder(clockLine_, this);
    clock->setPreferredWidth(clockWidth());
    // fitLines casts this back to ClockHolder, so no other kind of holder may be stored here.
    clockHolder_ = clock;
    layout->addWidget(clock, 1, Qt::AlignHCenter);
    hold(nextTitle_);
    // The next names as a column, aligned on their numbers, in the middle of the board.
    nextLayout_ = new QVBoxLayout;
    nextLayout_->setSpacing(4);
    for (int i = 0; i < ShownNext; ++i) {
        QLabel *l = line(this, qPrintable(QStringLiteral("BoardNext%1").arg(i + 1)), 32, false);
        // Replaces the centring from line(), which would put each number at a different place.
        l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        l->setWordWrap(false);
        nextLines_[size_t(i)] = l;
        nextLayout_->addWidget(new LineHolder(l, this));
    }
    layout->addLayout(nextLayout_);
    layout->addStretch(0);
}

// With pixels at 0 it measures the label's present font, otherwise that font at the given size.
int SpeakerBoard::clockWidth(int pixels) const
{
    QFont f = clockLine_->font();
    if (pixels > 0)
        f.setPixelSize(pixels);
    return QFontMetrics(f).horizontalAdvance(QStringLiteral("000:00")) + 16;
}

void SpeakerBoard::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitLines();
}

// Works from the kept texts, not from what the labels show, so a line cut on a narrow board comes
// back whole when the board widens.
void SpeakerBoard::fitLines()
{
    const QMargins m = layout()->contentsMargins();
    const int room = qMax(0, width() - m.left() - m.right());
    const auto cut = [](QLabel *label, const QString &text, int width) {
        const QString shown = label->fontMetrics().elidedText(text, Qt::ElideRight, width);
        // Setting only a text that differs spares the unchanged lines a repaint.
        if (label->text() != shown)
            label->setText(shown);
    };
    cut(speakerLine_, speakerText_, room);
    cut(organizationLine_, organizationText_, room);
    // Scaled from the width at full size, not at the present one, so the clock can grow back. With
    // room for half that width it gets 95 pixels; a quarter would give 47 and is raised to 60;
    // more room than needed stays at 190.
    const int pixels =
        qBound(ClockLeast, ClockPixels * room / qMax(1, clockWidth(ClockPixels)), ClockPixels);
    if (clockLine_->font().pixelSize() != pixels) {
        QFont f = clockLine_->font();
        f.setPixelSize(pixels);
        clockLine_->setFont(f);
        // The font has to be set first, because clockWidth() measures the label's font.
        static_cast<ClockHolder *>(clockHolder_)->setPreferredWidth(clockWidth());
    }
    int column = 0;
    for (size_t i = 0; i < nextLines_.size(); ++i)
        column = qMax(column, nextLines_[i]->fontMetrics().horizontalAdvance(nextTexts_[i]));
    // On a board 1000 wide the room is 952 and the margin 300. A column of 500 fits there; one of
    // 800 would end at 1100, so the margin drops to 152; one of 1000 gets margin 0 and its lines
    // are cut at 952.
    int margin = width() * 3 / 10;
    if (margin + column > room)
        margin = qMax(0, room - column);
    if (nextLayout_->contentsMargins().left() != margin)
        nextLayout_->setContentsMargins(margin, 0, 0, 0);
    for (size_t i = 0; i < nextLines_.size(); ++i)
        cut(nextLines_[i], nextTexts_[i], room - margin);
}

// The two pointers are set together, so the other methods test only list_. The closing showList
// brings in the state that was there before the signals were connected.
void SpeakerBoard::attach(const conference::SpeakerList &list, const conference::SpeakingTime &time)
{
    list_ = &list;
    time_ = &time;
    connect(&list, &conference::SpeakerList::changed, this, &SpeakerBoard::showList);
    connect(&list, &conference::SpeakerList::floorChanged, this, &SpeakerBoard::showList);
    connect(&time, &conference::SpeakingTime::speechChanged, this, &SpeakerBoard::showSpeech);
    connect(&time, &conference::SpeakingTime::ticked, this, &SpeakerBoard::showSpeeches);
    showList();
}

QString SpeakerBoard::nameOf(const conference::SpeakerList::Request &r) const
{
    const QString unit = records::Texts(language_.english()).unitText(r.unit);
    return r.name.isEmpty() ? unit : unit + QStringLiteral("  ") + r.name;
}

void SpeakerBoard::showList()
{
    if (!list_)
        return;
    const int floor = list_->floor();
    if (floor >= 0) {
        const conference::SpeakerList::Request &r = list_->floorRequest();
        speakerText_ = nameOf(r);
        organizationText_ = r.organization;
        // The list can change in the middle of a speech, so the clock is refreshed here and
        // doesn't wait for the next tick.
        showSpeech(time_->speech(quint8(floor)));
    } else {
        speakerText_ = language_.text("现在没有人发言", "Nobody has the floor");
        organizationText_.clear();
        clockLine_->clear();
    }
    const std::vector<conference::SpeakerList::Request> &requests = list_->requests();
    nextTitle_->setVisible(!requests.empty());
    const records::Texts texts(language_.english());
    // Goes through all five lines even when fewer wait: with three requests the last two get an
    // empty text, which wipes the names shown before. Requests after the fifth are not shown.
    for (size_t i = 0; i < nextLines_.size(); ++i) {
        QString text;
        if (i < requests.size()) {
            const conference::SpeakerList::Request &r = requests[i];
            text = QStringLiteral("%1. ").arg(i + 1) + nameOf(r);
            text += texts.organizationSuffix(r.organization);
            if (r.kind != conference::SpeakerList::Kind::Speak)
                text += QStringLiteral(" — ") + texts.requestKindText(int(r.kind));
        }
        nextTexts_[i] = text;
    }
    // The names reach their labels only here; the code above just stores them.
    fitLines();
}

void SpeakerBoard::setTone(conference::FloorClock::Tone tone)
{
    // Called on every tick, so an unchanged tone leaves the palette alone. The initial Normal
    // matches the ink colour that line() gave the label.
    if (tone == tone_)
        return;
    tone_ = tone;
    using Tone = conference::FloorClock::Tone;
    QPalette p = clockLine_->palette();
    p.setColor(QPalette::WindowText, tone == Tone::Red ? Red : tone == Tone::Amber ? Amber : Ink);
    clockLine_->setPalette(p);
}

void SpeakerBoard::showSpeech(const conference::SpeakingTime::Speech &speech)
{
    // speechChanged reports any unit, and only the one on the floor has its time on the board.
    if (!list_ || int(speech.unit) != list_->floor())
        return;
    if (!speech.speaking) {
        clockLine_->clear();
        return;
    }
    const conference::FloorClock clock = conference::floorClock(speech);
    setTone(clock.tone);
    clockLine_->setText(clock.text());
}

void SpeakerBoard::showSpeeches(const std::vector<conference::SpeakingTime::Speech> &speeches)
{
    if (!list_ || list_->floor() < 0)
        return;
    // Several units may speak at once. When the floor's unit is not among them the clock stays as
    // it is.
    for (const conference::SpeakingTime::Speech &s : speeches) {
        if (int(s.unit) == list_->floor()) {
            showSpeech(s);
            return;
        }
    }
}

}  // namespace tavenra::ui
