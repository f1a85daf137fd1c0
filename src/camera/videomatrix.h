#pragma once

#include "base/state.h"
#include "base/time.h"
#include "link/link.h"

#include <QByteArray>
#include <QObject>
#include <QStringList>

#include <optional>

namespace tavenra::camera {

// The video matrix behind the central unit: four inputs, four outputs, and a small block of
// mode values, one per input. Owns MatrixInput and MatrixOutput.
class VideoMatrix : public QObject {
    Q_OBJECT
public:
    static constexpr int OneToFourPauseMs = 800;
    // A mode value field takes up to two hexadecimal digits; the window's input filter and
    // the save use the same rule.
    static constexpr const char *ModeValuePattern = "[0-9A-Fa-f]{0,2}";

    VideoMatrix(const LanguageState &language, link::Link &link, TimeSource &time,
                QObject *parent = nullptr);

    qint32 MatrixInput() const { return input_; }
    qint32 MatrixOutput() const { return output_; }

    // BE 01 19 51 xy 00 0D, xy = output × 16 + input (indices 0..3).
    static QByteArray switchMessage(int outputIndex, int inputIndex);
    // BE 03 01 ss aa bb cc dd FF.
    static QByteArray modeSettings(bool on, const quint8 values[4]);
    // The value of one field: empty reads 00; empty result when the text is not at most two
    // hexadecimal digits.
    static std::optional<quint8> modeValue(const QString &text);

    void chooseInput(int index);   // MatrixInput
    void chooseOutput(int index);  // MatrixOutput
    // One switch to the chosen output, or, one to four, the chosen input to outputs 1..4 with
    // a plain pause after each message.
    void switchNow(bool oneToFour);
    // Sends the mode settings; throws tavenra::Error (nothing sent) when a value is not
    // hexadecimal.
    void saveMode(bool on, const QStringList &values);
    // The mode status received (BE 03 02 ss aa bb cc dd).
    void matrixStatus(quint8 on, quint8 in1, quint8 in2, quint8 in3, quint8 in4);

signals:
    // What the mode fields show now: the on/off box and four texts of two upper-case digits.
    void statusReceived(bool on, const QStringList &values);

private:
    const LanguageState &language_;
    link::Link &link_;
    TimeSource &time_;
    qint32 input_ = 0;
    qint32 output_ = 0;
};

}  // namespace tavenra::camera
