/*
 * Builds one meeting's report as PDF or CSV and puts it in place with a signature file beside it.
 * The control path starts in exportReport, which checks the meeting and both file names, opens a
 * QSaveFile and hands the chosen builder a device that hashes the bytes as they pass. Each builder
 * loads its rows from the reader first, then either collects a CSV in memory and writes it at
 * once, or gives buildPdf a function that draws the document. That function runs twice over the
 * same data, so it must lay out the same pages both times. A false result means the caller
 * cancelled and travels up unchanged, while failures are thrown as Error.
 */
#include "reports/export.h"

#include "base/counted.h"
#include "base/error.h"
#include "records/minisign.h"
#include "records/sealkey.h"
#include "records/speakersrecords.h"
#include "records/texts.h"
#include "reports/csv.h"
#include "reports/keptfiles.h"
#include "reports/pdf.h"
#include "reports/seatpainter.h"
#include "reports/seatplanpage.h"
#include "reports/votechart.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace tavenra::reports {

using records::Texts;

namespace {

// Steps of an export, told to the caller's progress; false once the caller cancelled.
class Steps {
public:
    // The total is raised to at least 1, so a meeting without events reports 0 of 1 and a caller
    // that divides by the total does not divide by zero.
    Steps(const Progress &progress, qint64 total)
        : progress_(progress), total_(qMax<qint64>(1, total))
    {
    }
    // An empty progress function counts as consent to go on. The figure is capped at the total, so
    // a builder may overshoot without the caller seeing more than the whole.
    bool at(qint64 done) { return !progress_ || progress_(qMin(done, total_), total_); }
    qint64 total() const { return total_; }

private:
    // Held by reference: the caller's function has to outlive this object, which holds here
    // because a Steps lives only inside one builder call.
    const Progress &progress_;
    qint64 total_;
};

// QString::number ignores the locale, so 12345 comes out without group separators, which in a CSV
// field could read as a comma.
QString number(qint64 n) { return QString::number(n); }

// Gives a percentage with one decimal: 3 of 8 becomes 37.5%. Each share is rounded by itself, so
// shares need not add up to 100: three equal parts print 33.3% each, 99.9% together.
QString share(qint64 part, qint64 whole)
{
    // Keeps the division from a zero whole, as in a vote whose tallies are all zero; its shares
    // then print as 0.0%.
    if (whole <= 0)
        return QStringLiteral("0.0%");
    return QString::number(100.0 * double(part) / double(whole), 'f', 1) + QLatin1Char('%');
}

// A meeting without an end time is either still running or was cut off. The records do not tell
// the two apart, so the text names both.
QString endedText(const records::Meeting &m, const Texts &t)
{
    return m.ended ? Texts::dateTime(*m.ended)
                   : t.text("未结束（进行中或软件未正常关闭）",
                            "not ended (running, or the console did not close)");
}

std::vector<std::pair<QString, QString>> meetingFields(const records::Meeting &m, const Texts &t)
{
    // These lines head the PDF of every report kind, so a change here shows in all of them. The
    // CSV files do not carry them.
    std::vector<std::pair<QString, QString>> fields = {
        {t.text("会议", "Meeting"), t.meetingTitle(m)},
        {t.text("开始", "Began"), Texts::dateTime(m.began)},
        {t.text("结束", "Ended"), endedText(m, t)},
    };
    // The length needs both ends, so an unfinished meeting gets no such line rather than a length
    // up to now.
    if (m.ended)
        fields.push_back({t.text("时长", "Length"), Texts::duration(*m.ended - m.began)});
    return fields;
}

// The document's own title, as a PDF reader shows it.
QString pdfTitle(const QString &name, const records::Meeting &m, const Texts &t)
{
    return name + QStringLiteral(" — ") + t.meetingTitle(m);
}

// seal: a second line, which ties the printed page to the records and to its signature.
QString footerOf(Report report, const records::Meeting &m, const Texts &t, const QString &seal)
{
    // The first ten characters of the date-time text are its date. The line feed puts the seal on
    // the footer's second line.
    return reportName(report, t.english()) + QStringLiteral(" — ") + t.meetingTitle(m) +
           QStringLiteral(" — ") + Texts::dateTime(m.began).left(10) + QLatin1Char('\n') + seal;
}

// The chain's head as the export read it, and the key that signs the file.
QString sealLine(const records::Meeting &m, const std::optional<records::ChainHead> &head,
                 const records::KeyPair *key, const Texts &t)
{
    // Three cases: no chain for the meeting, a chain whose head names its last event, and a chain
    // head without an event, where only the meeting and the hash are given. The key part is added
    // in each case, so an unchained meeting can still be signed.
    QString line;
    if (!head)
        line = t.text("早期版本的记录，没有链", "Records of an earlier version, not chained");
    else if (head->lastEvent)
        line = t.text("记录链：会议 %1，事件 %2，链头 %3",
                      "Records chain: meeting %1, event %2, head %3")
                   .arg(m.id)
                   .arg(*head->lastEvent)
                   .arg(records::hexOf(head->hash));
    else
        line = t.text("记录链：会议 %1，链头 %2", "Records chain: meeting %1, head %2")
                   .arg(m.id)
                   .arg(records::hexOf(head->hash));
    return line + QStringLiteral(" · ") +
           (key ? t.text("密钥 %1", "key %1").arg(key->pub.idText())
                : t.text("未签名", "not signed"));
}

// Writes through to the export's file, feeding the signature's hash on the way.
class SignedOutput : public QIODevice {
public:
    // Opens itself at once, because QIODevice refuses writes to a device that is not open. The
    // target must already be open for writing.
    explicit SignedOutput(QIODevice &to) : to_(to) { open(QIODevice::WriteOnly); }
    // Being sequential, the device cannot be asked to seek back and overwrite. The hash takes the
    // bytes once, in file order, and would no longer match the file after such a rewrite.
    bool isSequential() const override { return true; }
    // Finishes the running hash, so ask for it once, after the last byte of the report is written.
    QByteArray fileHash() { return hash_.finish(); }

protected:
    // Write only: -1 is QIODevice's answer for a failed read.
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override
    {
        // Only the bytes the target accepted go into the hash. If it takes 600 of 1000, those 600
        // are hashed and the caller learns that 400 are left; hashing the whole block first would
        // count them again on the next write. An error of -1 skips the hash and is passed on.
        const qint64 written = to_.write(data, size);
        if (written > 0)
            hash_.update(data, written);
        return written;
    }

private:
    // Not owned. In exportReport the target is declared before this object and is therefore
    // destroyed after it.
    QIODevice &to_;
    records::FileHash hash_;
};

// The PDF writer compresses each page with buffers of its own (zlib's state, and two arrays
// sized for ten megabytes) that it frees page by page. glibc would map those arrays afresh
// for every page and hand the rest back to the system, to take it again, zeroed, for the
// next: with a thousand pages that is most of the work. While the pages are written, such
// memory comes from the heap and stays there; afterwards glibc's defaults apply again.
class KeepFreedMemory {
public:
#ifdef __GLIBC__
    // mallopt works on the whole process, so these settings also apply to other threads'
    // allocations while the object lives. Without glibc the class is empty and the object has no
    // effect.
    KeepFreedMemory()
    {
        // Requests below 32 MB now come from the heap, which covers the ten-megabyte arrays. The
        // trim threshold then lets up to 256 MB of freed memory at the heap's top stay for the
        // next page.
        mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
        mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
    }
    ~KeepFreedMemory()
    {
        mallopt(M_MMAP_THRESHOLD, 128 * 1024);
        mallopt(M_TRIM_THRESHOLD, 128 * 1024);
        // The lowered threshold takes effect only at a later free, so the memory kept so far is
        // handed back here explicitly.
        malloc_trim(0);
    }
#endif
};

// Runs a build twice: to count the pages, then to draw them on device.
bool buildPdf(QIODevice &device, const QString &footer, const QString &title, bool english,
              const std::function<bool(PdfDocument &, int pass)> &build)
{
    // The number of pages is known only after a full layout, and the drawing document wants it
    // from its first page on. Hence the first pass with page count 0 and no device, whose result
    // goes to the second.
    int pages = 0;
    {
        PdfDocument layout(nullptr, footer, 0, english, title);
        // A cancel in this pass ends the export before a single byte has reached the device.
        if (!build(layout, 0))
            return false;
        layout.finish();
        pages = layout.pages();
    }
    // Declared before the document, so it is destroyed after it: the document still frees its
    // buffers under the changed settings, and the trim then finds them free.
    const KeepFreedMemory keep;
    PdfDocument doc(&device, footer, pages, english, title);
    // On a cancel here part of the PDF is already on the device. The caller has to discard the
    // output, as exportReport does with cancelWriting.
    if (!build(doc, 1))
        return false;
    doc.finish();
    return true;
}

// ---- minutes -------------------------------------------------------------------------

QString unitCell(const records::Event &e) { return e.unit ? number(*e.unit) : QString(); }

// Lists the meeting's events in the order the reader gives them. The CSV always carries the full
// date and time, while the PDF shortens it when the whole meeting fits in one day.
bool minutes(const records::Reader &reader, const records::Meeting &m, Format format,
             QIODevice &out, const Texts &t, const Progress &progress, const QString &seal)
{
    const std::vector<records::Event> events = reader.events(m.id);
    const qint64 n = qint64(events.size());
    // A CSV goes through the events once, a PDF once in each pass. With 300 events the PDF has 600
    // steps, and row 50 of the second pass reports 300 + 50 = 350.
    Steps steps(progress, format == Format::Csv ? n : 2 * n);
    // Asks once before the work starts, so a caller that has already cancelled gets no output.
    if (!steps.at(0))
        return false;

    if (format == Format::Csv) {
        Csv csv;
        csv.row({t.text("时间", "Time"), t.text("事件", "Event"), t.text("话筒", "Unit"),
                 t.text("姓名", "Name"), t.text("身份", "Identity"), t.text("说明", "Details")});
        qint64 done = 0;
        for (const records::Event &e : events) {
            csv.row({Texts::dateTime(e.at), t.kindName(e.kind), unitCell(e), e.name, e.identity,
                     t.details(e)});
            // Progress is told every 1024 rows to keep the calls few. With 2500 events that is at
            // 1024 and 2048, and the check after the loop reports the remaining rows as 2500.
            if (++done % 1024 == 0 && !steps.at(done))
                return false;
        }
        if (!steps.at(n))
            return false;
        // The bytes go out in one piece after the last chance to cancel, so a cancelled CSV leaves
        // nothing on the device.
        out.write(csv.bytes());
        return true;
    }

    // Within one day the date stands in the heading and the rows give the time of day.
    const QString day = Texts::dateTime(m.began).left(10);
    // Each event is compared with the day the meeting began. One event after midnight is enough to
    // give every row its full date, so the column never mixes the two forms. Without events it
    // stays true, which changes nothing as no table is drawn.
    bool oneDay = true;
    for (const records::Event &e : events)
        oneDay = oneDay && Texts::dateTime(e.at).left(10) == day;
    // Built once, outside the drawing function, so both passes lay out identical rows and the
    // counted pages agree with the drawn ones.
    std::vector<QStringList> rows;
    rows.reserve(events.size());
    for (const records::Event &e : events)
        rows.push_back({oneDay ? Texts::timeOfDay(e.at) : Texts::dateTime(e.at), t.kindName(e.kind),
                        unitCell(e), e.name, e.identity, t.details(e)});

    // Three kinds of event are counted for the summary line. Other kinds are part of n only, so
    // the three figures need not add up to it.
    int speeches = 0, votes = 0, signIns = 0;
    for (const records::Event &e : events) {
        speeches += e.kind == records::Kind::MicOpened ? 1 : 0;
        votes += e.kind == records::Kind::VoteStarted ? 1 : 0;
        signIns += e.kind == records::Kind::SignInRead ? 1 : 0;
    }
    const QString name = reportName(Report::Minutes, t.english());
    return buildPdf(out, footerOf(Report::Minutes, m, t, seal), pdfTitle(name, m, t), t.english(),
                    [&](PdfDocument &doc, int pass) {
                        doc.title(name);
                        auto fields = meetingFields(m, t);
                        fields.push_back(
                            {t.text("记录", "Recorded"),
                             t.english()
                                 ? QStringLiteral("%1: %2, %3, %4")
                                       .arg(counted(n, "event", "events"),
                                            counted(speeches, "speech", "speeches"),
                                            counted(votes, "vote", "votes"),
                                            counted(signIns, "sign-in", "sign-ins"))
                                 : QStringLiteral("%1 条：发言 %2 次，表决 %3 次，签到 %4 次")
                                       .arg(n)
                                       .arg(speeches)
                                       .arg(votes)
                                       .arg(signIns)});
                        doc.fields(fields);
                        if (rows.empty()) {
                            doc.paragraph(t.text("没有记录。", "Nothing was recorded."));
                            return true;
                        }
                        // The table reports its finished rows, and false from the callback becomes
                        // the result of the build, which ends the export. The first column is
                        // wider, 2.0 against 1.1, when it has to hold the date as well.
                        return doc.table(
                            {{oneDay ? t.text("时间", "Time") : t.text("日期时间", "Date and time"),
                              oneDay ? 1.1 : 2.0},
                             {t.text("事件", "Event"), 1.5},
                             {t.text("话筒", "Unit"), 0.7, true},
                             {t.text("姓名", "Name"), 1.5},
                             {t.text("身份", "Identity"), 1.1},
                             {t.text("说明", "Details"), 4.2}},
                            rows, [&](qint64 done) { return steps.at(pass * n + done); });
                    });
}

// ---- votes ---------------------------------------------------------------------------

QString yesNo(bool yes, const Texts &t) { return yes ? t.text("是", "yes") : t.text("否", "no"); }

// One reason has a text of its own; any other value, including none, reads as not recorded. A
// further reason added to the records needs its own case here, or it will be reported as missing.
QString whyNotCounted(const records::VoteDecision &d, const Texts &t)
{
    return d.why == records::LeftOut::NotSignedIn ? t.text("未签到", "not signed in")
                                                  : t.text("原因未记录", "reason not recorded");
}

// Reports each vote with its tallies and, where kept, the single answers. The CSV leaves missing
// values empty, while the PDF spells them out.
bool votes(const records::Reader &reader, const records::Meeting &m, Format format, QIODevice &out,
           const Texts &t, const Progress &progress, const QString &seal)
{
    const std::vector<records::Vote> all = reader.votes(m.id);
    // Runs parallel to the votes: answers[i] belongs to all[i], and the loops below rely on that
    // index. Loading everything here also gives both PDF passes the same data.
    std::vector<std::vector<records::VoteAnswer>> answers;
    for (const records::Vote &v : all)
        answers.push_back(reader.answers(v.id));
    // One step for each vote in each pass, and one more. With 3 votes the total is 7: the PDF
    // reports 1 to 3 while counting pages and 4 to 6 while drawing, and the CSV goes from 0
    // straight to 7.
    Steps steps(progress, qint64(all.size()) * 2 + 1);
    if (!steps.at(0))
        return false;

    if (format == Format::Csv) {
        Csv csv;
        // The file holds two tables, the votes and then, after a blank line, the answers. Both
        // begin with the vote's number within the meeting, counted from 1, which is what links an
        // answer to its vote; the id in the records does not appear.
        csv.row({t.text("表决", "Vote"),
                 t.text("标题", "Title"),
                 t.text("开始", "Started"),
                 t.text("结束", "Ended"),
                 t.text("表决时间（秒）", "Voting time (s)"),
                 t.text("选项1", "Option 1"),
                 t.text("选项2", "Option 2"),
                 t.text("选项3", "Option 3"),
                 t.text("票数1", "Votes 1"),
                 t.text("票数2", "Votes 2"),
                 t.text("票数3", "Votes 3"),
                 t.notText(),
                 t.text("记名", "Named"),
                 t.text("下发结果", "Announced"),
                 t.text("保存", "Saved"),
                 t.text("表决规则", "Rules"),
                 t.text("结果", "Outcome"),
                 t.text("决定", "Decision"),
                 t.text("未计入", "Not counted"),
                 t.text("未计入原因", "Why not counted")});
        for (size_t i = 0; i < all.size(); ++i) {
            const records::Vote &v = all[i];
            // A missing count and a count of 0 differ: the first leaves its field empty, the
            // second prints 0. A reason is given only for a count above 0.
            const records::VoteDecision &d = v.decision;
            // What a file of an earlier console did not record stays empty.
            csv.row({number(qint64(i) + 1),
                     v.title,
                     Texts::dateTime(v.started),
                     v.ended ? Texts::dateTime(*v.ended) : QString(),
                     number(v.seconds),
                     v.options[0],
                     v.options[1],
                     v.options[2],
                     number(v.counts[0]),
                     number(v.counts[1]),
                     number(v.counts[2]),
                     number(v.counts[3]),
                     yesNo(v.named, t),
                     v.announced ? Texts::dateTime(*v.announced) : QString(),
                     v.saved ? Texts::dateTime(*v.saved) : QString(),
                     d.rules ? t.rulesText(d) : QString(),
                     t.outcomeText(d.outcome),
                     d.line,
                     d.notCounted ? number(*d.notCounted) : QString(),
                     d.notCounted.value_or(0) > 0 ? whyNotCounted(d, t) : QString()});
        }
        csv.blankLine();
        // The second table has seven columns under its own heading row, so a reader of the file
        // has to switch columns at the blank line.
        csv.row({t.text("表决", "Vote"), t.text("话筒", "Unit"), t.text("姓名", "Name"),
                 t.text("身份", "Identity"), t.text("按键", "Key"), t.text("表决", "Answer"),
                 t.text("时间", "Time")});
        for (size_t i = 0; i < all.size(); ++i) {
            // A vote without stored answers adds no row here, so its number can be absent from
            // this table though it stands in the first.
            for (const records::VoteAnswer &a : answers[i])
                csv.row({number(qint64(i) + 1), number(a.unit), a.name, a.identity, number(a.key),
                         t.answerText(all[i].options, a.key), Texts::dateTime(a.at)});
        }
        if (!steps.at(steps.total()))
            return false;
        out.write(csv.bytes());
        return true;
    }

    const QString name = reportName(Report::Votes, t.english());
    return buildPdf(
        out, footerOf(Report::Votes, m, t, seal), pdfTitle(name, m, t), t.english(),
        [&](PdfDocument &doc, int pass) {
            doc.title(name);
            doc.fields(meetingFields(m, t));
            if (all.empty()) {
                doc.paragraph(t.text("本次会议没有表决。", "No vote was held in this meeting."));
                return true;
            }
            for (size_t i = 0; i < all.size(); ++i) {
                const records::Vote &v = all[i];
                // Each vote starts on a page of its own, except the first, which follows the title
                // and the meeting's fields.
                if (i > 0)
                    doc.newPage();
                // The title is filled in last. Text such as %1 inside a title therefore stays as
                // it is, since no later arg call looks for markers.
                doc.heading(
                    (t.english() ? QStringLiteral("Vote %1: %2") : QStringLiteral("表决 %1：%2"))
                        .arg(i + 1)
                        .arg(v.title));
                doc.fields({
                    {t.text("开始", "Started"), Texts::dateTime(v.started)},
                    {t.text("结束", "Ended"),
                     v.ended ? Texts::dateTime(*v.ended) : t.text("未完成", "not finished")},
                    {t.text("表决时间", "Voting time"),
                     (t.english() ? QStringLiteral("%1 s") : QStringLiteral("%1 秒"))
                         .arg(v.seconds)},
                    {t.text("表决方式", "Ballot"),
                     v.named ? t.text("记名表决", "named") : t.text("无记名表决", "secret")},
                    {t.text("下发结果", "Announced"),
                     v.announced ? Texts::dateTime(*v.announced) : t.text("未下发", "no")},
                    {t.text("保存图片", "Picture saved"),
                     v.saved ? Texts::dateTime(*v.saved) + QStringLiteral("  ") +
                                   QDir::toNativeSeparators(v.picture)
                             : t.text("未保存", "no")},
                    {t.text("表决规则", "Rules"), t.rulesText(v.decision)},
                    {t.text("结果", "Outcome"), v.decision.outcome == records::Outcome::None
                                                    ? QStringLiteral("—")
                                                    : t.outcomeText(v.decision.outcome)},
                    {t.text("决定", "Decision"), t.decisionText(v.decision)},
                    {t.text("未计入", "Not counted"), t.notCountedText(v.decision)},
                });
                // The whole is the sum of all tallies, including the fourth, for those without an
                // answer. Counts of 12, 5, 1 and 2 make 20, so the first option has 60.0%, not its
                // share of the 18 answers given. A negative tally adds nothing instead of
                // shrinking the sum.
                qint64 total = 0;
                for (const qint32 c : v.counts)
                    total += qMax(0, c);
                std::vector<QStringList> results;
                // The three options belong to keys 1 to 3, hence k + 1. The fourth tally has no
                // key and gets its own row below.
                for (int k = 0; k < 3; ++k)
                    results.push_back({v.options[k], number(k + 1), number(v.counts[k]),
                                       share(v.counts[k], total)});
                results.push_back({t.notText(), QStringLiteral("—"), number(v.counts[3]),
                                   share(v.counts[3], total)});
                doc.table({{t.text("选项", "Option"), 3},
                           {t.text("按键", "Key"), 1, true},
                           {t.text("票数", "Votes"), 1, true},
                           {t.text("比例", "Share"), 1, true}},
                          results);
                // Labels, tallies and figures go to the chart as parallel arrays, so all must keep
                // the same order: the three options, then those without an answer.
                const QString labels[4] = {v.options[0], v.options[1], v.options[2], t.notText()};
                QString figures[4];
                for (int k = 0; k < 4; ++k)
                    figures[k] =
                        (t.english() ? QStringLiteral("%1 (%2)") : QStringLiteral("%1 票（%2）"))
                            .arg(v.counts[k])
                            .arg(share(v.counts[k], total));
                // The drawing function refers to this round's labels and figures by reference, so
                // it has to be run before the loop moves on to the next vote.
                doc.figure(62, [&](QPainter &p, const QRectF &r) {
                    drawVoteChart(p, r, t.text("表决结果统计", "Voting statistics"), labels,
                                  v.counts, figures);
                });
                // The step is told before the answers, because the branches below leave the round
                // early. Further down, secret votes and votes without answers would be skipped in
                // the progress and could not be cancelled.
                if (!steps.at(pass * qint64(all.size()) + qint64(i) + 1))
                    return false;
                doc.heading(t.text("各单元表决", "Answers by unit"));
                // For a secret ballot the page says why no list follows, so that it is not
                // mistaken for a vote nobody answered; that case is handled next with a text drawn
                // from the decision.
                if (!v.named) {
                    doc.paragraph(t.text("无记名表决：只保存了统计结果。",
                                         "Secret ballot: only the tallies were kept."));
                    continue;
                }
                if (answers[i].empty()) {
                    doc.paragraph(t.noAnswerText(v.decision));
                    continue;
                }
                // The time of day is enough here, as the fields above give the date the vote
                // started.
                std::vector<QStringList> rows;
                for (const records::VoteAnswer &a : answers[i])
                    rows.push_back({number(a.unit), a.name, a.identity,
                                    t.answerText(v.options, a.key), Texts::timeOfDay(a.at)});
                doc.table({{t.text("话筒", "Unit"), 0.8, true},
                           {t.text("姓名", "Name"), 2},
                           {t.text("身份", "Identity"), 1.4},
                           {t.text("表决", "Answer"), 2},
                           {t.text("时间", "Time"), 1.2}},
                          rows);
            }
            return true;
        });
}

// ---- attendance ----------------------------------------------------------------------

bool attendance(const records::Reader &reader, const records::Meeting &m, Format format,
                QIODevice &out, const Texts &t, const Progress &progress, const QString &seal,
                const ExportOptions &options)
{
    // A meeting can hold several sign-ins, and each is reported in full. The PDF puts all the
    // lists first and the seat plans after them.
    const std::vector<records::SignInSession> sessions = reader.attendance(m.id);
    // The steps count the lists of both passes; the seat plan pages add none. With 2 sign-ins the
    // total is 5, and the second list of the drawing pass reports 4.
    Steps steps(progress, qint64(sessions.size()) * 2 + 1);
    if (!steps.at(0))
        return false;

    // Reads the sign-in time without a check, so it may be used only on rows that have one. Equal
    // times are ordered by unit number, which keeps the order the same in each export.
    const auto byTime = [](const records::AttendanceRow &a, const records::AttendanceRow &b) {
        return *a.signedIn < *b.signedIn || (*a.signedIn == *b.signedIn && a.unit < b.unit);
    };
    // Puts each row into exactly one of two lists: signed in, by time, and not signed in, by unit.
    // Inside this function the name out means the second list and hides the output device of the
    // same name. Both formats and both PDF passes use it, so they agree on the order.
    const auto split = [&](const records::SignInSession &s) {
        std::vector<records::AttendanceRow> in, out;
        for (const records::AttendanceRow &row : s.rows)
            (row.signedIn ? in : out).push_back(row);
        std::stable_sort(in.begin(), in.end(), byTime);
        std::stable_sort(out.begin(), out.end(),
                         [](const auto &a, const auto &b) { return a.unit < b.unit; });
        return std::make_pair(in, out);
    };

    if (format == Format::Csv) {
        Csv csv;
        csv.row({t.text("签到", "Sign-in"), t.text("签到结束", "Closed"), t.text("话筒", "Unit"),
                 t.text("姓名", "Name"), t.text("身份", "Identity"), t.text("状态", "Status"),
                 t.text("签到时间", "Signed in at")});
        // Each sign-in gives its signed-in rows first and then the others, told apart by the
        // status column. The latter leave the time empty.
        for (size_t i = 0; i < sessions.size(); ++i) {
            const auto [in, notIn] = split(sessions[i]);
            for (const records::AttendanceRow &row : in)
                csv.row({number(qint64(i) + 1), Texts::dateTime(sessions[i].read), number(row.unit),
                         row.name, row.identity, t.text("已签到", "signed in"),
                         Texts::dateTime(*row.signedIn)});
            for (const records::AttendanceRow &row : notIn)
                csv.row({number(qint64(i) + 1), Texts::dateTime(sessions[i].read), number(row.unit),
                         row.name, row.identity, t.text("未签到", "not signed in"), QString()});
        }
        if (!steps.at(steps.total()))
            return false;
        out.write(csv.bytes());
        return true;
    }

    const QString name = reportName(Report::Attendance, t.english());
    const conference::SeatPlan &plan = options.seatPlan;
    // Read once, ahead of the passes, and only when there is a plan. Reading it inside the drawing
    // function would load the picture twice.
    const QImage background =
        plan.empty() ? QImage()
                     : readBackground(conference::backgroundPath(plan, options.seatPlanFolder));
    return buildPdf(
        out, footerOf(Report::Attendance, m, t, seal), pdfTitle(name, m, t), t.english(),
        [&](PdfDocument &doc, int pass) {
            doc.title(name);
            doc.fields(meetingFields(m, t));
            if (sessions.empty()) {
                doc.paragraph(
                    t.text("本次会议没有签到。", "No sign-in was taken in this meeting."));
                return true;
            }
            for (size_t i = 0; i < sessions.size(); ++i) {
                const records::SignInSession &s = sessions[i];
                const auto [in, notIn] = split(s);
                // A single sign-in needs no number; headings appear from two on, and the seat plan
                // headings below follow the same rule.
                if (sessions.size() > 1)
                    doc.heading((t.english() ? QStringLiteral("Sign-in %1")
                                             : QStringLiteral("第 %1 次签到"))
                                    .arg(i + 1));
                std::vector<std::pair<QString, QString>> fields;
                // An opening time of 0 stands for none, so the line is dropped instead of showing
                // the start of the epoch.
                if (s.opened != 0)
                    fields.push_back({t.text("开始签到", "Opened"), Texts::dateTime(s.opened)});
                fields.push_back({t.text("签到结束", "Closed"), Texts::dateTime(s.read)});
                // This figure is the sum of the next two, because the split loses no row: 40 units
                // with 31 signed in leave 9 not signed in.
                fields.push_back({t.text("应到", "Units"), number(qint64(s.rows.size()))});
                fields.push_back({t.text("已签到", "Signed in"), number(qint64(in.size()))});
                fields.push_back({t.text("未签到", "Not signed in"), number(qint64(notIn.size()))});
                doc.fields(fields);
                doc.paragraph(t.text("已签到", "Signed in"), true);
                if (in.empty()) {
                    doc.paragraph(t.text("无", "none"));
                } else {
                    std::vector<QStringList> rows;
                    for (const records::AttendanceRow &row : in)
                        rows.push_back({number(row.unit), row.name, row.identity,
                                        Texts::timeOfDay(*row.signedIn)});
                    doc.table({{t.text("话筒", "Unit"), 0.8, true},
                               {t.text("姓名", "Name"), 2.4},
                               {t.text("身份", "Identity"), 1.6},
                               {t.text("签到时间", "Signed in at"), 1.4}},
                              rows);
                }
                doc.paragraph(t.text("未签到", "Not signed in"), true);
                if (notIn.empty()) {
                    doc.paragraph(t.text("无", "none"));
                } else {
                    std::vector<QStringList> rows;
                    for (const records::AttendanceRow &row : notIn)
                        rows.push_back({number(row.unit), row.name, row.identity});
                    doc.table({{t.text("话筒", "Unit"), 0.8, true},
                               {t.text("姓名", "Name"), 2.4},
                               {t.text("身份", "Identity"), 3.0}},
                              rows);
                }
                if (!steps.at(pass * qint64(sessions.size()) + qint64(i) + 1))
                    return false;
            }
            // The room as seated, one page a sign-in, when the console has a plan.
            for (size_t i = 0; !plan.empty() && i < sessions.size(); ++i) {
                // The sign-in's number is added only when there are several, so that each plan can
                // be matched to its list.
                const QString heading = t.text("座位图", "Seat plan");
                seatPlanPage(doc, plan, background, sessions[i],
                             sessions.size() > 1
                                 ? heading + (t.english() ? QStringLiteral(" — sign-in %1")
                                                          : QStringLiteral("（第 %1 次签到）"))
                                                 .arg(i + 1)
                                 : heading,
                             t);
            }
            return true;
        });
}

// ---- speaking time -------------------------------------------------------------------

// What the speakers of one organization spoke in all.
struct OrganizationTotal {
    QString organization;  // "": none recorded
    // Counts the speaker entries the reader returned, so people who did not get an entry are not
    // part of it.
    int participants = 0;
    int speeches = 0;
    qint64 total = 0;
    qint64 extra = 0;
};

// Groups keep the order in which their first speaker appears: speakers of A, B and A give A with 2
// participants, then B with 1. Speakers without an organization form a group under the empty name,
// which the report shows but gives no budget.
std::vector<OrganizationTotal> byOrganization(const std::vector<records::Speaker> &speakers)
{
    std::vector<OrganizationTotal> all;
    for (const records::Speaker &s : speakers) {
        auto it = std::find_if(all.begin(), all.end(), [&s](const OrganizationTotal &o) {
            return o.organization == s.organization;
        });
        // Inserting may move the vector's storage and invalidate the old iterator. insert returns
        // one to the new entry, and the additions below use that. The figures of a new entry start
        // at 0.
        if (it == all.end())
            it = all.insert(all.end(), OrganizationTotal{s.organization});
        ++it->participants;
        it->speeches += s.speeches;
        it->total += s.total;
        it->extra += s.extra;
    }
    return all;
}

// Milliseconds to the nearest whole second, with halves going up: 1499 gives 1 and 1500 gives 2.
QString seconds(qint64 ms) { return number((ms + 500) / 1000); }

// The share of a budget used; "" without the budget.
QString used(qint64 ms, const std::optional<qint64> &budget)
{
    // Use beyond the budget shows as more than 100%: 750000 ms of 600000 print 125.0%. A budget of
    // 0 gives 0.0% through the guard in share.
    return budget ? share(ms, *budget) : QString();
}

// Reports the speaking time of each participant and, in the PDF, a second table by organization.
// The CSV has a single table and repeats the organization's figures on each speaker's row.
bool speaking(const records::Reader &reader, const records::Meeting &m, Format format,
              QIODevice &out, const Texts &t, const Progress &progress, const QString &seal)
{
    const std::vector<records::Speaker> speakers = reader.speakingTime(m.id);
    const std::optional<records::RecordedBudgets> budgets = records::recordedBudgets(reader, m.id);
    // Budgets may be missing altogether, or be recorded with only one of the two set. Both cases
    // end as an empty value here, so the code below tests each budget by itself.
    const std::optional<qint64> personal = budgets ? budgets->participant : std::nullopt;
    const std::optional<qint64> shared = budgets ? budgets->organization : std::nullopt;
    const std::vector<OrganizationTotal> organizations = byOrganization(speakers);
    // The organizations come from the same speakers, so a speaker's own organization is found; the
    // 0 covers any other name.
    const auto totalOf = [&organizations](const QString &organization) {
        for (const OrganizationTotal &o : organizations) {
            if (o.organization == organization)
                return o.total;
        }
        return qint64(0);
    };
    // One step for each PDF pass, told at its end as 1 of 2 and 2 of 2. The CSV goes from 0 to 2.
    Steps steps(progress, 2);
    if (!steps.at(0))
        return false;
    qint64 totalTime = 0, totalExtra = 0;
    int totalSpeeches = 0;
    for (const records::Speaker &s : speakers) {
        totalTime += s.total;
        totalExtra += s.extra;
        totalSpeeches += s.speeches;
    }

    if (format == Format::Csv) {
        Csv csv;
        // The columns of the speakers list and the budgets come after the earlier ones, so a
        // reader of those finds them where they were.
        csv.row({t.text("话筒", "Unit"), t.text("姓名", "Name"), t.text("身份", "Identity"),
                 t.text("发言次数", "Speeches"), t.text("总时长（秒）", "Total (s)"),
                 t.text("总时长", "Total"), t.text("单位", "Organization"),
                 t.text("延时（秒）", "Extra time (s)"),
                 t.text("每人限额（秒）", "Budget per participant (s)"),
                 t.text("每人限额已用", "Participant budget used"),
                 t.text("单位总时长（秒）", "Organization total (s)"),
                 t.text("单位限额（秒）", "Budget per organization (s)"),
                 t.text("单位限额已用", "Organization budget used")});
        for (const records::Speaker &s : speakers) {
            // Without an organization the three organization columns stay empty. The group of such
            // speakers is not a body that shares a budget, so its total would mislead here.
            const bool inOne = !s.organization.isEmpty();
            const qint64 organizationTotal = inOne ? totalOf(s.organization) : 0;
            // The organization's total stands on the row of each of its speakers. Adding up that
            // column would count it several times: two speakers of one organization show the same
            // total twice.
            csv.row({number(s.unit), s.name, s.identity, number(s.speeches), seconds(s.total),
                     Texts::duration(s.total), s.organization, seconds(s.extra),
                     personal ? seconds(*personal) : QString(), used(s.total, personal),
                     inOne ? seconds(organizationTotal) : QString(),
                     inOne && shared ? seconds(*shared) : QString(),
                     inOne ? used(organizationTotal, shared) : QString()});
        }
        if (!steps.at(2))
            return false;
        out.write(csv.bytes());
        return true;
    }

    const QString none = QStringLiteral("—");
    const QString name = reportName(Report::Speaking, t.english());
    return buildPdf(
        out, footerOf(Report::Speaking, m, t, seal), pdfTitle(name, m, t), t.english(),
        [&](PdfDocument &doc, int pass) {
            doc.title(name);
            auto fields = meetingFields(m, t);
            if (budgets) {
                // This event exists only in memory. It carries the budgets so that the texts made
                // for recorded events can word them, and the report reads like the same entry in
                // the minutes.
                records::Event set;
                set.kind = records::Kind::BudgetsSet;
                set.value1 = budgets->participant;
                set.value2 = budgets->organization;
                set.duration = budgets->speechLimit;
                fields.push_back({t.kindName(set.kind), t.details(set)});
            }
            doc.fields(fields);
            if (speakers.empty()) {
                doc.paragraph(t.text("本次会议没有发言记录。", "Nobody spoke in this meeting."));
                // The step is told on this early way out too, so a cancel still counts when nobody
                // spoke.
                return steps.at(pass + 1);
            }
            std::vector<QStringList> rows;
            for (const records::Speaker &s : speakers)
                rows.push_back({number(s.unit), s.name, s.identity, number(s.speeches),
                                Texts::duration(s.total),
                                s.organization.isEmpty() ? none : s.organization,
                                s.extra > 0 ? Texts::duration(s.extra) : none,
                                personal ? used(s.total, personal) : none});
            // The closing row sums up all speakers. Its last cell stays empty, since a budget per
            // participant has no meaning for the sum.
            rows.push_back({QString(), t.text("合计", "Total"), QString(), number(totalSpeeches),
                            Texts::duration(totalTime), QString(),
                            totalExtra > 0 ? Texts::duration(totalExtra) : none, QString()});
            doc.table({{t.text("话筒", "Unit"), 0.8, true},
                       {t.text("姓名", "Name"), 2.2},
                       {t.text("身份", "Identity"), 1.3},
                       {t.text("发言次数", "Speeches"), 1.1, true},
                       {t.text("总时长", "Total time"), 1.3, true},
                       {t.text("单位", "Organization"), 2.0},
                       {t.text("延时", "Extra time"), 1.1, true},
                       {t.text("限额已用", "Budget used"), 1.1, true}},
                      rows);
            doc.heading(t.text("按单位统计", "By organization"));
            std::vector<QStringList> totals;
            for (const OrganizationTotal &o : organizations) {
                // The group without an organization gets a label in place of its empty name, and
                // dashes for the budget even when one is set for organizations.
                const bool inOne = !o.organization.isEmpty();
                totals.push_back(
                    {inOne ? o.organization : t.text("（无单位）", "(no organization)"),
                     number(o.participants), number(o.speeches), Texts::duration(o.total),
                     inOne && shared ? Texts::duration(*shared) : none,
                     inOne && shared ? used(o.total, shared) : none});
            }
            doc.table({{t.text("单位", "Organization"), 3.0},
                       {t.text("发言人数", "Participants"), 1.3, true},
                       {t.text("发言次数", "Speeches"), 1.1, true},
                       {t.text("总时长", "Total time"), 1.3, true},
                       {t.text("单位限额", "Budget"), 1.3, true},
                       {t.text("已用", "Used"), 1.0, true}},
                      totals);
            // A cancel at the very end of the drawing pass still returns false, and the finished
            // pages are then discarded by exportReport.
            return steps.at(pass + 1);
        });
}

}  // namespace

