/*
 * Reads seat plans from JSON, writes them back, and works out seat positions in rows, in an arc or
 * snapped to the grid. Reading takes the values from QJsonDocument and the line numbers for its
 * messages from JsonLines, which walks the same bytes. A fault in the document as a whole sets
 * damage and ends the reading, while a fault in one seat or in the background is listed in refused
 * and the rest is kept. seatPlanJson writes the same keys that readSeatPlan takes. Nothing here
 * keeps state between calls.
 */
#include "conference/seatplan.h"

#include "base/smallfile.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace tavenra::conference {

namespace {

// Rounds to the nearest multiple of GridStep, halves away from zero. Negative values stay
// negative, which inArc relies on when it measures how far a plan sticks out.
int toGrid(double v) { return int(std::lround(v / GridStep)) * GridStep; }

// Where the values of a JSON text stand, found by walking the text itself: QJsonDocument
// checks the text and hands its values over, but keeps no line numbers. Walked only after
// QJsonDocument took the text, so the walk never meets anything but JSON; it still never
// reads past the end.
class JsonLines {
public:
    // Notes the offset of each newline in ascending order, as the binary search in lineOf needs.
    // lineOf therefore works without walk, even on text that failed to parse. The text is held by
    // reference and must outlive this object.
    explicit JsonLines(const QByteArray &text) : text_(text)
    {
        for (qsizetype i = 0; i < text_.size(); ++i) {
            if (text_.at(i) == '\n')
                breaks_.push_back(i);
        }
    }

    // The line of each key of the top-level object (the line its value begins on; a key
    // given twice counts where it is given last, as QJsonDocument keeps that one), and the
    // line of each element of the array under arrayKey.
    void walk(const QString &arrayKey)
    {
        // A UTF-8 byte order mark takes three bytes, and the object begins after it.
        pos_ = text_.startsWith("\xEF\xBB\xBF") ? 3 : 0;
        skipSpace();
        if (!at('{'))
            return;
        ++pos_;
        while (pos_ < text_.size()) {
            skipSpace();
            if (at('}') || !at('"'))
                return;
            const qsizetype keyStart = pos_;
            skipString();
            // The key is decoded before it is compared, so one spelled with escapes still matches
            // the name QJsonDocument reports.
            const QString key = decodedString(text_.mid(keyStart, pos_ - keyStart));
            skipSpace();
            if (!at(':'))
                return;
            ++pos_;
            skipSpace();
            keyLines[key] = lineOf(pos_);
            if (key == arrayKey && at('[')) {
                // When the array's key is given twice, the lines of the earlier array are dropped,
                // so the list fits the last one.
                elementLines.clear();
                ++pos_;
                while (pos_ < text_.size()) {
                    skipSpace();
                    if (at(']')) {
                        ++pos_;
                        break;
                    }
                    elementLines.push_back(lineOf(pos_));
                    skipValue();
                    skipSpace();
                    if (at(','))
                        ++pos_;
                }
            } else {
                skipValue();
            }
            skipSpace();
            if (at(','))
                ++pos_;
        }
    }

    int lineOf(qsizetype offset) const
    {
        return int(std::lower_bound(breaks_.begin(), breaks_.end(), offset) - breaks_.begin()) + 1;
    }

    std::map<QString, int> keyLines;
    std::vector<int> elementLines;

private:
    bool at(char c) const { return pos_ < text_.size() && text_.at(pos_) == c; }
    void skipSpace()
    {
        // strchr also matches the terminating zero of its list, so a zero byte has to be ruled out
        // separately or it would count as space.
        while (pos_ < text_.size() && std::strchr(" \t\r\n", text_.at(pos_)) && text_.at(pos_))
            ++pos_;
    }
    void skipString()
    {
        ++pos_;  // the opening quote
        while (pos_ < text_.size()) {
            const char c = text_.at(pos_);
            if (c == '\\') {
                // Steps over the escaped character too, so that \" does not end the string. This
                // can carry pos_ past the end of cut-off text, which is why each read checks the
                // bound first.
                pos_ += 2;
            } else {
                ++pos_;
                if (c == '"')
                    return;
            }
        }
    }
    void skipValue()
    {
        if (at('"')) {
            skipString();
            return;
        }
        if (at('{') || at('[')) {
            // Counts open brackets of both kinds and stops after the one that brings the count
            // back to 0. Strings are skipped whole, since a bracket inside one would upset the
            // count.
            int depth = 0;
            while (pos_ < text_.size()) {
                const char c = text_.at(pos_);
                if (c == '"') {
                    skipString();
                    continue;
                }
                ++pos_;
                if (c == '{' || c == '[') {
                    ++depth;
                } else if (c == '}' || c == ']') {
                    if (--depth == 0)
                        return;
                }
            }
            return;
        }
        while (pos_ < text_.size() && !std::strchr(",}] \t\r\n", text_.at(pos_)))
            ++pos_;
    }
    // A key as QJsonDocument reads it, escapes and all.
    static QString decodedString(const QByteArray &quoted)
    {
        return QJsonDocument::fromJson('[' + quoted + ']').array().at(0).toString();
    }

