/*
 * Runs votes and picture saves on a CoreRig and checks what comes out: the bytes sent to the
 * units, the files on disk and the messages to the operator. The announcement test fills the
 * panel, feeds in key answers and compares the telegram made from the counts. The picture tests
 * hand fixed bytes and a title to savePicture, then look at the returned path, the folder and the
 * notifier. Each data row gets a rig of its own, so no counts, files or messages carry over from
 * one row to the next.
 */
#include "voting/votelog.h"

#include "base/error.h"
#include "support/corerig.h"
#include "support/registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

using namespace tavenra;
using test::CoreRig;

namespace {

// Hidden files are included because an empty title gives the name ".bmp", which Unix systems treat
// as hidden. It also makes a leftover temporary file show up in the comparisons.
QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

// A file that cannot be opened reads as empty, so a comparison only proves that the file exists
// when the expected bytes are not empty.
QByteArray contentOf(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The picture tests use this rig, while the announcement test takes the default options.
CoreRig::Options withoutDatabase(bool english = false)
{
    CoreRig::Options options;
    options.english = english;
    options.database = false;
    return options;
}

// Stands for the picture the page grabs; the results only store the bytes.
const QByteArray picture("BM picture of the vote");

}  // namespace

// What happens to a vote's result: announced to the units, kept as a picture.
class ResultsTest : public QObject {
    Q_OBJECT
private slots:
    // The counts go out as they stand, each as its low eight bits.
    void announce_data()
    {
        QTest::addColumn<int>("buttons");      // on the panel
        QTest::addColumn<QList<int>>("keys");  // how many units answered 1, 2, 3
        QTest::addColumn<QByteArray>("bytes");
        // The fourth count is the buttons less all answers: 6 - (2 + 1 + 0) = 3.
        QTest::newRow("example") << 6 << QList<int>{2, 1, 0}
                                 << QByteArray::fromHex("B1FF0902020100 03C2");
        // Here 256 answers meet 255 buttons, so the last count is -1 and goes out as FF.
        QTest::newRow("255, and more answers than buttons")
            << 255 << QList<int>{1, 255, 0} << QByteArray::fromHex("B1FF090201FF00FFC2");
        // Both 256 answers with key 3 and the remainder of 0 come out as 00, since the low eight
        // bits of 256 are zero.
        QTest::newRow("256") << 256 << QList<int>{0, 0, 256}
                             << QByteArray::fromHex("B1FF090200000000C2");
        // A stored online list naming units twice gives a button for each.
        QTest::newRow("more buttons than units")
            << 300 << QList<int>{1, 0, 0} << QByteArray::fromHex("B1FF09020100002BC2");
    }
    void announce()
    {
        QFETCH(int, buttons);
        QFETCH(QList<int>, keys);
        QFETCH(QByteArray, bytes);
        CoreRig rig;
        std::vector<quint8> panel;
        // Addresses wrap after 255, so 300 buttons name units 0 to 43 twice.
        for (int i = 0; i < buttons; ++i)
            panel.push_back(quint8(i % 256));
        rig->micPanel().restore(panel);
        rig->vote().start(QString(), QString(), QString(), QString(), 30);
        // The unit number runs on across the keys, so no unit answers twice. With 256 answers the
        // units are 0 to 255, and in the row with 255 buttons the last of them has no button.
        int unit = 0;
        for (int key = 1; key <= 3; ++key) {
            for (int n = 0; n < keys[key - 1]; ++n)
                rig.receive(test::keyAnswer(unit++, key));
        }
        // Drops what starting the vote has sent, leaving only the announcement for the comparison.
        // The clock is never advanced here, so the 30 s vote is still running.
        rig.take();
        rig->results().announce();
        QCOMPARE(rig.take(), bytes);
        rig->results().stopAnnouncing();
        QCOMPARE(rig.take(), QByteArray::fromHex("B1FF0903C2"));
    }

