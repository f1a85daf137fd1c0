#include "conference/unitcheck.h"

#include "link/messages.h"

#include "app/guard.h"

namespace tavenra::conference {

UnitCheck::UnitCheck(SharedState &state, link::Link &link, MicPanel &panel,
                     participants::ParticipantDb &database, Notifier &notifier, QObject *parent)
    : QObject(parent), state_(state), link_(link), panel_(panel), database_(database),
      notifier_(notifier), timer_(this)
{
    timer_.setObjectName(QStringLiteral("CheckTimer"));
    timer_.setInterval(Interval);
    timer_.setTimerType(Qt::PreciseTimer);
    // A tick that cannot send (a network link whose address does not work) is reported once
    // and ends the check, rather than raising a message for each of 256 addresses.
    connect(&timer_, &QTimer::timeout, this, [this] {
        if (!guarded(notifier_, [&] { tick(); })) {
            timer_.stop();
            setRunningCaption(false);
            state_.CheckMode = 0;
        }
    });
}

QString UnitCheck::button4Caption() const
{
    return stopCaption_ ? state_.text("停止检测", "Stop")
                        : state_.text("话筒检测", "Checking of microphone");
}

void UnitCheck::setRunningCaption(bool running)
{
    stopCaption_ = running;
    emit button4CaptionChanged(button4Caption());
}

void UnitCheck::setProgress(int position)
{
    progress_ = position;
    emit progressChanged(position);
}

bool UnitCheck::processList()
{
    return guarded(notifier_, [&] { database_.HTCheckList(); });
}

void UnitCheck::startOrStop()
{
    if (state_.CheckMode == 3)
        stop();
    else
        start();
}

void UnitCheck::start()
{
    setProgress(0);
    state_.UnitState.fill(0);
    state_.MicOLList.clear();
    panel_.clear();
    answered_.reset();
    state_.CheckMode = 3;
    state_.MicCount = 0;
    timer_.stop();
    checkIndex_ = 0;
    timer_.start();
    state_.MicOLSaved.clear();
    setRunningCaption(true);
}

void UnitCheck::stop()
{
    setRunningCaption(false);
    timer_.stop();
    state_.CheckMode = 0;
    processList();
}

void UnitCheck::tick()
{
    if (checkIndex_ >= Addresses) {
        timer_.stop();
        // A failure here keeps the check open: the caption stays "停止检测" and answers
        // are still taken until the operator stops it.
        if (!processList())
            return;
        setRunningCaption(false);
        state_.CheckMode = 0;
        return;
    }
    const int address = checkIndex_;
    setProgress(progress_ + 1);
    ++checkIndex_;
    readModelConMicTo(quint8(address));
}

void UnitCheck::readModelConMicTo(quint8 address)
{
    link_.sendRaw(link::msg::direct(address, 0x0E, 0x00));
}

void UnitCheck::discoveryReply(quint8 unit, quint8 status, quint8 kind)
{
    if (state_.CheckMode != 3)
        return;
    state_.UnitState[unit] = quint8(status + 1);
    state_.UnitKind[unit] = kind;
    // A unit that answers twice in one check is still one unit: a second button would make
    // the panel, and the vote's count of units, hold it twice.
    if (answered_.test(unit))
        return;
    answered_.set(unit);
    panel_.MicOL_Creatbt(unit);
    state_.MicOLList += QString::number(unit) + QLatin1Char(',');
    ++state_.MicCount;
}

bool UnitCheck::restoreAtStartUp()
{
    state_.MicOLSaved = state_.MicOLList;
    processList();
    return guarded(notifier_, [&] {
        database_.open();
        const std::vector<int> restored = participants::onlineAddresses(state_.MicOLList);
        if (restored.empty())
            database_.closeGrid();
        else
            database_.showUnits(restored);
    });
}

}  // namespace tavenra::conference
