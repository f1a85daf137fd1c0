#include "settings/inifile.h"

#include "base/atomicfile.h"
#include "base/error.h"
#include "settings/gb18030.h"

#include <QFile>
#include <QVarLengthArray>

#include <climits>

namespace tavenra::settings {

namespace {

QByteArrayView stripCr(QByteArrayView line) { return line.endsWith('\r') ? line.chopped(1) : line; }

char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

// Names are compared as bytes, ignoring the case of ASCII letters only: a byte of a
// multi-byte character is never folded, and nothing needs decoding until a key matches.
bool sameName(QByteArrayView a, QByteArrayView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (asciiLower(a[i]) != asciiLower(b[i]))
            return false;
    }
    return true;
}

// A section or key name as the file spells it. The console's names are ASCII and are kept
// on the stack: a read allocates nothing until it has found its value.
class FileName {
public:
    explicit FileName(const QString &name)
    {
        for (QChar c : name) {
            if (c.unicode() >= 0x80) {
                const QByteArray encoded = toGb18030(name);
                bytes_.clear();
                bytes_.append(encoded.constData(), encoded.size());
                return;
            }
            bytes_.append(char(c.unicode()));
        }
    }
    QByteArrayView view() const { return QByteArrayView(bytes_.constData(), bytes_.size()); }

private:
    QVarLengthArray<char, 64> bytes_;
};

// The section name when the line is a section header. The views look into the line: the
// reads run on every start and for every key, and most lines are passed over unparsed.
bool sectionOf(QByteArrayView line, QByteArrayView *name)
{
    const QByteArrayView t = stripCr(line).trimmed();
    if (t.size() < 2 || !t.startsWith('[') || !t.endsWith(']'))
        return false;
    *name = t.sliced(1, t.size() - 2).trimmed();
    return true;
}

// Key and value of a key line; comments and lines without '=' are not keys.
bool keyOf(QByteArrayView line, QByteArrayView *key, QByteArrayView *value)
{
    const QByteArrayView t = stripCr(line);
    const qsizetype eq = t.indexOf('=');
    if (eq <= 0)
        return false;
    const QByteArrayView k = t.first(eq).trimmed();
    if (k.isEmpty() || k.startsWith(';') || k.startsWith('#'))
        return false;
    *key = k;
    if (value)
        *value = t.sliced(eq + 1).trimmed();
    return true;
}

// The lines of content, without their line feeds; a final line feed ends the last line
// rather than starting another.
QList<QByteArrayView> linesOf(const QByteArray &content)
{
    QList<QByteArrayView> lines;
    lines.reserve(content.count('\n') + 1);
    qsizetype start = 0;
    while (start < content.size()) {
        qsizetype end = content.indexOf('\n', start);
        if (end < 0)
            end = content.size();
        lines.append(QByteArrayView(content.constData() + start, end - start));
        start = end + 1;
    }
    return lines;
}

bool breaksTheLine(const QString &text)
{
    return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n')) ||
           text.contains(QChar(0));
}

// content with the key set to value: its line replaced in place, or added after the last
// line of its section, or in a new section at the end. Every other line stays as it was.
QByteArray withValue(const QByteArray &content, const QString &section, const QString &key,
                     const QString &value)
{
    const bool crlf = content.isEmpty() || content.contains("\r\n");
    const QList<QByteArrayView> lines = linesOf(content);
    const FileName sectionName(section);
    const FileName keyName(key);
    const QByteArrayView wantedSection = sectionName.view();
    const QByteArrayView wantedKey = keyName.view();
    const QByteArray encoded = toGb18030(value);
    const QByteArrayView eol = crlf ? QByteArrayView("\r") : QByteArrayView();

    qsizetype sectionLine = -1;    // header of the section
    qsizetype lastInSection = -1;  // last non-blank line of the section
    qsizetype keyLine = -1;        // the key's line in the section
    bool inSection = false;
    for (qsizetype i = 0; i < lines.size() && keyLine < 0; ++i) {
        QByteArrayView name;
        if (sectionOf(lines[i], &name)) {
            if (inSection)
                break;
            inSection = sameName(name, wantedSection);
            if (inSection) {
                sectionLine = i;
                lastInSection = i;
            }
            continue;
        }
        if (!inSection)
            continue;
        QByteArrayView k;
        if (keyOf(lines[i], &k, nullptr) && sameName(k, wantedKey))
            keyLine = i;
        else if (!stripCr(lines[i]).trimmed().isEmpty())
            lastInSection = i;
    }

    // Every line as it was, one replaced or one added; each ends with a line feed.
    QByteArray data;
    data.reserve(content.size() + wantedSection.size() + wantedKey.size() + encoded.size() + 16);
    const auto addLine = [&data, eol](std::initializer_list<QByteArrayView> parts) {
        for (QByteArrayView part : parts)
            data.append(part);
        data.append(eol).append('\n');
    };
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i == keyLine) {
            // Keep the key's own spelling.
            const QByteArrayView t = stripCr(lines[i]);
            addLine({t.first(t.indexOf('=')), "=", encoded});
        } else {
            data.append(lines[i]).append('\n');
        }
        if (keyLine < 0 && i == lastInSection)
            addLine({wantedKey, "=", encoded});
    }
    if (sectionLine < 0) {
        if (!lines.isEmpty() && !stripCr(lines.last()).trimmed().isEmpty())
            addLine({});
        addLine({"[", wantedSection, "]"});
        addLine({wantedKey, "=", encoded});
    }
    return data;
}

}  // namespace