// The switch has no default, so a compiler can warn when a new report kind lacks a name. The empty
// string is left for a value outside the enumeration.
QString reportName(Report report, bool english)
{
    const Texts t(english);
    switch (report) {
    case Report::Votes:
        return t.text("表决报告", "Vote report");
    case Report::Attendance:
        return t.text("出席名单", "Attendance");
    case Report::Speaking:
        return t.text("发言时间统计", "Speaking time");
    case Report::Minutes:
        return t.text("会议纪要", "Minutes");
    }
    return QString();
}

// Joins the report's name, the day the meeting began and its number: an English vote report of
// meeting 17 begins with Vote-report and ends with -17.pdf. The number keeps apart two meetings
// held on the same day.
QString suggestedFileName(const records::Meeting &meeting, Report report, Format format,
                          bool english)
{
    QString name = reportName(report, english);
    name.replace(QLatin1Char(' '), QLatin1Char('-'));
    return QStringLiteral("%1-%2-%3.%4")
        .arg(name, Texts::dateTime(meeting.began).left(10))
        .arg(meeting.id)
        .arg(format == Format::Pdf ? QStringLiteral("pdf") : QStringLiteral("csv"));
}

// Matches the lower-case words exactly, so Votes with a capital is not recognized. An empty result
// leaves it to the caller to report the unknown word.
std::optional<Report> reportNamed(const QString &word)
{
    if (word == QLatin1String("votes"))
        return Report::Votes;
    if (word == QLatin1String("attendance"))
        return Report::Attendance;
    if (word == QLatin1String("speaking"))
        return Report::Speaking;
    if (word == QLatin1String("minutes"))
        return Report::Minutes;
    return std::nullopt;
}