    void pictureGoesToTheFolderOfTheLanguage_data()
    {
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("message");
        QTest::newRow("chinese") << false << QStringLiteral("表决保存/年度预算.bmp")
                                 << QStringLiteral("当前表决内容保存成功！");
        QTest::newRow("english") << true << QStringLiteral("VoteSave/Budget.bmp")
                                 << QStringLiteral("Vote Save OK !");
    }
    void pictureGoesToTheFolderOfTheLanguage()
    {
        QFETCH(bool, english);
        QFETCH(QString, file);
        QFETCH(QString, message);
        CoreRig rig(withoutDatabase(english));
        // The blanks around the title must not reach the file name: " Budget " is expected as
        // Budget.bmp.
        const QString title = english ? QStringLiteral(" Budget ") : QStringLiteral(" 年度预算 ");
        // The call returns the full path of the saved picture, in a folder that depends on the
        // language. The checks below rely on this save having been made.
        QCOMPARE(rig->results().savePicture(picture, title), rig.file(file));
        QCOMPARE(contentOf(rig.file(file)), picture);
        QCOMPARE(rig.notifier.infos, QStringList{message});
        QVERIFY(rig.notifier.errors.isEmpty());
    }

    // Each separator, reserved character or control character becomes one underscore, so
    // "../../etc/x" turns into ".._.._etc_x". A title of nothing but blanks and dots leaves an
    // empty stem, while dots within other text are kept, as in "v1.2".
    void unsafeTitlesStayInTheFolder_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("file");
        QTest::newRow("empty") << QString() << QStringLiteral(".bmp");
        QTest::newRow("blanks") << QStringLiteral("   ") << QStringLiteral(".bmp");
        QTest::newRow("dot") << QStringLiteral(".") << QStringLiteral(".bmp");
        QTest::newRow("parent") << QStringLiteral("..") << QStringLiteral(".bmp");
        QTest::newRow("dots") << QStringLiteral(" ... ") << QStringLiteral(".bmp");
        QTest::newRow("climb") << QStringLiteral("../../etc/x")
                               << QStringLiteral(".._.._etc_x.bmp");
        QTest::newRow("backslash") << QStringLiteral("..\\up") << QStringLiteral(".._up.bmp");
        QTest::newRow("reserved") << QStringLiteral("a:b*c?d\"e<f>g|h")
                                  << QStringLiteral("a_b_c_d_e_f_g_h.bmp");
        QTest::newRow("control") << QStringLiteral("a\tb\x01") << QStringLiteral("a_b_.bmp");
        QTest::newRow("dotted name") << QStringLiteral("v1.2") << QStringLiteral("v1.2.bmp");
    }
    void unsafeTitlesStayInTheFolder()
    {
        QFETCH(QString, title);
        QFETCH(QString, file);
        CoreRig rig(withoutDatabase());
        // The rig's directory is listed before and after the save. Once the earlier entries are
        // taken out, only the picture folder may be new, so a file written one level too high
        // would be noticed.
        const QStringList before =
            QDir(rig.dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        rig->results().savePicture(picture, title);
        QVERIFY2(rig.notifier.errors.isEmpty(), qPrintable(rig.notifier.errors.join('\n')));
        QCOMPARE(filesIn(rig.file(QStringLiteral("表决保存"))), QStringList{file});
        QStringList after = QDir(rig.dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        for (const QString &entry : before)
            after.removeOne(entry);
        QCOMPARE(after, QStringList{QStringLiteral("表决保存")});
    }

    // A second picture of the same title replaces the first.
    void pictureOfTheSameTitleIsReplaced()
    {
        CoreRig rig(withoutDatabase());
        rig->results().savePicture(picture, QStringLiteral("x"));
        rig->results().savePicture(QByteArray("BM second"), QStringLiteral("x"));
        const QString folder = rig.file(QStringLiteral("表决保存"));
        // One entry in the folder, hidden ones counted, shows that replacing the picture leaves no
        // second file behind.
        QCOMPARE(filesIn(folder), QStringList{QStringLiteral("x.bmp")});
        QCOMPARE(contentOf(folder + QStringLiteral("/x.bmp")), QByteArray("BM second"));
    }

    // A picture that cannot be written leaves the earlier one whole and says so.
    void failedSaveKeepsTheEarlierPicture()
    {
        CoreRig rig(withoutDatabase());
        const QString file = rig->results().savePicture(picture, QStringLiteral("x"));
        // Forgets the message of the first, successful save, so that the check for no messages
        // below concerns the failed one alone.
        rig.notifier.clear();

        // An empty picture is the failure used here. It has to be refused before the earlier file
        // is touched, and without leaving a partial file in the folder.
        QVERIFY_THROWS_EXCEPTION(tavenra::Error,
                                 rig->results().savePicture(QByteArray(), QStringLiteral("x")));
        QCOMPARE(contentOf(file), picture);
        QVERIFY(rig.notifier.infos.isEmpty());
        QCOMPARE(filesIn(rig.file(QStringLiteral("表决保存"))),
                 QStringList{QStringLiteral("x.bmp")});
    }

    // A title too long for a file name is cut at a character boundary so that it can be
    // saved, and the message says which name the picture has.
    void longTitlesAreShortenedToFit_data()
    {
        // The limit is 248 bytes of UTF-8 with ".bmp", which leaves 244 for the stem. A Han
        // character takes three bytes: 81 of them make 243 and fit, 82 make 246 and do not.
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("shortened");
        const QString han = QStringLiteral("预");
        const QString emoji = QString::fromUcs4(U"\U0001F5F3");  // four bytes, two UTF-16 units
        QTest::newRow("81 characters fit") << han.repeated(81) << false;
        QTest::newRow("82 characters") << han.repeated(82) << true;
        QTest::newRow("300 characters") << han.repeated(300) << true;
        QTest::newRow("Latin, 244 letters fit") << QStringLiteral("a").repeated(244) << false;
        QTest::newRow("Latin, 245 letters") << QStringLiteral("a").repeated(245) << true;
        // One letter and 80 emoji make 321 bytes. At most 60 emoji fit, 1 + 240 = 241 bytes, and a
        // plain cut at byte 244 would split the next one.
        QTest::newRow("characters outside the basic plane")
            << QStringLiteral("a") + emoji.repeated(80) << true;
    }
    void longTitlesAreShortenedToFit()
    {
        QFETCH(QString, title);
        QFETCH(bool, shortened);
        CoreRig rig(withoutDatabase());
        const QString path = rig->results().savePicture(picture, title);
        const QString name = QFileInfo(path).fileName();
        QCOMPARE(contentOf(path), picture);
        QVERIFY2(name.toUtf8().size() <= 248, qPrintable(QString::number(name.toUtf8().size())));
        QVERIFY(name.endsWith(QLatin1String(".bmp")));
        const QString stem = name.chopped(4);
        // Shortening may only drop characters from the end, so the stem has to be a prefix of the
        // title.
        QVERIFY(title.startsWith(stem));
        QCOMPARE(stem.size() < title.size(), shortened);
        // A high surrogate at the end would be the first half of a character cut in two.
        QVERIFY(!stem.isEmpty() && !stem.back().isHighSurrogate());
        QCOMPARE(rig.notifier.infos.size(), 1);
        // The file name is added on a second line only when it differs from the title given.
        QCOMPARE(rig.notifier.infos.at(0),
                 shortened ? QStringLiteral("当前表决内容保存成功！\n文件名：") + name
                           : QStringLiteral("当前表决内容保存成功！"));
    }

    void folderThatCannotBeMadeIsNamed()
    {
        CoreRig rig(withoutDatabase());
        // An ordinary file with the folder's name is in the way, so the folder cannot be created.
        QFile blocker(rig.file(QStringLiteral("表决保存")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        try {
            rig->results().savePicture(picture, QStringLiteral("x"));
            // Reached only if savePicture does not throw. The operator sees no success message
            // either way, so the error text has to name the folder.
            QFAIL("the picture was saved");
        } catch (const tavenra::Error &e) {
            QVERIFY2(e.message().contains(QStringLiteral("表决保存")), qPrintable(e.message()));
        }
        QVERIFY(rig.notifier.infos.isEmpty());
    }
};

// The moc output is included below because a class with Q_OBJECT is defined in this source file
// instead of a header.
TAVENRA_TEST(ResultsTest)

#include "tst_results.moc"
