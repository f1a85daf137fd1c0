/*
 * Builds and sends the raw messages that switch the video matrix and set its four mode values, and
 * turns a received mode status into texts for the window. chooseInput() and chooseOutput() only
 * remember a choice, which takes effect at the next switchNow(). Mode values are not kept here:
 * saveMode() takes them from its caller and matrixStatus() passes them on by signal.
 */
#include "camera/videomatrix.h"

#include "link/frame.h"

#include "base/error.h"

#include <QRegularExpression>

namespace tavenra::camera {

VideoMatrix::VideoMatrix(const LanguageState &language, link::Link &link, TimeSource &time,
                         QObject *parent)
    : QObject(parent), language_(language), link_(link), time_(time)
{
}

QByteArray VideoMatrix::switchMessage(int outputIndex, int inputIndex)
{
    QByteArray m = QByteArray::fromHex("BE011951");
    // The output goes in the high half and the input in the low half: output index 2 with input
    // index 1 gives 21h.
    m.append(char(quint8((outputIndex & 0x0F) << 4 | (inputIndex & 0x0F))));
    m.append(char(0x00));
    m.append(char(0x0D));
    return m;
}

QByteArray VideoMatrix::modeSettings(bool on, const quint8 values[4])
{
    QByteArray m = QByteArray::fromHex("BE0301");
    m.append(char(on ? 0x01 : 0x00));
    for (int i = 0; i < 4; ++i)
        m.append(char(values[i]));
    m.append(char(0xFF));
    return m;
}

std::optional<quint8> VideoMatrix::modeValue(const QString &text)
{
    // Anchoring makes the whole text match, so "123" or "1G" is refused instead of matching in
    // part.
    static const QRegularExpression valid(
        QRegularExpression::anchoredPattern(QLatin1String(ModeValuePattern)));
    if (!valid.match(text).hasMatch())
        return std::nullopt;
    // At most two digits get this far, so the value fits a byte: "1F" gives 31.
    return text.isEmpty() ? quint8(0) : quint8(text.toUInt(nullptr, 16));
}

// An index outside the range is moved to the nearest end: -1 becomes 0 and 7 becomes 3.
void VideoMatrix::chooseInput(int index) { input_ = qBound(0, index, 3); }

void VideoMatrix::chooseOutput(int index) { output_ = qBound(0, index, 3); }

// One to four ignores the chosen output and leaves it unchanged. On the real clock its four pauses
// block the calling thread for 3.2 seconds in all.
void VideoMatrix::switchNow(bool oneToFour)
{
    if (!oneToFour) {
        link_.sendRaw(switchMessage(output_, input_));
        return;
    }
    // The matrix takes one switch at a time; the pause follows the last message too.
    for (int output = 0; output < 4; ++output) {
        link_.sendRaw(switchMessage(output, input_));
        time_.pause(OneToFourPauseMs);
    }
}

void VideoMatrix::saveMode(bool on, const QStringList &values)
{
    quint8 bytes[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4; ++i) {
        // value() gives an empty text for a missing entry, so a short list is filled up with 00.
        const QString text = values.value(i);
        const auto v = modeValue(text);
        if (!v)
            throw Error(language_
                            .text("输入%1：“%2”不是有效的十六进制数",
                                  "Input%1: '%2' is not a valid hexadecimal number")
                            .arg(i + 1)
                            .arg(text));
        bytes[i] = *v;
    }
    link_.sendRaw(modeSettings(on, bytes));
}

void VideoMatrix::matrixStatus(quint8 on, quint8 in1, quint8 in2, quint8 in3, quint8 in4)
{
    QStringList texts;
    for (quint8 v : {in1, in2, in3, in4})
        texts << link::hexPairs(QByteArray(1, char(v))).trimmed();
    emit statusReceived(on == 0x01, texts);
}

}  // namespace tavenra::camera
