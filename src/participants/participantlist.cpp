/*
 * Turns CSV bytes into a checked participant list and writes rows back out as CSV. Reading runs in
 * one direction: the bytes are decoded, the separator is guessed, the text is cut into records,
 * the header maps columns to fields, and then each row is checked. Faults in the content are
 * collected in the returned list so the operator sees many at once, while a file that cannot be
 * taken at all throws an Error before parsing. Writing escapes cells so that the reader here can
 * undo it.
 */
#include "participants/participantlist.h"

#include "base/error.h"
#include "base/smallfile.h"
#include "settings/gb18030.h"

#include <QDir>
#include <QStringDecoder>

#include <map>

namespace tavenra::participants {

namespace {

// Both tables are indexed by Field, so their order must follow the enum; a name out of place would
// send a column's values to another field.
const char *const ChineseColumns[FieldCount] = {"话筒地址", "姓名", "身份", "单位", "职务", "备注"};
const char *const EnglishColumns[FieldCount] = {"MICaddress",   "Name",  "Identity",
                                                "Organization", "Title", "Remarks"};

const QByteArray Utf8Bom("\xEF\xBB\xBF");

// What a spreadsheet would run as a formula when the cell begins with it.
bool formulaStart(QChar c)
{
    return c == QLatin1Char('=') || c == QLatin1Char('+') || c == QLatin1Char('-') ||
           c == QLatin1Char('@') || c == QLatin1Char('\t') || c == QLatin1Char('\r');
}

// Tries the encodings from the most certain to the least: a BOM settles it, then strict UTF-8,
// then the fallback. Plain ASCII text is valid UTF-8 and is reported as such.
QString decode(const QByteArray &bytes, QString *encoding)
{
    if (bytes.startsWith(Utf8Bom)) {
        *encoding = QStringLiteral("UTF-8 (BOM)");
        return QString::fromUtf8(bytes.mid(Utf8Bom.size()));
    }
    // Stateless makes a sequence cut off at the end of the bytes count as an error, rather than
    // being held back for a next call, so such input also goes to the fallback.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError()) {
        *encoding = QStringLiteral("UTF-8");
        return text;
    }
    *encoding = QStringLiteral("GBK");
    return settings::fromGb18030(bytes);
}

// The separator of the header line: the most frequent of comma, semicolon and tab outside
// quotes; a comma when there is none.
QChar separatorOf(const QString &text)
{
    int comma = 0, semicolon = 0, tab = 0;
    bool quoted = false;
    for (const QChar c : text) {
        // A doubled quote flips the flag twice and so leaves it as it was; no lookahead is needed
        // here.
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (!quoted && (c == QLatin1Char('\n') || c == QLatin1Char('\r')))
            break;
        else if (!quoted && c == QLatin1Char(','))
            ++comma;
        else if (!quoted && c == QLatin1Char(';'))
            ++semicolon;
        else if (!quoted && c == QLatin1Char('\t'))
            ++tab;
    }
    // On a tie the comma wins over both others, and the semicolon wins over the tab. With 3
    // semicolons, 1 comma and 3 tabs the answer is the semicolon.
    if (semicolon > comma && semicolon >= tab)
        return QLatin1Char(';');
    if (tab > comma && tab > semicolon)
        return QLatin1Char('\t');
    return QLatin1Char(',');
}

// One CSV record with the line it starts on, which is not its index once a quoted field spans
// lines. Only the last record can be unclosed, because an open quote swallows the rest of the
// text.
struct Record {
    int line = 0;
    QStringList fields;
    bool unclosed = false;
};

// RFC 4180 records: quoted fields may hold separators, doubled quotes and line breaks.
std::vector<Record> records(const QString &text, QChar separator)
{
    std::vector<Record> out;
    Record current;
    QString field;
    bool quoted = false;
    // Stays set after the closing quote until the field ends, so a field opens quotes once at
    // most. In "" "x" the first pair leaves the field empty, and without this flag the third quote
    // would open it again.
    bool wasQuoted = false;
    int line = 1;
    current.line = 1;
    const auto endField = [&] {
        current.fields << field;
        field.clear();
        wasQuoted = false;
    };
    // An empty line still goes through endField and gives a record with one empty field; callers
    // drop such records with blank().
    const auto endRecord = [&](int nextLine) {
        endField();
        out.push_back(std::move(current));
        current = Record();
        current.line = nextLine;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == QLatin1Char('"')) {
                // Inside quotes, two quotes stand for one and the second is skipped: "a""b" gives
                // a"b. A single one closes the field.
                if (i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
                    field += QLatin1Char('"');
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                if (c == QLatin1Char('\n'))
                    ++line;
                field += c;
            }
            continue;
        }
        // A quote opens a field only at its start, and spaces before it are dropped. Elsewhere it
        // is ordinary text, as in 5" mic.
        if (c == QLatin1Char('"') && field.trimmed().isEmpty() && !wasQuoted) {
            field.clear();
            quoted = true;
            wasQuoted = true;
        } else if (c == separator) {
            endField();
        } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            // CRLF is taken as one break; otherwise the LF would end a second, empty record and
            // the line numbers would run ahead.
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
                ++i;
            ++line;
            endRecord(line);
        } else {
            field += c;
        }
    }
    if (quoted)
        current.unclosed = true;
    // Keeps a last record that has no line break after it. Text that ends with a break has nothing
    // pending here, so no extra record appears.
    if (quoted || !field.isEmpty() || !current.fields.isEmpty())
        endRecord(line + 1);
    return out;
}

