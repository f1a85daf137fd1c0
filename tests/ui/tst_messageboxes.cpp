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
};

TAVENRA_TEST(MessageBoxTest)
#include "tst_messageboxes.moc"
