#include "settings/gb18030.h"
#include "support/corerig.h"
#include "support/mtdb.h"
#include "support/registry.h"
#include "ui/participantpage.h"
#include "ui/tfrmlistimport.h"

#include <QAction>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include <memory>

#include <sys/stat.h>

using namespace tavenra;

namespace {

// The participant page and the import preview on the windowless console, wired as the
// console wires them.
struct ListRig {
    explicit ListRig(bool english = false) : rig(options(english))
    {
        rig->participantDb().open();
        page = std::make_unique<ui::ParticipantPage>(rig->language(), rig->participantDb(),
                                                     rig.notifier);
        preview = std::make_unique<ui::TfrmListImport>(rig->language(), rig->participantDb(),
                                                       rig.notifier);
        page->setImportWindow(preview.get());
    }
    static test::CoreRig::Options options(bool english)
    {
        test::CoreRig::Options o;
        o.english = english;
        return o;
    }
    QString file(const char *name, const QByteArray &bytes)
    {
        const QString path = rig.file(QString::fromUtf8(name));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            qFatal("a list file could not be written");
        return path;
    }
    QString sql(const QString &statements) { return test::sqlite(rig.dir.path(), statements); }
    QStringList errorLines() const
    {
        QStringList out;
        for (int i = 0; i < preview->ErrorList->count(); ++i)
            out << preview->ErrorList->item(i)->text();
        return out;
    }

    test::CoreRig rig;
    std::unique_ptr<ui::ParticipantPage> page;
    std::unique_ptr<ui::TfrmListImport> preview;
};

}  // namespace

// Participant lists in and out from the participant page: the list button, the preview
// with the rows and the errors by line, the import and the export.
class ListImportWindowTest : public QObject {
    Q_OBJECT
private slots:
    void listButton_data()
    {
        QTest::addColumn<bool>("english");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("Chinese") << false
                                 << QStringList{"名单导入/导出",        "导入 CSV 名单…",
                                                "导出中文名单（mt1）…", "导出英文名单（mt2）…",
                                                "导入人员名单",         "导入"};
        QTest::newRow("English") << true
                                 << QStringList{"Participant list",
                                                "Import a CSV list…",
                                                "Export the Chinese list (mt1)…",
                                                "Export the English list (mt2)…",
                                                "Import a participant list",
                                                "Import"};
    }
    void listButton()
    {
        QFETCH(bool, english);
        QFETCH(QStringList, texts);
        ListRig r(english);
        QCOMPARE((QStringList{r.page->ListButton->text(), r.page->ImportAction->text(),
                              r.page->ExportMt1Action->text(), r.page->ExportMt2Action->text(),
                              r.preview->windowTitle(), r.preview->ImportButton->text()}),
                 texts);
        QCOMPARE(r.page->ListButton->popupMode(), QToolButton::InstantPopup);
        // The grid stays where it was, under the button.
        r.page->resize(1057, 600);
        r.page->show();
        QVERIFY(QTest::qWaitForWindowExposed(r.page.get()));
        QVERIFY(r.page->DBGrid1->y() > r.page->ListButton->geometry().bottom());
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
        ui::TfrmListImport &p = *r.preview;
        QVERIFY(p.isVisible());
        QVERIFY(p.FileLabel->text().contains(QStringLiteral("编码：GBK")));
        QVERIFY(p.FileLabel->text().contains(QStringLiteral("不导入的列：座位")));
        QCOMPARE(p.RowsGrid->rowCount(), 4);
        QCOMPARE(p.RowsGrid->item(0, 2)->text(), QStringLiteral("张三"));
        QCOMPARE(p.RowsGrid->item(2, 0)->text(), QStringLiteral("4"));
        QVERIFY(p.RowsGrid->isColumnHidden(3));   // 身份: not in the file
        QVERIFY(!p.RowsGrid->isColumnHidden(5));  // 职务
        QCOMPARE(r.errorLines(),
                 (QStringList{"第 3 行：地址“300”不在 0 到 255 之间。",
                              "第 4 行：地址 1 重复，第 2 行已经给出。", "第 5 行：缺少姓名。"}));
        QVERIFY(p.ErrorList->isVisibleTo(&p));
        QVERIFY(!p.ImportButton->isEnabled());
        QCOMPARE(p.SummaryLabel->text(), QStringLiteral("共 4 行，3 个错误：不能导入。"));
        QCOMPARE(p.RowsGrid->item(1, 1)->background().color(), QColor(0xFD, 0xE2, 0xE0));
        // Nothing was written.
        QCOMPARE(r.sql(QStringLiteral("select count(*) from mt1 where 姓名<>'';")),
                 QStringLiteral("0"));
    }

    // The English summary counts in the right number.
    void englishSummary_data()
    {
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
        r.page->importFile(r.file("list.csv", "MICaddress,Name\r\n" + rows));
        QCOMPARE(r.preview->SummaryLabel->text(), summary);
    }