// True also for rows of separators only, such as ",,,,,", and for an empty list.
bool blank(const QStringList &fields)
{
    for (const QString &f : fields) {
        if (!f.trimmed().isEmpty())
            return false;
    }
    return true;
}

// Undoes the apostrophe that quotedCell adds, and only that: '=1 becomes =1, while 'abc keeps its
// apostrophe.
QString cellValue(const QString &raw)
{
    QString v = raw.trimmed();
    if (v.size() >= 2 && v[0] == QLatin1Char('\'') && formulaStart(v[1]))
        v.remove(0, 1);
    return v;
}

QString quotedCell(const QString &value)
{
    QString v = value;
    // For example -5 is written as '-5. This comes before the quoting test, so the quotes enclose
    // the apostrophe too.
    if (!v.isEmpty() && formulaStart(v[0]))
        v.prepend(QLatin1Char('\''));
    // The semicolon is included because separatorOf counts those outside quotes in the header
    // line.
    const bool quote = v.contains(QLatin1Char(',')) || v.contains(QLatin1Char('"')) ||
                       v.contains(QLatin1Char('\n')) || v.contains(QLatin1Char('\r')) ||
                       v.contains(QLatin1Char(';')) || v != v.trimmed();
    if (!quote)
        return v;
    // Inner quotes are doubled before the outer pair is added, or the outer pair would be doubled
    // as well.
    v.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + v + QLatin1Char('"');
}

}  // namespace

QString fieldColumn(int field, bool english)
{
    if (field < 0 || field >= FieldCount)
        return QString();
    return QString::fromUtf8(english ? EnglishColumns[field] : ChineseColumns[field]);
}

