// tavenra-records: the meeting records of a program folder, listed and exported without a
// display (the offscreen platform is chosen here, so it runs over ssh or from cron).
//
//   tavenra-records [--db FILE] list
//   tavenra-records [--db FILE] export votes|attendance|speaking|minutes --meeting ID
//                   --format pdf|csv --out FILE [--language zh|en]
//
// Exit status: 0 done; 2 bad arguments, no such meeting, or an output file that is one of the
// console's own; 1 the records cannot be read, or an output (a file, or standard output)
// cannot be written.
//
// It speaks one language: English, or the one --language names. A report is written in that
// language too, or without --language in the language the meeting was held in.
#include "base/error.h"
#include "records/reader.h"
#include "records/store.h"
#include "records/texts.h"
#include "reports/export.h"
#include "reports/keptfiles.h"

#include <QCommandLineParser>
#include <QDir>
#include <QGuiApplication>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

using namespace tavenra;

namespace {

constexpr int BadArguments = 2;
constexpr int Failed = 1;

const char *const valueOptions[] = {"db", "meeting", "format", "out", "language"};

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
               "tavenra-records [--db FILE] list\n"
               "       tavenra-records [--db FILE] export votes|attendance|speaking|minutes"
               " --meeting ID --format pdf|csv --out FILE [--language zh|en]");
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

int run(const QStringList &arguments, const records::Texts &says, Output &out)
{
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("list or export"));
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
    const QString appDir = QCoreApplication::applicationDirPath() + QLatin1Char('/');
    const QString file = parser.isSet(QStringLiteral("db")) ? parser.value(QStringLiteral("db"))
                                                            : records::Store::fileIn(appDir);
    const bool languageNamed = parser.isSet(QStringLiteral("language"));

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
    const QString refused =
        reports::refusal(outFile, reports::keptFiles(file, {appDir}), says.english());
    if (!refused.isEmpty())
        return complain(refused, BadArguments);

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
        reports::exportReport(reader, meeting, *report, *format, outFile,
                              languageNamed ? says.english() : m->english,
                              reports::ExportOptions{{}, {appDir}, says.english()});
    } catch (const Error &e) {
        return complain(e.message(), Failed);
    }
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
