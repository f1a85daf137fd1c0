#pragma once

#include "conference/speakingtime.h"

#include <QColor>
#include <QPixmap>
#include <QString>
#include <QToolButton>

namespace tavenra::ui {

// One microphone on the conference panel: its picture, its address under it, its colour by
// the microphone's state and, while it speaks, the elapsed time over the picture.
//
// It paints itself rather than through a style sheet: with 256 open microphones every
// second's tick repaints the times of all of them, and a style sheet would match its rules
// again for each. The button is opaque (its corners are painted in the panel's colour), so a
// repaint of it never repaints the panel underneath.
class MicButton : public QToolButton {
    Q_OBJECT
public:
    // The panel's colour: the active-caption colour of the desktop the console was designed on.
    static const QColor PanelColour;
    // Where the speaking time stands, over the top of the picture.
    static const QRect ClockRect;

    MicButton(quint8 address, QWidget *parent);

    struct Look {
        QColor background;
        QColor border;
        int borderWidth;
        QColor text;
    };

    quint8 address() const { return address_; }

    // The look: closed like the panel, open standing out, amber near the speech's limit and
    // red at it. "open" and "speech" stay readable as properties.
    void setOpen(bool open);
    void setSpeech(conference::SpeakingTime::Level level);

    // The elapsed time shown, or empty for none. Repaints only the time's rectangle, and only
    // when the text changed.
    void setClock(const QString &clock);
    const QString &clock() const { return clock_; }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    QPixmap face(const Look &look, int key) const;
    QRect pictureArea(int borderWidth) const;
    void paintClock(QPainter &painter) const;

    const quint8 address_;
    bool open_ = false;
    conference::SpeakingTime::Level speech_ = conference::SpeakingTime::Level::Normal;
    QString clock_;
};

}  // namespace tavenra::ui
