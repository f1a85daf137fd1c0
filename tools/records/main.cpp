// tavenra-records: the meeting records of a program folder, listed, exported and checked
// without a display (the offscreen platform is chosen here, so it runs over ssh or from cron).
//
//   tavenra-records [--folder DIR] [--db FILE] list
//   tavenra-records [--folder DIR] [--db FILE] export votes|attendance|speaking|minutes
//                   --meeting ID --format pdf|csv --out FILE [--language zh|en]
//   tavenra-records [--folder DIR] [--db FILE] [--pub FILE] verify [--meeting ID]
//   tavenra-records [--folder DIR] [--pub FILE] verify-file FILE
//
// The program folder (the tool's own unless --folder names another) holds records.db and the
// seal key pair: an export is signed with its tavenra.key, the seals and signatures checked
// against its tavenra.pub (or the copy --pub names).
//
// Exit status: 0 done (verify: nothing changed); 2 bad arguments, no such meeting, or an
// output file that is one of the console's own; 1 list, export: the records cannot be read,
// or an output (a file, or standard output) cannot be written; verify, verify-file: a change
// was found. The checks have their own statuses for what keeps them from checking (see
// Status).
//
// It speaks one language: English, or the one --language names. A report is written in that
// language too, or without --language in the language the meeting was held in.
#include "base/counted.h"
#include "base/error.h"
#include "conference/seatplanstore.h"
#include "records/integritytexts.h"
#include "records/reader.h"
#include "records/sealkey.h"
#include "records/store.h"
#include "records/texts.h"
#include "reports/export.h"
#include "reports/keptfiles.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

using namespace tavenra;

namespace {

constexpr int BadArguments = 2;
constexpr int Failed = 1;
// What keeps verify and verify-file from checking, each its own status.
enum Status : int {
    Changed = 1,         // a row or the file does not match: a change was found
    CannotRead = 3,      // the records file or the file to check cannot be read
    EarlierVersion = 4,  // records of an earlier version: no chain to check
    NoPublicKey = 5,     // the public key file is missing
    DamagedKey = 6,      // a key file is damaged (export: the export is written unsigned)
    OtherKey = 7,        // sealed or signed with another key
    BadSignature = 8,    // the signature file is missing, truncated or damaged
};

const char *const valueOptions[] = {"db", "meeting", "format", "out", "language", "folder", "pub"};

int complain(const QString &text, int status)
{
    const QByteArray bytes =
        (QStringLiteral("tavenra-records: ") + text + QLatin1Char('\n')).toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
    return status;
}

// Standard output, every write checked: a full disk or a closed output is an error, not a
// quiet success.
class Output {
public:
    explicit Output(const records::Texts &says) : says_(says) {}

    // False (and the reason told on standard error) when the text did not all get out.
    bool put(const QString &text)
    {
        const QByteArray bytes = text.toUtf8();
        errno = 0;
        if (std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) ==
                size_t(bytes.size()) &&
            std::fflush(stdout) == 0)
            return true;
        failed();
        return false;
    }
    // Closes standard output: the last of what was written may fail only now.
    bool close()
    {
        errno = 0;
        if (std::fclose(stdout) == 0)
            return true;
        if (!failed_)
            failed();
        return false;
    }

private:
    void failed()
    {
        failed_ = true;
        const QString reason = QString::fromLocal8Bit(std::strerror(errno ? errno : EIO));
        complain(says_.text("无法写入标准输出（%1）", "cannot write to standard output (%1)")
                     .arg(reason),
                 Failed);
    }
    const records::Texts &says_;
    bool failed_ = false;
};

QString usage(const records::Texts &says)
{
    return says.text("用法：", "usage: ") +
           QStringLiteral(
               "tavenra-records [--folder DIR] [--db FILE] list\n"
               "       tavenra-records [--folder DIR] [--db FILE] export"
               " votes|attendance|speaking|minutes --meeting ID --format pdf|csv --out FILE"
               " [--language zh|en]\n"
               "       tavenra-records [--folder DIR] [--db FILE] [--pub FILE] verify"
               " [--meeting ID]\n"
               "       tavenra-records [--folder DIR] [--pub FILE] verify-file FILE");
}

