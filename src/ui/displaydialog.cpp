/*
 * Lets the operator edit the room display's settings and shows the page address they lead to, as
 * text and as a QR code. showSettings fills the controls from the stored settings, and each later
 * change of a control runs showLink, so the link follows choices not yet stored. The status line
 * instead reports the stored settings and the running display. OK passes the controls' values to
 * DisplaySettings, whose changed signal refreshes both.
 */
#include "ui/displaydialog.h"

#include "base/guard.h"
#include "display/qrcode.h"
#include "display/roomdisplay.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace tavenra::ui {

namespace {

// The QR code with its quiet zone of four modules, in whole pixels per module.
QPixmap qrPixmap(const display::QrMatrix &m, int modulePixels)
{
    if (m.isEmpty())
        return QPixmap();
    // The 8 is the margin of four modules on both sides: a code of 21 modules at 5 pixels gives 29
    // * 5 = 145 pixels, with module (0, 0) starting at pixel (20, 20).
    const int side = (m.size + 8) * modulePixels;
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    for (int y = 0; y < m.size; ++y)
        for (int x = 0; x < m.size; ++x)
            if (m.at(x, y))
                p.fillRect((x + 4) * modulePixels, (y + 4) * modulePixels, modulePixels,
                           modulePixels, Qt::black);
    p.end();
    return QPixmap::fromImage(image);
}

}  // namespace

DisplayDialog::DisplayDialog(const LanguageState &language, settings::DisplaySettings &settings,
                             display::RoomDisplay &display, Notifier &notifier, QWidget *parent)
    : QDialog(parent), language_(language), settings_(settings), display_(display),
      notifier_(notifier)
{
    setObjectName(QStringLiteral("frmDisplay"));
    setWindowTitle(language.text("房间显示", "Room display"));

    onBox = new QCheckBox(language.text("开启房间显示", "Room display on"), this);
    onBox->setObjectName(QStringLiteral("DisplayOn"));
    addressList = new QComboBox(this);
    addressList->setObjectName(QStringLiteral("DisplayAddress"));
    portEdit = new QSpinBox(this);
    portEdit->setObjectName(QStringLiteral("DisplayPort"));
    // A stored port outside this range is clamped when shown, so 0 would appear as 1.
    portEdit->setRange(1, 65535);
    linkLine = new QLineEdit(this);
    linkLine->setObjectName(QStringLiteral("DisplayLink"));
    linkLine->setReadOnly(true);
    linkLine->setMinimumWidth(420);
    qrPicture = new QLabel(this);
    qrPicture->setObjectName(QStringLiteral("DisplayQr"));
    qrPicture->setAlignment(Qt::AlignCenter);
    statusLine = new QLabel(this);
    statusLine->setObjectName(QStringLiteral("DisplayStatus"));
    statusLine->setWordWrap(true);
    // Keeps a problem text that happens to look like markup from being rendered as such.
    statusLine->setTextFormat(Qt::PlainText);
    newKeyButton = new QPushButton(language.text("更换房间密钥", "Draw a new room key"), this);
    newKeyButton->setObjectName(QStringLiteral("NewKeyButton"));

    auto *form = new QFormLayout;
    form->addRow(onBox);
    form->addRow(language.text("监听地址：", "Listen on:"), addressList);
    form->addRow(language.text("端口：", "Port:"), portEdit);
    form->addRow(language.text("页面地址：", "Page address:"), linkLine);
    auto *keyRow = new QHBoxLayout;
    keyRow->addStretch(1);
    keyRow->addWidget(newKeyButton);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(keyRow);
    layout->addWidget(qrPicture);
    layout->addWidget(statusLine);
    layout->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, &DisplayDialog::storeAndClose);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Acts on the settings at once, without waiting for OK; Cancel only closes the window and does
    // not bring the old key back.
    connect(newKeyButton, &QPushButton::clicked, this,
            [this] { guarded(notifier_, [this] { settings_.drawNewKey(); }); });
    connect(addressList, &QComboBox::currentIndexChanged, this, &DisplayDialog::showLink);
    connect(portEdit, &QSpinBox::valueChanged, this, &DisplayDialog::showLink);
    connect(onBox, &QCheckBox::toggled, this, &DisplayDialog::showLink);
    // After a new key the link is rebuilt with it, while unsaved edits in the controls stay.
    connect(&settings_, &settings::DisplaySettings::changed, this, [this] {
        showLink();
        showStatus();
    });
    connect(&display_, &display::RoomDisplay::statusChanged, this, &DisplayDialog::showStatus);
}

