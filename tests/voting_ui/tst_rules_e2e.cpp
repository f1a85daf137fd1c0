#include "support/controls.h"
#include "voting_ui/windows.h"

#include "support/consolerig.h"
#include "support/registry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTest>

using namespace tavenra;

namespace {

// The console runs on the virtual clock, which moves on at each turn of the event loop; a
// wait is still counted in real milliseconds, and a loaded two-core machine turns the loop
// through the vote's walk this much slower.
constexpr int Margin = 1500;

// Units 3 to 11 on the chain and on the panel; keys 1, 1, 1, 2 and none.
test::SimConsoleRig::Options meeting(bool english)
{
    test::SimConsoleRig::Options options;
    options.simArguments =
        QStringList{QStringLiteral("--units"), QStringLiteral("3:C0,5:C0,7:C1,9:C0,11:C0"),
                    QStringLiteral("--keys"), QStringLiteral("3:1,5:1,7:1,9:2")};
    options.sysIni = english ? "[Language]\r\nsetlanguage=1\r\n[Online]\r\nMicOL=0,3,5,7,9,11\r\n"
                             : "[Language]\r\nsetlanguage=0\r\n[Online]\r\nMicOL=0,3,5,7,9,11\r\n";
    return options;
}

// One case: what to select in the dialog, and the decision sentence expected in each language. The
// sentences are UTF-8 and are decoded where they are compared.
struct Rule {
    voting::Majority majority;
    voting::Base base;
    const char *chinese;
    const char *english;
};

}  // namespace

// A vote under each majority rule against the simulator, the rules set in the console's
// own rules dialog: the decision under the result line in both views, the defined lines and
// bytes as without rules.
class RulesEndToEndTest : public QObject {
    Q_OBJECT
private slots:
    void everyMajorityAgainstTheSimulator_data()
    {
        QTest::addColumn<bool>("english");
        QTest::newRow("Chinese") << false;
        QTest::newRow("English") << true;
    }
    void everyMajorityAgainstTheSimulator()
    {
        QFETCH(bool, english);
        test::QuietRelayout quiet;
        test::SimConsoleRig rig(meeting(english));
        QVERIFY(rig.valid());
        rig.start();
        QCOMPARE(rig.core().link().state().DeviceConnected, -1);
        ui::VotingPage &page = *rig.console->votingPage();
        ui::ProjectionWindow &projection = *rig.console->projection();
        ui::RulesDialog &dialog = *rig.console->rulesDialog();
        test::control<QLineEdit>(&page, "Edit1")
            ->setText(english ? QStringLiteral("Yes") : QStringLiteral("同意"));
        test::control<QLineEdit>(&page, "Edit2")
            ->setText(english ? QStringLiteral("No") : QStringLiteral("不同意"));
        test::control<QSpinBox>(&page, "SpinEdit3")->setValue(2);

        // Keys 1, 1, 1, 2 and none: four votes cast among five units.
        const Rule rules[] = {
            {voting::Majority::Simple, voting::Base::Cast, "通过：同意 3，不同意 1（简单多数）",
             "Adopted: Yes 3, No 1 (simple majority)"},
            {voting::Majority::Absolute, voting::Base::Panel,
             "通过：同意 3，需至少 3（过半数，全部单元 5）",
             "Adopted: Yes 3, 3 needed (absolute majority of 5 units on the panel)"},
            {voting::Majority::TwoThirds, voting::Base::Panel,
             "未通过：同意 3，需至少 4（三分之二多数，全部单元 5）",
             "Rejected: Yes 3, 4 needed (two-thirds majority of 5 units on the panel)"},
            {voting::Majority::ThreeQuarters, voting::Base::Cast,
             "通过：同意 3，需至少 3（四分之三多数，投票数 4）",
             "Adopted: Yes 3, 3 needed (three-quarters majority of 4 votes cast)"},
        };
        const QString resultLine = english ? QStringLiteral("Yes:3  No:1  VoteContent3:0  Not:1")
                                           : QStringLiteral("同意:3  不同意:1  弃权:0  不投票:1");
        int votes = 0;
        for (const Rule &rule : rules) {
            QTest::mouseClick(test::control<QPushButton>(&page, "RulesButton"), Qt::LeftButton);
            QVERIFY(dialog.isVisible());
            test::control<QCheckBox>(&dialog, "DecideBox")->setChecked(true);
            auto *majorityList = test::control<QComboBox>(&dialog, "MajorityList");
            auto *baseList = test::control<QComboBox>(&dialog, "BaseList");
            majorityList->setCurrentIndex(majorityList->findData(int(rule.majority)));
            baseList->setCurrentIndex(baseList->findData(int(rule.base)));
            QTest::mouseClick(test::control<QPushButton>(&dialog, "OkButton"), Qt::LeftButton);
            QVERIFY(!dialog.isVisible());

            QTest::mouseClick(test::control<QPushButton>(&page, "Button1"), Qt::LeftButton);
            ++votes;
            auto *pageDecisionLine = test::control<QLabel>(&page, "DecisionLine");
            QVERIFY(pageDecisionLine->isHidden());
            const QString expected = QString::fromUtf8(english ? rule.english : rule.chinese);
            QTRY_COMPARE_WITH_TIMEOUT(pageDecisionLine->text(), expected,
                                      2000 + 6 * 200 + Margin + 1000);
            auto *projectionDecisionLine = test::control<QLabel>(&projection, "DecisionLine");
            QCOMPARE(projectionDecisionLine->text(), expected);
            QVERIFY(!pageDecisionLine->isHidden());
            QVERIFY(!projectionDecisionLine->isHidden());
            QCOMPARE(test::control<QLabel>(&page, "Label2")->text(), resultLine);
            QCOMPARE(test::control<QLabel>(&projection, "Label2")->text(), resultLine);
            QCOMPARE(rig.sim.count(QRegularExpression(QStringLiteral("close vote$"))), votes);
        }
        // Every unit was read once per vote, with the bytes of a vote without rules.
        QCOMPARE(rig.sim.count(QRegularExpression(QStringLiteral("DIRECT B1 03 0A 00 C3 "))), 4);
        QCOMPARE(rig.sim.count(QRegularExpression(QStringLiteral("DIRECT B1 0B 0A 00 C3 "))), 4);
        QVERIFY2(rig.notifier.errors.isEmpty(), qPrintable(rig.notifier.errors.join('\n')));
    }
};

TAVENRA_TEST(RulesEndToEndTest)
#include "tst_rules_e2e.moc"
