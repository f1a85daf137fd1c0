#pragma once

#include "records/integrity.h"
#include "records/texts.h"

#include <QString>

namespace tavenra::records {

// The words for what a check of a meeting found, in the records window and on the command
// line. Rows are named by their table and key as sqlite3 shows them, so that anyone can look
// at them: "events row 12", "vote_answers (vote 3, unit 7)".
QString rowName(const Texts &t, Table table, qint64 key1, qint64 key2);
// In a few words: "完好" / "Intact", "损坏：events 表第 12 行" / "Broken at events row 12".
QString integrityText(const Texts &t, const Integrity &integrity);
// In a sentence or two: what holds, or what does not and where.
QString integrityDetails(const Texts &t, const Integrity &integrity);

}  // namespace tavenra::records
