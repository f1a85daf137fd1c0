// The seat plan on the conference page, as the operator uses it: the switch, a click on a
// seat (with Ctrl, a request for the speakers list), the seats following the status reports,
// and the editor with its undo.
#include "app/wiring.h"
#include "base/error.h"
#include "base/miccolours.h"
#include "conference/seatplan.h"
#include "micbuttons.h"
#include "support/bytes.h"
#include "support/controls.h"
#include "support/corerig.h"
#include "support/files.h"
#include "support/readonly.h"
#include "support/registry.h"
#include "ui/conferencepage.h"
#include "ui/micbutton.h"
#include "ui/seatitem.h"
#include "ui/seatplanscene.h"
#include "ui/seatplanview.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGraphicsView>
#include <QImage>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <QUndoStack>

#include <memory>

using namespace tavenra;
using conference::SeatPlan;

namespace {

using test::bytes;

QByteArray status(int unit, int value)
{
    QByteArray b = bytes("FDEF0000");
    b[2] = char(unit);
    b[3] = char(value);
    return b;
}

// The conference page with its seat plan, wired by the console's own function, on screen.
struct PlanRig {
    explicit PlanRig(test::CoreRig::Options options = {}) : rig(std::move(options))
    {
        QDir().mkpath(rig.appDir() + QStringLiteral("BMP"));
        QFile::copy(QStringLiteral(TAVENRA_APPDIR "/BMP/1.bmp"),
                    rig.appDir() + QStringLiteral("BMP/1.bmp"));
        page = std::make_unique<ui::ConferencePage>(rig->language(), rig->AppDir(), rig->micPanel(),
                                                    rig->speakingTime(), rig.notifier);
        plan = new ui::SeatPlanView(app::seatPlanSources(rig.core(), rig.notifier),
                                    rig->seatPlans(), page.get());
        app::wireSeatPlan(rig.core(), rig.notifier, *page, *plan);
        app::wireSeatPlanRequests(rig.core(), rig.notifier, *plan);
        page->resize(1057, 625);
    }
    bool show()
    {
        page->show();
        page->activateWindow();
        return QTest::qWaitForWindowActive(page.get());
    }
    void lay(const std::map<int, QPoint> &seats)
    {
        SeatPlan p;
        p.seats = seats;
        rig->seatPlans().change(p);
    }
    QGraphicsView *view() { return test::control<QGraphicsView>(page.get(), "SeatPlanGraphics"); }
    ui::SeatPlanScene &scene() { return *static_cast<ui::SeatPlanScene *>(view()->scene()); }
    QPoint at(int address,
              QPointF within = {conference::SeatWidth / 2.0, conference::SeatHeight / 2.0})
    {
        return view()->mapFromScene(scene().seatRect(address).topLeft() + within);
    }
    const reports::SeatLook &look(int address) { return scene().seat(address)->look(); }
    ui::MicButton *button(int address) { return test::micButton(page.get(), address); }
    void click(QWidget *w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }
    void clickSeat(int address, Qt::KeyboardModifiers keys = {})
    {
        QTest::mouseClick(view()->viewport(), Qt::LeftButton, keys, at(address));
    }
    void drag(int address, QPoint by)
    {
        QWidget *v = view()->viewport();
        const QPoint from = at(address);
        QTest::mousePress(v, Qt::LeftButton, {}, from);
        QTest::mouseMove(v, from + by / 2);
        QTest::mouseMove(v, from + by);
        QTest::mouseRelease(v, Qt::LeftButton, {}, from + by);
    }
    QToolButton *tool(const char *name) { return test::control<QToolButton>(page.get(), name); }

    test::CoreRig rig;
    std::unique_ptr<ui::ConferencePage> page;
    ui::SeatPlanView *plan = nullptr;
};

test::CoreRig::Options withIni(const QByteArray &ini, bool english = false)
{
    test::CoreRig::Options o;
    o.sysIni = ini;
    o.english = english;
    return o;
}

}  // namespace