    const QByteArray &text_;
    std::vector<qsizetype> breaks_;
    qsizetype pos_ = 0;
};

// A value as compact JSON text: QJsonDocument writes only arrays and objects, so the value
// goes in an array of one and the brackets come off again.
QByteArray compactJson(const QJsonValue &v)
{
    // The string a becomes ["a"]; dropping the first and last byte leaves "a" with its quotes and
    // escapes.
    const QByteArray array = QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

QString shownValue(const QJsonValue &v)
{
    // Twelve significant digits let whole numbers appear as they were typed: 300 shows as 300, not
    // 300.0 or 3e+02.
    if (v.isDouble())
        return QString::number(v.toDouble(), 'g', 12);
    if (v.isString())
        return QLatin1Char('"') + v.toString() + QLatin1Char('"');
    if (v.isUndefined())
        return QString();
    return QString::fromUtf8(compactJson(v));
}

bool coordinate(const QJsonValue &v, int *out)
{
    if (!v.isDouble())
        return false;
    // The range is tested before rounding, so -0.4 is refused although it would round to 0, and
    // the conversion to int cannot overflow. 12.5 is accepted as 13. The result is not snapped to
    // the grid.
    const double d = v.toDouble();
    if (!std::isfinite(d) || d < 0 || d > MaxPlanCoordinate)
        return false;
    *out = int(std::lround(d));
    return true;
}

}  // namespace

QPoint snapped(QPointF point)
{
    // The bound comes after the snap, because rounding to a step can carry a point past either
    // edge.
    return QPoint(qBound(0, toGrid(point.x()), MaxPlanCoordinate),
                  qBound(0, toGrid(point.y()), MaxPlanCoordinate));
}

QRect seatsBounds(const SeatPlan &plan)
{
    // Uniting with a null rectangle gives the other one, so the first seat sets the bounds, and a
    // plan without seats returns a null rectangle.
    QRect bounds;
    for (const auto &[address, p] : plan.seats)
        bounds |= seatRect(p);
    return bounds;
}

std::map<int, QPoint> inRows(const std::vector<int> &addresses, QPoint topLeft, int perRow)
{
    // At least one seat to a row, or the division below would be by zero. With 3 to a row, index 4
    // lands in column 1 of row 1, both counted from 0.
    perRow = qMax(1, perRow);
    const QPoint origin = snapped(topLeft);
    std::map<int, QPoint> out;
    for (size_t i = 0; i < addresses.size(); ++i)
        out[addresses[i]] = origin + QPoint(int(i % size_t(perRow)) * SeatPitchX,
                                            int(i / size_t(perRow)) * SeatPitchY);
    return out;
}

// Spreads the seats evenly over 210 degrees, from the lower left over the top to the lower right,
// leaving the gap at the bottom. The angles run from 195 down to -15 degrees, and the sine is
// subtracted because y grows downwards. A single address sits centred on the given point.
std::map<int, QPoint> inArc(const std::vector<int> &addresses, QPoint centre)
{
    std::map<int, QPoint> out;
    const size_t n = addresses.size();
    if (n == 0)
        return out;
    constexpr double Pi = 3.14159265358979323846;
    constexpr double SpanDegrees = 210;
    // Two seats side by side, one over the other or anything between keep clear of each other
    // when their corners are this far apart (the worst direction needs about 122 units), with
    // room for the snap to the grid to move each by half a step.
    constexpr double LeastChord = 136;
    const double step = n > 1 ? SpanDegrees / double(n - 1) * Pi / 180 : 0;
    // Neighbours on a circle are 2 r sin(step/2) apart, and this is solved for r. With 15 seats
    // the step is 15 degrees and the chord needs a radius of about 521. Few seats need less, so
    // two seat pitches are the minimum. One seat has step 0, which would divide by zero, hence its
    // own case.
    const double radius = n > 1 ? qMax(2.0 * SeatPitchX, LeastChord / (2 * std::sin(step / 2))) : 0;
    std::vector<QPoint> corners;
    corners.reserve(n);
    // Starts at the largest int so that the first corner sets both minima; the early return for no
    // addresses means there is one.
    QPoint least(INT_MAX, INT_MAX);
    for (size_t i = 0; i < n; ++i) {
        const double angle = (180 + (SpanDegrees - 180) / 2) * Pi / 180 - double(i) * step;
        const QPoint corner(toGrid(centre.x() + radius * std::cos(angle) - SeatWidth / 2.0),
                            toGrid(centre.y() + radius * std::sin(angle) - SeatHeight / 2.0));
        least.setX(qMin(least.x(), corner.x()));
        least.setY(qMin(least.y(), corner.y()));
        corners.push_back(corner);
    }
    // Moved by whole steps, so it stays on the grid.
    const QPoint shift(qMax(0, -least.x()), qMax(0, -least.y()));
    for (size_t i = 0; i < n; ++i)
        out[addresses[i]] = corners[i] + shift;
    return out;
}

SeatPlanReading readSeatPlan(const QByteArray &bytes, const LanguageState &language)
{
    SeatPlanReading reading;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    // Built before the error check, because the message for broken JSON already needs lineOf.
    JsonLines lines(bytes);
    if (error.error != QJsonParseError::NoError) {
        reading.damage =
            language.text("第 %1 行不是有效的 JSON（%2）", "line %1 is not valid JSON (%2)")
                .arg(lines.lineOf(error.offset))
                .arg(error.errorString());
        return reading;
    }
    if (!document.isObject()) {
        reading.damage =
            language.text("内容不是座位图（一个 JSON 对象）", "it is no seat plan (a JSON object)");
        return reading;
    }
    const QJsonObject top = document.object();
    const QJsonValue version = top.value(QLatin1String("version"));
    if (version.isUndefined()) {
        reading.damage = language.text("没有版本号（\"version\"）", "it has no \"version\"");
        return reading;
    }
    // The type is tested as well as the value, so a version written as a string is refused.
    if (!version.isDouble() || version.toDouble() != SeatPlan::Version) {
        reading.damage = language
                             .text("版本 %1 不是本软件能读的版本（%2）",
                                   "version %1 is not one this console reads (%2)")
                             .arg(shownValue(version))
                             .arg(SeatPlan::Version);
        return reading;
    }
    const QJsonValue seats = top.value(QLatin1String("seats"));
    // A missing list is accepted and reads as a plan without seats; only a value of another type
    // is damage.
    if (!seats.isUndefined() && !seats.isArray()) {
        reading.damage = language.text("\"seats\" 不是座位的列表", "\"seats\" is no list of seats");
        return reading;
    }
    // The walk expects valid JSON with an object at the top, so it waits until the checks above
    // have passed.
    lines.walk(QStringLiteral("seats"));
    const auto refuse = [&](int line, const QString &text) {
        reading.refused.push_back({line, text});
    };

    const QJsonValue background = top.value(QLatin1String("background"));
    if (background.isString())
        reading.plan.background = background.toString();
    else if (!background.isUndefined() && !background.isNull())
        refuse(
            lines.keyLines[QStringLiteral("background")],
            language
                .text("背景图 %1 不是文件名，未采用", "the background %1 is no file name; left out")
                .arg(shownValue(background)));

    const QJsonArray list = seats.toArray();
    // Should the walk ever disagree with the document, the seats are still read, unlined.
    const bool lined = lines.elementLines.size() == size_t(list.size());
    std::map<int, int> lineOfAddress;
    for (qsizetype i = 0; i < list.size(); ++i) {
        const int line = lined ? lines.elementLines[size_t(i)] : 0;
        if (!list.at(i).isObject()) {
            refuse(line,
                   language.text("这一项不是座位（座位是 {\"address\": …, \"x\": …, \"y\": …}）",
                                 "this item is no seat (a seat is {\"address\": …, \"x\": …, "
                                 "\"y\": …})"));
            continue;
        }
        const QJsonObject seat = list.at(i).toObject();
        const QJsonValue address = seat.value(QLatin1String("address"));
        if (!address.isDouble()) {
            refuse(line, language.text("座位没有地址（0..255 的整数）",
                                       "the seat has no address (a whole number 0..255)"));
            continue;
        }
        const double a = address.toDouble();
        // Whole numbers only: 255 passes, while 12.5, -1 and 256 are refused. The conversion to
        // int follows once the value is known to fit.
        if (!(a >= 0 && a <= 255 && a == std::floor(a))) {
            refuse(line,
                   language.text("地址 %1 不在 0..255 之内", "the address %1 is not in 0..255")
                       .arg(shownValue(address)));
            continue;
        }
        const int unit = int(a);
        int x = 0;
        int y = 0;
        if (!coordinate(seat.value(QLatin1String("x")), &x) ||
            !coordinate(seat.value(QLatin1String("y")), &y)) {
            refuse(line, language
                             .text("地址 %1 的位置（\"x\"、\"y\"）不是 0..%2 之内的数",
                                   "the position (\"x\", \"y\") of address %1 is not a pair of "
                                   "numbers in 0..%2")
                             .arg(unit)
                             .arg(MaxPlanCoordinate));
            continue;
        }
        // The first usable entry for an address wins. An address is noted only after its position
        // was accepted, so an entry refused for a bad x does not block a later, correct one.
        const auto earlier = lineOfAddress.find(unit);
        if (earlier != lineOfAddress.end()) {
            refuse(line, language
                             .text("地址 %1 已在第 %2 行给出",
                                   "the address %1 is given already on line %2")
                             .arg(unit)
                             .arg(earlier->second));
            continue;
        }
        lineOfAddress[unit] = line;
        reading.plan.seats[unit] = QPoint(x, y);
    }
    return reading;
}

SeatPlanReading readSeatPlanFile(const QString &path, const LanguageState &language)
{
    SeatPlanReading reading;
    const SmallFile read = readSmallFile(path, MaxPlanBytes);
    switch (read.outcome) {
    case SmallFile::Read:
        return readSeatPlan(read.bytes, language);
    // A missing file is no damage: the reading goes back with an empty plan and no message.
    case SmallFile::Missing:
        break;
    case SmallFile::NotRegular:
        reading.damage = language.text("不是普通文件", "it is not a regular file");
        break;
    case SmallFile::TooLarge:
        reading.damage = language.text("大于 %1 MiB", "it is larger than %1 MiB")
                             .arg(MaxPlanBytes / (1024 * 1024));
        break;
    case SmallFile::Failed:
        reading.damage = language.text("无法读取（%1）", "it cannot be read (%1)").arg(read.error);
        break;
    }
    return reading;
}

// Each seat goes on a line of its own, so a line number reported by readSeatPlan points to a
// single seat.
QByteArray seatPlanJson(const SeatPlan &plan)
{
    QByteArray out = "{\n  \"version\": " + QByteArray::number(SeatPlan::Version) + ",\n";
    // The name goes through compactJson, which escapes quotes and backslashes; put in raw, they
    // would break the text.
    if (!plan.background.isEmpty())
        out += "  \"background\": " + compactJson(plan.background) + ",\n";
    out += "  \"seats\": [";
    bool first = true;
    for (const auto &[address, p] : plan.seats) {
        out += first ? "\n" : ",\n";
        first = false;
        out += "    {\"address\": " + QByteArray::number(address) +
               ", \"x\": " + QByteArray::number(p.x()) + ", \"y\": " + QByteArray::number(p.y()) +
               "}";
    }
    // first is still true when there were no seats, and the list then closes on the same line as
    // [].
    out += first ? "]\n}\n" : "\n  ]\n}\n";
    return out;
}

QString backgroundPath(const SeatPlan &plan, const QString &programFolder)
{
    if (plan.background.isEmpty())
        return QString();
    // A relative name is taken from the program folder; QDir returns an absolute path unchanged.
    return QDir(programFolder).filePath(plan.background);
}

}  // namespace tavenra::conference
