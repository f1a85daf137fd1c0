#include "settings/inifile.h"

#include "base/error.h"
#include "settings/gbk.h"

#include <QFile>
#include <QSaveFile>

#include <climits>

namespace tavenra::settings {

namespace {

QByteArray stripCr(const QByteArray &line)
{
    return line.endsWith('\r') ? line.left(line.size() - 1) : line;
}

// The section name when the line is a section header.
bool sectionOf(const QByteArray &line, QString *name)
{
    const QByteArray t = stripCr(line).trimmed();
    if (t.size() < 2 || !t.startsWith('[') || !t.endsWith(']'))
        return false;
    *name = fromGbk(t.mid(1, t.size() - 2)).trimmed();
    return true;
}

// Key and value of a key line; comments and lines without '=' are not keys.
bool keyOf(const QByteArray &line, QString *key, QByteArray *value)
{
    const QByteArray t = stripCr(line);
    const int eq = int(t.indexOf('='));
    if (eq <= 0)
        return false;
    const QByteArray k = t.left(eq).trimmed();
    if (k.isEmpty() || k.startsWith(';') || k.startsWith('#'))
        return false;
    *key = fromGbk(k);
    if (value)
        *value = t.mid(eq + 1).trimmed();
    return true;
}

bool sameName(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

}  // namespace

IniFile::IniFile(QString path, const LanguageState &language)
    : path_(std::move(path)), language_(language)
{
}

QList<QByteArray> IniFile::loadLines(bool *crlf) const
{
    QFile f(path_);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray all = f.readAll();
    if (crlf)
        *crlf = all.isEmpty() || all.contains("\r\n");
    QList<QByteArray> lines = all.split('\n');
    // split() leaves an empty last item after a final newline; it is not a line.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QString IniFile::readString(const QString &section, const QString &key,
                            const QString &defaultValue) const
{
    const QList<QByteArray> lines = loadLines(nullptr);
    bool inSection = false;
    for (const QByteArray &line : lines) {
        QString name;
        if (sectionOf(line, &name)) {
            inSection = sameName(name, section);
            continue;
        }
        if (!inSection)
            continue;
        QString k;
        QByteArray v;
        if (keyOf(line, &k, &v) && sameName(k, key)) {
            if (v.size() >= 2 && v.startsWith('"') && v.endsWith('"'))
                v = v.mid(1, v.size() - 2);
            return fromGbk(v);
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
    bool crlf = true;
    QList<QByteArray> lines = loadLines(&crlf);
    const QByteArray newLine = toGbk(key) + '=' + toGbk(value) + (crlf ? "\r" : "");

    int sectionLine = -1;    // header of the section
    int lastInSection = -1;  // last non-blank line of the section
    bool done = false;
    bool inSection = false;
    for (int i = 0; i < lines.size() && !done; ++i) {
        QString name;
        if (sectionOf(lines[i], &name)) {
            if (inSection)
                break;
            inSection = sameName(name, section);
            if (inSection) {
                sectionLine = i;
                lastInSection = i;
            }
            continue;
        }
        if (!inSection)
            continue;
        QString k;
        if (keyOf(lines[i], &k, nullptr) && sameName(k, key)) {
            // Keep the key's own spelling.
            const QByteArray t = stripCr(lines[i]);
            lines[i] = t.left(t.indexOf('=')) + '=' + toGbk(value) + (crlf ? "\r" : "");
            done = true;
        } else if (!stripCr(lines[i]).trimmed().isEmpty()) {
            lastInSection = i;
        }
    }
    if (!done) {
        if (sectionLine >= 0) {
            lines.insert(lastInSection + 1, newLine);
        } else {
            if (!lines.isEmpty() && !stripCr(lines.last()).trimmed().isEmpty())
                lines.append(crlf ? QByteArray("\r") : QByteArray());
            lines.append('[' + toGbk(section) + ']' + (crlf ? "\r" : ""));
            lines.append(newLine);
        }
    }

    QByteArray data = lines.join('\n');
    data.append('\n');

    QSaveFile out(path_);
    const auto fail = [&](const QString &reason) {
        throw Error(
            language_.text("无法写入文件 %1：%2", "Cannot write file %1: %2").arg(path_, reason));
    };
    if (!out.open(QIODevice::WriteOnly))
        fail(out.errorString());
    if (out.write(data) != data.size()) {
        const QString reason = out.errorString();
        out.cancelWriting();
        fail(reason);
    }
    if (!out.commit())
        fail(out.errorString());
}

void IniFile::writeInteger(const QString &section, const QString &key, int value)
{
    writeString(section, key, QString::number(value));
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
