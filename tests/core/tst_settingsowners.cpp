/*
 * Runs one test body over six kinds of settings change by hiding each behind a pair of functions,
 * one that makes the change and one that gives the current value as text. A helper picks the pair
 * by name and hooks the owners' signals to a recorder, which keeps each signal's text with a copy
 * of the file read at that moment. The body tries the change twice, first with the directory
 * read-only and then with it writable, and compares file, signals and value after each try.
 */
#include "base/error.h"
#include "support/corerig.h"
#include "support/files.h"
#include "support/readonly.h"
#include "support/registry.h"

#include <QTest>

#include <functional>

using namespace tavenra;

namespace {

// One owner of a group of Sys.ini's keys as the test drives it: the change, and the owner's
// value as text.
struct Owner {
    std::function<void()> change;
    std::function<QString()> value;
};

// Puts the rules on one line so that a signal, a getter and a table row can be compared as
// strings. Deciding with a quorum of 4 units gives "decide=1 quorum=1/4".
QString rulesText(const voting::VoteRules &r)
{
    return QStringLiteral("decide=%1 quorum=%2/%3")
        .arg(r.decide)
        .arg(int(r.quorum))
        .arg(r.quorumUnits);
}

QString limitText(int seconds, bool autoClose)
{
    return QStringLiteral("limit=%1 autoclose=%2").arg(seconds).arg(autoClose);
}

// Each signal the owners emit is noted with the file as it stood at that moment.
struct Emitted {
    // The two lists run in parallel: entry i of files is the file as read during the signal noted
    // in entry i of values. They must be filled together.
    QStringList values;
    QList<QByteArray> files;
};

// Connects to all the owners whatever the name, so a change that wrongly makes another owner emit
// shows up as an extra entry. The connections hold emitted by reference, so it has to exist
// whenever an owner emits.
Owner owner(const QString &name, core::Core &core, const QString &path, Emitted &emitted)
{
    // Reads the file inside the signal handler. A read after the setter has returned could not
    // tell whether the write came before or after the signal.
    const auto note = [&emitted, path](const QString &value) {
        emitted.values << value;
        emitted.files << test::readFile(path);
    };
    voting::VoteTexts &texts = core.voteTexts();
    QObject::connect(&texts, &voting::VoteTexts::titleChanged, &texts,
                     [note](const QString &t) { note(QStringLiteral("title ") + t); });
    QObject::connect(&texts, &voting::VoteTexts::optionChanged, &texts,
                     [note](int option, const QString &t) {
                         note(QStringLiteral("option %1 ").arg(option) + t);
                     });
    settings::OnlineList &online = core.onlineList();
    QObject::connect(&online, &settings::OnlineList::micOLChanged, &online,
                     [note](const QString &t) { note(QStringLiteral("MicOL ") + t); });
    voting::RuleBook &book = core.ruleBook();
    QObject::connect(&book, &voting::RuleBook::changed, &book,
                     [note](const voting::VoteRules &r) { note(rulesText(r)); });
    conference::SpeakingTime &speaking = core.speakingTime();
    QObject::connect(&speaking, &conference::SpeakingTime::limitChanged, &speaking,
                     [note](int seconds, bool autoClose) { note(limitText(seconds, autoClose)); });

    voting::VoteRules decide;
    decide.decide = true;
    decide.quorum = voting::Quorum::Units;
    decide.quorumUnits = 4;
    // The lambdas are called after this function has returned. Capturing texts by reference is
    // fine, as it names an object that belongs to core, but decide is a local and has to be
    // captured by copy.
    if (name == QLatin1String("vote title"))
        return {[&texts] { texts.setTitle(QStringLiteral("Budget 2026")); },
                [&texts] { return texts.title(); }};
    if (name == QLatin1String("vote option"))
        return {[&texts] { texts.setOption(2, QStringLiteral("Against")); },
                [&texts] { return texts.option(2); }};
    if (name == QLatin1String("online list"))
        return {[&online] { online.setMicOL(QStringLiteral("0,5,9")); },
                [&online] { return online.micOL(); }};
    if (name == QLatin1String("vote rules"))
        return {[&book, decide] { book.change(decide); },
                [&book] { return rulesText(book.rules()); }};
    if (name == QLatin1String("speaking time"))
        return {[&speaking] { speaking.change(90, false); },
                [&speaking] { return limitText(speaking.limitSeconds(), speaking.autoClose()); }};
    // Reached by every name not matched above, so a misspelt name in the table would run this
    // change instead of failing.
    voting::MeetingRules &rules = core.meetingRules();
    return {[&rules, decide] { rules.change(decide, 90, true); },
            [&book, &speaking] {
                // The change touches two owners, so both are read and joined with a space; a
                // change that reached only one of them would not match.
                return rulesText(book.rules()) + QLatin1Char(' ') +
                       limitText(speaking.limitSeconds(), speaking.autoClose());
            }};
}

}  // namespace