// Qt's own notes (the offscreen platform's, say) are not the tool's to print: its standard
// error carries only what went wrong with the command.
void quiet(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        complain(message, Failed);
}

// --language as typed, looked for before the command line is understood: a message about the
// command line itself is in that language too.
QString languageAsked(const QStringList &arguments)
{
    QString language;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &a = arguments.at(i);
        if (a == QLatin1String("--language") && i + 1 < arguments.size())
            language = arguments.at(i + 1);
        else if (a.startsWith(QLatin1String("--language=")))
            language = a.mid(11);
    }
    return language;
}

// The parser's complaint in the tool's language.
QString parseError(const QCommandLineParser &parser, const QStringList &arguments,
                   const records::Texts &says)
{
    if (says.english())
        return parser.errorText();
    const QStringList unknown = parser.unknownOptionNames();
    if (!unknown.isEmpty())
        return QStringLiteral("未知选项：%1").arg(unknown.join(QStringLiteral("、")));
    const QString last = arguments.size() > 1 ? arguments.last() : QString();
    for (const char *name : valueOptions) {
        if (last == QLatin1String("--") + QLatin1String(name))
            return QStringLiteral("%1 后面缺少值").arg(last);
    }
    return QStringLiteral("无法理解命令行参数");
}

int list(const records::Reader &reader, const records::Texts &says, Output &out)
{
    const std::vector<records::Meeting> meetings = reader.meetings();
    if (meetings.empty())
        return out.put(says.text("没有会议记录\n", "no meetings recorded\n")) ? 0 : Failed;
    QString text = says.text("编号\t开始\t结束\t事件\t会议\n", "id\tbegan\tended\tevents\ttitle\n");
    for (const records::Meeting &m : meetings)
        text += QStringLiteral("%1\t%2\t%3\t%4\t%5\n")
                    .arg(QString::number(m.id), records::Texts::dateTime(m.began),
                         m.ended ? records::Texts::dateTime(*m.ended) : QStringLiteral("-"),
                         QString::number(m.events), says.meetingTitle(m));
    return out.put(text) ? 0 : Failed;
}

QString shownKey(const QByteArray &id)
{
    records::PublicKey k;
    k.id = id;
    return k.idText();
}

// The public key the checks use, or why there is none: a status (0: the key is there).
int publicKeyStatus(const records::PublicKeyFile &pub, const QString &file,
                    const records::Texts &says, QString *why)
{
    const QString shown = QDir::toNativeSeparators(file);
    switch (pub.problem) {
    case records::PublicKeyFile::Problem::None:
        return 0;
    case records::PublicKeyFile::Problem::Missing:
        *why = says.text("找不到公钥文件 %1", "the public key file %1 is missing").arg(shown);
        return NoPublicKey;
    case records::PublicKeyFile::Problem::Damaged:
        *why = says.text("公钥文件 %1 已损坏（不是 minisign 的 Ed25519 公钥）",
                         "the public key file %1 is damaged (not a minisign Ed25519 public key)")
                   .arg(shown);
        return DamagedKey;
    }
    return 0;
}

