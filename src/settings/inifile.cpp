#include "settings/inifile.h"

#include "base/atomicfile.h"
#include "base/error.h"
#include "settings/gb18030.h"

#include <QFile>

#include <climits>

namespace tavenra::settings {

namespace {

QByteArray stripCr(const QByteArray &line)
{
    return line.endsWith('\r') ? line.left(line.size() - 1) : line;
}

char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

// Names are compared as bytes, ignoring the case of ASCII letters only: a byte of a
// multi-byte character is never folded, and nothing needs decoding until a key matches.
bool sameName(const char *a, qsizetype aSize, const QByteArray &b)
{
    if (aSize != b.size())
        return false;
    for (qsizetype i = 0; i < aSize; ++i) {
        if (asciiLower(a[i]) != asciiLower(b[i]))
            return false;
    }
    return true;
}

bool sameName(const QByteArray &a, const QByteArray &b)
{
    return sameName(a.constData(), a.size(), b);
}

// The section name when the line is a section header.
bool sectionOf(const QByteArray &line, QByteArray *name)
{
    const QByteArray t = stripCr(line).trimmed();
    if (t.size() < 2 || !t.startsWith('[') || !t.endsWith(']'))
        return false;
    *name = t.mid(1, t.size() - 2).trimmed();
    return true;
}

// Key and value of a key line; comments and lines without '=' are not keys.
bool keyOf(const QByteArray &line, QByteArray *key, QByteArray *value)
{
    const QByteArray t = stripCr(line);
    const qsizetype eq = t.indexOf('=');
    if (eq <= 0)
        return false;
    const QByteArray k = t.left(eq).trimmed();
    if (k.isEmpty() || k.startsWith(';') || k.startsWith('#'))
        return false;
    *key = k;
    if (value)
        *value = t.mid(eq + 1).trimmed();
    return true;
}

// The lines of content; a final newline ends the last line rather than starting another.
QList<QByteArray> linesOf(const QByteArray &content)
{
    QList<QByteArray> lines = content.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

bool breaksTheLine(const QString &text)
{
    return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n')) ||
           text.contains(QChar(0));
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
    const QByteArray wantedSection = toGb18030(section);
    const QByteArray wantedKey = toGb18030(key);
    bool inSection = false;
    qsizetype start = 0;
    // Line by line without splitting the whole content: the reads run on every start and
    // for every key, and most lines are passed over.
    while (start < content.size()) {
        qsizetype end = content.indexOf('\n', start);
        if (end < 0)
            end = content.size();
        const QByteArray line = QByteArray::fromRawData(content.constData() + start, end - start);
        start = end + 1;
        QByteArray name;
        if (sectionOf(line, &name)) {
            inSection = sameName(name, wantedSection);
            continue;
        }
        if (!inSection)
            continue;
        QByteArray k;
        QByteArray v;
        if (keyOf(line, &k, &v) && sameName(k, wantedKey)) {
            if (v.size() >= 2 && v.startsWith('"') && v.endsWith('"'))
                v = v.mid(1, v.size() - 2);
            return fromGb18030(v);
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
    if (breaksTheLine(section) || breaksTheLine(key) || breaksTheLine(value)) {
        throw Error(language_
                        .text("无法写入文件 %1：[%2] %3 的值含有换行或空字符。",
                              "Cannot write file %1: the value of [%2] %3 contains a line "
                              "break or a NUL character.")
                        .arg(inMemory_ ? QStringLiteral("Sys.ini") : path_, section, key));
    }
    const QByteArray content = bytes();
    const bool crlf = content.isEmpty() || content.contains("\r\n");
    QList<QByteArray> lines = linesOf(content);
    const QByteArray wantedSection = toGb18030(section);
    const QByteArray wantedKey = toGb18030(key);
    const QByteArray encoded = toGb18030(value);
    const QByteArray eol = crlf ? QByteArray("\r") : QByteArray();

    int sectionLine = -1;    // header of the section
    int lastInSection = -1;  // last non-blank line of the section
    bool done = false;
    bool inSection = false;
    for (int i = 0; i < lines.size() && !done; ++i) {
        QByteArray name;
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
        QByteArray k;
        if (keyOf(lines[i], &k, nullptr) && sameName(k, wantedKey)) {
            // Keep the key's own spelling.
            const QByteArray t = stripCr(lines[i]);
            lines[i] = t.left(t.indexOf('=')) + '=' + encoded + eol;
            done = true;
        } else if (!stripCr(lines[i]).trimmed().isEmpty()) {
            lastInSection = i;
        }
    }
    if (!done) {
        const QByteArray newLine = wantedKey + '=' + encoded + eol;
        if (sectionLine >= 0) {
            lines.insert(lastInSection + 1, newLine);
        } else {
            if (!lines.isEmpty() && !stripCr(lines.last()).trimmed().isEmpty())
                lines.append(eol);
            lines.append('[' + wantedSection + ']' + eol);
            lines.append(newLine);
        }
    }

    QByteArray data = lines.join('\n');
    data.append('\n');
    store(data);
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
