#pragma once

#include <QSpinBox>

namespace tavenra::ui {

// A spin box of seconds that shows them as m:ss and takes either form as typed: "90" and
// "1:30" are the same minute and a half. The special value text, when set, stands for the
// minimum.
class ClockSpinBox : public QSpinBox {
    Q_OBJECT
public:
    explicit ClockSpinBox(QWidget *parent = nullptr);

protected:
    QString textFromValue(int value) const override;
    int valueFromText(const QString &text) const override;
    QValidator::State validate(QString &input, int &pos) const override;
    // A time left half typed is finished the way it was going: "1:" is 1:00, "1:3" is 1:30.
    void fixup(QString &input) const override;
};

}  // namespace tavenra::ui
