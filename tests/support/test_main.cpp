// The main of every area's test executable: runs each registered test class in turn.
// Arguments after the executable go to QtTest; a first argument naming a class runs only it.
#include "support/registry.h"

#ifdef TAVENRA_TEST_GUI
#include <QApplication>
#else
#include <QCoreApplication>
#endif
#include <QTest>

#include <memory>
#include <vector>

namespace tavenra::test {

namespace {

struct Entry {
    const char *name;
    std::function<QObject *()> make;
};

std::vector<Entry> &entries()
{
    static std::vector<Entry> all;
    return all;
}

}  // namespace

int registerTest(const char *name, std::function<QObject *()> make)
{
    entries().push_back({name, std::move(make)});
    return int(entries().size());
}

}  // namespace tavenra::test

int main(int argc, char *argv[])
{
#ifdef TAVENRA_TEST_GUI
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
#else
    QCoreApplication app(argc, argv);
#endif

    QStringList args = app.arguments();
    QString only;
    if (args.size() > 1 && !args.at(1).startsWith(QLatin1Char('-'))) {
        only = args.at(1);
        args.removeAt(1);
    }
    int failed = 0;
    int ran = 0;
    for (const auto &entry : tavenra::test::entries()) {
        if (!only.isEmpty() && only != QLatin1String(entry.name))
            continue;
        std::unique_ptr<QObject> test(entry.make());
        failed += QTest::qExec(test.get(), args) != 0 ? 1 : 0;
        ++ran;
    }
    if (ran == 0) {
        qWarning("no test class matched");
        return 1;
    }
    return failed;
}
