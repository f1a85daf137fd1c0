#pragma once

#include "records/event.h"
#include "records/reader.h"

#include <QString>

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

// Writes one report of a meeting to file, in the language given: the file appears whole or
// not at all (an earlier file of that name stays until the new one is complete). Returns
// false when progress cancelled it (nothing written). Throws tavenra::Error when the meeting
// does not exist, the records cannot be read or the file cannot be written.
bool exportReport(const records::Reader &reader, qint64 meeting, Report report, Format format,
                  const QString &file, bool english, const Progress &progress = {});

}  // namespace tavenra::reports
