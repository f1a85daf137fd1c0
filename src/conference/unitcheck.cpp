#include "conference/unitcheck.h"

#include "base/guard.h"
#include "link/messages.h"

namespace tavenra::conference {

UnitCheck::UnitCheck(const LanguageState &language, link::Link &link, MicPanel &panel,
                     participants::ParticipantDb &database, TimeSource &time, Notifier &notifier,
                     QObject *parent)
    : QObject(parent), language_(language), link_(link), panel_(panel), database_(database),
      notifier_(notifier)
{
    // A tick that cannot send (a network link whose address does not work) is reported once
    // and ends the check, rather than raising a message for each of 256 addresses. It ends
    // as a stop by the operator does: the answers taken so far are processed.
    timer_ = time.makeTimer(Interval, false,
                            guardedHandler(
                                &notifier_, [this] { tick(); }, [this] { stop(); }));
}

QString UnitCheck::buttonCaption() const
{
    return stopCaption_ ? language_.text("停止检测", "Stop")
                        : language_.text("话筒检测", "Checking of microphone");
}

void UnitCheck::setRunningCaption(bool running)
{
    stopCaption_ = running;
    emit buttonCaptionChanged(buttonCaption());
}

void UnitCheck::setProgress(int position)
{
    progress_ = position;
    emit progressChanged(position);
}

bool UnitCheck::processList()
{
    return guarded(notifier_, [&] { database_.processOnlineList(); });
}

void UnitCheck::startOrStop()
{
    if (checkMode_ == 3)
        stop();
    else
        start();
}

void UnitCheck::start()
{
    setProgress(0);
    panel_.clearForCheck();
    checkMode_ = 3;
    timer_->stop();
    checkIndex_ = 0;
    timer_->start();
    database_.forgetProcessedList();
    setRunningCaption(true);
}

void UnitCheck::stop()
{
    setRunningCaption(false);
    timer_->stop();
    checkMode_ = 0;
    processList();
    emit finished();
}

void UnitCheck::tick()
{
    if (checkIndex_ >= Addresses) {
        timer_->stop();
        // A failure here keeps the check open: the caption stays "停止检测" and answers
        // are still taken until the operator stops it.
        if (!processList())
            return;
        setRunningCaption(false);
        checkMode_ = 0;
        emit finished();
        return;
    }
    // The bar counts the queries that went out: a send that fails moves nothing.
    askUnit(quint8(checkIndex_));
    setProgress(progress_ + 1);
    ++checkIndex_;
}

void UnitCheck::askUnit(quint8 address) { link_.sendRaw(link::msg::direct(address, 0x0E, 0x00)); }

void UnitCheck::discoveryReply(quint8 unit, quint8 status, quint8 kind)
{
    if (checkMode_ != 3)
        return;
    panel_.unitAnswered(unit, status, kind);
}

bool UnitCheck::restoreAtStartUp()
{
    database_.takeListAsProcessed();
    processList();
    return guarded(notifier_, [&] {
        database_.open();
        const std::vector<int> restored = participants::onlineAddresses(panel_.state().MicOLList);
        if (restored.empty())
            database_.closeGrid();
        else
            database_.showUnits(restored);
    });
}

}  // namespace tavenra::conference
