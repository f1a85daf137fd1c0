#pragma once

#include "base/notifier.h"
#include "base/state.h"
#include "base/time.h"
#include "link/link.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>

namespace tavenra::conference {

// The central unit's speech mode as the speech mode dialog holds it, its read and set
// commands, and the read indicator that gives up after six seconds. Owns ReadPending and
// ReadWaitTicks, and the one-second read watch that looks at them.
class SpeechMode : public QObject {
    Q_OBJECT
public:
    enum Mode { Free = 0, FirstInFirstOut = 1, Limited = 2 };

    static constexpr int MinSpeakers = 1;
    static constexpr int CountedMaxSpeakers = 19;
    static constexpr int InitialMaxSpeakers = 63;

    static constexpr int ReadWatchMs = 1000;

    // What the speech mode dialog shows: the mode, its number of speakers within its bounds,
    // its prompt, and the option flags that travel with the set command.
    struct Settings {
        Mode mode = Free;
        int number = 1;
        int maxNumber = InitialMaxSpeakers;
        QString prompt;
        bool chairmanPriority = true;
        bool chairmanTone = true;
        bool silentMode = true;

        bool numberVisible() const { return mode != Free; }
    };

    SpeechMode(const LanguageState &language, link::Link &link, TimeSource &time,
               Notifier &notifier, QObject *parent = nullptr);

    const ReadIndicatorState &readIndicator() const { return read_; }
    // The read watch runs from the end of the start-up to the end of the program.
    void startReadWatch() { readWatch_->start(); }
    void stopReadWatch() { readWatch_->stop(); }

    const Settings &settings() const { return settings_; }
    Mode mode() const { return settings_.mode; }
    int number() const { return settings_.number; }
    // The prompt a counted mode shows, in the operator's current language (empty for free).
    QString promptFor(Mode mode) const;

    // A mode becomes the chosen one: its selection action runs. Choosing the mode already
    // chosen changes nothing.
    void choose(Mode mode);
    // The operator's number, kept within the current bounds.
    void setNumber(int number);

    // The set command's payload as things stand: 18 0B mm tt ss pp ff ll.
    QByteArray setPayload() const;

    // The dialog's read button: clear the flags, start the read indicator, send 18 0A 00.
    void read();
    // The dialog's set button.
    void set();
    // The answer FE 18 xx 0A …, whenever it arrives (at least ten bytes).
    void answer(const QByteArray &block);
    // Every tick of the one-second read watch.
    void readWatchTick();

signals:
    void changed(const tavenra::conference::SpeechMode::Settings &settings);
    // The prompt of a counted mode, for the projection window's status line.
    void projectionPrompt(const QString &text);
    // Status panel 1 of the main window; repaint at once.
    void statusText(const QString &text);
    // The read indicator gave up: the camera page's Save button is enabled.
    void readTimedOut();
    // The set command went out with this mode and number of speakers (meeting records).
    void modeSet(int mode, int speakers);

private:
    const LanguageState &language_;
    link::Link &link_;
    ReadIndicatorState read_;
    std::unique_ptr<Timer> readWatch_;
    Settings settings_;
};

}  // namespace tavenra::conference