class SeatPlanViewTest : public QObject {
    Q_OBJECT
private slots:
    // The switch: the buttons as ever until the operator chooses the plan, the choice kept in
    // Sys.ini only from then on.
    void switchIsKeptInSysIni()
    {
        PlanRig r;
        const QString ini = r.rig.file(QStringLiteral("Sys.ini"));
        const QByteArray before = test::readFile(ini);
        QVERIFY(r.show());
        auto *buttons = test::control<QScrollArea>(r.page.get(), "ScrollBox1");
        auto *switchButton = test::control<QPushButton>(r.page.get(), "SeatPlanButton");
        QVERIFY(buttons->isVisible());
        QVERIFY(!r.plan->isVisible());
        QVERIFY(!switchButton->isChecked());
        QCOMPARE(test::readFile(ini), before);

        r.click(switchButton);
        QVERIFY(r.plan->isVisible());
        QVERIFY(!buttons->isVisible());
        QVERIFY(switchButton->isChecked());
        QCOMPARE(r.plan->geometry(), buttons->geometry());
        QCOMPARE(test::readFile(ini), before + "\r\n[Panel]\r\nView=1\r\n");
        r.click(switchButton);
        QVERIFY(buttons->isVisible());
        QVERIFY(!r.plan->isVisible());
        QCOMPARE(test::readFile(ini), before + "\r\n[Panel]\r\nView=0\r\n");

        // A file that cannot be written: said, and the page shows what the file says.
        {
            const test::ReadOnlyPath locked(r.rig.appDir());
            r.click(switchButton);
        }
        QCOMPARE(r.rig.notifier.errors.size(), 1);
        QVERIFY(buttons->isVisible());
        QVERIFY(!switchButton->isChecked());
        QCOMPARE(test::readFile(ini), before + "\r\n[Panel]\r\nView=0\r\n");
    }

    void aStoredChoiceShowsThePlanAtOnce()
    {
        PlanRig r(withIni("[Panel]\r\nView=1\r\n"));
        QVERIFY(r.show());
        QVERIFY(r.plan->isVisible());
        QVERIFY(!test::control<QScrollArea>(r.page.get(), "ScrollBox1")->isVisible());
        QVERIFY(test::control<QPushButton>(r.page.get(), "SeatPlanButton")->isChecked());
    }

    void captions_data()
    {
        QTest::addColumn<bool>("english");
        QTest::addColumn<QStringList>("texts");  // switch, edit, rows, horseshoe, tray
        QTest::newRow("Chinese") << false
                                 << QStringList{"座位图",     "编辑座位图",       "排成行",
                                                "排成马蹄形", "未安排座位的单元", "保存并结束编辑"};
        QTest::newRow("English") << true << QStringList{"Seat plan",
                                                        "Edit the plan",
                                                        "In rows",
                                                        "Horseshoe",
                                                        "Units not placed on the plan",
                                                        "Save and finish"};
    }
    void captions()
    {
        QFETCH(bool, english);
        QFETCH(QStringList, texts);
        PlanRig r(withIni("[Panel]\r\nView=1\r\n", english));
        r.rig.units({4});
        QVERIFY(r.show());
        QCoreApplication::processEvents();
        QCOMPARE(test::control<QPushButton>(r.page.get(), "SeatPlanButton")->text(), texts[0]);
        QCOMPARE(r.tool("SeatPlanEdit")->text(), texts[1]);
        QCOMPARE(r.tool("SeatPlanRows")->text(), texts[2]);
        QCOMPARE(r.tool("SeatPlanArc")->text(), texts[3]);
        QStringList shown;
        for (QGraphicsItem *item : r.scene().items()) {
            if (auto *t = dynamic_cast<QGraphicsSimpleTextItem *>(item))
                shown << t->text();
        }
        QCOMPARE(shown, QStringList{texts[4]});
        r.click(r.tool("SeatPlanEdit"));
        QCOMPARE(r.tool("SeatPlanEdit")->text(), texts[5]);
    }

