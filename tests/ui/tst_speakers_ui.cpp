// The speakers list as the operator uses it: Ctrl-click on a microphone button, the list's
// window (Next, F9, +1 minute, the participants to add, a row dragged), the projection's
// board with its countdown, and the budgets in the rules dialog.
#include "app/wiring.h"
#include "micbuttons.h"
#include "support/controls.h"
#include "support/corerig.h"
#include "support/files.h"
#include "support/mtdb.h"
#include "support/registry.h"
#include "ui/conferencepage.h"
#include "ui/projectionwindow.h"
#include "ui/requestmodel.h"
#include "ui/rulesdialog.h"
#include "ui/speakerboard.h"
#include "ui/speakerswindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace tavenra;
using Kind = conference::SpeakerList::Kind;

namespace {

// A check box is clicked on its box, not in the middle of the room its layout gives it.
void tick(QCheckBox *box)
{
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
}

// The conference page, the list's window and the projection on the windowless console,
// wired by the console's own function.
struct SpeakersRig {
    explicit SpeakersRig(bool english = false, const QByteArray &rules = {})
        : rig(options(english, rules))
    {
        QDir().mkpath(rig.appDir() + QStringLiteral("BMP"));
        QFile::copy(QStringLiteral(TAVENRA_APPDIR "/BMP/1.bmp"),
                    rig.appDir() + QStringLiteral("BMP/1.bmp"));
        core::Core &core = rig.core();
        page = std::make_unique<ui::ConferencePage>(core.language(), core.AppDir(), core.micPanel(),
                                                    core.speakingTime(), rig.notifier);
        window = std::make_unique<ui::SpeakersWindow>(core.language(), core.speakerList(),
                                                      core.speakingTime(), core.micPanel(),
                                                      core.participantDb(), rig.notifier);
        projection = std::make_unique<ui::ProjectionWindow>(core.language());
        app::wireProjection(core, *projection);
        app::wireSpeakersWindows(core, rig.notifier, {*page, *window, *projection});
    }
    static test::CoreRig::Options options(bool english, const QByteArray &rules)
    {
        test::CoreRig::Options o;
        o.english = english;
        if (!rules.isEmpty())
            o.sysIni = "[Rules]\r\n" + rules;
        return o;
    }
    ui::MicButton *button(int address) { return test::micButton(page.get(), address); }
    QString listed()
    {
        QStringList out;
        for (const conference::SpeakerList::Request &r : rig->speakerList().requests())
            out << QString::number(r.unit) + (r.kind == Kind::Reply ? QStringLiteral("r") : "");
        return out.join(QLatin1Char(' '));
    }
    // The table's rows as shown: unit and name.
    QStringList rows()
    {
        auto *table = test::control<QTableView>(window.get(), "RequestTable");
        QStringList out;
        for (int r = 0; r < table->model()->rowCount(); ++r)
            out << table->model()->index(r, ui::RequestModel::UnitColumn).data().toString() +
                       QLatin1Char(' ') +
                       table->model()->index(r, ui::RequestModel::NameColumn).data().toString();
        return out;
    }
    void showWindow()
    {
        window->showWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
    }
    QString board(const char *line)
    {
        return test::control<QLabel>(projection.get(), QLatin1String(line))->text();
    }
    QColor clockColour()
    {
        return test::control<QLabel>(projection.get(), "BoardClock")
            ->palette()
            .color(QPalette::WindowText);
    }

    test::CoreRig rig;
    // The windows go before the console they show.
    std::unique_ptr<ui::ConferencePage> page;
    std::unique_ptr<ui::SpeakersWindow> window;
    std::unique_ptr<ui::ProjectionWindow> projection;
};

void name(test::CoreRig &rig, const char *sql)
{
    QCOMPARE(test::sqlite(rig.dir.path(), QString::fromUtf8(sql)), QString());
    rig->participantDb().open();
}

}  // namespace

