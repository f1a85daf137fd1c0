/*
 * Holds the dialog's copy of the speech mode and exchanges it with the central unit. Choices
 * change only the members here until set() sends them, packed by setPayload. read() sends a
 * request and marks it pending; then either answer() fills the members, going through choose() for
 * the mode, or readWatchTick() counts the wait out.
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
    if (mode == mode_)
        return;
    mode_ = mode;
    switch (mode) {
    case Free:
        prompt_.clear();
        break;
    case FirstInFirstOut:
        prompt_ = promptFor(mode);
        maxNumber_ = CountedMaxSpeakers;
        // This mode restarts at 8, while Limited keeps the number and only bounds it: 40, allowed
        // under the initial 63, becomes 19.
        number_ = 8;
        emit projectionPrompt(prompt_);
        break;
    case Limited:
        prompt_ = promptFor(mode);
        maxNumber_ = CountedMaxSpeakers;
        number_ = qBound(MinSpeakers, number_, maxNumber_);
        emit projectionPrompt(prompt_);
        break;
    }
    emit changed();
}

void SpeechMode::setNumber(int number)
{
    number_ = qBound(MinSpeakers, number, maxNumber_);
    emit changed();
}

QByteArray SpeechMode::setPayload() const
{
    QByteArray p(8, '\0');
    p[0] = char(0x18);
    p[1] = char(0x0B);
    p[2] = char(mode_);
    p[3] = char(chairmanTone_ ? 1 : 0);
    p[4] = char(silentMode_ ? 1 : 0);
    p[5] = char(chairmanPriority_ ? 1 : 0);
    // A number of 5 ends the payload in 05 12 for FirstInFirstOut and in 08 05 for Limited; Free
    // leaves both bytes 0.
    if (mode_ == FirstInFirstOut) {
        p[6] = char(number_);
        p[7] = char(0x12);
    } else if (mode_ == Limited) {
        p[6] = char(0x08);
        p[7] = char(number_);
    }
    return p;
}

void SpeechMode::read()
{
    chairmanPriority_ = chairmanTone_ = silentMode_ = false;
    emit changed();
    emit statusText(QStringLiteral("正在读取..."));
    // -1 marks a read as waiting, which lets the ticks count; 0 makes them return at once.
    read_.ReadPending = -1;
    read_.ReadWaitTicks = 0;
    link_.sendFrame(QByteArray::fromHex("180A00"));
}

void SpeechMode::set()
{
    link_.sendFrame(setPayload());
    emit modeSet(int(mode_), number_);
}

void SpeechMode::answer(const QByteArray &block)
{
    if (block.size() < 10)
        return;
    read_.ReadWaitTicks = 0;
    read_.ReadPending = 0;
    emit statusText(language_.text("读完成！", "Read OK！"));

    const auto at = [&](int i) { return quint8(block.at(i)); };
    switch (at(4)) {
    case 0x00:
        choose(Free);
        break;
    case 0x01:
        choose(FirstInFirstOut);
        // Comes after choose(), which may have put 8 here; a reported 0 becomes 1 and 25 becomes
        // 19.
        number_ = qBound(MinSpeakers, int(at(8)), CountedMaxSpeakers);
        break;
    case 0x02:
        choose(Limited);
        number_ = qBound(MinSpeakers, int(at(9)), CountedMaxSpeakers);
        break;
    // An unknown mode keeps the present one, yet the flags below are still taken.
    default:
        break;
    }
    chairmanTone_ = at(5) != 0;
    silentMode_ = at(6) != 0;
    chairmanPriority_ = at(7) != 0;
    emit changed();
}

void SpeechMode::readWatchTick()
{
    if (read_.ReadPending == 0)
        return;
    ++read_.ReadWaitTicks;
    // The sixth tick gives up. read() does not restart the watch, so the first tick may come early
    // and the wait is between five and six seconds.
    if (read_.ReadWaitTicks > 5) {
        read_.ReadWaitTicks = 0;
        read_.ReadPending = 0;
        emit statusText(QStringLiteral("超时！"));
        emit readTimedOut();
    }
}

}  // namespace tavenra::conference
