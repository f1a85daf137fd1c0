#pragma once

#include "base/state.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace tavenra::settings {

// A settings file of [section] and key=value lines, in GBK, as earlier consoles wrote it.
// Section and key names match without regard to case. Nothing is cached: every read looks
// at the file and every write replaces it at once, atomically (temporary file, then
// rename), keeping every line it does not change exactly as it was.
class IniFile {
public:
    IniFile(QString path, const LanguageState &language);

    const QString &path() const { return path_; }

    // Reads never fail: a missing file, section or key gives the default.
    QString readString(const QString &section, const QString &key,
                       const QString &defaultValue) const;
    // A value that is not a whole number gives the default.
    int readInteger(const QString &section, const QString &key, int defaultValue) const;

    // Throws tavenra::Error naming the file when it cannot be written; the file on disk is
    // then unchanged.
    void writeString(const QString &section, const QString &key, const QString &value);
    void writeInteger(const QString &section, const QString &key, int value);

private:
    QList<QByteArray> loadLines(bool *crlf) const;

    QString path_;
    const LanguageState &language_;
};

// The integer in text the way the settings file has always read them: optional sign,
// decimal, or hexadecimal with a 0x or $ prefix. Returns false for anything else.
bool parseIniInteger(const QString &text, int *value);

}  // namespace tavenra::settings
