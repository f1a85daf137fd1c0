#pragma once

#include <QObject>

namespace tavenra::voting {

// ProjectionShown: whether the vote projection is shown to the room, 1 while the project
// button has it shown, 0 at the start. The projection window follows it, and so does
// everything else that shows the room what the projection shows (the room display).
class Projection : public QObject {
    Q_OBJECT
public:
    explicit Projection(QObject *parent = nullptr) : QObject(parent) {}

    bool shown() const { return ProjectionShown == 1; }
    // The project button (or, on one screen, the window's own way back): shown becomes
    // hidden and hidden shown.
    void toggle();

signals:
    void shownChanged(bool shown);

private:
    qint32 ProjectionShown = 0;
};

}  // namespace tavenra::voting
