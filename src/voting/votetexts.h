#pragma once

#include "settings/sysini.h"

#include <QObject>
#include <QString>

namespace tavenra::voting {

// The vote's title and its three options as [Vote] of Sys.ini keeps them between meetings:
// the voting page fills its fields from here at the start and stores each text the operator
// changes. A key never set reads as the default of the language in use. Owns [Vote].
class VoteTexts : public QObject {
    Q_OBJECT
public:
    explicit VoteTexts(settings::SysIni &sysIni, QObject *parent = nullptr)
        : QObject(parent), sysIni_(sysIni)
    {
    }

    QString title() const { return sysIni_.voteTitle(); }
    QString option(int option) const { return sysIni_.voteContent(option); }  // option 1..3

    // Each text is stored, then emitted. They throw tavenra::Error when Sys.ini cannot be
    // written, or when the text holds a line break (which would start a key of its own): the
    // file then stays as it was and nothing is emitted.
    void setTitle(const QString &text);
    void setOption(int option, const QString &text);

signals:
    void titleChanged(const QString &text);
    void optionChanged(int option, const QString &text);

private:
    settings::SysIni &sysIni_;
};

}  // namespace tavenra::voting