    // A good list: English headers propose mt2; the import writes it and says so.
    void importFromThePreview()
    {
        ListRig r(true);
        r.rig.units({1, 2});
        r.rig->participantDb().showUnits({1, 2});
        const QString path =
            r.file("guests.csv", QByteArray("\xEF\xBB\xBF"
                                            "MICaddress,Name,Organization,Title\r\n"
                                            "2,Ann Lee,Ministry of Foreign Affairs,Minister\r\n"
                                            "3,Bob Stone,WHO,\r\n"));
        r.page->importFile(path);
        ui::TfrmListImport &p = *r.preview;
        QCOMPARE(p.chosenTable(), QStringLiteral("mt2"));
        QVERIFY(p.FileLabel->text().contains(QStringLiteral("Encoding: UTF-8 (BOM)")));
        QVERIFY(!p.ErrorList->isVisibleTo(&p));
        QVERIFY(p.ImportButton->isEnabled());
        QCOMPARE(p.SummaryLabel->text(),
                 QStringLiteral("2 participants. The rows of other addresses stay as they are."));
        // Long values are shown whole.
        QAbstractItemView *grid = p.RowsGrid;
        QVERIFY(p.RowsGrid->columnWidth(4) >= grid->sizeHintForColumn(4));
        // Nothing is written before Import.
        QCOMPARE(r.sql(QStringLiteral("select count(*) from mt2 where Name<>'';")),
                 QStringLiteral("0"));
        QTest::mouseClick(p.ImportButton, Qt::LeftButton);
        QVERIFY(!p.isVisible());
        QCOMPARE(r.rig.notifier.infos,
                 QStringList{QStringLiteral("2 participants imported into mt2.")});
        QCOMPARE(r.sql(QStringLiteral("select MICaddress||'|'||Name||'|'||Organization from mt2 "
                                      "where Name<>'' order by MICaddress;")),
                 QStringLiteral("2|Ann Lee|Ministry of Foreign Affairs\n3|Bob Stone|WHO"));
        // The grid shows the new name of the online unit.
        QCOMPARE(r.page->DBGrid1->model()->index(1, 1).data().toString(),
                 QStringLiteral("Ann Lee"));
        QVERIFY(r.rig.notifier.errors.isEmpty());
    }

    // The operator may send a list to the other table.
    void chosenTableWins()
    {
        ListRig r;
        r.page->importFile(r.file("l.csv", QByteArray("MICaddress,Name\n5,Chen\n")));
        r.preview->TableList->setCurrentIndex(0);
        r.preview->ImportButtonClick();
        QCOMPARE(r.sql(QStringLiteral("select 姓名 from mt1 where 话筒地址=5;")),
                 QStringLiteral("Chen"));
    }

    void exportFromThePage()
    {
        ListRig r;
        QCOMPARE(r.sql(QStringLiteral("update mt1 set 姓名='张三' where 话筒地址=7;")), QString());
        const QString path = r.rig.file(QStringLiteral("out.csv"));
        r.page->exportFile(QStringLiteral("mt1"), path);
        QCOMPARE(r.rig.notifier.infos,
                 QStringList{QStringLiteral("已把 mt1 中的 1 人导出到 %1。").arg(path)});
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(),
                 QByteArray("\xEF\xBB\xBF") + QStringLiteral("话筒地址,姓名,身份,单位,职务,备注\r\n"
                                                             "7,张三,,,,\r\n")
                                                  .toUtf8());
    }

    // What cannot be a list is refused before any preview, with the reason and the file.
    void filesThatAreNoList_data()
    {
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
        QString path = r.rig.file(QStringLiteral("list.csv"));
        if (kind == QLatin1String("access")) {
            r.file("list.csv",
                   QByteArray("\x00\x01\x00\x00Standard Jet DB\x00\x01\x00\x00\x00", 24));
        } else if (kind == QLatin1String("large")) {
            QByteArray list("话筒地址,姓名\n1,甲\n");
            r.file("list.csv",
                   list + QByteArray(participants::MaxListBytes + 1 - list.size(), '\n'));
        } else if (kind == QLatin1String("fifo")) {
            QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
        } else if (kind != QLatin1String("missing")) {
            path = kind;
        }
        QElapsedTimer clock;
        clock.start();
        r.page->importFile(path);
        qInfo("refused in %lld ms", clock.elapsed());
        QCOMPARE(r.rig.notifier.errors.size(), 1);
        QVERIFY2(r.rig.notifier.errors.at(0).contains(says), qPrintable(r.rig.notifier.errors[0]));
        QVERIFY(r.rig.notifier.errors.at(0).contains(path));
        QVERIFY(!r.preview->isVisible());
    }

    // A file of many rows: the preview lists the rows a list can hold and the errors by line,
    // and says how many there are in all.
    void previewOfALongFile()
    {
        ListRig r(true);
        QByteArray csv("MICaddress,Name\n");
        for (int n = 0; n < 20000; ++n)
            csv += QByteArray::number(n % 300) + ",P\n";
        r.page->importFile(r.file("long.csv", csv));
        ui::TfrmListImport &p = *r.preview;
        QVERIFY(p.isVisible());
        QCOMPARE(p.RowsGrid->rowCount(), participants::MaxListRows);
        QCOMPARE(p.RowsGrid->item(255, 0)->text(), QStringLiteral("257"));
        QCOMPARE(p.ErrorList->count(), participants::MaxListErrors + 1);
        QCOMPARE(r.errorLines().first(), QStringLiteral("Line 258: The address \"256\" is outside "
                                                        "0..255."));
        QCOMPARE(r.errorLines().last(), QStringLiteral("… and 19245 more errors."));
        QCOMPARE(p.SummaryLabel->text(), QStringLiteral("20000 rows, 19745 errors: cannot import. "
                                                        "The first 256 rows are shown."));
        QVERIFY(!p.ImportButton->isEnabled());
    }
};

TAVENRA_TEST(ListImportWindowTest)
#include "tst_listimport.moc"
