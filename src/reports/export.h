#pragma once

#include "conference/seatplan.h"
#include "records/event.h"
#include "records/reader.h"
#include "records/sealkey.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace tavenra::reports {

enum class Report { Votes, Attendance, Speaking, Minutes };
enum class Format { Pdf, Csv };

// How far an export has got, as done out of total steps; returning false cancels it.
using Progress = std::function<bool(qint64 done, qint64 total)>;

// "表决报告" / "Vote report", and so on.
QString reportName(Report report, bool english);
// A file name for a meeting's report: the report's name and the meeting's date and number.
QString suggestedFileName(const records::Meeting &meeting, Report report, Format format,
                          bool english);
// The command line's words: votes, attendance, speaking, minutes; pdf, csv.
std::optional<Report> reportNamed(const QString &word);
std::optional<Format> formatNamed(const QString &word);

// Where a file name typed for an export leads, so that its suffix and its format agree: a name
// ending in .pdf or .csv (in any case) is written in that format; any other name keeps the
// format chosen and gets its suffix ("minutes" → "minutes.pdf", "minutes.txt" →
// "minutes.txt.pdf").
struct ExportTarget {
    QString file;
    Format format;
};
ExportTarget exportTarget(const QString &typed, Format chosen);

// What an export may be told beyond its report.
struct ExportOptions {
    Progress progress;                      // none: nothing to tell, no cancelling
    QStringList programFolders;             // folders whose files of the console's own are kept too
    std::optional<bool> messagesInEnglish;  // none: the report's language
    // Signs the export: its detached signature is written beside it (signatureFileOf), and a
    // PDF's footer names the key. None, or a key that cannot be used (key->problem() says
    // why): the export is written unsigned, and an earlier signature of that name removed.
    records::SealKey *key = nullptr;
    // The attendance report's PDF adds a page of this plan for each sign-in, the seats signed
    // in marked; its picture is named from seatPlanFolder. An empty plan adds no page, and
    // the report is as it always was.
    conference::SeatPlan seatPlan = {};
    QString seatPlanFolder = {};
};

// The detached signature of an export (minisign's format): file + ".minisig".
QString signatureFileOf(const QString &file);

// Writes one report of a meeting to file, in the language given: the file appears whole or
// not at all (it is written beside its place and renamed over it once complete, so an earlier
// file of that name stays as it was when the export fails or is cancelled). Returns false
// when progress cancelled it. Throws tavenra::Error when the meeting does not exist, the
// records cannot be read, the file (or its signature) cannot be written, or the file or its
// signature is one the console keeps (keptFiles: the reader's records file and the files
// beside it and in the program folders), which is never touched. A PDF's footer carries the
// meeting's chain head as read with the report's rows, and the key's id.
bool exportReport(const records::Reader &reader, qint64 meeting, Report report, Format format,
                  const QString &file, bool english, const ExportOptions &options);
bool exportReport(const records::Reader &reader, qint64 meeting, Report report, Format format,
                  const QString &file, bool english, const Progress &progress = {});

}  // namespace tavenra::reports
