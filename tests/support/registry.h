#pragma once

#include <QObject>

#include <functional>

namespace tavenra::test {

int registerTest(const char *name, std::function<QObject *()> make);

}  // namespace tavenra::test

// Adds a QtTest class to its area's test executable.
#define TAVENRA_TEST(Class)                                                                        \
    static const int tavenraTestRegistered_##Class =                                               \
        ::tavenra::test::registerTest(#Class, [] { return static_cast<QObject *>(new Class); });