    // A click on a seat is a click on its button: the same bytes, the same state after.
    void clickOnASeatSendsTheButtonsBytes_data()
    {
        QTest::addColumn<int>("unit");
        QTest::addColumn<QByteArray>("reportFirst");  // a status report before the clicks
        QTest::addColumn<QByteArray>("firstClick");
        QTest::addColumn<QByteArray>("secondClick");
        QTest::newRow("a closed unit on the plan")
            << 5 << QByteArray() << bytes("B1050B01C2") << bytes("B1050B00C2");
        QTest::newRow("a unit the central unit reports open")
            << 5 << status(5, 3) << bytes("B1050B00C2") << bytes("B1050B01C2");
        QTest::newRow("a unit in the tray")
            << 9 << QByteArray() << bytes("B1090B01C2") << bytes("B1090B00C2");
        QTest::newRow("unit 0 at the room's corner")
            << 0 << status(0, 1) << bytes("B1000B00C2") << bytes("B1000B01C2");
    }
    void clickOnASeatSendsTheButtonsBytes()
    {
        QFETCH(int, unit);
        QFETCH(QByteArray, reportFirst);
        QFETCH(QByteArray, firstClick);
        QFETCH(QByteArray, secondClick);
        PlanRig r(withIni("[Panel]\r\nView=1\r\n"));
        r.rig.units({0, 5, 7, 9});
        r.lay({{0, {0, 0}}, {5, {104, 0}}, {7, {208, 0}}});
        QVERIFY(r.show());
        QCoreApplication::processEvents();
        if (!reportFirst.isEmpty())
            r.rig.receive(reportFirst);
        QCoreApplication::processEvents();
        r.rig.take();

        // What the button sends, and back.
        r.button(unit)->click();
        const QByteArray byButton = r.rig.take();
        r.button(unit)->click();
        QCOMPARE(r.rig.take(), secondClick);
        QCOMPARE(byButton, firstClick);

        r.rig->micPanel().selectUnit(200);
        r.clickSeat(unit);
        QCOMPARE(r.rig.take(), firstClick);
        QCOMPARE(r.rig->micPanel().state().SelectedMic, unit);
        QCoreApplication::processEvents();
        const bool open = r.rig->micPanel().state().MicOpen[size_t(unit)] != 0;
        QCOMPARE(r.look(unit).open, open);
        QCOMPARE(r.button(unit)->property("open").toBool(), open);
        r.clickSeat(unit);
        QCOMPARE(r.rig.take(), secondClick);
        QCOMPARE(r.look(unit).open, !open);
    }

    // A click with the buttons' modifiers asks the speakers list for the floor and switches
    // nothing, as a Ctrl-click on the unit's button does; a refusal is told the same way.
    void ctrlClickOnASeatAsksForTheFloor_data()
    {
        QTest::addColumn<int>("unit");
        QTest::addColumn<int>("keys");  // Qt::KeyboardModifiers
        QTest::addColumn<QString>("listed");
        QTest::addColumn<bool>("refused");
        QTest::newRow("Ctrl: to speak") << 5 << int(Qt::ControlModifier) << "3 5" << false;
        QTest::newRow("Ctrl+Shift: a reply")
            << 5 << int(Qt::ControlModifier | Qt::ShiftModifier) << "5r 3" << false;
        QTest::newRow("a unit in the tray") << 9 << int(Qt::ControlModifier) << "3 9" << false;
        QTest::newRow("a seat without a button: refused")
            << 200 << int(Qt::ControlModifier) << "3" << true;
    }
    void ctrlClickOnASeatAsksForTheFloor()
    {
        QFETCH(int, unit);
        QFETCH(int, keys);
        QFETCH(QString, listed);
        QFETCH(bool, refused);
        PlanRig r(withIni("[Panel]\r\nView=1\r\n"));
        r.rig.units({3, 5, 9});
        r.lay({{3, {0, 0}}, {5, {104, 0}}, {200, {208, 0}}});
        QVERIFY(r.show());
        QCoreApplication::processEvents();
        conference::SpeakerList &list = r.rig->speakerList();
        list.request(3, conference::SpeakerList::Kind::Speak);
        r.rig.take();
        r.clickSeat(unit, Qt::KeyboardModifiers(keys));
        QVERIFY(r.rig.take().isEmpty());
        QCOMPARE(r.rig->micPanel().state().MicOpen[size_t(unit)], quint8(0));
        QStringList shown;
        for (const conference::SpeakerList::Request &q : list.requests())
            shown << QString::number(q.unit) +
                         (q.kind == conference::SpeakerList::Kind::Reply ? "r" : "");
        QCOMPARE(shown.join(QLatin1Char(' ')), listed);
        if (refused) {
            // The list's own words, as a Ctrl-click on a button would have them told.
            QString expected;
            try {
                list.request(unit, conference::SpeakerList::Kind::Speak);
            } catch (const Error &e) {
                expected = e.message();
            }
            QCOMPARE(r.rig.notifier.errors, QStringList{expected});
            return;
        }
        QVERIFY(r.rig.notifier.errors.isEmpty());
        // The seats of the listed units show their places; a plain click still switches.
        QCoreApplication::processEvents();
        for (int i = 0; i < int(list.requests().size()); ++i) {
            const int listedUnit = list.requests()[size_t(i)].unit;
            QCOMPARE(r.look(listedUnit).place, i + 1);
        }
        r.clickSeat(3);
        QCOMPARE(r.rig.take(), bytes("B1030B01C2"));
        list.remove(3);
        QCOMPARE(r.look(3).place, 0);
        QCOMPARE(r.look(unit).place, 1);
    }