std::optional<Format> formatNamed(const QString &word)
{
    if (word == QLatin1String("pdf"))
        return Format::Pdf;
    if (word == QLatin1String("csv"))
        return Format::Csv;
    return std::nullopt;
}

// A known suffix typed by the user wins over the chosen format, and the name stays as typed:
// list.CSV with PDF chosen gives a CSV named list.CSV. Otherwise the chosen suffix is added, so
// plan.v2 becomes plan.v2.pdf rather than losing its v2.
ExportTarget exportTarget(const QString &typed, Format chosen)
{
    const QString suffix = QFileInfo(typed).suffix().toLower();
    if (const std::optional<Format> named = formatNamed(suffix))
        return {typed, *named};
    QString file = typed;
    // One closing dot is dropped before the suffix is added: list. becomes list.pdf, not
    // list..pdf.
    if (file.endsWith(QLatin1Char('.')))
        file.chop(1);
    return {file + (chosen == Format::Pdf ? QStringLiteral(".pdf") : QStringLiteral(".csv")),
            chosen};
}

// The short form: only the progress comes from the caller. Messages then follow the report's
// language, and the other options keep their defaults.
bool exportReport(const records::Reader &reader, qint64 meeting, Report report, Format format,
                  const QString &file, bool english, const Progress &progress)
{
    return exportReport(reader, meeting, report, format, file, english,
                        ExportOptions{progress, {}, std::nullopt});
}