ParticipantList readParticipantList(const QByteArray &bytes, const LanguageState &language)
{
    ParticipantList list;
    const QString text = decode(bytes, &list.encoding);
    // Counts each error but stores only the first MaxListErrors, so errorCount may exceed
    // errors.size().
    const auto fail = [&](int line, const QString &message) {
        if (list.errorCount++ < MaxListErrors)
            list.errors.push_back({line, message});
    };

    std::vector<Record> all = records(text, separatorOf(text));
    size_t next = 0;
    while (next < all.size() && blank(all[next].fields))
        ++next;
    if (next == all.size()) {
        fail(0, language.text("文件是空的。", "The file is empty."));
        return list;
    }

    // The header: which column holds which field.
    const Record &header = all[next++];
    std::array<int, FieldCount> column;
    // -1 marks a field without a column. The row loop and the test for required columns both rely
    // on it.
    column.fill(-1);
    for (int c = 0; c < header.fields.size(); ++c) {
        // U+FEFF is not whitespace to trimmed(), and one left in a cell would keep the name from
        // matching.
        const QString name = header.fields[c].trimmed().remove(QChar(0xFEFF));
        if (name.isEmpty())
            continue;
        int field = -1;
        for (int f = 0; f < FieldCount && field < 0; ++f) {
            if (name.compare(fieldColumn(f, false), Qt::CaseInsensitive) == 0) {
                field = f;
                ++list.chineseColumns;
            } else if (name.compare(fieldColumn(f, true), Qt::CaseInsensitive) == 0) {
                field = f;
                ++list.englishColumns;
            }
        }
        if (field < 0) {
            list.ignoredColumns << name;
        } else if (column[size_t(field)] >= 0) {
            // The same field named in both languages, Name and 姓名, also lands here. The first
            // column stays in use.
            fail(
                header.line,
                language.text("列“%1”出现了两次。", "The column \"%1\" is given twice.").arg(name));
        } else {
            column[size_t(field)] = c;
            list.has[size_t(field)] = true;
        }
    }
    if (column[Address] < 0 || column[Name] < 0) {
        fail(header.line,
             language.text("第一行应是表头，且含有地址列和姓名列（话筒地址、姓名，或 MICaddress、"
                           "Name）。",
                           "The first line must be the header, with an address column and a "
                           "name column (MICaddress and Name, or 话筒地址 and 姓名)."));
        // Without these two columns no row could be checked, so reading stops with this error
        // instead of one per row.
        return list;
    }

    std::map<int, int> firstLine;  // address -> line it was first given on
    for (; next < all.size(); ++next) {
        const Record &r = all[next];
        // Tested before blank rows are skipped, so a stray opening quote with nothing after it is
        // still reported.
        if (r.unclosed)
            fail(r.line, language.text("引号没有闭合。", "A quoted field is not closed."));
        if (blank(r.fields))
            continue;
        ListRow row;
        row.line = r.line;
        for (int f = 0; f < FieldCount; ++f) {
            // value() gives an empty string past the end, so a row shorter than the header has
            // empty fields.
            if (column[size_t(f)] >= 0)
                row.values[size_t(f)] = cellValue(r.fields.value(column[size_t(f)]));
        }
        const QString &address = row.values[Address];
        bool ok = false;
        // Compared as a number, so 7 and 07 are the same address; base 10 keeps 010 from being
        // read as octal.
        const int a = address.toInt(&ok, 10);
        if (address.isEmpty()) {
            fail(r.line, language.text("缺少地址。", "The address is missing."));
            row.faulty = true;
        } else if (!ok || a < 0 || a > 255) {
            fail(r.line,
                 language
                     .text("地址“%1”不在 0 到 255 之间。", "The address \"%1\" is outside 0..255.")
                     .arg(address));
            row.faulty = true;
        } else if (const auto seen = firstLine.find(a); seen != firstLine.end()) {
            fail(r.line, language
                             .text("地址 %1 重复，第 %2 行已经给出。",
                                   "The address %1 is given twice (first on line %2).")
                             .arg(QString::number(a), QString::number(seen->second)));
            // A repeated address is kept in the row, unlike an invalid one, which stays -1.
            // firstLine is not changed, so a third use still points to the first line.
            row.faulty = true;
            row.address = a;
        } else {
            firstLine.emplace(a, r.line);
            row.address = a;
        }
        if (row.values[Name].isEmpty()) {
            fail(r.line, language.text("缺少姓名。", "The name is missing."));
            row.faulty = true;
        }
        // Past the rows a list can hold, the rest are checked and counted, not kept.
        if (++list.rowCount == MaxListRows + 1)
            fail(r.line, language
                             .text("名单最多 %1 行（每个地址一行），从这一行起超出。",
                                   "A list holds at most %1 rows (one per address); the rows "
                                   "from this line on are too many.")
                             .arg(MaxListRows));
        if (list.rows.size() < size_t(MaxListRows))
            list.rows.push_back(std::move(row));
    }
    // Reached when only blank rows follow the header; an earlier error is not joined by this one.
    if (list.rows.empty() && list.errors.empty())
        fail(0, language.text("文件中只有表头，没有人员。",
                              "The file has a header and no participants."));
    return list;
}

