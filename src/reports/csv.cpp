/*
 * Builds a CSV file in memory, each field first guarded against being read as a formula and then
 * quoted.
 */
#include "reports/csv.h"

namespace tavenra::reports {

namespace {

bool plainNumber(const QString &text)
{
    bool ok = false;
    text.toDouble(&ok);
    return ok;
}

bool looksLikeFormula(const QString &text)
{
    if (text.isEmpty())
        return false;
    const QChar first = text.front();
    if (first == QLatin1Char('=') || first == QLatin1Char('@') || first == QLatin1Char('\t') ||
        first == QLatin1Char('\r'))
        return true;
    // A lone sign or a signed number passes as it is: "-5" parses, while "-5+A1" does not and
    // counts as a formula.
    if (first == QLatin1Char('+') || first == QLatin1Char('-'))
        return text.size() > 1 && !plainNumber(text);
    return false;
}

}  // namespace

Csv::Csv() : bytes_("\xEF\xBB\xBF") {}

QString Csv::field(const QString &text)
{
    // The apostrophe goes on before quoting and so ends up inside the quotes.
    QString f = looksLikeFormula(text) ? QLatin1Char('\'') + text : text;
    if (f.contains(QLatin1Char(',')) || f.contains(QLatin1Char('"')) ||
        f.contains(QLatin1Char('\n')) || f.contains(QLatin1Char('\r'))) {
        // Inner quotes are doubled before the outer pair is added, which would otherwise be
        // doubled too.
        f.replace(QLatin1Char('"'), QLatin1String("\"\""));
        f = QLatin1Char('"') + f + QLatin1Char('"');
    }
    return f;
}

void Csv::row(const QStringList &fields)
{
    QString line;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            line += QLatin1Char(',');
        line += field(fields.at(i));
    }
    bytes_ += line.toUtf8();
    bytes_ += "\r\n";
}

void Csv::blankLine() { bytes_ += "\r\n"; }

}  // namespace tavenra::reports