// Returns true once the files are in place and false only when no report was completed because the
// build stopped; refusals and failures throw an Error with a text for the user. Until the first
// commit, whatever stood at either path is left as it was.
bool exportReport(const records::Reader &reader, qint64 meeting, Report report, Format format,
                  const QString &file, bool english, const ExportOptions &options)
{
    const Texts t(english);
    // Error messages may be in another language than the report, for instance when someone using
    // the program in Chinese exports an English report. Without a setting they follow the report.
    const Texts says(options.messagesInEnglish.value_or(english));
    const Progress &progress = options.progress;
    const std::optional<records::Meeting> m = reader.meeting(meeting);
    // Checked before any file is opened, so a wrong number leaves nothing behind.
    if (!m)
        throw Error((says.english() ? QStringLiteral("There is no meeting %1 in the records.")
                                    : QStringLiteral("会议记录中没有编号为 %1 的会议。"))
                        .arg(meeting));
    const QString signature = signatureFileOf(file);
    const QStringList kept = keptFiles(reader.file(), options.programFolders);
    // Both names are checked, because the export also writes or removes the signature file.
    // Choosing a harmless report name must not let the second file replace one that has to be
    // kept.
    for (const QString &written : {file, signature}) {
        const QString refused = refusal(written, kept, says.english());
        if (!refused.isEmpty())
            throw Error(refused);
    }
    const QString shown = QDir::toNativeSeparators(file);
    // QSaveFile writes to a temporary file and renames it over the target only on commit. A cancel
    // or an exception before that leaves an earlier export untouched.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        throw Error(says.text("无法写入文件：%1（%2）", "Cannot write the file %1 (%2)")
                        .arg(shown, out.errorString()));
    // The head of the chain is read with the report's rows, before the loop turns again.
    const records::KeyPair *key = options.key ? options.key->pair() : nullptr;
    // The same head goes into the printed footer and into the signature's comment, so read it
    // once: a second reading could find newer events, and the two would disagree.
    const std::optional<records::ChainHead> head = reader.chainHead(meeting);
    const QString seal = sealLine(*m, head, key, t);
    SignedOutput signedOut(out);
    // Starts as false, so a report value that no case handles ends like a cancel and does not put
    // an empty file in place.
    bool done = false;
    switch (report) {
    case Report::Votes:
        done = votes(reader, *m, format, signedOut, t, progress, seal);
        break;
    case Report::Attendance:
        done = attendance(reader, *m, format, signedOut, t, progress, seal, options);
        break;
    case Report::Speaking:
        done = speaking(reader, *m, format, signedOut, t, progress, seal);
        break;
    case Report::Minutes:
        done = minutes(reader, *m, format, signedOut, t, progress, seal);
        break;
    }
    if (!done) {
        out.cancelWriting();
        return false;
    }
    // The signature is made ready beside the export before either is in place.
    QSaveFile signatureOut(signature);
    if (key) {
        // Tab-separated fields that tie the signature to the export's time, name and meeting. The
        // file goes in by name without its folder, so the comment does not reveal where it was
        // saved.
        QString comment = QStringLiteral("timestamp:%1\tfile:%2\tmeeting:%3")
                              .arg(QDateTime::currentSecsSinceEpoch())
                              .arg(QFileInfo(file).fileName())
                              .arg(meeting);
        // Adds what the footer's seal shows: the last event, if the head names one, and the hash.
        // An unchained meeting gets neither.
        if (head) {
            if (head->lastEvent)
                comment += QStringLiteral("\tevent:%1").arg(*head->lastEvent);
            comment += QStringLiteral("\thead:") + records::hexOf(head->hash);
        }
        // The builder has finished, so the hash covers the whole report. A failure here drops the
        // export as well, and neither file changes.
        if (!signatureOut.open(QIODevice::WriteOnly) ||
            signatureOut.write(records::signatureFile(*key, signedOut.fileHash(), comment)) < 0) {
            out.cancelWriting();
            throw Error(says.text("无法写入文件：%1（%2）", "Cannot write the file %1 (%2)")
                            .arg(QDir::toNativeSeparators(signature), signatureOut.errorString()));
        }
    }
    // Builders do not look at the result of their writes. QSaveFile remembers a failed one, such
    // as on a full disk, and commit then returns false without replacing the target.
    if (!out.commit())
        throw Error(says.text("无法写入文件：%1（%2）", "Cannot write the file %1 (%2)")
                        .arg(shown, out.errorString()));
    if (!key) {
        // An earlier export's signature does not belong to this file.
        QFile::remove(signature);
    } else if (!signatureOut.commit()) {
        // The new report is already in place, so an older signature under this name would not
        // match it and is removed. The report itself stays, and the message says so.
        QFile::remove(signature);
        throw Error(
            says.text("已导出 %1，但无法写入其签名 %2（%3）",
                      "%1 was exported, but its signature %2 could not be written (%3)")
                .arg(shown, QDir::toNativeSeparators(signature), signatureOut.errorString()));
    }
    return true;
}

// The suffix is added to the full name, so list.pdf and list.csv get separate signatures,
// list.pdf.minisig and list.csv.minisig.
QString signatureFileOf(const QString &file) { return file + QStringLiteral(".minisig"); }

}  // namespace tavenra::reports
