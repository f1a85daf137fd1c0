// Viewers of the room display for the benchmark, in a process of their own so that the
// console's memory is the console's: N WebSockets to one address.
//   tavenra_bench_viewers URL N          each message: "got <viewer> <seq> <steady ns>"
//   tavenra_bench_viewers URL N ROUNDS   N connect, get their snapshot and leave, ROUNDS times
// It prints "up" once it has started and connects when a line comes on its standard input, so
// that its own start-up does not compete with the console for a core while the console is
// measured.
#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <QWebSocket>

#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

qint64 steadyNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc < 3)
        return 2;
    const QUrl url(QString::fromLatin1(argv[1]));
    const int count = std::atoi(argv[2]);
    const int rounds = argc > 3 ? std::atoi(argv[3]) : 0;
    std::vector<std::unique_ptr<QWebSocket>> sockets;
    int snapshots = 0;
    int round = 0;
    std::function<void()> openAll;
    openAll = [&] {
        sockets.clear();
        snapshots = 0;
        for (int i = 0; i < count; ++i) {
            auto s = std::make_unique<QWebSocket>();
            QWebSocket *raw = s.get();
            QObject::connect(raw, &QWebSocket::textMessageReceived, [&, i](const QString &text) {
                const qint64 at = steadyNs();
                const QJsonObject o = QJsonDocument::fromJson(text.toUtf8()).object();
                if (o.value(QStringLiteral("type")).toString() == QLatin1String("snapshot")) {
                    if (++snapshots == count) {
                        if (rounds == 0) {
                            std::printf("ready\n");
                        } else {
                            std::printf("round %d\n", ++round);
                            if (round >= rounds) {
                                std::fflush(stdout);
                                QCoreApplication::quit();
                                return;
                            }
                            QMetaObject::invokeMethod(&app, openAll, Qt::QueuedConnection);
                        }
                        std::fflush(stdout);
                    }
                    return;
                }
                std::printf("got %d %d %lld\n", i, o.value(QStringLiteral("seq")).toInt(),
                            static_cast<long long>(at));
                std::fflush(stdout);
            });
            raw->open(url);
            sockets.push_back(std::move(s));
        }
    };
    std::printf("up\n");
    std::fflush(stdout);
    char go[16];
    if (!std::fgets(go, sizeof go, stdin))
        return 2;
    openAll();
    return app.exec();
}