int verify(const QString &file, const QString &pubFile, std::optional<qint64> only,
           const records::Texts &says, Output &out)
{
    std::optional<records::ReadOnlyRecords> records;
    try {
        records.emplace(file, says.english());
    } catch (const Error &e) {
        return complain(e.message(), CannotRead);
    }
    const records::Reader reader = records->reader();
    const records::PublicKeyFile pub = records::readPublicKey(pubFile);
    QString keyProblem;
    const int keyStatus = publicKeyStatus(pub, pubFile, says, &keyProblem);
    try {
        if (!reader.chained())
            return complain(
                says.text("%1 是早期版本（版本 %2）的记录，没有链可查：用本版软件打开一次，"
                          "其中的记录即会补链并事后封存。",
                          "%1 holds records of an earlier version (version %2), which carry no "
                          "chain to check: once the console has opened it, its records are "
                          "chained and sealed after the fact.")
                    .arg(QDir::toNativeSeparators(file))
                    .arg(reader.version()),
                EarlierVersion);
        std::vector<records::Meeting> meetings;
        if (only) {
            const std::optional<records::Meeting> m = reader.meeting(*only);
            if (!m)
                return complain(says.text("%2 中没有编号为 %1 的会议（见 list）",
                                          "there is no meeting %1 in %2 (see list)")
                                    .arg(*only)
                                    .arg(QDir::toNativeSeparators(file)),
                                BadArguments);
            meetings.push_back(*m);
        } else {
            meetings = reader.meetings();
        }
        int broken = 0, afterTheFact = 0, unsealed = 0, otherKey = 0;
        QString text;
        for (const records::Meeting &m : meetings) {
            const records::Integrity found = *reader.integrity(m.id, pub.key ? &*pub.key : nullptr);
            broken += found.broken() ? 1 : 0;
            afterTheFact += found.state == records::Integrity::State::AfterTheFact ? 1 : 0;
            unsealed += found.state == records::Integrity::State::Unsealed ? 1 : 0;
            otherKey += found.state == records::Integrity::State::OtherKey ? 1 : 0;
            text += says.text("会议 %1（%2）：%3\n", "meeting %1 (%2): %3\n")
                        .arg(QString::number(m.id), says.meetingTitle(m),
                             records::integrityDetails(says, found));
        }
        if (meetings.empty())
            text += says.text("没有会议记录\n", "no meetings recorded\n");
        else if (broken > 0)
            text +=
                says.english()
                    ? QStringLiteral("%1 of %2 broken\n")
                          .arg(counted(broken, "meeting", "meetings"))
                          .arg(meetings.size())
                    : QStringLiteral("%2 次会议中有 %1 次损坏\n").arg(broken).arg(meetings.size());
        else
            text += says.text("所有会议完好", "every meeting is intact") +
                    (afterTheFact + unsealed == 0 ? QString()
                     : says.english() ? QStringLiteral(" (%1 sealed after the fact, %2 not sealed)")
                                            .arg(afterTheFact)
                                            .arg(unsealed)
                                      : QStringLiteral("（事后封存 %1 次，未封存 %2 次）")
                                            .arg(afterTheFact)
                                            .arg(unsealed)) +
                    QLatin1Char('\n');
        if (!out.put(text))
            return Failed;
        if (broken > 0)
            return Changed;
        if (keyStatus != 0)
            return complain(keyProblem + says.text("：封印的签名未核对",
                                                   ": the seals' signatures were "
                                                   "not checked"),
                            keyStatus);
        if (otherKey > 0)
            return complain(says.text("有封印所用的密钥不是公钥 %1 的",
                                      "a seal was made with another key than that of %1")
                                .arg(QDir::toNativeSeparators(pubFile)),
                            OtherKey);
    } catch (const Error &e) {
        return complain(e.message(), CannotRead);
    }
    return 0;
}

int verifyFile(const QString &file, const QString &pubFile, const records::Texts &says, Output &out)
{
    const QString shown = QDir::toNativeSeparators(file);
    QFile in(file);
    if (!QFileInfo(file).isFile() || !in.open(QIODevice::ReadOnly))
        return complain(says.text("无法读取 %1", "%1 cannot be read").arg(shown), CannotRead);
    const QByteArray bytes = in.readAll();
    const QString signatureFile = reports::signatureFileOf(file);
    const QString shownSignature = QDir::toNativeSeparators(signatureFile);
    QFile signatureIn(signatureFile);
    if (!QFileInfo(signatureFile).isFile() || !signatureIn.open(QIODevice::ReadOnly))
        return complain(
            says.text("找不到签名文件 %1", "the signature file %1 is missing").arg(shownSignature),
            BadSignature);
    const std::optional<records::Signature> signature =
        records::parseSignature(signatureIn.read(8192));
    if (!signature)
        return complain(says.text("签名文件 %1 已损坏或不完整", "the signature file %1 is damaged "
                                                                "or truncated")
                            .arg(shownSignature),
                        BadSignature);
    const records::PublicKeyFile pub = records::readPublicKey(pubFile);
    QString keyProblem;
    if (const int status = publicKeyStatus(pub, pubFile, says, &keyProblem); status != 0)
        return complain(keyProblem, status);
    switch (records::checkSignature(*signature, *pub.key, bytes)) {
    case records::SignatureCheck::OtherKey:
        return complain(says.text("%1 由密钥 %2 签名，不是公钥 %3（%4）的",
                                  "%1 was signed with key %2, not with the public key %3 (%4)")
                            .arg(shown, shownKey(signature->keyId),
                                 QDir::toNativeSeparators(pubFile), pub.key->idText()),
                        OtherKey);
    case records::SignatureCheck::FileChanged:
        return complain(says.text("%1 与其签名不符：签名后被改动过",
                                  "%1 does not match its signature: it was changed after it was "
                                  "signed")
                            .arg(shown),
                        Changed);
    case records::SignatureCheck::CommentChanged:
        return complain(
            says.text("签名文件 %1 的可信注释被改动过", "the trusted comment of %1 was changed")
                .arg(shownSignature),
            Changed);
    case records::SignatureCheck::Good:
        break;
    }
    return out.put(says.text("%1：签名正确，密钥 %2\n可信注释：%3\n",
                             "%1: signature good, key %2\ntrusted comment: %3\n")
                       .arg(shown, pub.key->idText(), QString::fromUtf8(signature->trustedComment)))
               ? 0
               : Failed;
}

