/*
 * Runs a sign-in round: start sends the opening message and shows zero figures, stop sends the
 * closing one and begins reading the panel unit by unit, and signIn records each unit reported
 * back. The list signedIn_ keeps the order of arrival, while isSignedIn_, indexed by address,
 * answers the repeat check directly. Both are cleared in stop rather than start, so the previous
 * round's units stay listed until the new reading begins.
 */
#include "voting/signin.h"

#include "conference/micpanel.h"
#include "link/messages.h"

#include <QStringList>

namespace tavenra::voting {

SignIn::SignIn(const LanguageState &language, link::Link &link, const conference::MicPanel &panel,
               participants::ParticipantDb &database, TimeSource &time, QObject *parent)
    : QObject(parent), language_(language), link_(link), panel_(panel), database_(database),
      // A failed read is passed over: the next tick reads the next unit.
      poll_(panel, time, PollMs, nullptr, false, [this](quint8 address) {
          link_.sendRaw(link::msg::direct(address, 0x0A, 0x10, link::msg::ReadEnd));
      })
{
}

void SignIn::start()
{
    started_ = 1;
    emit heading(language_.text("开始签到", "Attendance"));
    emit countLine(language_.text("签到：0     未签到；", "Attendance：0     No attendance：") +
                   QString::number(panel_.buttonCount()));
    emit countChanged(0, panel_.buttonCount());
    emit pieFilled(language_.text("签到结果", "Attendance result"),
                   {{language_.text("已签到", "Attendanced"), 0},
                    {language_.text("未签到", "No attendance"), 0}});
    // SignInActive stays 0 while sign-in is open at the units; stop sets it to 1 when their
    // reading begins.
    state_.SignInActive = 0;
    state_.SignInCount = 0;
    link_.sendRaw(link::msg::direct(0xFF, 0x09, 0x04));
    emit opened();
}

void SignIn::stop()
{
    // Without this check, a stop with no open sign-in would wipe the units already recorded.
    if (started_ == 0)
        return;
    started_ = 0;
    emit heading(language_.text("签到结束", "Complete"));
    link_.sendRaw(link::msg::direct(0xFF, 0x09, 0x05));
    poll_.start();
    state_.SignInActive = 1;
    signedIn_.clear();
    isSignedIn_.fill(false);
    ran_ = true;
    emit reading();
}

QString SignIn::SignedInList() const
{
    QStringList items;
    for (const quint8 unit : signedIn_)
        items << QString::number(unit);
    return items.join(QLatin1Char(','));
}

void SignIn::signIn(quint8 unit)
{
    // A unit signs in once; its answer to a second read changes nothing.
    if (isSignedIn_[unit])
        return;
    // Marked before the database lookup that can throw, so a repeat answer after a failed lookup
    // is not counted twice.
    isSignedIn_[unit] = true;
    ++state_.SignInCount;

    const qint32 n = state_.SignInCount;
    // With 30 buttons on the panel, the twelfth sign-in gives n = 12 and m = 18.
    const qint32 m = panel_.buttonCount() - n;
    emit countLine(language_.text("签到：", "Attendance：") + QString::number(n) +
                   language_.text("     未签到；", "     No attendance；") + QString::number(m));
    emit countChanged(n, m);
    emit pieFilled(language_.text("签到结果", "Attendance result"),
                   {{language_.text("签到", "Attendance"), n},
                    {language_.text("未签到", "No attendance"), m}});

    signedIn_.push_back(unit);
    emit unitSignedIn(unit);
    participants::SignedInGrid grid;
    try {
        grid = database_.signedInGrid(signedIn_);
    } catch (...) {
        // The empty grid goes out before the rethrow, so rows from an earlier query do not remain
        // beside the new count.
        emit gridRefreshed({});
        throw;
    }
    emit gridRefreshed(grid);
}

}  // namespace tavenra::voting
