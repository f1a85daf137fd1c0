#pragma once

#include <QObject>

namespace tavenra::voting {

// What the projection shows the room. ProjectionShown: whether the vote projection is shown,
// 1 while the project button has it shown, 0 at the start. SpeakersShown: whether the
// speakers list's board covers the projection's chart, as the operator ticks it in the list's
// window, 0 at the start. The projection window follows both, and so does everything else
// that shows the room what the projection shows (the room display).
class Projection : public QObject {
    Q_OBJECT
public:
    explicit Projection(QObject *parent = nullptr) : QObject(parent) {}

    bool shown() const { return ProjectionShown == 1; }
    // The project button (or, on one screen, the window's own way back): shown becomes
    // hidden and hidden shown.
    void toggle();

    bool speakersShown() const { return SpeakersShown == 1; }
    // The speakers list on the projection, or off it; nothing when it already is.
    void showSpeakers(bool shown);

signals:
    void shownChanged(bool shown);
    void speakersShownChanged(bool shown);

private:
    qint32 ProjectionShown = 0;
    qint32 SpeakersShown = 0;
};

}  // namespace tavenra::voting
