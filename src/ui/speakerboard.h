#pragma once

#include "base/state.h"
#include "conference/floorclock.h"
#include "conference/speakerlist.h"
#include "conference/speakingtime.h"

#include <QWidget>

#include <array>
#include <vector>

class QLabel;
class QVBoxLayout;

namespace tavenra::ui {

// What the room sees of the speakers list, in large type for the projection: who has the
// floor and the time left of the speech, counted down (conference::FloorClock: amber in its
// warning, red in the last seconds and at the end), and the next names of the list. Without a
// limit the time shown is the time spoken.
class SpeakerBoard : public QWidget {
    Q_OBJECT
public:
    static constexpr int ShownNext = 5;

    explicit SpeakerBoard(const LanguageState &language, QWidget *parent = nullptr);

    // Shows the list and the speeches from here on.
    void attach(const conference::SpeakerList &list, const conference::SpeakingTime &time);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void showList();
    void showSpeech(const conference::SpeakingTime::Speech &speech);
    void showSpeeches(const std::vector<conference::SpeakingTime::Speech> &speeches);
    void setTone(conference::FloorClock::Tone tone);
    QString nameOf(const conference::SpeakerList::Request &request) const;
    // The lines at the board's width: the next names in their column at 30 % of the width
    // while they fit there, further left when the board is narrower (beside the seat plan),
    // and any line still too long for it cut short with "…".
    void fitLines();
    // The room of the widest time the clock shows, in its type (or at pixels high).
    int clockWidth(int pixels = 0) const;

    // The clock's type, and the least it is drawn at.
    static constexpr int ClockPixels = 190;
    static constexpr int ClockLeast = 60;

    const LanguageState &language_;
    const conference::SpeakerList *list_ = nullptr;
    const conference::SpeakingTime *time_ = nullptr;
    QLabel *speakerLine_ = nullptr;
    QLabel *organizationLine_ = nullptr;
    QLabel *clockLine_ = nullptr;
    class LineHolder *clockHolder_ = nullptr;
    QLabel *nextTitle_ = nullptr;
    std::array<QLabel *, ShownNext> nextLines_{};
    QVBoxLayout *nextLayout_ = nullptr;
    // The lines' whole texts; a label may show them cut short.
    QString speakerText_;
    QString organizationText_;
    std::array<QString, ShownNext> nextTexts_;
    conference::FloorClock::Tone tone_ = conference::FloorClock::Tone::Normal;
};

}  // namespace tavenra::ui
