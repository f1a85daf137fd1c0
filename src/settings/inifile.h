#pragma once

#include "base/state.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace tavenra::settings {

// A settings file of [section] and key=value lines, in GB18030 (which reads the GBK earlier
// consoles wrote as the same text). Section and key names match without regard to ASCII
// case. Nothing is cached: every read looks at the file and every write replaces it at once,
// atomically (temporary file, then rename), keeping every line it does not change exactly
// as it was, byte for byte. A file the console creates is private to its owner (0600); an
// existing file keeps its mode.
class IniFile {
public:
    IniFile(QString path, const LanguageState &language);
    // The same settings held in memory instead of a file, starting from content: parsed and
    // edited exactly as the file would be. For checking the parser without a disk.
    static IniFile fromBytes(QByteArray content, const LanguageState &language);

    const QString &path() const { return path_; }
    // The whole content: the file's bytes (empty when it cannot be read), or the memory's.
    QByteArray bytes() const;

    // Reads never fail: a missing file, section or key gives the default.
    QString readString(const QString &section, const QString &key,
                       const QString &defaultValue) const;
    // A value that is not a whole number gives the default.
    int readInteger(const QString &section, const QString &key, int defaultValue) const;

    // Throws tavenra::Error naming the file when it cannot be written, or when the value (or
    // a name) holds a line break or a NUL character, which would end the line and let the
    // rest pose as other keys; the file on disk is then unchanged.
    void writeString(const QString &section, const QString &key, const QString &value);
    void writeInteger(const QString &section, const QString &key, int value);

    struct Entry {
        QString section;
        QString key;
        QString value;
    };
    // Several keys in one replacement of the file, each written as writeString writes it:
    // either all of them reach the file or (it throws, as writeString does) none does. A
    // setting made of several keys never lies on disk half changed.
    void writeStrings(const QList<Entry> &entries);

private:
    void store(const QByteArray &data);

    QString path_;
    const LanguageState &language_;
    bool inMemory_ = false;
    QByteArray memory_;
};

// text as one line of a settings file: each line break (CR LF, CR or LF) becomes a blank,
// and NUL characters are dropped. What a single-line field gives IniFile to write.
QString oneLine(const QString &text);

// The integer in text the way the settings file has always read them: optional sign,
// decimal, or hexadecimal with a 0x or $ prefix. Returns false for anything else.
bool parseIniInteger(const QString &text, int *value);

}  // namespace tavenra::settings
