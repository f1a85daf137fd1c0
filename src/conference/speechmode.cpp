/*
 * Holds the speech mode settings and exchanges them with the central unit over the link. read()
 * sends a request and starts a wait, which ends either in answer(), where the reply is copied into
 * settings_, or in readWatchTick(), which gives up; the latter needs the read watch to be running.
 * set() goes the other way and packs settings_ into eight bytes. The operator's choice and the
 * unit's reply both change the mode through choose().
 */
#include "conference/speechmode.h"

#include "base/guard.h"

#include <QtGlobal>

namespace tavenra::conference {

SpeechMode::SpeechMode(const LanguageState &language, link::Link &link, TimeSource &time,
                       Notifier &notifier, QObject *parent)
    : QObject(parent), language_(language), link_(link),
      readWatch_(time.makeTimer(ReadWatchMs, false,
                                guardedHandler(&notifier, [this] { readWatchTick(); })))
{
}

QString SpeechMode::promptFor(Mode mode) const
{
    switch (mode) {
    case FirstInFirstOut:
        return language_.text("选择先进先出发言人数", "Select first in first out speakers");
    case Limited:
        return language_.text("选择限制发言人数", "Select Limit speakers");
    case Free:
        break;
    }
    return QString();
}

void SpeechMode::choose(Mode mode)
{
    // A reply that repeats the current mode therefore sends no second prompt to the projection.
    if (mode == settings_.mode)
        return;
    settings_.mode = mode;
    switch (mode) {
    case Free:
        // number and maxNumber stay as they are: after a counted mode the bound remains 19 and
        // does not go back to 63.
        settings_.prompt.clear();
        break;
    case FirstInFirstOut:
        settings_.prompt = promptFor(mode);
        settings_.maxNumber = CountedMaxSpeakers;
        settings_.number = 8;
        emit projectionPrompt(settings_.prompt);
        break;
    case Limited:
        settings_.prompt = promptFor(mode);
        settings_.maxNumber = CountedMaxSpeakers;
        // Keeps the earlier number where it fits, unlike the mode above, which starts at 8: 12
        // stays 12, 40 becomes 19.
        settings_.number = qBound(MinSpeakers, settings_.number, settings_.maxNumber);
        emit projectionPrompt(settings_.prompt);
        break;
    }
    emit changed(settings_);
}

void SpeechMode::setNumber(int number)
{
    settings_.number = qBound(MinSpeakers, number, settings_.maxNumber);
    emit changed(settings_);
}

QByteArray SpeechMode::setPayload() const
{
    QByteArray p(8, '\0');
    p[0] = char(0x18);
    p[1] = char(0x0B);
    p[2] = char(settings_.mode);
    p[3] = char(settings_.chairmanTone ? 1 : 0);
    p[4] = char(settings_.silentMode ? 1 : 0);
    p[5] = char(settings_.chairmanPriority ? 1 : 0);
    // The number's place depends on the mode: 5 speakers give 05 12 (hex) in the last two bytes
    // here, but 08 05 for Limited. Free leaves both at 0.
    if (settings_.mode == FirstInFirstOut) {
        p[6] = char(settings_.number);
        p[7] = char(0x12);
    } else if (settings_.mode == Limited) {
        p[6] = char(0x08);
        p[7] = char(settings_.number);
    }
    return p;
}

void SpeechMode::read()
{
    settings_.chairmanPriority = settings_.chairmanTone = settings_.silentMode = false;
    emit changed(settings_);
    emit statusText(QStringLiteral("正在读取..."));
    // The wait is set up before the frame goes out, so it cannot overwrite the result of an early
    // answer.
    read_.ReadPending = -1;
    read_.ReadWaitTicks = 0;
    link_.sendFrame(QByteArray::fromHex("180A00"));
}

void SpeechMode::set()
{
    link_.sendFrame(setPayload());
    emit modeSet(int(settings_.mode), settings_.number);
}

void SpeechMode::answer(const QByteArray &block)
{
    // The highest index read below is 9.
    if (block.size() < 10)
        return;
    read_.ReadWaitTicks = 0;
    read_.ReadPending = 0;
    emit statusText(language_.text("读完成！", "Read OK！"));

    const auto at = [&](int i) { return quint8(block.at(i)); };
    // The fields sit two places further on than in setPayload(): the mode at 4 instead of 2, the
    // number at 8 or 9 instead of 6 or 7.
    switch (at(4)) {
    case 0x00:
        choose(Free);
        break;
    case 0x01:
        choose(FirstInFirstOut);
        // Set after choose(), which would otherwise replace the reported number with 8.
        settings_.number = qBound(MinSpeakers, int(at(8)), CountedMaxSpeakers);
        break;
    case 0x02:
        choose(Limited);
        settings_.number = qBound(MinSpeakers, int(at(9)), CountedMaxSpeakers);
        break;
    default:
        break;
    }
    settings_.chairmanTone = at(5) != 0;
    settings_.silentMode = at(6) != 0;
    settings_.chairmanPriority = at(7) != 0;
    // choose() may already have emitted changed with the old flags; this one carries the complete
    // reply.
    emit changed(settings_);
}

void SpeechMode::readWatchTick()
{
    if (read_.ReadPending == 0)
        return;
    ++read_.ReadWaitTicks;
    // Five ticks only count and the sixth gives up. The watch runs independently of read(), so the
    // first tick may come early and the wait lasts between five and six seconds.
    if (read_.ReadWaitTicks > 5) {
        read_.ReadWaitTicks = 0;
        read_.ReadPending = 0;
        emit statusText(QStringLiteral("超时！"));
        emit readTimedOut();
    }
}

}  // namespace tavenra::conference
