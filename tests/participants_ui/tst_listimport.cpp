/*
 * Checks importing and exporting participant lists as CSV through the real widgets on a console
 * that has its own folder and database. The first test class hands paths straight to the page's
 * importFile and exportFile, so no file dialog opens; the second reaches the same code through the
 * list menu and the modal dialogs, with simulated mouse and keys. Both build a fresh ListRig in
 * each test, so no rows or messages carry over. An import runs from the page to the preview and,
 * once confirmed, into table mt1 or mt2. Results are read from the widgets, the recorded notifier
 * messages, the database and the written file.
 */
#include "app/wiring.h"
#include "settings/gb18030.h"
#include "support/controls.h"
#include "support/corerig.h"
#include "support/files.h"
#include "support/mtdb.h"
#include "support/registry.h"
#include "ui/listimportdialog.h"
#include "ui/participantpage.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <memory>
#include <type_traits>

#include <sys/stat.h>

using namespace tavenra;

namespace {

// The participant page and the import preview on the windowless console, wired as the
// console wires them.
struct ListRig {
    // The database is opened before the page and the preview are built on it. The wiring comes
    // last because it needs both windows; it is what lets importFile on the page bring up the
    // preview.
    explicit ListRig(bool english = false) : rig(options(english))
    {
        rig->participantDb().open();
        page = std::make_unique<ui::ParticipantPage>(rig->language(), rig->participantDb(),
                                                     rig.notifier);
        preview = std::make_unique<ui::ListImportDialog>(rig->language(), rig->participantDb(),
                                                         rig.notifier);
        app::wireListImport(*page, *preview);
    }
    // Static because the constructor calls it while initialising rig, before the other members
    // exist.
    static test::CoreRig::Options options(bool english)
    {
        test::CoreRig::Options o;
        o.english = english;
        return o;
    }
    // Puts a list file into the rig's folder byte for byte, so that encodings, byte order marks
    // and line endings reach the import exactly as a test spells them.
    QString file(const char *name, const QByteArray &bytes)
    {
        const QString path = rig.file(QString::fromUtf8(name));
        QFile f(path);
        // A short write counts as a failure too. The run stops here, since a truncated list would
        // make later checks fail for a misleading reason.
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            qFatal("a list file could not be written");
        // f is closed as it goes out of scope here, which flushes its buffer before the caller
        // hands the path to the import.
        return path;
    }
    // Asks the database in the rig's folder, so a test sees what was stored and not what a grid is
    // holding. Rows come back joined by line breaks, and a statement without a result gives an
    // empty string.
    QString sql(const QString &statements) { return test::sqlite(rig.dir.path(), statements); }
    QStringList errorLines() const
    {
        // The texts in the order of the list, which lets a test compare the whole list at once or
        // pick its first and last entries.
        QStringList out;
        auto *errorList = test::control<QListWidget>(preview.get(), "ErrorList");
        for (int i = 0; i < errorList->count(); ++i)
            out << errorList->item(i)->text();
        return out;
    }

    // Declared first so that it is destroyed last: the page and the preview are built on its
    // language, database and notifier and must go before it.
    test::CoreRig rig;
    std::unique_ptr<ui::ParticipantPage> page;
    std::unique_ptr<ui::ListImportDialog> preview;
};

}  // namespace

