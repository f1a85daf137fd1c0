#pragma once

#include "base/notifier.h"
#include "base/state.h"
#include "link/link.h"

#include <QByteArray>
#include <QObject>
#include <QString>

namespace tavenra::voting {

// What happens to a vote's result: announced to the units and kept as a picture.
class Results : public QObject {
    Q_OBJECT
public:
    Results(const LanguageState &language, const TallyState &tally, const QString &appDir,
            link::Link &link, Notifier &notifier, QObject *parent = nullptr);

    // announce: B1 FF 09 02 c1 c2 c3 cn C2 with the low 8 bits of the tallies as they stand.
    void announce();
    // stopAnnouncing: B1 FF 09 03 C2.
    void stopAnnouncing();

    // The folder of saved pictures, AppDir + "表决保存" / "VoteSave", without a trailing '/'.
    QString pictureFolder() const;
    // The file a title's picture goes to: always a direct child of pictureFolder().
    QString pictureFile(const QString &title) const;
    // The file name of a title's picture: the title as a safe name, cut at a character
    // boundary so the name with its ".bmp" fits a file system's 255 bytes, with room for the
    // temporary name it is first written under.
    static constexpr int MaxNameBytes = 248;
    static QString pictureName(const QString &title, bool *shortened = nullptr);
    // savePicture without the grab: creates the folder, writes the picture (a BMP file's bytes) in
    // one piece (an earlier file of that name is replaced only once the new one is complete) and
    // tells the operator. Returns the file written; throws tavenra::Error naming the folder or
    // file.
    QString savePicture(const QByteArray &bmp, const QString &title);

    // A title as a file name: characters no Windows or Linux file name can hold become '_';
    // a title of dots only stands for no title.
    static QString safeFileName(const QString &title);

signals:
    // For the meeting records: the tallies went out to the units; a picture was written.
    void announced();
    void pictureSaved(const QString &file);

private:
    const LanguageState &language_;
    const TallyState &tally_;
    const QString &appDir_;
    link::Link &link_;
    Notifier &notifier_;
};

}  // namespace tavenra::voting
