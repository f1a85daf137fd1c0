#pragma once

#include "base/state.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <vector>

namespace tavenra::participants {

// The fields of a participant row, in the order of the delivered tables' columns.
enum Field : int { Address, Name, Identity, Organization, Title, Remarks, FieldCount };

// A field's column name in mt1 (Chinese) or mt2 (English).
QString fieldColumn(int field, bool english);

// One participant of a list file.
struct ListRow {
    int line = 0;      // where the row begins in the file, from 1
    int address = -1;  // -1 when the address is not one
    std::array<QString, FieldCount> values;
    bool faulty = false;  // one of the errors is about this row
};

// Something wrong with a list file; line 0 is about the file as a whole.
struct ListError {
    int line = 0;
    QString text;
};

// A list holds one row per address: no more rows than addresses.
constexpr int MaxListRows = 256;
// The errors of a list kept by line; a file of many faulty rows has its count besides.
constexpr int MaxListErrors = 500;

// A participant list read from a CSV file, checked, and nothing written yet.
struct ParticipantList {
    QString encoding;                    // as detected: "UTF-8 (BOM)", "UTF-8" or "GBK"
    std::array<bool, FieldCount> has{};  // the fields the file has a column for
    int englishColumns = 0;              // header names of mt2 (the rest are mt1's)
    int chineseColumns = 0;
    QStringList ignoredColumns;     // header names that are no field
    std::vector<ListRow> rows;      // the first MaxListRows rows of the file
    int rowCount = 0;               // the rows of the file (a list of more has an error)
    std::vector<ListError> errors;  // the first MaxListErrors errors
    int errorCount = 0;             // all of them

    // The list can be imported: rows, and no error at all.
    bool importable() const { return errors.empty() && !rows.empty(); }
    // The table the headers are named for: mt2 when most are English.
    bool englishHeaders() const { return englishColumns > chineseColumns; }
};

// Largest list file taken: 256 rows of the six columns, each a long text, take some tens of
// KiB; a file larger than this is no participant list, and is not read further.
constexpr qint64 MaxListBytes = 1024 * 1024;

// Reads a CSV list: the encoding detected (UTF-8 with or without BOM, else GBK), the
// separator taken from the header line (comma, semicolon or tab), columns matched by their
// header in either language. Every row is checked: an address outside 0..255, an address
// given twice, a missing name; the errors name their line. Messages in the operator's
// language.
ParticipantList readParticipantList(const QByteArray &bytes, const LanguageState &language);

// The same from a file: only a regular file (a device or a pipe would never end, or never
// begin), read up to MaxListBytes; a larger file, an Access database or one that cannot be
// read is refused with tavenra::Error naming the file, in the operator's language.
ParticipantList readParticipantListFile(const QString &path, const LanguageState &language);

// What the operator calls mt1 or mt2: the Chinese or the English list.
QString listName(const QString &table, const LanguageState &language);

// A CSV file of these rows under this header: UTF-8 with BOM, CRLF, quoted where needed.
// A cell that a spreadsheet would take for a formula is kept as text with a leading "'",
// which readParticipantList takes off again.
QByteArray participantCsv(const QStringList &header, const QList<QStringList> &rows);

// The header of an Access (Jet or ACE) database file.
bool isAccessFile(const QByteArray &head);

}  // namespace tavenra::participants
