// tavenra-records: the meeting records of a program folder, listed and exported without a
// display (the offscreen platform is chosen here, so it runs over ssh or from cron).
//
//   tavenra-records [--db FILE] list
//   tavenra-records [--db FILE] export votes|attendance|speaking|minutes --meeting ID
//                   --format pdf|csv --out FILE [--language zh|en]
//
// Exit status: 0 done, 2 bad arguments or no such meeting, 1 the records or the output
// cannot be read or written.
#include "base/error.h"
#include "records/reader.h"
#include "records/store.h"
#include "records/texts.h"
#include "reports/export.h"

#include <QCommandLineParser>
#include <QDir>
#include <QGuiApplication>
#include <QTextStream>

#include <cstdio>
#include <optional>

using namespace tavenra;

namespace {

constexpr int BadArguments = 2;
constexpr int Failed = 1;

int complain(const QString &text, int status)
{
    QTextStream(stderr) << "tavenra-records: " << text << Qt::endl;
    return status;
}

QString usage()
{
    return QStringLiteral(
        "usage: tavenra-records [--db FILE] list\n"
        "       tavenra-records [--db FILE] export votes|attendance|speaking|minutes"
        " --meeting ID --format pdf|csv --out FILE [--language zh|en]");
}

// Qt's own notes (the offscreen platform's, say) are not the tool's to print: its standard
// error carries only what went wrong with the command.
void quiet(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        QTextStream(stderr) << message << Qt::endl;
}

int list(const records::Reader &reader)
{
    QTextStream out(stdout);
    const std::vector<records::Meeting> meetings = reader.meetings();
    if (meetings.empty()) {
        out << "no meetings recorded" << Qt::endl;
        return 0;
    }
    out << "id\tbegan\tended\tevents\ttitle" << Qt::endl;
    for (const records::Meeting &m : meetings)
        out << m.id << '\t' << records::Texts::dateTime(m.began) << '\t'
            << (m.ended ? records::Texts::dateTime(*m.ended) : QStringLiteral("-")) << '\t'
            << m.events << '\t' << m.title << Qt::endl;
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

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Lists and exports the meeting records."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("list or export"));
    parser.addOption({QStringLiteral("db"),
                      QStringLiteral("The records file (default: records.db beside the program)."),
                      QStringLiteral("file")});
    parser.addOption({QStringLiteral("meeting"), QStringLiteral("The meeting's id (see list)."),
                      QStringLiteral("id")});
    parser.addOption(
        {QStringLiteral("format"), QStringLiteral("pdf or csv."), QStringLiteral("format")});
    parser.addOption(
        {QStringLiteral("out"), QStringLiteral("The file to write."), QStringLiteral("file")});
    parser.addOption({QStringLiteral("language"),
                      QStringLiteral("zh or en (default: the language the meeting was held in)."),
                      QStringLiteral("language")});
    if (!parser.parse(QCoreApplication::arguments()))
        return complain(parser.errorText() + QLatin1Char('\n') + usage(), BadArguments);
    if (parser.isSet(QStringLiteral("help"))) {
        QTextStream(stdout) << usage() << Qt::endl;
        return 0;
    }

    const QStringList words = parser.positionalArguments();
    if (words.isEmpty())
        return complain(QStringLiteral("no command given\n") + usage(), BadArguments);
    const QString command = words.first();
    const QString file =
        parser.isSet(QStringLiteral("db"))
            ? parser.value(QStringLiteral("db"))
            : records::Store::fileIn(QCoreApplication::applicationDirPath() + QLatin1Char('/'));

    std::optional<bool> english;
    if (parser.isSet(QStringLiteral("language"))) {
        const QString language = parser.value(QStringLiteral("language"));
        if (language != QLatin1String("zh") && language != QLatin1String("en"))
            return complain(QStringLiteral("--language takes zh or en, not \"%1\"").arg(language),
                            BadArguments);
        english = language == QLatin1String("en");
    }

    if (command == QLatin1String("list")) {
        if (words.size() != 1)
            return complain(QStringLiteral("list takes no further words\n") + usage(),
                            BadArguments);
        try {
            records::ReadOnlyRecords records(file, english.value_or(true));
            return list(records.reader());
        } catch (const Error &e) {
            return complain(e.message(), Failed);
        }
    }
    if (command != QLatin1String("export"))
        return complain(QStringLiteral("unknown command \"%1\"\n").arg(command) + usage(),
                        BadArguments);

    if (words.size() != 2)
        return complain(QStringLiteral("export needs one report: votes, attendance, speaking or "
                                       "minutes\n") +
                            usage(),
                        BadArguments);
    const std::optional<reports::Report> report = reports::reportNamed(words.at(1));
    if (!report)
        return complain(QStringLiteral("unknown report \"%1\": votes, attendance, speaking or "
                                       "minutes")
                            .arg(words.at(1)),
                        BadArguments);
    for (const char *needed : {"meeting", "format", "out"}) {
        if (!parser.isSet(QLatin1String(needed)))
            return complain(QStringLiteral("export needs --%1\n").arg(QLatin1String(needed)) +
                                usage(),
                            BadArguments);
    }
    bool ok = false;
    const qint64 meeting = parser.value(QStringLiteral("meeting")).toLongLong(&ok);
    if (!ok || meeting <= 0)
        return complain(QStringLiteral("--meeting takes a meeting's id (a number from list), not "
                                       "\"%1\"")
                            .arg(parser.value(QStringLiteral("meeting"))),
                        BadArguments);
    const std::optional<reports::Format> format =
        reports::formatNamed(parser.value(QStringLiteral("format")));
    if (!format)
        return complain(QStringLiteral("--format takes pdf or csv, not \"%1\"")
                            .arg(parser.value(QStringLiteral("format"))),
                        BadArguments);
    const QString out = parser.value(QStringLiteral("out"));
    if (out.isEmpty())
        return complain(QStringLiteral("--out needs a file name"), BadArguments);

    try {
        records::ReadOnlyRecords records(file, english.value_or(false));
        const records::Reader reader = records.reader();
        const std::optional<records::Meeting> m = reader.meeting(meeting);
        if (!m)
            return complain(QStringLiteral("there is no meeting %1 in %2 (see list)")
                                .arg(meeting)
                                .arg(QDir::toNativeSeparators(file)),
                            BadArguments);
        reports::exportReport(reader, meeting, *report, *format, out, english.value_or(m->english));
    } catch (const Error &e) {
        return complain(e.message(), Failed);
    }
    return 0;
}
