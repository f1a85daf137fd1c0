/*
 * Drives the participant grid and the identity window as an operator would, with keys and clicks,
 * and checks what arrives behind them. Grid edits are followed through the model to the database,
 * which is read with separate SQL to see when a row is written. The identity window sends through
 * a link onto a fake serial port, whose recorded bytes are compared. Two fixtures wire up the
 * parts, and each test makes its own.
 */
#include "link/dispatcher.h"
#include "link/link.h"
#include "participants/participantdb.h"
#include "support/fakes.h"
#include "support/mtdb.h"
#include "support/registry.h"
#include "ui/participantpage.h"
#include "ui/tfrmshenfenset.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace tavenra;

namespace {

// A page over a real database in a temporary folder. The order of the members matters: they are
// destroyed in reverse, so the page goes before the database and notifier it was given, and the
// folder goes last.
struct PageFixture {
    QTemporaryDir dir;
    SharedState state;
    test::RecordingNotifier notifier;
    participants::ParticipantDb db{state};
    std::unique_ptr<ui::ParticipantPage> page;
    explicit PageFixture(quint8 english = 0)
    {
        state.UseEnglish = english;
        // Language and folder are set before the database is opened and the page built. The folder
        // ends in a slash.
        state.AppDir = dir.path() + QLatin1Char('/');
        // If the database cannot be created it stays closed; the first grid test checks isOpen()
        // for that reason.
        if (test::createDeliveredDatabase(dir.path()))
            db.open();
        page = std::make_unique<ui::ParticipantPage>(db, notifier);
        page->resize(1057, 600);
    }
    QString sql(const QString &statements) { return test::sqlite(dir.path(), statements); }
    QTableView *grid() { return page->findChild<QTableView *>(QStringLiteral("DBGrid1")); }
};

// The parts stand in the order they need each other: the dispatcher takes the handler, and the
// link takes the transports and the dispatcher. The serial port is opened at once so that a
// message has somewhere to go.
struct LinkFixture {
    SharedState state;
    test::FakeSerialTransport serial;
    test::FakeUdpTransport udp;
    test::RecordingNotifier notifier;
    test::RecordingHandler handler;
    link::Dispatcher dispatcher{state, handler, notifier};
    link::Link link{state, serial, udp, dispatcher, notifier};
    LinkFixture() { serial.open(QStringLiteral("/dev/fake")); }
};

}  // namespace

class ParticipantPageTest : public QObject {
    Q_OBJECT
private slots:
    void gridShowsTheTableWithItsTitlesAndLayout_data()
    {
        QTest::addColumn<quint8>("english");
        QTest::addColumn<QStringList>("titles");
        QTest::newRow("Chinese") << quint8(0)
                                 << QStringList{"话筒地址", "姓名", "身份", "单位", "职务", "备注"};
        QTest::newRow("English") << quint8(1) << QStringList{"MICaddress",   "Name",  "Identity",
                                                             "Organization", "Title", "Remarks"};
    }
    void gridShowsTheTableWithItsTitlesAndLayout()
    {
        QFETCH(quint8, english);
        QFETCH(QStringList, titles);
        PageFixture f(english);
        QVERIFY(f.db.isOpen());
        // Two units, so two rows, although the table has a row for each address.
        f.db.showUnits({9, 4});
        QTableView *grid = f.grid();
        QVERIFY(grid);
        auto *model = grid->model();
        QCOMPARE(model->columnCount(), 6);
        QCOMPARE(model->rowCount(), 2);
        for (int c = 0; c < 6; ++c)
            QCOMPARE(model->headerData(c, Qt::Horizontal).toString(), titles.at(c));
        QCOMPARE(grid->columnWidth(1), 100);
        QCOMPARE(grid->columnWidth(2), 100);
        QCOMPARE(grid->columnWidth(3), 100);
        QCOMPARE(grid->columnWidth(4), 150);
        QCOMPARE(grid->columnWidth(5), 400);
        // Columns 0 and 2, the address and the identity, are read-only; the other four can be
        // edited.
        for (int c = 0; c < 6; ++c) {
            const bool editable = model->flags(model->index(0, c)) & Qt::ItemIsEditable;
            QCOMPARE(editable, c != 0 && c != 2);
        }
        // Closing empties the model the grid already has, so the pointer taken above is still the
        // one to ask.
        f.db.closeGrid();
        QCOMPARE(model->rowCount(), 0);
    }

