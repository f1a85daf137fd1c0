/*
 * Runs a real nginx process in front of a RoomServer living in the test and sends every request
 * through nginx's port. The documented configuration is read from the source tree, its addresses,
 * key and cache path are swapped for the test's own, and a small main configuration in a temporary
 * folder includes it. The server's snapshot callback counts its calls in asked, so the checks can
 * tell what nginx answered by itself from what reached the server. The server must listen before
 * the configuration is written, as its port goes into it.
 */
#include "display/client.h"

#include "display/roomserver.h"
#include "support/registry.h"
#include "support/virtualtime.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using namespace tavenra;

namespace {

// Goes unescaped into both the query strings and a quoted nginx string, so keep to plain letters
// and digits.
const QByteArray NginxKey = "nginxkeynginxkeynginxkeyab";

}  // namespace

// The example configuration of README ("Beyond one room", docs/nginx/tavenra-display.conf)
// with Debian's nginx on loopback in front of the room display: the key checked at nginx,
// the page and the state kept there, the stream passed on.
class NginxTest : public QObject {
    Q_OBJECT
private slots:
    void theExampleConfiguration()
    {
        QVERIFY2(QFile::exists(QStringLiteral("/usr/sbin/nginx")),
                 "nginx is not installed (scripts/setup.sh installs it)");
        // Never advanced here; nginx's cache runs on real time.
        test::VirtualTime time;
        QByteArray snapshot = "{\"v\":1,\"type\":\"snapshot\",\"seq\":0}";
        int asked = 0;
        display::RoomServer server(time, [&] {
            ++asked;
            return snapshot;
        });
        server.setKey(NginxKey);
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));

        QTemporaryDir dir;
        // nginx needs its port written in the configuration, so port 0 would not do as it does for
        // the server.
        const quint16 port = test::freePort();
        QFile example(QStringLiteral(TAVENRA_SOURCE_DIR "/docs/nginx/tavenra-display.conf"));
        QVERIFY(example.open(QIODevice::ReadOnly));
        QByteArray conf = example.readAll();
        // replace() does nothing when the text is absent; the check makes a reworded example fail
        // with the missing text named.
        const auto set = [&conf](const QByteArray &from, const QByteArray &to) {
            QVERIFY2(conf.contains(from), from.constData());
            conf.replace(from, to);
        };
        set("listen 80;", "listen 127.0.0.1:" + QByteArray::number(port) + ';');
        set("server 127.0.0.1:8088;",
            "server 127.0.0.1:" + QByteArray::number(server.port()) + ';');
        set("\"ROOMKEY\"", '"' + NginxKey + '"');
        set("/var/cache/nginx/tavenra", dir.filePath(QStringLiteral("cache")).toUtf8());
        const QByteArray d = dir.path().toUtf8();
        // With "daemon off" nginx stays the process that QProcess started, so its state can be
        // watched and terminate() reaches it.
        QByteArray main = "daemon off;\nworker_processes 1;\npid " + d + "/nginx.pid;\nerror_log " +
                          d + "/error.log;\n";
        // Run as root, nginx's workers would take another user, who may not enter the folder.
        if (geteuid() == 0)
            main += "user root;\n";
        main += "events { worker_connections 256; }\nhttp {\naccess_log off;\n";
        // Keeps nginx's working folders inside the temporary one, for example "proxy_temp_path
        // <dir>/proxy;".
        for (const char *temp : {"client_body", "proxy", "fastcgi", "uwsgi", "scgi"})
            main += QByteArray(temp) + "_temp_path " + d + '/' + temp + ";\n";
        main += "include " + d + "/tavenra-display.conf;\n}\n";
        QFile f(dir.filePath(QStringLiteral("nginx.conf")));
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(main) == main.size());
        f.close();
        QFile c(dir.filePath(QStringLiteral("tavenra-display.conf")));
        QVERIFY(c.open(QIODevice::WriteOnly) && c.write(conf) == conf.size());
        c.close();

        QProcess nginx;
        // nginx reports configuration errors on stderr; merged, they show up in the readAll() of
        // the check below.
        nginx.setProcessChannelMode(QProcess::MergedChannels);
        nginx.start(QStringLiteral("/usr/sbin/nginx"),
                    {QStringLiteral("-p"), dir.path(), QStringLiteral("-c"), f.fileName()});
        // A failed check returns from the function early, and nginx must end then too. Declared
        // last, the guard runs before the QProcess and the folder are destroyed.
        const auto stop = qScopeGuard([&] {
            nginx.terminate();
            nginx.waitForFinished(5000);
        });
        // Also ends when nginx has exited, so a rejected configuration shows at once instead of
        // after the full wait.
        QVERIFY(test::waitFor([&] {
            QTcpSocket probe;
            probe.connectToHost(QHostAddress::LocalHost, port);
            return probe.waitForConnected(100) || nginx.state() == QProcess::NotRunning;
        }));
        QVERIFY2(nginx.state() == QProcess::Running, nginx.readAll().constData());

        const auto get = [&](const QByteArray &target) {
            auto c = std::make_unique<test::RawClient>(port, test::get(target));
            c->finish();
            return c;
        };
        // A wrong or missing key ends at nginx: the console is never asked.
        const int before = asked;
        QCOMPARE(get("/api/state?key=wrong")->status(), 403);
        QCOMPARE(get("/api/state")->status(), 403);
        QCOMPARE(asked, before);
        QCOMPARE(get("/elsewhere?key=" + NginxKey)->status(), 404);

        // The page is kept: the second time nginx answers from its cache.
        auto page = get("/?key=" + NginxKey);
        QCOMPARE(page->status(), 200);
        QVERIFY(page->body().contains("/page.js?key=" + NginxKey));
        // Certain to be a miss, because the cache folder is new for this run.
        QCOMPARE(page->header("X-Cache-Status"), QByteArray("MISS"));
        QVERIFY(page->header("Content-Security-Policy").contains("default-src 'self'"));
        QCOMPARE(get("/?key=" + NginxKey)->header("X-Cache-Status"), QByteArray("HIT"));
        QCOMPARE(get("/page.js?key=" + NginxKey)->status(), 200);

        // The state, kept a second: many asking cost the console one answer.
        auto state = get("/api/state?key=" + NginxKey);
        QCOMPARE(state->status(), 200);
        QCOMPARE(state->body(), snapshot);
        // The kept answer may expire during the loop, so one more call is allowed; five uncached
        // requests would add 5.
        const int once = asked;
        for (int i = 0; i < 5; ++i)
            QCOMPARE(get("/api/state?key=" + NginxKey)->body(), snapshot);
        QVERIFY2(asked - once <= 1, qPrintable(QString::number(asked - once)));

        // The stream of changes through nginx.
        test::Viewer viewer(port, NginxKey);
        QVERIFY(viewer.waitForMessages(1));
        QCOMPARE(viewer.raw.first(), snapshot);
        QCOMPARE(server.viewers(), 1);
        // Sent only after the snapshot has arrived, so the change is the second message, at index
        // 1.
        server.broadcast("{\"v\":1,\"type\":\"change\",\"seq\":1}");
        QVERIFY(viewer.waitForMessages(2));
        QCOMPARE(viewer.messages.at(1).value(QStringLiteral("seq")).toInt(), 1);
    }
};

TAVENRA_TEST(NginxTest)
#include "tst_nginx.moc"