IniFile::IniFile(QString path, const LanguageState &language)
    : path_(std::move(path)), language_(language)
{
}

IniFile IniFile::fromBytes(QByteArray content, const LanguageState &language)
{
    IniFile ini(QString(), language);
    ini.inMemory_ = true;
    ini.memory_ = std::move(content);
    return ini;
}

QByteArray IniFile::bytes() const
{
    if (inMemory_)
        return memory_;
    QFile f(path_);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString IniFile::readString(const QString &section, const QString &key,
                            const QString &defaultValue) const
{
    const QByteArray content = bytes();
    const FileName sectionName(section);
    const FileName keyName(key);
    const QByteArrayView wantedSection = sectionName.view();
    const QByteArrayView wantedKey = keyName.view();
    bool inSection = false;
    qsizetype start = 0;
    while (start < content.size()) {
        qsizetype end = content.indexOf('\n', start);
        if (end < 0)
            end = content.size();
        const QByteArrayView line(content.constData() + start, end - start);
        start = end + 1;
        QByteArrayView name;
        if (sectionOf(line, &name)) {
            inSection = sameName(name, wantedSection);
            continue;
        }
        if (!inSection)
            continue;
        QByteArrayView k;
        QByteArrayView v;
        if (keyOf(line, &k, &v) && sameName(k, wantedKey)) {
            if (v.size() >= 2 && v.startsWith('"') && v.endsWith('"'))
                v = v.sliced(1, v.size() - 2);
            return fromGb18030(v.toByteArray());
        }
    }
    return defaultValue;
}

int IniFile::readInteger(const QString &section, const QString &key, int defaultValue) const
{
    int value = 0;
    return parseIniInteger(readString(section, key, QString()), &value) ? value : defaultValue;
}

void IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    writeStrings({{section, key, value}});
}

void IniFile::writeStrings(const QList<Entry> &entries)
{
    for (const Entry &e : entries) {
        if (breaksTheLine(e.section) || breaksTheLine(e.key) || breaksTheLine(e.value)) {
            throw Error(language_
                            .text("无法写入文件 %1：[%2] %3 的值含有换行或空字符。",
                                  "Cannot write file %1: the value of [%2] %3 contains a line "
                                  "break or a NUL character.")
                            .arg(inMemory_ ? QStringLiteral("Sys.ini") : path_, e.section, e.key));
        }
    }
    QByteArray content = bytes();
    for (const Entry &e : entries)
        content = withValue(content, e.section, e.key, e.value);
    store(content);
}

void IniFile::store(const QByteArray &data)
{
    if (inMemory_) {
        memory_ = data;
        return;
    }
    QString reason;
    if (!writeFileAtomically(path_, data, &reason)) {
        throw Error(
            language_.text("无法写入文件 %1：%2", "Cannot write file %1: %2").arg(path_, reason));
    }
}

void IniFile::writeInteger(const QString &section, const QString &key, int value)
{
    writeString(section, key, QString::number(value));
}

QString oneLine(const QString &text)
{
    if (!breaksTheLine(text))
        return text;
    QString out = text;
    out.replace(QLatin1String("\r\n"), QLatin1String(" "));
    out.replace(QLatin1Char('\r'), QLatin1Char(' '));
    out.replace(QLatin1Char('\n'), QLatin1Char(' '));
    out.remove(QChar(0));
    return out;
}

bool parseIniInteger(const QString &text, int *value)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    bool negative = false;
    if (t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+'))) {
        negative = t.startsWith(QLatin1Char('-'));
        t = t.mid(1);
    }
    int base = 10;
    if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        base = 16;
        t = t.mid(2);
    } else if (t.startsWith(QLatin1Char('$'))) {
        base = 16;
        t = t.mid(1);
    }
    if (t.isEmpty())
        return false;
    for (QChar c : t) {
        if (!(c.isDigit() || (base == 16 && QStringLiteral("abcdefABCDEF").contains(c))) ||
            c.unicode() > 127)
            return false;
    }
    bool ok = false;
    const qlonglong v = t.toLongLong(&ok, base);
    const qlonglong signedValue = negative ? -v : v;
    if (!ok || signedValue < INT_MIN || signedValue > INT_MAX)
        return false;
    *value = int(signedValue);
    return true;
}

}  // namespace tavenra::settings