// Participant lists in and out from the participant page: the list button, the preview
// with the rows and the errors by line, the import and the export.
class ListImportWindowTest : public QObject {
    Q_OBJECT
private slots:
    void listButton_data()
    {
        // The order of texts is fixed by the list that listButton() puts together: the button,
        // five menu actions, then the preview's title, its import button and its two table names.
        QTest::addColumn<bool>("english");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("Chinese") << false
                                 << QStringList{"名单导入/导出",
                                                "导入 CSV 名单…",
                                                "导出中文名单…",
                                                "导出英文名单…",
                                                "导出中文名单模板（全部 256 个地址）…",
                                                "导出英文名单模板（全部 256 个地址）…",
                                                "导入人员名单",
                                                "导入",
                                                "中文名单",
                                                "英文名单"};
        QTest::newRow("English") << true
                                 << QStringList{
                                        "Participant list",
                                        "Import a CSV list…",
                                        "Export the Chinese list…",
                                        "Export the English list…",
                                        "Export a Chinese list template (all 256 addresses)…",
                                        "Export an English list template (all 256 addresses)…",
                                        "Import a participant list",
                                        "Import",
                                        "Chinese list",
                                        "English list"};
    }
    void listButton()
    {
        QFETCH(bool, english);
        QFETCH(QStringList, texts);
        ListRig r(english);
        auto *listButton = test::control<QToolButton>(r.page.get(), "ListButton");
        auto *tableList = test::control<QComboBox>(r.preview.get(), "TableList");
        // test::control finds an action by its object name, so the check does not depend on where
        // the action stands in the menu.
        const auto action = [&r](const char *name) {
            return test::control<QAction>(r.page.get(), name)->text();
        };
        // The outer parentheses keep the commas inside the braces from being read as further
        // arguments of the macro.
        QCOMPARE((QStringList{listButton->text(), action("ImportAction"), action("ExportMt1Action"),
                              action("ExportMt2Action"), action("ExportMt1TemplateAction"),
                              action("ExportMt2TemplateAction"), r.preview->windowTitle(),
                              test::control<QPushButton>(r.preview.get(), "ImportButton")->text(),
                              tableList->itemText(0), tableList->itemText(1)}),
                 texts);
        // With InstantPopup one click opens the menu at once. ListFileDialogTest::choose() depends
        // on that.
        QCOMPARE(listButton->popupMode(), QToolButton::InstantPopup);
        // The grid stays where it was, under the button.
        r.page->resize(1057, 600);
        r.page->show();
        // The layout gives the widgets their final places when the window is shown, so positions
        // are compared only after this wait.
        QVERIFY(QTest::qWaitForWindowExposed(r.page.get()));
        QVERIFY(test::control<QTableView>(r.page.get(), "DBGrid1")->y() >
                listButton->geometry().bottom());
    }

    // A list with errors: every row shown, every error by its line, nothing importable.
    void previewShowsRowsAndErrors()
    {
        ListRig r;
        const QString path =
            r.file("list.csv", settings::toGb18030(QStringLiteral("话筒地址,姓名,职务,座位\r\n"
                                                                  "1,张三,局长,A1\r\n"
                                                                  "300,李四,,A2\r\n"
                                                                  "1,王五,,A3\r\n"
                                                                  "4,,,A4\r\n")));
        r.page->importFile(path);
        ui::ListImportDialog &p = *r.preview;
        QVERIFY(p.isVisible());
        auto *fileLabel = test::control<QLabel>(&p, "FileLabel");
        auto *rowsGrid = test::control<QTableWidget>(&p, "RowsGrid");
        // The label names the encoding found in the bytes and lists the columns that will be left
        // out, so an unknown header is reported but is not an error.
        QVERIFY(fileLabel->text().contains(QStringLiteral("编码：GBK")));
        QVERIFY(fileLabel->text().contains(QStringLiteral("不导入的列：座位")));
        // Rows with errors are shown as well, so the count is that of the data rows.
        QCOMPARE(rowsGrid->rowCount(), 4);
        QCOMPARE(rowsGrid->item(0, 2)->text(), QStringLiteral("张三"));
        QCOMPARE(rowsGrid->item(2, 0)->text(), QStringLiteral("4"));
        QVERIFY(rowsGrid->isColumnHidden(3));   // 身份: not in the file
        QVERIFY(!rowsGrid->isColumnHidden(5));  // 职务
        QCOMPARE(r.errorLines(),
                 (QStringList{"第 3 行：地址“300”不在 0 到 255 之间。",
                              "第 4 行：地址 1 重复，第 2 行已经给出。", "第 5 行：缺少姓名。"}));
        // isVisibleTo asks whether the list itself is hidden inside the preview, whatever the
        // state of the window around it.
        QVERIFY(test::control<QListWidget>(&p, "ErrorList")->isVisibleTo(&p));
        // A single error blocks the whole list; the good row for 张三 is not imported on its own.
        QVERIFY(!test::control<QPushButton>(&p, "ImportButton")->isEnabled());
        QCOMPARE(test::control<QLabel>(&p, "SummaryLabel")->text(),
                 QStringLiteral("共 4 行，3 个错误：不能导入。"));
        // The cell at fault is coloured: grid row 1 is the line with address 300, and column 1 is
        // its address.
        QCOMPARE(rowsGrid->item(1, 1)->background().color(), QColor(0xFD, 0xE2, 0xE0));
        // Nothing was written.
        QCOMPARE(r.sql(QStringLiteral("select count(*) from mt1 where 姓名<>'';")),
                 QStringLiteral("0"));
    }

