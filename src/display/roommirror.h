#pragma once

#include "conference/speakingtime.h"

#include <QObject>
#include <QString>

#include <array>
#include <functional>
#include <vector>

namespace tavenra::display {

// What the room view shows: the meeting title, and each open microphone with its
// participant's name and how long the speech has lasted, at the level of the speech limit.
// Fed by the speaking time's signals; the name is looked up once, when the speech begins.
class RoomMirror : public QObject {
    Q_OBJECT
public:
    struct Speech {
        quint8 unit = 0;
        QString name;
        int seconds = 0;
        conference::SpeakingTime::Level level = conference::SpeakingTime::Level::Normal;
    };

    // nameOf: who sits at a unit now (the participant database).
    RoomMirror(QString title, conference::SpeakingTime &speakingTime,
               std::function<QString(quint8)> nameOf, QObject *parent = nullptr);

    const QString &title() const { return title_; }
    int limitSeconds() const { return speakingTime_.limitSeconds(); }
    // The speeches now, in the order they began.
    const std::vector<Speech> &speeches() const { return speeches_; }

    // What changed since the last take: the units whose speech began, ended or moved on, and
    // whether the limit changed. Emptied by the take.
    struct Changes {
        std::vector<quint8> units;
        bool limit = false;
        bool empty() const { return units.empty() && !limit; }
    };
    Changes takeChanges();
    // The speech of a unit, when it speaks.
    const Speech *speechOf(quint8 unit) const;

signals:
    void changed();

private:
    void began(const conference::SpeakingTime::Speech &speech);
    void ended(quint8 unit);
    void mark(quint8 unit);

    QString title_;
    const conference::SpeakingTime &speakingTime_;
    std::function<QString(quint8)> nameOf_;
    std::vector<Speech> speeches_;
    std::array<bool, 256> marked_{};
    Changes changes_;
};

}  // namespace tavenra::display