int run(const QStringList &arguments, const records::Texts &says, Output &out)
{
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("command"),
                                 QStringLiteral("list, export, verify or verify-file"));
    for (const char *name : valueOptions)
        parser.addOption({QLatin1String(name), QString(), QStringLiteral("value")});
    if (!parser.parse(arguments))
        return complain(parseError(parser, arguments, says) + QLatin1Char('\n') + usage(says),
                        BadArguments);
    if (parser.isSet(QStringLiteral("help")))
        return out.put(usage(says) + QLatin1Char('\n')) ? 0 : Failed;

    const QStringList words = parser.positionalArguments();
    if (words.isEmpty())
        return complain(says.text("没有给出命令\n", "no command given\n") + usage(says),
                        BadArguments);
    const QString command = words.first();
    const QString appDir = (parser.isSet(QStringLiteral("folder"))
                                ? QDir(parser.value(QStringLiteral("folder"))).absolutePath()
                                : QCoreApplication::applicationDirPath()) +
                           QLatin1Char('/');
    const QString file = parser.isSet(QStringLiteral("db")) ? parser.value(QStringLiteral("db"))
                                                            : records::Store::fileIn(appDir);
    const bool languageNamed = parser.isSet(QStringLiteral("language"));
    records::SealKey key(appDir);
    const QString pubFile = parser.isSet(QStringLiteral("pub"))
                                ? parser.value(QStringLiteral("pub"))
                                : key.publicFile();

    if (command == QLatin1String("verify")) {
        if (words.size() != 1)
            return complain(
                says.text("verify 后面不能再有其他参数\n", "verify takes no further words\n") +
                    usage(says),
                BadArguments);
        std::optional<qint64> meeting;
        if (parser.isSet(QStringLiteral("meeting"))) {
            bool ok = false;
            meeting = parser.value(QStringLiteral("meeting")).toLongLong(&ok);
            if (!ok || *meeting <= 0)
                return complain(says.text("--meeting 需要会议编号（list 列出的数字），而不是“%1”",
                                          "--meeting takes a meeting's id (a number from list), "
                                          "not \"%1\"")
                                    .arg(parser.value(QStringLiteral("meeting"))),
                                BadArguments);
        }
        return verify(file, pubFile, meeting, says, out);
    }
    if (command == QLatin1String("verify-file")) {
        if (words.size() != 2)
            return complain(
                says.text("verify-file 需要一个文件\n", "verify-file needs one file\n") +
                    usage(says),
                BadArguments);
        return verifyFile(words.at(1), pubFile, says, out);
    }

    if (command == QLatin1String("list")) {
        if (words.size() != 1)
            return complain(
                says.text("list 后面不能再有其他参数\n", "list takes no further words\n") +
                    usage(says),
                BadArguments);
        try {
            records::ReadOnlyRecords records(file, says.english());
            return list(records.reader(), says, out);
        } catch (const Error &e) {
            return complain(e.message(), Failed);
        }
    }
    if (command != QLatin1String("export"))
        return complain(says.text("未知命令“%1”\n", "unknown command \"%1\"\n").arg(command) +
                            usage(says),
                        BadArguments);

    if (words.size() != 2)
        return complain(says.text("export 需要一种报告：votes、attendance、speaking 或 minutes\n",
                                  "export needs one report: votes, attendance, speaking or "
                                  "minutes\n") +
                            usage(says),
                        BadArguments);
    const std::optional<reports::Report> report = reports::reportNamed(words.at(1));
    if (!report)
        return complain(says.text("未知报告“%1”：可以是 votes、attendance、speaking 或 minutes",
                                  "unknown report \"%1\": votes, attendance, speaking or "
                                  "minutes")
                            .arg(words.at(1)),
                        BadArguments);
    for (const char *needed : {"meeting", "format", "out"}) {
        if (!parser.isSet(QLatin1String(needed)))
            return complain(
                says.text("export 需要 --%1\n", "export needs --%1\n").arg(QLatin1String(needed)) +
                    usage(says),
                BadArguments);
    }
    bool ok = false;
    const qint64 meeting = parser.value(QStringLiteral("meeting")).toLongLong(&ok);
    if (!ok || meeting <= 0)
        return complain(says.text("--meeting 需要会议编号（list 列出的数字），而不是“%1”",
                                  "--meeting takes a meeting's id (a number from list), not "
                                  "\"%1\"")
                            .arg(parser.value(QStringLiteral("meeting"))),
                        BadArguments);
    const std::optional<reports::Format> format =
        reports::formatNamed(parser.value(QStringLiteral("format")));
    if (!format)
        return complain(says.text("--format 只能是 pdf 或 csv，而不是“%1”",
                                  "--format takes pdf or csv, not \"%1\"")
                            .arg(parser.value(QStringLiteral("format"))),
                        BadArguments);
    const QString outFile = parser.value(QStringLiteral("out"));
    if (outFile.isEmpty())
        return complain(says.text("--out 需要一个文件名", "--out needs a file name"), BadArguments);
    // The export's signature goes beside it: neither may land on a file of the console's own.
    const QStringList kept = reports::keptFiles(file, {appDir});
    for (const QString &written : {outFile, reports::signatureFileOf(outFile)}) {
        const QString refused = reports::refusal(written, kept, says.english());
        if (!refused.isEmpty())
            return complain(refused, BadArguments);
    }

    try {
        records::ReadOnlyRecords records(file, says.english());
        const records::Reader reader = records.reader();
        const std::optional<records::Meeting> m = reader.meeting(meeting);
        if (!m)
            return complain(says.text("%2 中没有编号为 %1 的会议（见 list）",
                                      "there is no meeting %1 in %2 (see list)")
                                .arg(meeting)
                                .arg(QDir::toNativeSeparators(file)),
                            BadArguments);
        reports::ExportOptions options{{}, {appDir}, says.english(), &key};
        // The program folder's seat plan gives the attendance report its page. Only read:
        // a damaged file adds no page, and is left for the console to set aside.
        const LanguageState quiet;
        options.seatPlan =
            conference::readSeatPlanFile(conference::SeatPlanStore::fileIn(appDir), quiet).plan;
        options.seatPlanFolder = appDir;
        reports::exportReport(reader, meeting, *report, *format, outFile,
                              languageNamed ? says.english() : m->english, options);
    } catch (const Error &e) {
        return complain(e.message(), Failed);
    }
    if (key.problem() != records::SealKey::Problem::None)
        return complain(key.problemText(says.english()) +
                            says.text(" 导出的文件已写入，但没有签名。",
                                      " The export was written without a signature."),
                        DamagedKey);
    return 0;
}

}  // namespace

int main(int argc, char *argv[])
{
    // Fonts and PDF pages need a GUI application, never a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(quiet);
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tavenra-records"));

    const QStringList arguments = QCoreApplication::arguments();
    const QString language = languageAsked(arguments);
    if (!language.isEmpty() && language != QLatin1String("zh") && language != QLatin1String("en"))
        return complain(QStringLiteral("--language takes zh or en, not \"%1\"").arg(language),
                        BadArguments);
    const records::Texts says(language != QLatin1String("zh"));
    Output out(says);
    const int status = run(arguments, says, out);
    // Nothing written is known to have arrived before standard output is closed.
    if (!out.close() && status == 0)
        return Failed;
    return status;
}