    // The English summary counts in the right number.
    void englishSummary_data()
    {
        // Rows and errors are counted separately, so each noun needs its own singular. In the last
        // case 300 is out of range and address 2 has no name, which makes two errors in two rows.
        QTest::addColumn<QByteArray>("rows");
        QTest::addColumn<QString>("summary");
        QTest::newRow("one participant")
            << QByteArray("2,Ann Lee\r\n")
            << QStringLiteral("1 participant. The rows of other addresses stay as they are.");
        QTest::newRow("one row, one error")
            << QByteArray("300,Ann Lee\r\n") << QStringLiteral("1 row, 1 error: cannot import.");
        QTest::newRow("two rows, two errors") << QByteArray("300,Ann Lee\r\n2,\r\n")
                                              << QStringLiteral("2 rows, 2 errors: cannot import.");
    }
    void englishSummary()
    {
        QFETCH(QByteArray, rows);
        QFETCH(QString, summary);
        ListRig r(true);
        // The header is added here, so the data holds nothing but the rows that are counted.
        r.page->importFile(r.file("list.csv", "MICaddress,Name\r\n" + rows));
        QCOMPARE(test::control<QLabel>(r.preview.get(), "SummaryLabel")->text(), summary);
    }

    // A good list: English headers propose mt2; the import writes it and says so.
    void importFromThePreview()
    {
        ListRig r(true);
        r.rig.units({1, 2});
        // The page shows the rows of online units. Addresses 1 and 2 are therefore in the grid,
        // while address 3 of the list below is not.
        r.rig->participantDb().showUnits({1, 2});
        // Address 3 is offline and has an empty title. Neither keeps it from being imported, as an
        // offline unit may have a name and only a missing name is an error here.
        const QString path =
            r.file("guests.csv", QByteArray("\xEF\xBB\xBF"
                                            "MICaddress,Name,Organization,Title\r\n"
                                            "2,Ann Lee,Ministry of Foreign Affairs,Minister\r\n"
                                            "3,Bob Stone,WHO,\r\n"));
        r.page->importFile(path);
        ui::ListImportDialog &p = *r.preview;
        // The table is proposed from the language of the headers in the file; MICaddress and Name
        // are the column names of mt2.
        QCOMPARE(p.chosenTable(), QStringLiteral("mt2"));
        QVERIFY(test::control<QLabel>(&p, "FileLabel")
                    ->text()
                    .contains(QStringLiteral("Encoding: UTF-8 (BOM)")));
        // Without errors the error list is hidden, not merely empty.
        QVERIFY(!test::control<QListWidget>(&p, "ErrorList")->isVisibleTo(&p));
        auto *importButton = test::control<QPushButton>(&p, "ImportButton");
        auto *rowsGrid = test::control<QTableWidget>(&p, "RowsGrid");
        QVERIFY(importButton->isEnabled());
        QCOMPARE(test::control<QLabel>(&p, "SummaryLabel")->text(),
                 QStringLiteral("2 participants. The rows of other addresses stay as they are."));
        // Long values are shown whole.
        QAbstractItemView *grid = rowsGrid;
        // The call goes through the base class because QTableView redeclares sizeHintForColumn as
        // protected. Column 4 holds the organization, the longest text in this list.
        QVERIFY(rowsGrid->columnWidth(4) >= grid->sizeHintForColumn(4));
        // Nothing is written before Import.
        QCOMPARE(r.sql(QStringLiteral("select count(*) from mt2 where Name<>'';")),
                 QStringLiteral("0"));
        // A real click, so the button's connection is tested along with the import. It also closes
        // the preview.
        QTest::mouseClick(importButton, Qt::LeftButton);
        QVERIFY(!p.isVisible());
        QCOMPARE(r.rig.notifier.infos,
                 QStringList{QStringLiteral("2 participants imported into the English list.")});
        // The sorting gives the comparison a fixed order. Address 3 is stored although its unit is
        // not in the grid.
        QCOMPARE(r.sql(QStringLiteral("select MICaddress||'|'||Name||'|'||Organization from mt2 "
                                      "where Name<>'' order by MICaddress;")),
                 QStringLiteral("2|Ann Lee|Ministry of Foreign Affairs\n3|Bob Stone|WHO"));
        // The grid shows the new name of the online unit.
        QCOMPARE(test::control<QTableView>(r.page.get(), "DBGrid1")
                     ->model()
                     ->index(1, 1)
                     .data()
                     .toString(),
                 QStringLiteral("Ann Lee"));
        QVERIFY(r.rig.notifier.errors.isEmpty());
    }

