/*
 * Builds the manual numbering dialog and forwards its three buttons to conference::Numbering. Each
 * slot runs its call through guarded() with the notifier, and the dialog itself keeps no record of
 * whether an allocation is running.
 */
#include "ui/numberingdialog.h"

#include "base/guard.h"
#include "ui/captions.h"

#include <QGroupBox>
#include <QPushButton>
#include <QSpinBox>

namespace tavenra::ui {

namespace {

// The names on the left are the object names set in the constructor; the two have to stay in step.
const std::initializer_list<Caption> numberingDialogCaptions = {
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
    startButton = new QPushButton(this);
    startButton->setObjectName(QStringLiteral("Button1"));
    startButton->setGeometry(16, 16, 75, 25);
    addressGroup = new QGroupBox(this);
    addressGroup->setObjectName(QStringLiteral("GroupBox1"));
    addressGroup->setGeometry(16, 48, 185, 105);
    // A child of the group box, so its position counts from the group's corner: (16, 24) lies at
    // (32, 72) in the dialog.
    addressBox = new QSpinBox(addressGroup);
    addressBox->setObjectName(QStringLiteral("SpinEdit3"));
    addressBox->setGeometry(16, 24, 97, 22);
    // One byte's worth of addresses. download() relies on this range and does no check of its own.
    addressBox->setRange(0, 255);
    addressBox->setValue(0);
    downloadButton = new QPushButton(addressGroup);
    downloadButton->setObjectName(QStringLiteral("Button2"));
    downloadButton->setGeometry(16, 64, 75, 25);
    stopButton = new QPushButton(this);
    stopButton->setObjectName(QStringLiteral("Button3"));
    stopButton->setGeometry(16, 168, 75, 25);
    // Runs after the widgets have their names. The language is used only here and not kept, so the
    // captions stay as they were at construction.
    applyCaptions(this, numberingDialogCaptions, language.english());

    connect(startButton, &QPushButton::clicked, this, &NumberingDialog::start);
    connect(downloadButton, &QPushButton::clicked, this, &NumberingDialog::download);
    connect(stopButton, &QPushButton::clicked, this, &NumberingDialog::stop);
}

void NumberingDialog::start()
{
    guarded(notifier_, [&] { numbering_.startManual(); });
}

void NumberingDialog::download()
{
    guarded(notifier_, [&] {
        // What is typed counts even before the field is left; the field keeps it in 0..255.
        addressBox->interpretText();
        numbering_.download(addressBox->value());
    });
}

void NumberingDialog::stop()
{
    // Reached whether or not start() came first; what a stop means at that moment is left to
    // Numbering.
    guarded(notifier_, [&] { numbering_.stop(); });
}

}  // namespace tavenra::ui
