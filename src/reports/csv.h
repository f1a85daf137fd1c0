#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace tavenra::reports {

// A CSV file as spreadsheet programs open it in either language: UTF-8 with a byte order
// mark, fields separated by commas, quoted when they hold a comma, a quote or a line break,
// lines ended by CR LF.
class Csv {
public:
    Csv();

    // A row of text fields. A field a spreadsheet would take for a formula (it begins with
    // =, @, or + or - followed by more than a number) gets a leading apostrophe, so opening
    // the file never runs what a participant's name or a vote title holds.
    void row(const QStringList &fields);
    void blankLine();

    const QByteArray &bytes() const { return bytes_; }

    static QString field(const QString &text);

private:
    QByteArray bytes_;
};

}  // namespace tavenra::reports