    // The operator may send a list to the other table.
    void chosenTableWins()
    {
        // The console is Chinese but the headers are English, so the file would propose mt2. Index
        // 0 is the Chinese list, mt1, and must win. The file also ends its lines with a bare line
        // feed.
        ListRig r;
        r.page->importFile(r.file("l.csv", QByteArray("MICaddress,Name\n5,Chen\n")));
        test::control<QComboBox>(r.preview.get(), "TableList")->setCurrentIndex(0);
        r.preview->importList();
        QCOMPARE(r.sql(QStringLiteral("select 姓名 from mt1 where 话筒地址=5;")),
                 QStringLiteral("Chen"));
    }

    // The export says plainly how many rows went out, in the operator's words for the list.
    void exportFromThePage_data()
    {
        // Address 7 of mt1 is the one row with a name, and eight other units may be online: 8 + 1
        // gives the 9 rows of the first two cases, 8 of them nameless. With nobody online only the
        // named row is left. mt2 has no names, so it yields either a bare header or, as a
        // template, its 256 addresses.
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("table");
        QTest::addColumn<bool>("asTemplate");
        QTest::addColumn<bool>("online");
        QTest::addColumn<QString>("says");  // %1: the file
        QTest::newRow("Chinese, the page's rows")
            << false << "mt1" << false << true
            << QStringLiteral("已把中文名单的 9 行写入 %1。其中 8 行还没有姓名：填好后即可导入。");
        QTest::newRow("English, the page's rows")
            << true << "mt1" << false << true
            << QStringLiteral("9 rows of the Chinese list written to %1. 8 of them are without a "
                              "name yet: fill the names in, then import the file.");
        QTest::newRow("English, all named") << true << "mt1" << false << false
                                            << QStringLiteral("1 row of the Chinese list written "
                                                              "to %1.");
        QTest::newRow("Chinese, nothing to write")
            << false << "mt2" << false << false
            << QStringLiteral("英文名单中没有人员，也没有在线单元：只把表头写入了 %1。要得到一份可"
                              "填写的名单，请用“导出英文名单模板（全部 256 个地址）…”。");
        QTest::newRow("English, nothing to write")
            << true << "mt2" << false << false
            << QStringLiteral("The English list has no participants and no unit is online: only "
                              "the header was written to %1. For a list to fill in, use \"Export "
                              "an English list template (all 256 addresses)…\".");
        QTest::newRow("Chinese, the template")
            << false << "mt2" << true << false
            << QStringLiteral(
                   "已把英文名单的 256 行写入 %1。其中 256 行还没有姓名：填好后即可导入。");
    }
    void exportFromThePage()
    {
        QFETCH(bool, english);
        QFETCH(QString, table);
        QFETCH(bool, asTemplate);
        QFETCH(bool, online);
        QFETCH(QString, says);
        ListRig r(english);
        // The update prints nothing, so the empty string also shows that sqlite reported no error
        // in its output.
        QCOMPARE(r.sql(QStringLiteral("update mt1 set 姓名='张三' where 话筒地址=7;")), QString());
        if (online) {
            // Eight units online, their names still empty: the page shows eight rows.
            r.rig.units({1, 2, 3, 4, 5, 6, 8, 9});
            // The addresses are taken from the panel's state and not repeated from the list above,
            // so the grid follows the units as the console sees them.
            r.rig->participantDb().showUnits(
                participants::onlineAddresses(r.rig->micPanel().state().MicOLList));
            // Address 7 is named but offline and so not in the grid. The export still includes it,
            // which is why it reports one row more than the page shows.
            QCOMPARE(test::control<QTableView>(r.page.get(), "DBGrid1")->model()->rowCount(), 8);
        }
        const QString path = r.rig.file(QStringLiteral("out.csv"));
        // Listed writes the rows that are online or have a name; Template writes the 256 addresses
        // whether or not they are in use.
        r.page->exportFile(table, path,
                           asTemplate ? ui::ParticipantPage::ExportRows::Template
                                      : ui::ParticipantPage::ExportRows::Listed);
        // Comparing the whole list of messages also proves that just one was sent. The path is
        // filled in here because it lies in the rig's own folder.
        QCOMPARE(r.rig.notifier.infos, QStringList{says.arg(path)});
        QVERIFY(r.rig.notifier.errors.isEmpty());
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // The exact bytes matter: a UTF-8 byte order mark, the header, CRLF line endings, and a
        // comma for each empty field so that a row keeps its six columns.
        if (table == QLatin1String("mt1") && !online)
            QCOMPARE(bytes, QByteArray("\xEF\xBB\xBF") +
                                QStringLiteral("话筒地址,姓名,身份,单位,职务,备注\r\n"
                                               "7,张三,,,,\r\n")
                                    .toUtf8());
        // The named offline row stands in address order between its online neighbours and is not
        // added at the end.
        if (table == QLatin1String("mt1") && online)
            QVERIFY(
                bytes.contains(QStringLiteral("\r\n6,,,,,\r\n7,张三,,,,\r\n8,,,,,\r\n").toUtf8()));
    }