class SpeakersWindowTest : public QObject {
    Q_OBJECT
private slots:
    void captions_data()
    {
        QTest::addColumn<bool>("english");
        QTest::addColumn<QStringList>("texts");  // page button, title, Next, extra, add
        QTest::newRow("Chinese") << false
                                 << QStringList{"发言名单…", "发言名单", "下一位 (F9)", "+1 分钟",
                                                "加入名单"};
        QTest::newRow("English") << true
                                 << QStringList{"Speakers list…", "Speakers list", "Next (F9)",
                                                "+1 minute", "Add to the list"};
    }
    void captions()
    {
        QFETCH(bool, english);
        QFETCH(QStringList, texts);
        SpeakersRig r(english);
        auto *open = test::control<QPushButton>(r.page.get(), "SpeakersButton");
        QCOMPARE(open->text(), texts[0]);
        // Right of the records button, over none of the page's buttons.
        QCOMPARE(open->geometry(), QRect(763, 528, 137, 33));
        for (QPushButton *other : r.page->findChildren<QPushButton *>()) {
            if (other != open)
                QVERIFY2(!other->geometry().intersects(open->geometry()),
                         qPrintable(other->objectName()));
        }
        QCOMPARE(r.window->windowTitle(), texts[1]);
        QCOMPARE(test::control<QPushButton>(r.window.get(), "NextButton")->text(), texts[2]);
        QCOMPARE(test::control<QPushButton>(r.window.get(), "ExtraButton")->text(), texts[3]);
        QCOMPARE(test::control<QPushButton>(r.window.get(), "AddButton")->text(), texts[4]);
        // The window says how a request is made from the panel.
        QVERIFY(test::control<QLabel>(r.window.get(), "HintLine")
                    ->text()
                    .contains(QStringLiteral("Ctrl")));
    }

