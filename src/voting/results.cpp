/*
 * Sends a vote's tallies to the units and stores a picture under a name made from the vote's
 * title. savePicture() gets that name from pictureName(), which cleans it with safeFileName(), and
 * reports success only after the commit; each failed step before that throws. The tallies are read
 * through a reference when announce() runs, so they are the counts of that moment.
 */
#include "voting/results.h"

#include "link/messages.h"

#include "base/error.h"

#include <QDir>
#include <QSaveFile>

namespace tavenra::voting {

Results::Results(const LanguageState &language, const TallyState &tally, const QString &appDir,
                 link::Link &link, Notifier &notifier, QObject *parent)
    : QObject(parent), language_(language), tally_(tally), appDir_(appDir), link_(link),
      notifier_(notifier)
{
}

void Results::announce()
{
    // Each count goes out as its low eight bits.
    QByteArray counts(1, char(0x02));
    // A count of 300 (0x12C) goes out as 0x2C, which is 44.
    for (qint32 count : {tally_.VoteCount1, tally_.VoteCount2, tally_.VoteCount3, tally_.VoteNone})
        counts.append(char(count & 0xFF));
    link_.sendRaw(link::msg::direct(0xFF, 0x09, counts));
    // Not reached when sendRaw() throws, so a failed send emits no signal.
    emit announced();
}

void Results::stopAnnouncing() { link_.sendRaw(link::msg::direct(0xFF, 0x09, 0x03)); }

QString Results::pictureFolder() const { return appDir_ + language_.text("表决保存", "VoteSave"); }

// Each bad character is replaced by one '_', so "a/b:c" becomes "a_b_c" and the length stays the
// same; ".." gives an empty name.
QString Results::safeFileName(const QString &title)
{
    QString name = title;
    for (QChar &c : name) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == 0x7F || QStringLiteral("/\\:*?\"<>|").contains(c))
            c = QLatin1Char('_');
    }
    // ".", ".." and the like would name the folder itself or its parent.
    bool onlyDots = !name.isEmpty();
    for (const QChar c : name)
        onlyDots = onlyDots && c == QLatin1Char('.');
    return onlyDots ? QString() : name;
}

QString Results::pictureName(const QString &title, bool *shortened)
{
    QString name = safeFileName(title.trimmed());
    const QString extension = QStringLiteral(".bmp");
    bool cut = false;
    // The extension takes 4 of the 248 bytes. A title of 100 Chinese characters at 3 bytes each is
    // cut to 81, as 243 + 4 fits and 246 + 4 does not. The loop ends at the latest with an empty
    // name.
    while ((name + extension).toUtf8().size() > MaxNameBytes) {
        // Whole characters only: a character outside the basic plane is two UTF-16 units.
        const bool pair = name.size() >= 2 && name.at(name.size() - 1).isLowSurrogate();
        name.chop(pair ? 2 : 1);
        cut = true;
    }
    if (shortened)
        *shortened = cut;
    return name + extension;
}

QString Results::pictureFile(const QString &title) const
{
    return pictureFolder() + QLatin1Char('/') + pictureName(title);
}

QString Results::savePicture(const QByteArray &bmp, const QString &title)
{
    const QString folder = pictureFolder();
    if (!QDir().mkpath(folder))
        throw Error(language_.text("无法创建文件夹：%1", "Cannot create the folder %1")
                        .arg(QDir::toNativeSeparators(folder)));

    bool shortened = false;
    const QString name = pictureName(title, &shortened);
    const QString path = folder + QLatin1Char('/') + name;
    QSaveFile file(path);
    // Both values go into one arg() call, so a "%2" in the title is not taken for a place marker.
    if (!file.open(QIODevice::WriteOnly))
        throw Error(language_.text("无法写入文件：%1（%2）", "Cannot write the file %1 (%2)")
                        .arg(QDir::toNativeSeparators(path), file.errorString()));
    // No picture (the grab failed) is a failed write, not an empty file.
    if (bmp.isEmpty() || file.write(bmp) != bmp.size()) {
        file.cancelWriting();
        throw Error(language_.text("无法写入文件：%1", "Cannot write the file %1")
                        .arg(QDir::toNativeSeparators(path)));
    }
    if (!file.commit())
        throw Error(language_.text("无法写入文件：%1（%2）", "Cannot write the file %1 (%2)")
                        .arg(QDir::toNativeSeparators(path), file.errorString()));

    emit pictureSaved(path);
    QString saved = language_.text("当前表决内容保存成功！", "Vote Save OK !");
    // A title too long for a file name was shortened: say which name the picture has.
    if (shortened)
        saved += QLatin1Char('\n') + language_.text("文件名：%1", "File name: %1").arg(name);
    notifier_.information(saved);
    return path;
}

}  // namespace tavenra::voting