    // What cannot be a list is refused before any preview, with the reason and the file.
    void filesThatAreNoList_data()
    {
        // kind is a keyword for a file the test prepares, or else a path that is used as it
        // stands, as with /dev/zero.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("says");
        QTest::newRow("missing") << "missing" << QStringLiteral("无法读取文件");
        QTest::newRow("an Access database")
            << "access" << QStringLiteral("是 Access 数据库，不是 CSV 文件");
        QTest::newRow("over 1 MiB") << "large" << QStringLiteral("大于 1 MiB，不能作为名单导入");
        QTest::newRow("a pipe") << "fifo" << QStringLiteral("不是普通文件");
        QTest::newRow("a device") << "/dev/zero" << QStringLiteral("不是普通文件");
    }
    void filesThatAreNoList()
    {
        QFETCH(QString, kind);
        QFETCH(QString, says);
        ListRig r;
        // For "missing" this path is kept and nothing is created there.
        QString path = r.rig.file(QStringLiteral("list.csv"));
        if (kind == QLatin1String("access")) {
            // The length is given because the bytes contain zeros, at which the constructor
            // without a length would stop: 4 + 15 + 5 = 24.
            r.file("list.csv",
                   QByteArray("\x00\x01\x00\x00Standard Jet DB\x00\x01\x00\x00\x00", 24));
        } else if (kind == QLatin1String("large")) {
            // A valid short list padded with line feeds to MaxListBytes + 1 bytes. It is one byte
            // over the limit, so its size is the only ground for refusing it.
            QByteArray list("话筒地址,姓名\n1,甲\n");
            r.file("list.csv",
                   list + QByteArray(participants::MaxListBytes + 1 - list.size(), '\n'));
        } else if (kind == QLatin1String("fifo")) {
            // Opening a pipe for reading normally blocks until something opens it for writing, and
            // nothing does here. The import has to look at the kind of file first, or this test
            // would hang.
            QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
        } else if (kind != QLatin1String("missing")) {
            path = kind;
        }
        // The time is logged for information; no limit is checked.
        QElapsedTimer clock;
        clock.start();
        r.page->importFile(path);
        qInfo("refused in %lld ms", clock.elapsed());
        // One message and no more, which must give both the reason and the path.
        QCOMPARE(r.rig.notifier.errors.size(), 1);
        QVERIFY2(r.rig.notifier.errors.at(0).contains(says), qPrintable(r.rig.notifier.errors[0]));
        QVERIFY(r.rig.notifier.errors.at(0).contains(path));
        QVERIFY(!r.preview->isVisible());
    }