    void seatsWithoutAButtonSendNothing()
    {
        PlanRig r(withIni("[Panel]\r\nView=1\r\n"));
        r.rig.units({5});
        r.lay({{5, {0, 0}}, {200, {104, 0}}});
        QVERIFY(r.show());
        QCoreApplication::processEvents();
        QVERIFY(!r.look(200).online);
        r.clickSeat(200);
        QVERIFY(r.rig.take().isEmpty());
        // Any press on a seat selects its unit, as on its button; a press alone sends nothing.
        QTest::mousePress(r.view()->viewport(), Qt::RightButton, {}, r.at(5));
        QTest::mouseRelease(r.view()->viewport(), Qt::RightButton, {}, r.at(5));
        QCOMPARE(r.rig->micPanel().state().SelectedMic, 5);
        QVERIFY(r.rig.take().isEmpty());
        // A press that leaves the seat before the release is no click.
        QTest::mousePress(r.view()->viewport(), Qt::LeftButton, {}, r.at(5));
        QTest::mouseRelease(r.view()->viewport(), Qt::LeftButton, {}, r.at(5, {200, 30}));
        QVERIFY(r.rig.take().isEmpty());
    }

    // Every seat follows its unit's reports exactly as its button does, however many come in
    // one burst.
    void statusBurstUpdatesEverySeat()
    {
        PlanRig r(withIni("[Panel]\r\nView=1\r\n"));
        std::vector<int> all;
        std::vector<quint8> units;
        for (int a = 0; a < 256; ++a) {
            all.push_back(a);
            units.push_back(quint8(a));
        }
        r.rig->micPanel().restore(units);
        SeatPlan plan;
        plan.seats = conference::inRows(all, {0, 0}, 16);
        r.rig->seatPlans().change(plan);
        QVERIFY(r.show());
        QCoreApplication::processEvents();
        for (const int value : {1, 0, 3, 2}) {
            for (int a = 0; a < 256; ++a)
                r.rig.receive(status(a, (a % 3 == 0) ? value : value ^ 1));
            QCoreApplication::processEvents();
            for (int a = 0; a < 256; ++a) {
                const bool open = r.rig->micPanel().state().MicOpen[size_t(a)] != 0;
                QCOMPARE(open, ((a % 3 == 0) ? value : value ^ 1) % 2 == 1);
                QCOMPARE(r.look(a).open, open);
                QCOMPARE(r.button(a)->property("open").toBool(), open);
            }
        }
        // Every microphone closed at once.
        test::control<QPushButton>(r.page.get(), "Button10")->click();
        QCoreApplication::processEvents();
        for (int a = 0; a < 256; ++a)
            QVERIFY(!r.look(a).open);
        QVERIFY(r.rig.notifier.errors.isEmpty());
    }

    // An open seat is the open button's green, a closed one the panel's colour.
    void seatsTakeTheButtonsColours()
    {
        PlanRig r(withIni("[Panel]\r\nView=1\r\n"));
        r.rig.units({1, 2});
        r.lay({{1, {0, 0}}, {2, {104, 0}}});
        QVERIFY(r.show());
        r.rig.receive(status(1, 1));
        QCoreApplication::processEvents();
        QTest::qWait(50);
        const QImage plan = r.view()->viewport()->grab().toImage();
        // A point of the seat's face that no text or mark covers: right of the middle, low.
        const QPointF face(conference::SeatWidth - 10, conference::SeatHeight - 8);
        const QImage open = r.button(1)->grab().toImage();
        QCoreApplication::processEvents();
        QCOMPARE(plan.pixelColor(r.at(1, face)), QColor(miccolours::Open));
        QCOMPARE(open.pixelColor(5, 50), QColor(miccolours::Open));
        QCOMPARE(plan.pixelColor(r.at(2, face)), QColor(miccolours::Panel));
    }

