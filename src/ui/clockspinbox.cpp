/*
 * Lets a spin box show and take its integer value as clock text, with SpeakingTime converting both
 * ways. While the operator types, validate() decides what may stand in the box, and fixup()
 * completes a half-typed time.
 */
#include "ui/clockspinbox.h"

#include "conference/speakingtime.h"

#include <QRegularExpression>

namespace tavenra::ui {

namespace {

const QRegularExpression &partialClock()
{
    static const QRegularExpression partial(QStringLiteral("^\\s*\\d{1,4}:([0-5])?\\s*$"));
    return partial;
}

}  // namespace

ClockSpinBox::ClockSpinBox(QWidget *parent) : QSpinBox(parent)
{
    // Text that is not a time yet (an emptied box, "1:") becomes the nearest time when the
    // box loses the focus, never silently the previous one.
    setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
}

QString ClockSpinBox::textFromValue(int value) const
{
    return conference::SpeakingTime::clockText(value);
}

int ClockSpinBox::valueFromText(const QString &text) const
{
    // The special text stands for the minimum, as in QSpinBox itself; text that cannot be parsed
    // gives the minimum too.
    if (!specialValueText().isEmpty() && text.trimmed() == specialValueText())
        return minimum();
    return conference::SpeakingTime::parseClockText(text).value_or(minimum());
}

QValidator::State ClockSpinBox::validate(QString &input, int &) const
{
    const QString t = input.trimmed();
    // Any beginning of the special text, the empty one included, may stand while it is typed.
    if (!specialValueText().isEmpty() && specialValueText().startsWith(t))
        return t == specialValueText() ? QValidator::Acceptable : QValidator::Intermediate;
    if (t.isEmpty())
        return QValidator::Intermediate;
    const std::optional<int> seconds = conference::SpeakingTime::parseClockText(t);
    if (!seconds) {
        // "1:" and "1:3" on their way to "1:30".
        return partialClock().match(t).hasMatch() ? QValidator::Intermediate : QValidator::Invalid;
    }
    // More typing cannot mend a time above the maximum, but one below the minimum may still grow,
    // so it is only Intermediate.
    if (*seconds > maximum())
        return QValidator::Invalid;
    return *seconds < minimum() ? QValidator::Intermediate : QValidator::Acceptable;
}

// "1:" becomes "1:00" and "1:3" becomes "1:30"; other text is left alone.
void ClockSpinBox::fixup(QString &input) const
{
    const QString t = input.trimmed();
    if (partialClock().match(t).hasMatch())
        input = t + (t.endsWith(QLatin1Char(':')) ? QStringLiteral("00") : QStringLiteral("0"));
}

}  // namespace tavenra::ui
