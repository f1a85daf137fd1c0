#pragma once

#include "base/state.h"

#include <QWidget>

namespace tavenra::ui {

// The key to the seat plan's colours and marks, in a line under it: what an open microphone,
// the speaking time's limits (on the console), a signed-in seat and an answered vote look
// like.
class SeatLegend : public QWidget {
    Q_OBJECT
public:
    SeatLegend(const LanguageState &language, bool speakingTime, QWidget *parent = nullptr);

    // The texts' size in pixels; the marks follow.
    void setTextSize(int pixels);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const LanguageState &language_;
    const bool speakingTime_;
    int pixels_ = 13;
};

}  // namespace tavenra::ui
