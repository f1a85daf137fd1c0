#include "voting/signin.h"

#include "participants/participantdb.h"

#include "link/messages.h"

#include "app/error.h"
#include "app/guard.h"
#include "conference/micpanel.h"

#include <QDir>
#include <QSqlDatabase>
#include <QSqlError>
#include <QStringList>

namespace tavenra::voting {

namespace {

int nextConnection = 0;

}  // namespace

SignIn::SignIn(SharedState &state, link::Link &link, const conference::MicPanel &panel,
               QObject *parent)
    : QObject(parent), state_(state), link_(link), panel_(panel),
      connection_(QStringLiteral("tavenra-signin-%1").arg(++nextConnection))
{
    Timer8.setObjectName(QStringLiteral("Timer8"));
    Timer8.setInterval(PollMs);
    Timer8.setTimerType(Qt::PreciseTimer);
    // A failed read is passed over: the next tick reads the next unit.
    connect(&Timer8, &QTimer::timeout, this,
            [this] { guardedSilently([this] { Timer8Timer(); }); });
}

SignIn::~SignIn()
{
    model_.clear();
    if (QSqlDatabase::contains(connection_)) {
        QSqlDatabase::database(connection_, false).close();
        QSqlDatabase::removeDatabase(connection_);
    }
}

void SignIn::Button1Click()
{
    SignInStarted = 1;
    emit heading(state_.text("开始签到", "Attendance"));
    emit countLine(state_.text("签到：0     未签到；", "Attendance：0     No attendance：") +
                   QString::number(panel_.buttonCount()));
    emit pieFilled(
        state_.text("签到结果", "Attendance result"),
        {{state_.text("已签到", "Attendanced"), 0}, {state_.text("未签到", "No attendance"), 0}});
    state_.SignInActive = 0;
    state_.SignInCount = 0;
    link_.sendRaw(link::msg::direct(0xFF, 0x09, 0x04));
}

void SignIn::Button2Click()
{
    if (SignInStarted == 0)
        return;
    SignInStarted = 0;
    emit heading(state_.text("签到结束", "Complete"));
    SignInPollIndex = 0;
    link_.sendRaw(link::msg::direct(0xFF, 0x09, 0x05));
    Timer8.start();
    state_.SignInActive = 1;
    signedIn_.clear();
    isSignedIn_.fill(false);
}

void SignIn::Timer8Timer()
{
    const auto &units = panel_.addresses();
    if (SignInPollIndex < 0 || SignInPollIndex >= int(units.size())) {
        Timer8.stop();
        return;
    }
    const quint8 address = units[size_t(SignInPollIndex)];
    if (SignInPollIndex == int(units.size()) - 1)
        Timer8.stop();
    ++SignInPollIndex;
    link_.sendRaw(link::msg::direct(address, 0x0A, 0x10, link::msg::ReadEnd));
}

QString SignIn::SignedInList() const
{
    QStringList items;
    for (const quint8 unit : signedIn_)
        items << QString::number(unit);
    return items.join(QLatin1Char(','));
}

QString SignIn::queryText() const
{
    // The list is made of numbers only, so it can go into the text as it is.
    if (state_.UseEnglish == 1)
        return QStringLiteral("select MICaddress,Name,Identity From mt2 where MICaddress in (") +
               SignedInList() + QLatin1Char(')');
    return QStringLiteral("select 话筒地址,姓名,身份 From mt1 where 话筒地址 in (") +
           SignedInList() + QLatin1Char(')');
}

void SignIn::openDatabase()
{
    QSqlDatabase db = QSqlDatabase::contains(connection_)
                          ? QSqlDatabase::database(connection_, false)
                          : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection_);
    if (db.isOpen())
        return;
    // Beside the program, wherever the console was started from; read-only, so a missing
    // file is an error instead of a new empty database.
    const QString file = participants::ParticipantDb::fileIn(state_.AppDir);
    db.setDatabaseName(file);
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    if (!db.open())
        throw Error(state_.text("无法打开数据库 %1：%2", "Cannot open the database %1: %2")
                        .arg(QDir::toNativeSeparators(file), db.lastError().text()));
}

void SignIn::signIn(quint8 unit)
{
    // A unit signs in once; its answer to a second read changes nothing.
    if (isSignedIn_[unit])
        return;
    isSignedIn_[unit] = true;
    ++state_.SignInCount;

    const qint32 n = state_.SignInCount;
    const qint32 m = panel_.buttonCount() - n;
    emit countLine(state_.text("签到：", "Attendance：") + QString::number(n) +
                   state_.text("     未签到；", "     No attendance；") + QString::number(m));
    emit pieFilled(
        state_.text("签到结果", "Attendance result"),
        {{state_.text("签到", "Attendance"), n}, {state_.text("未签到", "No attendance"), m}});

    model_.clear();
    signedIn_.push_back(unit);

    openDatabase();
    model_.setQuery(queryText(), QSqlDatabase::database(connection_, false));
    if (model_.lastError().isValid())
        throw Error(
            state_.text("数据库 %1 查询失败：%2", "Query on the database %1 failed: %2")
                .arg(QDir::toNativeSeparators(participants::ParticipantDb::fileIn(state_.AppDir)),
                     model_.lastError().text()));
    emit gridRefreshed();
}

}  // namespace tavenra::voting