ParticipantList readParticipantListFile(const QString &path, const LanguageState &language)
{
    const QString shown = QDir::toNativeSeparators(path);
    // Both values go into one arg() call, so a "%2" within the path is not taken for a
    // placeholder.
    const auto cannotRead = [&](const QString &reason) {
        return Error(
            language.text("无法读取文件 %1：%2", "Cannot read the file %1: %2").arg(shown, reason));
    };
    const SmallFile read = readSmallFile(path, MaxListBytes);
    if (read.outcome == SmallFile::Missing || read.outcome == SmallFile::Failed)
        throw cannotRead(read.error);
    if (read.outcome == SmallFile::NotRegular)
        throw Error(language
                        .text("%1 不是普通文件（而是设备、管道或文件夹），不能作为名单导入。",
                              "%1 is not a regular file (it is a device, a pipe or a folder), "
                              "so it cannot be imported as a list.")
                        .arg(shown));
    if (read.outcome == SmallFile::TooLarge)
        throw Error(
            language
                .text("文件 %1 大于 %2 MiB，不能作为名单导入：名单最多 %3 行（每个地址一行），"
                      "远小于此。请确认选择的是人员名单。",
                      "The file %1 is larger than %2 MiB, the most a participant list "
                      "may be (a list holds at most %3 rows, one per address, far less "
                      "than that). Check that this is the participant list.")
                .arg(shown)
                .arg(MaxListBytes / (1024 * 1024))
                .arg(MaxListRows));
    // Checked before decoding, so the operator is told about the database rather than about a
    // missing header. The test needs the first 19 bytes.
    if (isAccessFile(read.bytes.left(64)))
        throw Error(language
                        .text("%1 是 Access 数据库，不是 CSV 文件。请先用 mdb-export "
                              "把其中的表导出为 CSV。",
                              "%1 is an Access database, not a CSV file. Export its "
                              "tables to CSV with mdb-export first.")
                        .arg(shown));
    return readParticipantList(read.bytes, language);
}

QString listName(const QString &table, const LanguageState &language)
{
    return table == QLatin1String("mt2") ? language.text("英文名单", "English list")
                                         : language.text("中文名单", "Chinese list");
}

QByteArray participantCsv(const QStringList &header, const QList<QStringList> &rows)
{
    const auto line = [](const QStringList &cells) {
        QStringList quoted;
        for (const QString &c : cells)
            quoted << quotedCell(c);
        // The last record ends with CRLF too, which records() does not turn into an extra row.
        return quoted.join(QLatin1Char(',')) + QStringLiteral("\r\n");
    };
    QString text = line(header);
    for (const QStringList &row : rows)
        text += line(row);
    return Utf8Bom + text.toUtf8();
}

bool isAccessFile(const QByteArray &head)
{
    // Jet 3 and 4 (.mdb) and ACE (.accdb) files name their engine at byte 4.
    const QByteArray engine = head.mid(4, 15);
    // The length is given because the literal holds NUL bytes, at which a plain C string would
    // end. A head that is too short fails the comparison.
    return head.startsWith(QByteArray("\x00\x01\x00\x00", 4)) &&
           (engine == "Standard Jet DB" || engine == "Standard ACE DB");
}

}  // namespace tavenra::participants