    // A file of many rows: the preview lists the rows a list can hold and the errors by line,
    // and says how many there are in all.
    void previewOfALongFile()
    {
        // The addresses run from 0 to 299 and then start again. The first 256 rows are good, the
        // next 44 are out of range, and from n = 300 on a row either repeats an address or is out
        // of range again.
        ListRig r(true);
        QByteArray csv("MICaddress,Name\n");
        for (int n = 0; n < 20000; ++n)
            csv += QByteArray::number(n % 300) + ",P\n";
        r.page->importFile(r.file("long.csv", csv));
        ui::ListImportDialog &p = *r.preview;
        QVERIFY(p.isVisible());
        auto *rowsGrid = test::control<QTableWidget>(&p, "RowsGrid");
        QCOMPARE(rowsGrid->rowCount(), participants::MaxListRows);
        QCOMPARE(rowsGrid->item(255, 0)->text(), QStringLiteral("257"));
        // The extra entry is the closing line that counts the errors not listed: 19745 - 19245
        // leaves 500 listed one by one.
        QCOMPARE(test::control<QListWidget>(&p, "ErrorList")->count(),
                 participants::MaxListErrors + 1);
        QCOMPARE(r.errorLines().first(), QStringLiteral("Line 258: The address \"256\" is outside "
                                                        "0..255."));
        QCOMPARE(r.errorLines().last(), QStringLiteral("… and 19245 more errors."));
        QCOMPARE(test::control<QLabel>(&p, "SummaryLabel")->text(),
                 QStringLiteral("20000 rows, 19745 errors: cannot import. "
                                "The first 256 rows are shown."));
        QVERIFY(!test::control<QPushButton>(&p, "ImportButton")->isEnabled());
    }
};

// The list's file dialogs as the operator uses them: with the mouse and the keyboard.
class ListFileDialogTest : public QObject {
    Q_OBJECT
private:
    template <typename T>
    static T *active()
    {
        // Qt keeps popups and modal windows apart, so a menu has to be looked up differently from
        // a dialog. The cast gives null when a window of another type is in front, and waitFor()
        // then keeps waiting.
        if constexpr (std::is_same_v<T, QMenu>)
            return qobject_cast<QMenu *>(QApplication::activePopupWidget());
        else
            return qobject_cast<T *>(QApplication::activeModalWidget());
    }
    template <typename T>
    static T *waitFor(int ms = 5000)
    {
        // Waiting runs the event loop, so the window can open meanwhile. The result is null if
        // none of this type appears within ms.
        if (!QTest::qWaitFor([] { return active<T>() != nullptr; }, ms))
            return nullptr;
        T *window = active<T>();
        // An existing window may not be active yet, and keys and clicks sent too early could get
        // lost.
        return QTest::qWaitForWindowActive(window) ? window : nullptr;
    }

    // Opens the list menu and chooses action; then, from the loop the menu or the dialog
    // runs, atDialog handles the file dialog that action opens.
    void choose(ListRig &r, QAction *action, std::function<void(QFileDialog *)> atDialog)
    {
        // Queued before the click below, because that click does not return while the menu is
        // open. The timer fires inside the menu's own event loop.
        QTimer::singleShot(0, this, [this, action, atDialog] {
            QMenu *menu = waitFor<QMenu>();
            // Without a menu or a dialog atDialog never runs. Callers notice it by the values that
            // atDialog should have set.
            if (!menu)
                return;
            // The same trick one level deeper: choosing the action opens a modal dialog and
            // blocks, so the handler must be waiting already.
            QTimer::singleShot(0, this, [atDialog] {
                QFileDialog *dialog = waitFor<QFileDialog>();
                if (dialog)
                    atDialog(dialog);
            });
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
        });
        // Returns after the menu and the dialog are done, so callers can check the outcome
        // straight away.
        QTest::mouseClick(test::control<QToolButton>(r.page.get(), "ListButton"), Qt::LeftButton);
    }

