#include "ui/numberingdialog.h"

#include "base/guard.h"
#include "ui/captions.h"

#include <QGroupBox>
#include <QPushButton>
#include <QSpinBox>

namespace tavenra::ui {

namespace {

const std::initializer_list<Caption> captions = {
    {"", "软件分配地址", "Manual numbering"},
    {"Button1", "开始分配", "Start"},
    {"Button2", "下载地址", "Download"},
    {"Button3", "结束分配", "Stop"},
};

}  // namespace

NumberingDialog::NumberingDialog(const LanguageState &language, conference::Numbering &numbering,
                                 Notifier &notifier, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      numbering_(numbering), notifier_(notifier)
{
    setObjectName(QStringLiteral("frmFenPeiAddr"));
    setFixedSize(257, 252);
    Button1 = new QPushButton(this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(16, 16, 75, 25);
    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(16, 48, 185, 105);
    SpinEdit3 = new QSpinBox(GroupBox1);
    SpinEdit3->setObjectName(QStringLiteral("SpinEdit3"));
    SpinEdit3->setGeometry(16, 24, 97, 22);
    SpinEdit3->setRange(0, 255);
    SpinEdit3->setValue(0);
    Button2 = new QPushButton(GroupBox1);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setGeometry(16, 64, 75, 25);
    Button3 = new QPushButton(this);
    Button3->setObjectName(QStringLiteral("Button3"));
    Button3->setGeometry(16, 168, 75, 25);
    applyCaptions(this, captions, language.english());

    connect(Button1, &QPushButton::clicked, this, &NumberingDialog::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &NumberingDialog::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &NumberingDialog::Button3Click);
}

void NumberingDialog::Button1Click()
{
    guarded(notifier_, [&] { numbering_.startManual(); });
}

void NumberingDialog::Button2Click()
{
    guarded(notifier_, [&] {
        // What is typed counts even before the field is left; the field keeps it in 0..255.
        SpinEdit3->interpretText();
        numbering_.download(SpinEdit3->value());
    });
}

void NumberingDialog::Button3Click()
{
    guarded(notifier_, [&] { numbering_.stop(); });
}

}  // namespace tavenra::ui