// Also serves a window that is already open: it comes to the front, and unsaved edits are replaced
// by the stored values. The address list is rebuilt each time, so it follows changes in the
// machine's network.
void DisplayDialog::showSettings()
{
    const settings::DisplayConfig &c = settings_.config();
    // This machine alone, every address of its own, or all of them at once.
    addressList->clear();
    addressList->addItem(language_.text("127.0.0.1（仅本机）", "127.0.0.1 (this machine only)"),
                         QStringLiteral("127.0.0.1"));
    const QList<QHostAddress> own = display::RoomDisplay::networkAddresses();
    for (const QHostAddress &a : own)
        addressList->addItem(a.toString(), a.toString());
    addressList->addItem(language_.text("0.0.0.0（所有网络接口）", "0.0.0.0 (every interface)"),
                         QStringLiteral("0.0.0.0"));
    // Looks for the bare address held as item data, not the translated label. A stored address the
    // machine no longer has is appended, so that pressing OK does not silently switch to another
    // one.
    int at = addressList->findData(c.address);
    if (at < 0) {
        addressList->addItem(c.address, c.address);
        at = addressList->count() - 1;
    }
    addressList->setCurrentIndex(at);
    portEdit->setValue(c.port);
    onBox->setChecked(c.on);
    // Needed for the settled values: the setters send no signal when nothing changes, and
    // refilling the list has already run showLink with half-set controls.
    showLink();
    showStatus();
    show();
    raise();
    activateWindow();
}

// Starts from the stored settings so that what has no control here, such as the key, is carried
// over unchanged.
settings::DisplayConfig DisplayDialog::shownConfig() const
{
    settings::DisplayConfig c = settings_.config();
    c.on = onBox->isChecked();
    c.address = addressList->currentData().toString();
    c.port = portEdit->value();
    return c;
}

void DisplayDialog::showLink()
{
    const settings::DisplayConfig c = shownConfig();
    if (c.key.isEmpty()) {
        linkLine->setText(
            language_.text("（开启后生成房间密钥）", "(a room key is drawn when it is on)"));
        qrPicture->clear();
        newKeyButton->setEnabled(false);
        return;
    }
    newKeyButton->setEnabled(true);
    const QString address = display::RoomDisplay::pageAddress(c);
    linkLine->setText(address);
    qrPicture->setPixmap(qrPixmap(display::qrMatrix(address.toUtf8()), 5));
}

void DisplayDialog::showStatus()
{
    const settings::DisplayConfig &c = settings_.config();
    if (!display_.problem().isEmpty()) {
        statusLine->setText(display_.problem());
    } else if (display_.listening()) {
        statusLine->setText(
            language_.text("正在 %1:%2 上提供，观看者 %3 个。", "Serving at %1:%2, %3 viewer(s).")
                .arg(c.address)
                .arg(c.port)
                .arg(display_.viewers()));
    } else if (c.on) {
        statusLine->setText(
            language_.text("登录后开始提供。", "Served once the operator has logged in."));
    } else {
        statusLine->setText(
            language_.text("房间显示已关闭：控制台不监听任何端口。",
                           "The room display is off: the console listens on no port."));
    }
}

// accept runs only when guarded reports success, so after a failure the edits are still there to
// correct.
void DisplayDialog::storeAndClose()
{
    if (guarded(notifier_, [this] { settings_.change(shownConfig()); }))
        accept();
}

}  // namespace tavenra::ui
