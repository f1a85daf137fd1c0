/*
 * Ties the mirrors of the console's state to a server that follows the meeting and the display
 * settings. The owners' signals reach the mirrors, state_ is built over these, and its changes go
 * to the server for broadcast. begin() and end() bound the time in which open() may listen, and
 * follow() restarts the server or swaps its key when the settings change. A failed start is kept
 * in problem_ and does not stop the console.
 */
#include "display/roomdisplay.h"

#include "core/core.h"

#include <QNetworkInterface>
#include <QUrl>

namespace tavenra::display {

namespace {

// The default title counts as none and gives an empty string.
QString meetingTitle(const settings::SysIni &sysIni)
{
    const QString title = sysIni.title();
    return title == QLatin1String(settings::SysIni::DefaultTitle) ? QString() : title;
}

QString reason(QAbstractSocket::SocketError error, const LanguageState &language)
{
    switch (error) {
    case QAbstractSocket::AddressInUseError:
        return language.text("该端口已被其他程序占用", "the port is already in use");
    case QAbstractSocket::SocketAddressNotAvailableError:
        return language.text("该地址不属于本机", "the address is not one of this machine's");
    case QAbstractSocket::SocketAccessError:
        return language.text("没有使用该端口的权限", "there is no permission to use the port");
    default:
        return language.text("无法监听", "it cannot listen there");
    }
}

}  // namespace

// state_ is given the mirrors and the server's callback uses state_, so the mirrors have to be
// declared before state_ and state_ before server_. Destruction runs the other way, so the server
// goes before what it reads.
RoomDisplay::RoomDisplay(core::Core &core, QObject *parent)
    : QObject(parent), core_(core),
      projection_(core.language(), core.vote(), core.projection(), core.speechMode()),
      room_(meetingTitle(core.sysIni()), core.speakingTime(),
            [&core](quint8 unit) { return core.participantDb().seatOf(unit).name; }),
      plan_({core.seatPlans(), core.micPanel(), core.speakingTime(), core.signIn(), core.vote(),
             core.projection(), core.participantDb().model()},
            [&core](int address) { return core.participantDb().seatOf(address).name; }),
      speakers_(core.speakerList(), core.speakingTime(), core.projection()), signIn_(core.signIn()),
      state_(core.language(), {projection_, room_, plan_, speakers_, signIn_}, core.time()),
      server_(core.time(), [this] { return state_.snapshot(); }),
      config_(core.displaySettings().config())
{
    // Made with the console, before its event loop runs: a display that is on has what its
    // first viewer needs ready by then.
    if (config_.on)
        RoomServer::prepareWebSockets();
    connect(&state_, &RoomState::changes, &server_, &RoomServer::broadcast);
    connect(&server_, &RoomServer::viewersChanged, this, &RoomDisplay::statusChanged);
    connect(&core.displaySettings(), &settings::DisplaySettings::changed, this,
            &RoomDisplay::follow);
}

RoomDisplay::~RoomDisplay() = default;

QString RoomDisplay::pageAddress(const settings::DisplayConfig &config)
{
    // A wildcard address is one to listen on, not one to open, so a real one takes its place;
    // loopback is the last resort when networkAddresses() finds none.
    QHostAddress host(config.address);
    if (host == QHostAddress::AnyIPv4 || host == QHostAddress::AnyIPv6 ||
        host == QHostAddress::Any) {
        const QList<QHostAddress> own = networkAddresses();
        host = own.isEmpty() ? QHostAddress(QHostAddress::LocalHost) : own.first();
    }
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(host.toString());
    url.setPort(config.port);
    url.setPath(QStringLiteral("/"));
    url.setQuery(QStringLiteral("key=") + config.key);
    return url.toString();
}

QList<QHostAddress> RoomDisplay::networkAddresses()
{
    QList<QHostAddress> own;
    const QList<QHostAddress> all = QNetworkInterface::allAddresses();
    for (const QHostAddress &a : all)
        if (!a.isLoopback() && a.protocol() == QAbstractSocket::IPv4Protocol)
            own.append(a);
    return own;
}

void RoomDisplay::begin()
{
    // Set first, because open() refuses to listen while it is false.
    running_ = true;
    open();
}

void RoomDisplay::end()
{
    shut();
    running_ = false;
}

void RoomDisplay::open()
{
    problem_.clear();
    if (!running_ || !config_.on || config_.key.isEmpty()) {
        emit statusChanged();
        return;
    }
    // The key is in place before the port opens, so the first request already meets it.
    server_.setKey(config_.key.toLatin1());
    const QString where = config_.address + QLatin1Char(':') + QString::number(config_.port);
    if (!server_.listen(QHostAddress(config_.address), quint16(config_.port))) {
        const LanguageState &language = core_.language();
        // Both arguments go into one arg() call, so a % in the first is not taken for a
        // placeholder.
        problem_ = language
                       .text("房间显示无法在 %1 上监听：%2。控制台照常运行，但不提供房间显示。",
                             "The room display cannot listen on %1: %2. The console goes on "
                             "without the room display.")
                       .arg(where, reason(server_.listenError(), language));
        core_.notifier().notice(problem_);
        emit statusChanged();
        return;
    }
    core_.recorder().displayOpened(where);
    emit statusChanged();
}

void RoomDisplay::shut()
{
    // displayClosed is recorded only for a server that was listening, so it pairs with
    // displayOpened. The peak is read before close() and so does not depend on what closing does
    // to it.
    if (server_.isListening()) {
        const int most = server_.mostViewers();
        server_.close();
        core_.recorder().displayClosed(most);
    }
    problem_.clear();
    emit statusChanged();
}

void RoomDisplay::follow(const settings::DisplayConfig &config)
{
    const settings::DisplayConfig before = config_;
    config_ = config;
    // Before the meeting the settings are just kept, for begin() to use.
    if (!running_)
        return;
    // With the same address and port the server keeps listening. If an earlier listen failed, the
    // same settings go on to shut() and open(), which tries again; a move from port 8080 to 8081
    // takes that path too.
    if (before.on == config.on && before.address == config.address && before.port == config.port &&
        server_.isListening()) {
        // A new key: the pages that hold the old one are closed, the display goes on.
        server_.setKey(config.key.toLatin1());
        return;
    }
    shut();
    open();
}

}  // namespace tavenra::display
