// tavenra-sim: a central unit of the conference system, on a pseudo-terminal or on UDP,
// for trying the console without hardware and for its end-to-end tests.
#include "centralunit.h"
#include "endpoints.h"
#include "flood.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTextStream>

#include <csignal>
#include <cstdio>
#include <unistd.h>

using namespace tavenra::sim;

namespace {

void say(const QString &text)
{
    // The stream is static so that every call shares one buffer on stdout, and Qt::endl flushes
    // after each line. A test that reads the output through a pipe therefore sees a line as soon
    // as it is said, not when a buffer fills up.
    static QTextStream out(stdout);
    out << text << Qt::endl;
}

}  // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tavenra-sim"));
    // With SIGPIPE ignored, writing to a pipe whose reader has gone fails with an error instead of
    // ending the simulator.
    std::signal(SIGPIPE, SIG_IGN);

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Central unit simulator for the Tavenra console."));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("pty"),
                      QStringLiteral("Serve on a new pseudo-terminal; prints its path.")});
    parser.addOption(
        {QStringLiteral("udp"), QStringLiteral("Serve UDP on this port."), QStringLiteral("port")});
    parser.addOption({QStringLiteral("host"),
                      QStringLiteral("Loopback address for UDP (default 127.0.0.2)."),
                      QStringLiteral("address"), QStringLiteral("127.0.0.2")});
    CentralUnit::addOptions(parser);
    parser.addOption({QStringLiteral("flood"),
                      QStringLiteral("After the console's first datagram, send it this many mixed "
                                     "blocks as fast as it takes them, then print the last status "
                                     "sent per address."),
                      QStringLiteral("count")});
    parser.addOption({QStringLiteral("flood-seed"),
                      QStringLiteral("Seed of the flood's blocks (default 1)."),
                      QStringLiteral("n"), QStringLiteral("1")});
    Voting::addOptions(parser);
    Camera::addOptions(parser);
    // This ends the process by itself on --help and on unknown options, so the code below sees
    // only options registered above.
    parser.process(app);

    CentralUnit unit;
    // On UDP the unit reports the address the console reaches it on.
    const QString networkHost =
        parser.isSet(QStringLiteral("udp")) ? parser.value(QStringLiteral("host")) : QString();
    QString optionError;
    // The order matters: voting looks up the addresses of --keys and --present in the chain, so
    // the units have to be in place by then. The first step that fails stops the rest, and its
    // message is the one printed.
    if (!unit.applyOptions(parser, networkHost, &optionError) ||
        !unit.voting().applyOptions(parser, &optionError) ||
        !unit.camera().applyOptions(parser, &optionError)) {
        std::fprintf(stderr, "tavenra-sim: %s\n", qPrintable(optionError));
        return 2;
    }
    QObject::connect(&unit, &CentralUnit::line, &say);

    // Both endpoints exist even if only one is opened later, because the handlers below capture
    // them by reference and choose between them at run time.
    PtyEndpoint pty;
    UdpEndpoint udp;
    // Answers go back the way the message came.
    bool answerOnUdp = false;
    QObject::connect(&unit, &CentralUnit::reply, &unit, [&](const QByteArray &bytes) {
        if (answerOnUdp)
            udp.write(bytes);
        else
            pty.write(bytes);
    });
    // Commands on standard input, one a line: "hangup" closes the pseudo-terminal as a
    // pulled USB adapter would.
    QSocketNotifier commands(STDIN_FILENO, QSocketNotifier::Read);
    // Holds input until a newline completes it, since one read may end inside a command or bring
    // several. Reading "hang" and then "up\nfoo\n" runs hangup first and then reports foo as
    // unknown.
    QByteArray commandText;
    QObject::connect(&commands, &QSocketNotifier::activated, &unit, [&] {
        char buffer[256];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        // Zero is the end of input and a negative value an error. At the end of input the
        // descriptor stays readable, so an enabled notifier would fire again and again.
        if (n <= 0) {
            commands.setEnabled(false);  // no more commands; keep serving
            return;
        }
        commandText.append(buffer, int(n));
        int end = 0;
        while ((end = int(commandText.indexOf('\n'))) >= 0) {
            const QByteArray command = commandText.left(end).trimmed();
            commandText.remove(0, end + 1);
            if (command == "hangup") {
                pty.hangUp();
                say(QStringLiteral("NOTE pseudo-terminal hung up"));
            } else if (!command.isEmpty()) {
                say(QStringLiteral("NOTE unknown command %1").arg(QString::fromLatin1(command)));
            }
        }
    });

    // Zero means that no flood was asked for. The Flood object is built either way, but it is
    // started only for a count above zero.
    int floodCount = 0;
    if (parser.isSet(QStringLiteral("flood"))) {
        bool ok = false, seedOk = false;
        floodCount = parser.value(QStringLiteral("flood")).toInt(&ok);
        parser.value(QStringLiteral("flood-seed")).toUInt(&seedOk);
        if (!ok || floodCount < 1 || !seedOk || !parser.isSet(QStringLiteral("udp"))) {
            std::fprintf(stderr, "tavenra-sim: --flood takes a count of at least 1, with --udp\n");
            return 2;
        }
    }
    // The block writer only refers to udp here. The socket is opened further down, before any
    // datagram can start the flood.
    Flood flood(floodCount, parser.value(QStringLiteral("flood-seed")).toUInt(),
                [&](const QByteArray &block) { udp.write(block); });
    QObject::connect(&flood, &Flood::line, &say);

    bool serving = false;
    QString error;
    // Exit code 1 stands for an endpoint that could not be opened, 2 for options that make no
    // sense.
    if (parser.isSet(QStringLiteral("pty"))) {
        if (!pty.open(&error)) {
            std::fprintf(stderr, "tavenra-sim: pseudo-terminal: %s\n", qPrintable(error));
            return 1;
        }
        QObject::connect(&pty, &PtyEndpoint::received, &unit, [&](const QByteArray &bytes) {
            // Set before the unit sees the bytes, so that a reply emitted while it handles them
            // already takes the right way. With both endpoints open, the latest message decides.
            answerOnUdp = false;
            unit.receiveStream(bytes);
        });
        // Said only after the open and the connection succeeded, so whoever waits for this line
        // can use the path at once.
        say(QStringLiteral("PTY %1").arg(pty.devicePath()));
        serving = true;
    }
    if (parser.isSet(QStringLiteral("udp"))) {
        bool ok = false;
        const uint port = parser.value(QStringLiteral("udp")).toUInt(&ok);
        const QHostAddress host(parser.value(QStringLiteral("host")));
        // The range is checked before the cast to quint16, which would turn 70000 into 4464.
        // QHostAddress parses numeric addresses only, so a host name gives a null address and is
        // refused too.
        if (!ok || port == 0 || port > 65535 || host.isNull()) {
            std::fprintf(stderr,
                         "tavenra-sim: --udp needs a port 1..65535 and --host an address\n");
            return 2;
        }
        if (!host.isLoopback()) {
            std::fprintf(stderr, "tavenra-sim: --host must be a loopback address (127.0.0.0/8)\n");
            return 2;
        }
        if (!udp.open(host, quint16(port), &error)) {
            std::fprintf(stderr, "tavenra-sim: UDP %s:%u: %s\n", qPrintable(host.toString()), port,
                         qPrintable(error));
            return 1;
        }
        QObject::connect(&udp, &UdpEndpoint::received, &unit, [&](const QByteArray &datagram) {
            answerOnUdp = true;
            unit.receiveDatagram(datagram);
            // Reached for every datagram while a flood is configured, and only after the unit has
            // been given the datagram. The port passed on is the peer's.
            if (floodCount > 0)
                flood.start(udp.peerPort());
        });
        say(QStringLiteral("UDP %1:%2").arg(host.toString()).arg(port));
        serving = true;
    }
    // Either endpoint is enough and both may serve together, sharing one unit and its state.
    if (!serving) {
        std::fprintf(stderr, "tavenra-sim: give --pty, --udp PORT or both\n");
        return 2;
    }
    return app.exec();
}