// Each group of Sys.ini's keys has one owner, whose setter writes the file and only then
// emits the new value. A write that fails leaves the file and the owner's value as they
// were, and emits nothing.
class SettingsOwnersTest : public QObject {
    Q_OBJECT
private slots:
    void setterWritesThenEmits_data()
    {
        QTest::addColumn<QString>("owner");
        QTest::addColumn<QByteArray>("written");  // what the change adds to the file
        QTest::addColumn<QStringList>("emitted");
        QTest::addColumn<QString>("before");  // the owner's value before and after the change
        QTest::addColumn<QString>("after");
        const QString noRules = rulesText(voting::VoteRules());
        // Written out instead of built with rulesText, which also pins the number behind
        // Quorum::Units: the 1 here is the 1 expected in the file as Quorum=1.
        const QString rules = QStringLiteral("decide=1 quorum=1/4");
        // The expected bytes are compared as an addition to the end of the file, so they include
        // the blank line, the section header and the CRLF line ends.
        QTest::newRow("vote title")
            << QStringLiteral("vote title") << QByteArray("\r\n[Vote]\r\nVoteTitle=Budget 2026\r\n")
            << QStringList{QStringLiteral("title Budget 2026")} << QStringLiteral("表决内容")
            << QStringLiteral("Budget 2026");
        QTest::newRow("vote option")
            << QStringLiteral("vote option") << QByteArray("\r\n[Vote]\r\nVoteContent2=Against\r\n")
            << QStringList{QStringLiteral("option 2 Against")} << QStringLiteral("反对")
            << QStringLiteral("Against");
        QTest::newRow("online list")
            << QStringLiteral("online list") << QByteArray("\r\n[Online]\r\nMicOL=0,5,9\r\n")
            << QStringList{QStringLiteral("MicOL 0,5,9")} << QStringLiteral("0")
            << QStringLiteral("0,5,9");
        QTest::newRow("vote rules")
            << QStringLiteral("vote rules")
            << QByteArray("\r\n[Rules]\r\nDecide=1\r\nQuorum=1\r\nQuorumUnits=4\r\n")
            << QStringList{rules} << noRules << rules;
        // Auto-close is left at false, the value it already had, and no SpeechAutoClose line is
        // expected. The meeting rules row sets it to true and does expect one.
        QTest::newRow("speaking time")
            << QStringLiteral("speaking time") << QByteArray("\r\n[Rules]\r\nSpeechLimit=90\r\n")
            << QStringList{limitText(90, false)} << limitText(0, false) << limitText(90, false);
        // The rules dialog's change: both owners' keys in one write, then each takes its own.
        QTest::newRow("meeting rules")
            << QStringLiteral("meeting rules")
            << QByteArray("\r\n[Rules]\r\nDecide=1\r\nQuorum=1\r\nQuorumUnits=4\r\n"
                          "SpeechLimit=90\r\nSpeechAutoClose=1\r\n")
            << QStringList{rules, limitText(90, true)}
            << noRules + QLatin1Char(' ') + limitText(0, false)
            << rules + QLatin1Char(' ') + limitText(90, true);
    }
    void setterWritesThenEmits()
    {
        QFETCH(QString, owner);
        QFETCH(QByteArray, written);
        QFETCH(QStringList, emitted);
        QFETCH(QString, before);
        QFETCH(QString, after);
        test::CoreRig rig;
        const QString path = rig->sysIni().path();
        // Taken before the first attempt, as both the failed and the successful change are
        // measured against it.
        const QByteArray file = test::readFile(path);
        Emitted seen;
        // The leading :: is needed because QFETCH has declared a local string named owner, which
        // hides the function.
        const Owner o = ::owner(owner, rig.core(), path, seen);
        QCOMPARE(o.value(), before);

        {
            // The braces limit how long the directory stays read-only. It must be writable again
            // before the second attempt below.
            test::ReadOnlyPath readOnly(rig.appDir());
            QVERIFY_THROWS_EXCEPTION(Error, o.change());
        }
        QCOMPARE(test::readFile(path), file);
        // An empty list here also means that whatever is found after the second attempt came from
        // that attempt alone.
        QCOMPARE(seen.values, QStringList());
        QCOMPARE(o.value(), before);

        // The same change again on the same owner, so a failed write must not leave it believing
        // that the value is already stored.
        o.change();
        QCOMPARE(test::readFile(path), file + written);
        // Order counts. For the meeting rules the vote rules come first and the speaking limit
        // second, and the file copies of both must already hold all five keys.
        QCOMPARE(seen.values, emitted);
        // Whoever follows an owner finds the file already holding what it was told.
        for (const QByteArray &f : seen.files)
            QCOMPARE(f, file + written);
        QCOMPARE(o.value(), after);
    }
};

TAVENRA_TEST(SettingsOwnersTest)
#include "tst_settingsowners.moc"