    // Double-clicks a file or folder where the dialog lists it, once it does.
    static bool doubleClick(QFileDialog *dialog, const QString &path)
    {
        // The dialog's own model turns a path into an index, and comparing models below leaves out
        // views that show something else.
        auto *files = dialog->findChild<QFileSystemModel *>();
        QAbstractItemView *view = nullptr;
        // The list of files as the dialog shows it: in detail or in list view.
        for (const char *name : {"treeView", "listView"}) {
            auto *candidate = dialog->findChild<QAbstractItemView *>(QLatin1String(name));
            if (candidate && candidate->isVisible() && candidate->model() == files)
                view = candidate;
        }
        QRect place;
        // The model reads folders in the background, so a file has no place in the view at first.
        // The wait ends when it has a rectangle that can be clicked.
        if (!view || !QTest::qWaitFor([&] {
                place = view->visualRect(files->index(path));
                return place.isValid() && !place.isEmpty();
            }))
            return false;
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, place.center());
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, place.center());
        return true;
    }

    // The operator's home folder, for the length of a test: where the first dialog opens.
    struct Home {
        // The old value is saved while the members are initialised, before the variable is
        // overwritten.
        explicit Home(const QString &path) : saved(qgetenv("HOME"))
        {
            qputenv("HOME", QFile::encodeName(path));
        }
        ~Home() { qputenv("HOME", saved); }
        QByteArray saved;
    };

    // Types a name into the dialog and presses Enter (a folder's name goes into the folder);
    // a question the dialog asks is answered with answer and its text kept.
    void enter(QFileDialog *dialog, const QString &name, QMessageBox::StandardButton answer,
               QStringList *questions)
    {
        auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        QVERIFY(edit);
        // Selects the proposed name, so that typing replaces it instead of adding to it.
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, name);
        // Must be queued before Enter is pressed, since a question runs its own event loop inside
        // that key press. If no question comes within 1.5 seconds, nothing is added to questions.
        QTimer::singleShot(0, this, [answer, questions] {
            QMessageBox *box = waitFor<QMessageBox>(1500);
            if (!box)
                return;
            *questions << box->text();
            QTest::mouseClick(box->button(answer), Qt::LeftButton);
        });
        QTest::keyClick(edit, Qt::Key_Return);
    }

