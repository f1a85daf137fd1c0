#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace tavenra::test {

// A run of tavenra-records: its exit status (-1: it did not finish) and what it wrote.
struct ToolRun {
    int status = -1;
    QString out;
    QString err;
};

// The program folder of the tool's runs in a test process (its seal key pair), so that the
// build's own stays as it is.
inline QString toolFolder()
{
    static QTemporaryDir folder;
    return folder.path();
}

// Runs tavenra-records without a display. stdoutFile: where standard output goes ("": read
// back into ToolRun::out). Without a --folder of its own, the tool runs on toolFolder().
inline ToolRun recordsTool(QStringList arguments, const QString &stdoutFile = {})
{
    if (!arguments.contains(QStringLiteral("--folder")))
        arguments = QStringList{QStringLiteral("--folder"), toolFolder()} + arguments;
    QProcess p;
    if (!stdoutFile.isEmpty())
        p.setStandardOutputFile(stdoutFile);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The tool chooses the offscreen platform itself: no display is needed.
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(TAVENRA_RECORDS_PATH), arguments);
    ToolRun run;
    if (!p.waitForFinished(60000))
        return run;
    run.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    run.out = QString::fromUtf8(p.readAllStandardOutput());
    run.err = QString::fromUtf8(p.readAllStandardError());
    return run;
}

}  // namespace tavenra::test
