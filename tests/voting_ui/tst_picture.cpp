/*
 * Saves a picture of the voting window, by button click and by direct call, then checks the file
 * found through the rig and the messages its notifier collected, both on success and when the
 * folder cannot be made.
 */
#include "support/controls.h"
#include "voting_ui/windows.h"

#include "support/registry.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace tavenra;
using test::VotingWindows;

// The save button keeps a picture of the voting window.
class PictureTest : public QObject {
    Q_OBJECT
private slots:
    void savesTheWindowAsBmpAndOverwrites()
    {
        VotingWindows w;
        w.page->resize(1072, 650);
        // The spaces around the title are deliberate: the file name expected below has none, so
        // they must be trimmed.
        test::control<QLineEdit>(w.page.get(), "Edit4")->setText(QStringLiteral(" 年度预算 "));
        QTest::mouseClick(test::control<QPushButton>(w.page.get(), "Button3"), Qt::LeftButton);
        QCOMPARE(w.rig.notifier.infos, QStringList{QStringLiteral("当前表决内容保存成功！")});
        QVERIFY(w.rig.notifier.errors.isEmpty());

        const QString folder = w.rig.file(QStringLiteral("表决保存"));
        const QString file = folder + QStringLiteral("/年度预算.bmp");
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.read(2), QByteArray("BM"));
        f.close();
        QImage first(file, "BMP");
        QCOMPARE(first.size(), w.page->window()->size());

        // A second size tells the two saves apart: one file of 800 by 600 means the first was
        // replaced, not kept beside it.
        w.page->resize(800, 600);
        w.page->savePicture();
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("年度预算.bmp")});
        QCOMPARE(QImage(file, "BMP").size(), QSize(800, 600));
    }

    void folderThatCannotBeMadeIsReported()
    {
        VotingWindows w;
        // A plain file that already has the folder's name keeps the folder from being created.
        QFile blocker(w.rig.file(QStringLiteral("表决保存")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        w.page->savePicture();
        QCOMPARE(w.rig.notifier.errors.size(), 1);
        QVERIFY(w.rig.notifier.errors.first().contains(QStringLiteral("表决保存")));
        QVERIFY(w.rig.notifier.infos.isEmpty());
    }
};

TAVENRA_TEST(PictureTest)

#include "tst_picture.moc"
