#include "support/registry.h"
#include "ui/messageboxnotifier.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTest>

using namespace tavenra;

// The message boxes of the console. A notice (raised while the link is read) is the same box,
// modal to the operator, but the code that raised it goes on at once.
class MessageBoxTest : public QObject {
    Q_OBJECT
private slots:
    void noticesDoNotWait_data()
    {
        QTest::addColumn<bool>("isError");
        QTest::newRow("information") << false;
        QTest::newRow("error") << true;
    }
    void noticesDoNotWait()
    {
        QFETCH(bool, isError);
        ui::MessageBoxNotifier boxes;
        const QString text = QStringLiteral("连接成功，硬件程序版本：1.0.12");
        if (isError)
            boxes.noticeError(text);
        else
            boxes.notice(text);
        // Back here without anybody answering the box.
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        QCOMPARE(box->text(), text);
        QCOMPARE(box->windowModality(), Qt::ApplicationModal);
        QCOMPARE(box->icon(), isError ? QMessageBox::Critical : QMessageBox::Information);
        QVERIFY(box->isVisible());
        // Answered, it goes away with its memory.
        QPointer<QMessageBox> gone(box);
        box->accept();
        QTRY_VERIFY(gone.isNull());
    }

    // Every failing block of a burst raises the same notice (the participant database gone
    // while 256 units sign in, say): one box counts them, another text gets its own box, and
    // once answered the next one opens afresh.
    void sameNoticeIsCountedNotStacked_data()
    {
        QTest::addColumn<bool>("english");
        QTest::addColumn<bool>("isError");
        QTest::addColumn<int>("times");
        QTest::addColumn<QString>("counted");
        QTest::newRow("Chinese, error, 256 sign-in answers")
            << false << true << 256 << QStringLiteral("同样的情况共发生了 256 次。");
        QTest::newRow("English, information, twice")
            << true << false << 2 << QStringLiteral("This happened 2 times.");
    }
    void sameNoticeIsCountedNotStacked()
    {
        QFETCH(bool, english);
        QFETCH(bool, isError);
        QFETCH(int, times);
        QFETCH(QString, counted);
        LanguageState language;
        language.UseEnglish = english ? 1 : 0;
        ui::MessageBoxNotifier boxes;
        boxes.setLanguage(language);
        const auto raise = [&](const QString &text) {
            if (isError)
                boxes.noticeError(text);
            else
                boxes.notice(text);
        };
        const auto showing = [] {
            QList<QMessageBox *> shown;
            for (QWidget *w : QApplication::topLevelWidgets()) {
                auto *box = qobject_cast<QMessageBox *>(w);
                if (box && box->isVisible())
                    shown << box;
            }
            return shown;
        };
        const QString repeated = QStringLiteral("数据库 mt.mdb 无法打开");
        const QString other = QStringLiteral("会议记录文件无法写入");
        for (int i = 0; i < times; ++i)
            raise(repeated);
        raise(other);
        const QList<QMessageBox *> shown = showing();
        QCOMPARE(shown.size(), 2);
        QMessageBox *first = shown[0]->text() == repeated ? shown[0] : shown[1];
        QMessageBox *second = first == shown[0] ? shown[1] : shown[0];
        QCOMPARE(first->text(), repeated);
        QCOMPARE(first->informativeText(), counted);
        QCOMPARE(second->text(), other);
        QCOMPARE(second->informativeText(), QString());

        QPointer<QMessageBox> gone(first);
        first->accept();
        QTRY_VERIFY(gone.isNull());
        raise(repeated);
        QCOMPARE(showing().size(), 2);
        for (QMessageBox *box : showing())
            QCOMPARE(box->informativeText(), QString());
        for (QMessageBox *box : showing())
            box->accept();
        QTRY_COMPARE(showing().size(), 0);
    }
};

TAVENRA_TEST(MessageBoxTest)
#include "tst_messageboxes.moc"