    // The editor as the operator works it: drags on the grid, into and out of the tray,
    // arrangements of the chosen seats, undo and redo; leaving it stores the plan.
    void editorWithUndo()
    {
        PlanRig r(withIni("[Panel]\r\nView=1\r\n"));
        r.rig.units({1, 2, 3});
        r.lay({{1, {0, 0}}, {2, {104, 0}}});
        QVERIFY(r.show());
        QCoreApplication::processEvents();
        const QByteArray stored = test::readFile(r.rig.file(QStringLiteral("Seats.json")));
        QVERIFY(!r.tool("SeatPlanUndo")->isVisible());
        r.click(r.tool("SeatPlanEdit"));
        QVERIFY(r.plan->editing());
        QVERIFY(r.tool("SeatPlanUndo")->isVisible());
        QVERIFY(!r.tool("SeatPlanUndo")->isEnabled());
        // A click in the editor chooses; it never switches a microphone.
        r.clickSeat(1);
        QVERIFY(r.rig.take().isEmpty());

        // Seat 1 dragged about two and a half seats right and one down: on the grid.
        const double zoom = r.plan->zoom();
        r.drag(1, QPoint(qRound(250 * zoom), qRound(70 * zoom)));
        QVERIFY(r.rig.take().isEmpty());
        const QPoint moved = r.plan->draft().seats.at(1);
        QCOMPARE(moved.x() % conference::GridStep, 0);
        QCOMPARE(moved.y() % conference::GridStep, 0);
        QVERIFY(qAbs(moved.x() - 250) <= conference::GridStep);
        QVERIFY(qAbs(moved.y() - 70) <= conference::GridStep);
        QCOMPARE(r.plan->undoStack().count(), 1);
        QVERIFY(r.tool("SeatPlanUndo")->isEnabled());
        r.click(r.tool("SeatPlanUndo"));
        QCOMPARE(r.plan->draft().seats.at(1), QPoint(0, 0));
        QCOMPARE(r.scene().seatRect(1).topLeft(), QPointF(0, 0));
        r.click(r.tool("SeatPlanRedo"));
        QCOMPARE(r.plan->draft().seats.at(1), moved);

        // Unit 3 from the tray into the room, seat 2 into the tray.
        QVERIFY(r.scene().trayRect().contains(r.scene().seatRect(3)));
        r.drag(3, r.view()->mapFromScene(QPointF(600, 300)) - r.at(3));
        QVERIFY(r.plan->draft().seats.count(3) == 1);
        QVERIFY(r.scene().trayRect().isNull());
        r.drag(2, r.view()->mapFromScene(QPointF(-200, 20)) - r.at(2));
        QCOMPARE(r.plan->draft().seats.count(2), size_t(0));
        QVERIFY(r.scene().trayRect().contains(r.scene().seatRect(2)));
        QCOMPARE(r.plan->undoStack().count(), 3);
        // Ctrl+Z in the plan, as in any editor.
        QTest::keyClick(r.view()->viewport(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(r.plan->draft().seats.count(2), size_t(1));
        QTest::keyClick(r.view()->viewport(), Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(r.plan->draft().seats.count(2), size_t(0));

        // Seats 1 and 3 chosen together, laid in a row of two and moved as one.
        r.clickSeat(1);
        r.clickSeat(3, Qt::ControlModifier);
        QCOMPARE(r.scene().chosen(), (std::vector<int>{1, 3}));
        // In the editor Ctrl chooses: nobody asks for the floor.
        QVERIFY(r.rig->speakerList().empty());
        test::control<QSpinBox>(r.page.get(), "SeatPlanPerRow")->setValue(2);
        r.click(r.tool("SeatPlanRows"));
        const QPoint rowStart = r.plan->draft().seats.at(1);
        QCOMPARE(r.plan->draft().seats.at(3), rowStart + QPoint(conference::SeatPitchX, 0));
        r.drag(3, QPoint(qRound(80 * r.plan->zoom()), 0));
        QCOMPARE(r.plan->draft().seats.at(3) - r.plan->draft().seats.at(1),
                 QPoint(conference::SeatPitchX, 0));
        QVERIFY(r.plan->draft().seats.at(1).x() > rowStart.x());
        r.click(r.tool("SeatPlanArc"));
        QCOMPARE(r.scene().chosen(), (std::vector<int>{1, 3}));
        const int steps = r.plan->undoStack().count();

        // Nothing reached the file while editing; leaving the editor stores the draft.
        QCOMPARE(test::readFile(r.rig.file(QStringLiteral("Seats.json"))), stored);
        const SeatPlan draft = r.plan->draft();
        r.click(r.tool("SeatPlanEdit"));
        QVERIFY(!r.plan->editing());
        QCOMPARE(r.rig->seatPlans().plan(), draft);
        QCOMPARE(test::readFile(r.rig.file(QStringLiteral("Seats.json"))),
                 conference::seatPlanJson(draft));
        QCOMPARE(r.plan->undoStack().count(), 0);
        QCOMPARE(steps, 6);  // a drag, into the room, into the tray, rows, a drag, the arc
        QVERIFY(!r.tool("SeatPlanUndo")->isVisible());
        // Out of the editor, a click switches the microphone again.
        r.clickSeat(3);
        QCOMPARE(r.rig.take(), bytes("B1030B01C2"));
    }

    void aFailedStoreKeepsTheEditorOpen()
    {
        PlanRig r(withIni("[Panel]\r\nView=1\r\n"));
        r.rig.units({1});
        QVERIFY(r.show());
        QCoreApplication::processEvents();
        r.click(r.tool("SeatPlanEdit"));
        r.drag(1, r.view()->mapFromScene(QPointF(400, 200)) - r.at(1));
        QCOMPARE(r.plan->draft().seats.count(1), size_t(1));
        {
            const test::ReadOnlyPath locked(r.rig.appDir());
            r.click(r.tool("SeatPlanEdit"));
        }
        QCOMPARE(r.rig.notifier.errors.size(), 1);
        QVERIFY(r.rig.notifier.errors.at(0).contains(QStringLiteral("Seats.json")));
        QVERIFY(r.plan->editing());
        QVERIFY(r.tool("SeatPlanEdit")->isChecked());
        QVERIFY(r.rig->seatPlans().plan().empty());
        QCOMPARE(r.plan->draft().seats.count(1), size_t(1));
        r.click(r.tool("SeatPlanEdit"));
        QVERIFY(!r.plan->editing());
        QCOMPARE(r.rig->seatPlans().plan().seats.count(1), size_t(1));
    }

    // The room's picture: named from the program folder, PNG or JPEG, drawn 1600 wide; any
    // other file is no picture, and the plan goes on without one.
    void roomPicture_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<bool>("shown");
        QTest::newRow("PNG") << QStringLiteral("room.png") << QByteArray("PNG") << true;
        QTest::newRow("JPEG, in a folder of its own")
            << QStringLiteral("pictures/room.jpg") << QByteArray("JPEG") << true;
        QTest::newRow("a bitmap") << QStringLiteral("room.bmp") << QByteArray("BMP") << false;
        QTest::newRow("missing") << QStringLiteral("gone.png") << QByteArray() << false;
    }
    void roomPicture()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, format);
        QFETCH(bool, shown);
        PlanRig r(withIni("[Panel]\r\nView=1\r\n"));
        if (!format.isEmpty()) {
            QImage picture(800, 400, QImage::Format_RGB32);
            picture.fill(Qt::darkCyan);
            QDir().mkpath(QFileInfo(r.rig.file(file)).path());
            QVERIFY(picture.save(r.rig.file(file), format.constData()));
        }
        SeatPlan plan;
        plan.seats[1] = QPoint(0, 0);
        plan.background = file;
        r.rig->seatPlans().change(plan);
        r.rig.units({1});
        QVERIFY(r.show());
        QCoreApplication::processEvents();
        QCOMPARE(r.scene().hasBackground(), shown);
        // The room is the picture's: 1600 wide, as high as its proportions make it.
        const QRectF content = r.scene().contentRect();
        QCOMPARE(content.height() > 700, shown);
        if (shown)
            QCOMPARE(r.scene().background().width(), 800);
        QVERIFY(r.rig.notifier.errors.isEmpty());
    }

    // Entering and leaving the editor without a change writes nothing.
    void anUnchangedPlanIsNotWritten()
    {
        PlanRig r(withIni("[Panel]\r\nView=1\r\n"));
        r.rig.units({1});
        QVERIFY(r.show());
        r.click(r.tool("SeatPlanEdit"));
        r.click(r.tool("SeatPlanEdit"));
        QVERIFY(!QFile::exists(r.rig.file(QStringLiteral("Seats.json"))));
    }
};

TAVENRA_TEST(SeatPlanViewTest)
#include "tst_seatplan_ui.moc"