    // A Ctrl-click asks for the floor and switches nothing; a plain click switches as ever.
    void ctrlClickAsksForTheFloor()
    {
        SpeakersRig r;
        r.rig.units({3, 5});
        r.page->show();
        QVERIFY(QTest::qWaitForWindowActive(r.page.get()));
        QTest::mouseClick(r.button(3), Qt::LeftButton, Qt::ControlModifier);
        QTest::mouseClick(r.button(5), Qt::LeftButton, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(r.listed(), QStringLiteral("5r 3"));
        QVERIFY(r.rig.take().isEmpty());
        QCOMPARE(r.rig->micPanel().state().MicOpen[3], quint8(0));
        QTest::mouseClick(r.button(3), Qt::LeftButton);
        QCOMPARE(r.rig.take(), QByteArray::fromHex("B1030B01C2"));
        QCOMPARE(r.listed(), QStringLiteral("5r 3"));
        // The page's button opens the list.
        QTest::mouseClick(test::control<QPushButton>(r.page.get(), "SpeakersButton"),
                          Qt::LeftButton);
        QVERIFY(QTest::qWaitForWindowActive(r.window.get()));
        QCOMPARE(r.rows(), (QStringList{"5 ", "3 "}));
    }

    // Next from the window's button and from its key, as clicks on the panel would.
    void nextByButtonAndKey()
    {
        SpeakersRig r;
        name(r.rig, "update mt1 set 姓名 = '张三' where 话筒地址 = 3;");
        r.rig.units({3, 5, 7});
        r.rig->speakerList().request(3, Kind::Speak);
        r.rig->speakerList().request(5, Kind::Speak);
        r.showWindow();
        QCOMPARE(r.rows(), (QStringList{"3 张三", "5 "}));
        auto *floor = test::control<QLabel>(r.window.get(), "FloorLine");
        QCOMPARE(floor->text(), QStringLiteral("现在没有人获得发言权"));
        QTest::mouseClick(test::control<QPushButton>(r.window.get(), "NextButton"), Qt::LeftButton);
        QCOMPARE(r.rig.take(), QByteArray::fromHex("B1030B01C2"));
        QCOMPARE(floor->text(), QStringLiteral("发言：3号 张三  已发言 0:00"));
        r.rig.time.advance(3000);
        QCOMPARE(floor->text(), QStringLiteral("发言：3号 张三  已发言 0:03"));
        QTest::keyClick(r.window.get(), Qt::Key_F9);
        QCOMPARE(r.rig.take(), QByteArray::fromHex("B1030B00C2B1050B01C2"));
        QCOMPARE(r.rows(), QStringList());
        QVERIFY(!test::control<QPushButton>(r.window.get(), "NextButton")->isEnabled());
        // Once more with an empty list: refused with a word, nothing sent.
        QTest::keyClick(r.window.get(), Qt::Key_F9);
        QVERIFY(r.rig.take().isEmpty());
        QCOMPARE(r.rig.notifier.errors, QStringList{QStringLiteral("发言名单是空的。")});
    }

    // A row dragged to another place moves there. The offscreen platform runs no drag, so the
    // drop is handed to the table's view as the platform would hand it.
    void rowDraggedToAnotherPlace()
    {
        SpeakersRig r;
        r.rig.units({1, 2, 3, 4});
        for (int unit : {1, 2, 3, 4})
            r.rig->speakerList().request(unit, Kind::Speak);
        r.showWindow();
        auto *table = test::control<QTableView>(r.window.get(), "RequestTable");
        const auto drop = [&](int fromRow, int toRow, bool lowerHalf) {
            std::unique_ptr<QMimeData> data(
                table->model()->mimeData({table->model()->index(fromRow, 0)}));
            const QRect cell = table->visualRect(table->model()->index(toRow, 2));
            const QPoint at(cell.center().x(), lowerHalf ? cell.bottom() - 1 : cell.top() + 1);
            QDragEnterEvent enter(at, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(table->viewport(), &enter);
            QDragMoveEvent move(at, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(table->viewport(), &move);
            QDropEvent dropped(at, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(table->viewport(), &dropped);
        };
        drop(3, 0, false);  // the last onto the top edge of the first: first
        QCOMPARE(r.listed(), QStringLiteral("4 1 2 3"));
        drop(0, 2, true);  // the first onto the bottom edge of the third: after it
        QCOMPARE(r.listed(), QStringLiteral("1 2 4 3"));
        QCOMPARE(table->selectionModel()->selectedRows().value(0).row(), 2);
        QVERIFY(r.rig.take().isEmpty());
    }

    // The participants to add come from the participant database and the panel; who has no
    // unit address is refused with a word.
    void participantsToAdd()
    {
        SpeakersRig r(true);
        name(r.rig, "update mt2 set Name = 'Zhang San', Organization = 'Treasury' where "
                    "MICaddress = 3; insert into mt2 (MICaddress, Name) values (300, 'Zhao Liu');");
        r.rig.units({3, 9});
        r.showWindow();
        auto *who = test::control<QComboBox>(r.window.get(), "ParticipantBox");
        QStringList offered;
        for (int i = 0; i < who->count(); ++i)
            offered << who->itemText(i);
        QCOMPARE(offered, (QStringList{"Unit 3  Zhang San (Treasury)", "Unit 9",
                                       "Zhao Liu (no unit address)"}));
        auto *kind = test::control<QComboBox>(r.window.get(), "KindBox");
        who->setCurrentIndex(0);
        kind->setCurrentIndex(kind->findData(int(Kind::PointOfOrder)));
        QTest::mouseClick(test::control<QPushButton>(r.window.get(), "AddButton"), Qt::LeftButton);
        who->setCurrentIndex(1);
        kind->setCurrentIndex(0);
        QTest::mouseClick(test::control<QPushButton>(r.window.get(), "AddButton"), Qt::LeftButton);
        who->setCurrentIndex(2);
        QTest::mouseClick(test::control<QPushButton>(r.window.get(), "AddButton"), Qt::LeftButton);
        QCOMPARE(r.rig.notifier.errors,
                 QStringList{"Zhao Liu has no unit address and cannot be added to the "
                             "speakers list."});
        auto *table = test::control<QTableView>(r.window.get(), "RequestTable");
        QCOMPARE(table->model()->index(0, ui::RequestModel::KindColumn).data().toString(),
                 QStringLiteral("point of order"));
        QCOMPARE(table->model()->index(0, ui::RequestModel::OrganizationColumn).data().toString(),
                 QStringLiteral("Treasury"));
        QCOMPARE(r.listed(), QStringLiteral("3 9"));
        // The chosen row goes.
        table->selectRow(0);
        QTest::mouseClick(test::control<QPushButton>(r.window.get(), "RemoveButton"),
                          Qt::LeftButton);
        QCOMPARE(r.listed(), QStringLiteral("9"));
    }

    // The projection shows the speaker with the time left, amber in the warning and red in
    // the last 10 s, and the next five names; +1 minute gives the speaker more.
    void projectionCountdown()
    {
        SpeakersRig r(false, "SpeechLimit=60\r\n");
        r.rig.units({1, 2, 3, 4, 5, 6, 7});
        for (int unit = 1; unit <= 7; ++unit)
            r.rig->speakerList().request(unit, Kind::Speak);
        r.showWindow();
        QVERIFY(!r.projection->isVisible());
        tick(test::control<QCheckBox>(r.window.get(), "ProjectBox"));
        QVERIFY(r.projection->projecting());
        QVERIFY(r.projection->speakersShown());
        QVERIFY(test::control<ui::SpeakerBoard>(r.projection.get(), "SpeakerBoard")->isVisible());
        QCOMPARE(r.board("BoardSpeaker"), QStringLiteral("现在没有人发言"));
        QTest::mouseClick(test::control<QPushButton>(r.window.get(), "NextButton"), Qt::LeftButton);
        QCOMPARE(r.board("BoardSpeaker"), QStringLiteral("1号"));
        QCOMPARE(r.board("BoardClock"), QStringLiteral("1:00"));
        QCOMPARE(r.board("BoardNext1"), QStringLiteral("1. 2号"));
        QCOMPARE(r.board("BoardNext5"), QStringLiteral("5. 6号"));
        const QColor normal = r.clockColour();
        r.rig.time.advance(47000);
        QCOMPARE(r.board("BoardClock"), QStringLiteral("0:13"));
        QCOMPARE(r.clockColour(), normal);
        r.rig.time.advance(1000);  // the last fifth of the limit: 12 s
        QCOMPARE(r.board("BoardClock"), QStringLiteral("0:12"));
        const QColor amber = r.clockColour();
        QVERIFY(amber != normal);
        r.rig.time.advance(2000);
        QCOMPARE(r.board("BoardClock"), QStringLiteral("0:10"));
        const QColor red = r.clockColour();
        QVERIFY(red != amber && red != normal);
        auto *extra = test::control<QPushButton>(r.window.get(), "ExtraButton");
        QVERIFY(extra->isEnabled());
        QTest::mouseClick(extra, Qt::LeftButton);
        QCOMPARE(r.board("BoardClock"), QStringLiteral("1:10"));
        QCOMPARE(r.clockColour(), normal);
        r.rig.time.advance(80000);
        QCOMPARE(r.board("BoardClock"), QStringLiteral("0:00"));
        QCOMPARE(r.clockColour(), red);
        // Hidden again, the vote's chart is what the window shows.
        tick(test::control<QCheckBox>(r.window.get(), "ProjectBox"));
        QVERIFY(!r.projection->speakersShown());
        QVERIFY(r.projection->projecting());
    }

    // With the list empty and the board not asked for, the page and the projection are as
    // they were: no board, and a click is a click.
    void emptyListShowsNothing()
    {
        SpeakersRig r;
        r.rig.units({3});
        QVERIFY(!r.projection->speakersShown());
        r.projection->showOrHide();
        QVERIFY(QTest::qWaitForWindowExposed(r.projection.get()));
        QVERIFY(!test::control<ui::SpeakerBoard>(r.projection.get(), "SpeakerBoard")->isVisible());
        r.button(3)->click();
        QCOMPARE(r.rig.take(), QByteArray::fromHex("B1030B01C2"));
        QVERIFY(r.rig->speakerList().empty());
        r.projection->showOrHide();
    }

    // The budgets in the rules dialog: ticked with a total, stored with the other rules; a
    // total of 0 is refused with a word and nothing stored.
    void budgetsInTheRulesDialog()
    {
        test::CoreRig rig;
        ui::RulesDialog dialog(rig->language(), rig->meetingRules(), rig->vote(), rig.notifier);
        dialog.showPage(ui::RulesDialog::SpeechPage);
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        const QString path = rig->sysIni().path();
        const QByteArray before = test::readFile(path);
        auto *participant = test::control<QCheckBox>(&dialog, "ParticipantBudgetBox");
        auto *edit = test::control<QSpinBox>(&dialog, "ParticipantBudgetEdit");
        auto *autoClose = test::control<QCheckBox>(&dialog, "AutoCloseBox");
        QVERIFY(!autoClose->isEnabled());
        QVERIFY(!edit->isEnabled());
        tick(participant);
        QVERIFY(edit->isEnabled());
        QVERIFY(autoClose->isEnabled());
        edit->selectAll();
        QTest::keyClicks(edit, QStringLiteral("0"));
        QTest::mouseClick(test::control<QPushButton>(&dialog, "OkButton"), Qt::LeftButton);
        QCOMPARE(rig.notifier.errors,
                 QStringList{QStringLiteral("发言时间限额不能为 0：不设限额时请取消勾选。")});
        QVERIFY(dialog.isVisible());
        QCOMPARE(test::readFile(path), before);
        edit->selectAll();
        QTest::keyClicks(edit, QStringLiteral("4:30"));
        tick(autoClose);
        QTest::mouseClick(test::control<QPushButton>(&dialog, "OkButton"), Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(test::readFile(path),
                 before + "\r\n[Rules]\r\nSpeechAutoClose=1\r\nParticipantBudget=270\r\n");
        QCOMPARE(rig->speechBudgets().budgets().participant, std::optional<int>(270));
        dialog.showPage(ui::RulesDialog::SpeechPage);
        QVERIFY(participant->isChecked());
        QCOMPARE(edit->value(), 270);
    }
};

TAVENRA_TEST(SpeakersWindowTest)
#include "tst_speakers_ui.moc"
