/*
 * Checks the participant page's grid against the database beneath it: titles, column widths, which
 * cells can be edited, and when an edit is stored. PageRig opens the database and builds the page
 * on it; showUnits then decides which addresses the grid lists. Edits go through the grid or its
 * model, while the stored rows are read separately with sqlite, which makes the moment of writing
 * visible.
 */
#include "support/controls.h"
#include "support/corerig.h"
#include "support/mtdb.h"
#include "support/registry.h"
#include "ui/participantpage.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

#include <memory>

using namespace tavenra;

namespace {

// Turns the flag into options within one expression, so PageRig can build its rig in the
// initialiser list.
test::CoreRig::Options inLanguage(bool english)
{
    test::CoreRig::Options options;
    options.english = english;
    return options;
}

// The participant page on the windowless console, its database the delivered one.
struct PageRig {
    explicit PageRig(bool english = false) : rig(inLanguage(english))
    {
        // Opened before the page is built on it.
        rig->participantDb().open();
        page = std::make_unique<ui::ParticipantPage>(rig->language(), rig->participantDb(),
                                                     rig.notifier);
        page->resize(1057, 600);
    }
    participants::ParticipantDb &db() { return rig->participantDb(); }
    QString sql(const QString &statements) { return test::sqlite(rig.dir.path(), statements); }

    // Declared before the page so that it outlives it.
    test::CoreRig rig;
    std::unique_ptr<ui::ParticipantPage> page;
};

}  // namespace

// One test covers how the grid presents the table, the other follows an edit from the cell to the
// stored row.
class ParticipantPageTest : public QObject {
    Q_OBJECT
private slots:
    void gridShowsTheTableWithItsTitlesAndLayout_data()
    {
        QTest::addColumn<bool>("english");
        QTest::addColumn<QStringList>("titles");
        QTest::newRow("Chinese") << false
                                 << QStringList{"话筒地址", "姓名", "身份", "单位", "职务", "备注"};
        QTest::newRow("English") << true << QStringList{"MICaddress",   "Name",  "Identity",
                                                        "Organization", "Title", "Remarks"};
    }
    void gridShowsTheTableWithItsTitlesAndLayout()
    {
        QFETCH(bool, english);
        QFETCH(QStringList, titles);
        PageRig r(english);
        QVERIFY(r.db().isOpen());
        // Two of the 256 addresses, so the row count below shows that the grid lists the units
        // asked for and not the whole table.
        r.db().showUnits({9, 4});
        QTableView *grid = test::control<QTableView>(r.page.get(), "DBGrid1");
        QVERIFY(grid);
        QCOMPARE(grid->objectName(), QStringLiteral("DBGrid1"));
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
        for (int c = 0; c < 6; ++c) {
            // Columns 0 and 2, the address and the identity, are read-only; the other four can be
            // edited.
            const bool editable = model->flags(model->index(0, c)) & Qt::ItemIsEditable;
            QCOMPARE(editable, c != 0 && c != 2);
        }
        // The model stays attached to the grid and merely loses its rows.
        r.db().closeGrid();
        QCOMPARE(model->rowCount(), 0);
    }

    // What the operator types is a value, never part of a statement, and it reaches the
    // table only when the grid leaves the row.
    void editedRowIsWrittenWhenTheGridLeavesIt()
    {
        PageRig r;
        r.db().showUnits({1, 2});
        QTableView *grid = test::control<QTableView>(r.page.get(), "DBGrid1");
        r.page->show();
        QVERIFY(QTest::qWaitForWindowExposed(r.page.get()));
        // The quote would end an SQL string and the rest would drop the table if the text were
        // pasted into a statement. It has to come back unchanged.
        const QString name = QStringLiteral("O'Brien'); DROP TABLE mt1; --");
        auto *model = grid->model();
        grid->setCurrentIndex(model->index(0, 1));
        grid->edit(model->index(0, 1));
        // The open cell editor is a child of the grid's viewport.
        auto *editor = grid->viewport()->findChild<QLineEdit *>();
        QVERIFY(editor);
        editor->setText(name);
        // Return hands the text to the model but does not store it.
        QTest::keyClick(editor, Qt::Key_Return);
        // Moves to another column of the same row, which must not count as leaving it.
        grid->setCurrentIndex(model->index(0, 3));
        QVERIFY(model->setData(model->index(0, 3), QStringLiteral("代表团")));
        // The address and the identity stay as the table has them.
        QVERIFY(!model->setData(model->index(0, 2), QStringLiteral("主席")));
        QCOMPARE(grid->model()->data(grid->model()->index(0, 1)).toString(), name);
        // Still on the row: nothing written yet.
        QCOMPARE(r.sql(QStringLiteral("select 姓名 || '|' || 单位 from mt1 where 话筒地址=1;")),
                 QStringLiteral("|"));

        grid->setFocus();
        // Moving from the first row to the second is what writes the edit. The grid needs the
        // focus for the key to move its current cell.
        QTest::keyClick(grid, Qt::Key_Down);
        // Name and organization arrive together, as changes to one row.
        QCOMPARE(r.sql(QStringLiteral("select 姓名 || '|' || 单位 from mt1 where 话筒地址=1;")),
                 name + QStringLiteral("|代表团"));
        // The table still exists with its 256 rows, and the next check shows that just one of them
        // has a name.
        QCOMPARE(r.sql(QStringLiteral("select count(*) from mt1;")), QStringLiteral("256"));
        QCOMPARE(r.sql(QStringLiteral("select count(*) from mt1 where 姓名<>'';")),
                 QStringLiteral("1"));
        QCOMPARE(grid->model()->data(grid->model()->index(0, 1)).toString(), name);
        QVERIFY(r.rig.notifier.errors.isEmpty());
    }
};

TAVENRA_TEST(ParticipantPageTest)
#include "tst_participantpage.moc"