    // What the operator types is a value, never part of a statement, and it reaches the
    // table only when the grid leaves the row.
    void editedRowIsWrittenWhenTheGridLeavesIt()
    {
        PageFixture f;
        f.db.showUnits({1, 2});
        QTableView *grid = f.grid();
        f.page->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.page.get()));
        // The quote would end a text literal if the name were pasted into a statement, and the
        // rest would then drop the table.
        const QString name = QStringLiteral("O'Brien'); DROP TABLE mt1; --");
        auto *model = grid->model();
        grid->setCurrentIndex(model->index(0, 1));
        grid->edit(model->index(0, 1));
        // The view creates the line edit as a child of its viewport when editing starts, so it can
        // be found only after edit().
        auto *editor = grid->viewport()->findChild<QLineEdit *>();
        QVERIFY(editor);
        editor->setText(name);
        // Return hands the text to the model and closes the editor. The current row stays the
        // same, so this must not write to the database.
        QTest::keyClick(editor, Qt::Key_Return);
        grid->setCurrentIndex(model->index(0, 3));
        QVERIFY(model->setData(model->index(0, 3), QStringLiteral("代表团")));
        // The address and the identity stay as the table has them.
        QVERIFY(!model->setData(model->index(0, 2), QStringLiteral("主席")));
        QCOMPARE(grid->model()->data(grid->model()->index(0, 1)).toString(), name);
        // Still on the row: nothing written yet.
        QCOMPARE(f.sql(QStringLiteral("select 姓名 || '|' || 单位 from mt1 where 话筒地址=1;")),
                 QStringLiteral("|"));

        grid->setFocus();
        // Down moves to the second row, and leaving the first is what writes both changed cells
        // together.
        QTest::keyClick(grid, Qt::Key_Down);
        QCOMPARE(f.sql(QStringLiteral("select 姓名 || '|' || 单位 from mt1 where 话筒地址=1;")),
                 name + QStringLiteral("|代表团"));
        // All 256 rows are still there, so the name was not run as a statement, and only the
        // edited row has gained a name.
        QCOMPARE(f.sql(QStringLiteral("select count(*) from mt1;")), QStringLiteral("256"));
        QCOMPARE(f.sql(QStringLiteral("select count(*) from mt1 where 姓名<>'';")),
                 QStringLiteral("1"));
        QCOMPARE(grid->model()->data(grid->model()->index(0, 1)).toString(), name);
        QVERIFY(f.notifier.errors.isEmpty());
    }

    void identityWindowTexts_data()
    {
        QTest::addColumn<quint8>("english");
        QTest::addColumn<QStringList>("texts");  // caption, Label1, Label2, radios, Button1
        QTest::newRow("Chinese") << quint8(0)
                                 << QStringList{"frmshenfenset", "话筒编号：", "身份：",
                                                "主席",          "代表",       "设置"};
        QTest::newRow("English") << quint8(1) << QStringList{"Identification setting",
                                                             "Mic Addr(No)",
                                                             "Identification",
                                                             "VIP",
                                                             "Normal",
                                                             "Setup"};
    }
    void identityWindowTexts()
    {
        QFETCH(quint8, english);
        QFETCH(QStringList, texts);
        LinkFixture f;
        // The language is set before the window is built, and the texts are read without showing
        // it.
        f.state.UseEnglish = english;
        ui::Tfrmshenfenset w(f.state, f.link, f.notifier);
        QCOMPARE(w.windowTitle(), texts.at(0));
        QCOMPARE(w.findChild<QLabel *>(QStringLiteral("Label1"))->text(), texts.at(1));
        QCOMPARE(w.findChild<QLabel *>(QStringLiteral("Label2"))->text(), texts.at(2));
        QCOMPARE(w.findChild<QRadioButton *>(QStringLiteral("RadioButton1"))->text(), texts.at(3));
        QCOMPARE(w.findChild<QRadioButton *>(QStringLiteral("RadioButton2"))->text(), texts.at(4));
        QCOMPARE(w.findChild<QPushButton *>(QStringLiteral("Button1"))->text(), texts.at(5));
        QCOMPARE(w.findChild<QSpinBox *>(QStringLiteral("SpinEdit1"))->value(), 0);
        QVERIFY(w.findChild<QRadioButton *>(QStringLiteral("RadioButton1"))->isChecked());
    }

    // The second byte is the address and the third the identity, 11 for chairman and 10 for
    // delegate. Typing 300 leaves 30, as the last digit is refused, so the address sent is 1E.
    void identityMessage_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("delegate");
        QTest::addColumn<QByteArray>("sent");
        QTest::newRow("chairman 0") << QString() << false << QByteArray::fromHex("EE00110000");
        QTest::newRow("delegate 7")
            << QStringLiteral("7") << true << QByteArray::fromHex("EE07100000");
        QTest::newRow("chairman 255")
            << QStringLiteral("255") << false << QByteArray::fromHex("EEFF110000");
        // One byte of address: the field refuses the digit that would make 300, which
        // would otherwise go out as unit 44 (2C).
        QTest::newRow("300 refused")
            << QStringLiteral("300") << true << QByteArray::fromHex("EE1E100000");
    }
    void identityMessage()
    {
        QFETCH(QString, typed);
        QFETCH(bool, delegate);
        QFETCH(QByteArray, sent);
        LinkFixture f;
        ui::Tfrmshenfenset w(f.state, f.link, f.notifier);
        w.showIdentity();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(!w.isModal());
        auto *spin = w.findChild<QSpinBox *>(QStringLiteral("SpinEdit1"));
        QCOMPARE(spin->maximum(), 255);
        QCOMPARE(spin->minimum(), 0);
        // Without typed text the field keeps its initial 0, which is a valid address too.
        if (!typed.isEmpty()) {
            // The digits must replace the 0 already there, not be added to it. interpretText()
            // then makes the typed text the value without waiting for the field to lose focus.
            spin->selectAll();
            QTest::keyClicks(spin, typed);
            spin->interpretText();
        }
        if (delegate)
            QTest::mouseClick(w.findChild<QRadioButton *>(QStringLiteral("RadioButton2")),
                              Qt::LeftButton);
        QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("Button1")), Qt::LeftButton);
        // Everything written is compared, so an extra or repeated message would fail as well. Hex
        // keeps a mismatch readable.
        QCOMPARE(f.serial.writtenData().toHex(' '), sent.toHex(' '));
        // Sending leaves the window open, ready for the next unit.
        QVERIFY(w.isVisible());
    }
};

TAVENRA_TEST(ParticipantPageTest)
#include "tst_participantpage.moc"