private slots:
    void init()
    {
        // Whatever a failed test leaves open is closed, so the next one runs.
        watchdog_ = std::make_unique<QTimer>();
        // A modal window left open would block the test function for good. The timer repeats, so a
        // question on top of a dialog is closed in one round and the dialog in a later one.
        connect(watchdog_.get(), &QTimer::timeout, this, [] {
            if (QWidget *w = QApplication::activeModalWidget())
                w->close();
            if (QWidget *w = QApplication::activePopupWidget())
                w->close();
        });
        // 20 seconds, well above the 5 seconds a single wait takes, so that a slow step is not cut
        // off.
        watchdog_->start(20000);
    }
    void cleanup() { watchdog_.reset(); }

    // A name typed without its suffix is the file the export writes: the dialog asks before
    // it replaces that file, and a No leaves it as it was.
    void exportAsksBeforeReplacingTheFileItWrites()
    {
        ListRig r;
        QTemporaryDir folder;
        const Home home(folder.path());
        const QString existing = folder.filePath(QStringLiteral("names.csv"));
        test::writeFile(existing, "kept");
        r.page->resize(900, 500);
        r.page->show();
        QVERIFY(QTest::qWaitForWindowActive(r.page.get()));

        QStringList questions;
        choose(r, test::control<QAction>(r.page.get(), "ExportMt1Action"),
               [&](QFileDialog *dialog) {
                   // The dialog may be deleted once it is accepted; the guarded pointer then turns
                   // null and can still be tested.
                   QPointer<QFileDialog> open(dialog);
                   // A failed check in here only leaves the lambda. The test function goes on to
                   // its own checks after choose().
                   QCOMPARE(dialog->directory().absolutePath(), QDir(folder.path()).absolutePath());
                   enter(dialog, QStringLiteral("names"), QMessageBox::No, &questions);
                   if (!open || !open->isVisible())
                       return;  // taken without a question
                   // After No the dialog is still open and the file untouched, so the same name
                   // can be entered again and answered with Yes.
                   QCOMPARE(test::readFile(existing), QByteArray("kept"));
                   enter(dialog, QStringLiteral("names"), QMessageBox::Yes, &questions);
               });
        // One question for the No and one for the Yes. The count is also wrong if the dialog never
        // opened or replaced the file without asking.
        QCOMPARE(questions.size(), 2);
        QVERIFY2(questions.at(0).contains(QStringLiteral("names.csv")),
                 qPrintable(questions.at(0)));
        QVERIFY(test::readFile(existing).startsWith("\xEF\xBB\xBF话筒地址,姓名"));
        QCOMPARE(r.rig.notifier.infos.size(), 1);
        QVERIFY2(r.rig.notifier.infos.at(0).contains(existing),
                 qPrintable(r.rig.notifier.infos[0]));
        // The name as typed, without its suffix, must not turn up as a second file.
        QVERIFY(!QFile::exists(folder.filePath(QStringLiteral("names"))));
    }

    // Every file dialog opens in the folder of the last file chosen in this run.
    void dialogsOpenInTheLastFolderUsed()
    {
        ListRig r;
        QTemporaryDir home;
        const Home atHome(home.path());
        // The list is in a folder of its own, in the home folder.
        const QDir folder(home.filePath(QStringLiteral("lists")));
        // Creates the folder itself, as a QDir is just a path until then.
        QVERIFY(folder.mkpath(QStringLiteral(".")));
        test::writeFile(folder.filePath(QStringLiteral("guests.csv")), "MICaddress,Name\n3,Kim\n");
        r.page->resize(900, 500);
        r.page->show();
        QVERIFY(QTest::qWaitForWindowActive(r.page.get()));

        QStringList questions;
        QString opened;
        choose(r, test::control<QAction>(r.page.get(), "ImportAction"), [&](QFileDialog *dialog) {
            opened = dialog->directory().absolutePath();
            // Double-clicking the folder enters it without closing the dialog. The file can be
            // clicked only after the directory has changed, hence the wait in between.
            QVERIFY(doubleClick(dialog, folder.absolutePath()));
            QTRY_COMPARE(dialog->directory().absolutePath(), folder.absolutePath());
            QVERIFY(doubleClick(dialog, folder.filePath(QStringLiteral("guests.csv"))));
        });
        // No file had been chosen on this page yet, so the dialog started in the home folder.
        QCOMPARE(opened, QDir(home.path()).absolutePath());
        QVERIFY(r.preview->isVisible());
        QCOMPARE(test::control<QTableWidget>(r.preview.get(), "RowsGrid")->rowCount(), 1);
        // Cancelling the preview does not undo the choice of the file: its folder is still the one
        // the next dialog opens in.
        QTest::mouseClick(test::control<QPushButton>(r.preview.get(), "CancelButton"),
                          Qt::LeftButton);
        QVERIFY(!r.preview->isVisible());
        r.page->activateWindow();  // the operator clicks back into the page
        QVERIFY(QTest::qWaitForWindowActive(r.page.get()));

        choose(r, test::control<QAction>(r.page.get(), "ExportMt2TemplateAction"),
               [&](QFileDialog *dialog) {
                   // Recorded here and compared after choose(), where a dialog that never opened
                   // shows up as the old value.
                   opened = dialog->directory().absolutePath();
                   QCOMPARE(dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->text(),
                            QStringLiteral("英文名单模板.csv"));
                   // Escape cancels the export, so no message about written rows may follow.
                   QTest::keyClick(dialog, Qt::Key_Escape);
               });
        QCOMPARE(opened, folder.absolutePath());
        QVERIFY(questions.isEmpty());
        QVERIFY(r.rig.notifier.infos.isEmpty());
    }

private:
    // Made anew for each test function, so its 20 seconds start with that test.
    std::unique_ptr<QTimer> watchdog_;
};

// The moc file is included after both classes because its code needs their full definitions, which
// are in this source file and not in a header.
TAVENRA_TEST(ListImportWindowTest)
TAVENRA_TEST(ListFileDialogTest)
#include "tst_listimport.moc"
