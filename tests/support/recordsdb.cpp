/*
 * Works on a records file through short-lived SQLite connections of the tests' own: one function
 * returns a query's rows as text, the other writes a database with a fixed older schema and one
 * meeting in it. Both follow the same path: register a connection under a fresh name, use it
 * inside an inner block, then remove it by that name. The written times count from
 * VirtualTime::wallClockAtZero(), so they line up with a test that runs on the virtual clock.
 */
#include "support/recordsdb.h"

#include "support/virtualtime.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace tavenra::test {

QStringList recordRows(const QString &file, const QString &sql)
{
    // Qt keeps connections by name for the whole process, and adding one under a name in use
    // replaces the old one, so every call takes a new number.
    static int counter = 0;
    const QString name = QStringLiteral("test-records-%1").arg(++counter);
    QStringList rows;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        // Read-only also means that a missing file is not created: the open fails and the caller
        // gets an error row.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!db.open()) {
            rows << QStringLiteral("ERROR: ") + db.lastError().text();
        } else {
            QSqlQuery q(db);
            if (!q.exec(sql))
                rows << QStringLiteral("ERROR: ") + q.lastError().text();
            // After a failed exec() the query is not active and next() returns false, so the error
            // row stays the only one.
            while (q.next()) {
                QStringList fields;
                // A result row of 1, null and 'Yes' becomes "1|-|Yes".
                for (int i = 0; i < q.record().count(); ++i)
                    fields << (q.value(i).isNull() ? QStringLiteral("-") : q.value(i).toString());
                rows << fields.join(QLatin1Char('|'));
            }
        }
        db.close();
    }
    // Comes after the inner block because the QSqlDatabase and QSqlQuery objects must be gone
    // first; otherwise Qt warns that the connection is still in use.
    QSqlDatabase::removeDatabase(name);
    return rows;
}

bool writeFirstVersionRecords(const QString &file)
{
    const qint64 t0 = VirtualTime::wallClockAtZero();
    // Run in this order, tables before the rows that refer to them. The rows for meetings, votes
    // and vote_answers name no columns, so their values must match the table's columns in number
    // and order: a column added to votes needs an 18th value in its insert. The ref of 1 in two of
    // the events is the id of the vote row.
    const QStringList statements = {
        "create table schema_version (version integer not null)",
        "create table meetings (id integer primary key, title text not null, language integer "
        "not null, began integer not null, ended integer)",
        "create table events (id integer primary key, meeting integer not null references "
        "meetings (id), at integer not null, kind integer not null, unit integer, name text, "
        "identity text, duration integer, value1 integer, value2 integer, detail text, ref "
        "integer)",
        "create index events_by_meeting on events (meeting, at)",
        "create table votes (id integer primary key, meeting integer not null references "
        "meetings (id), title text not null, option1 text not null, option2 text not null, "
        "option3 text not null, seconds integer not null, started integer not null, ended "
        "integer, count1 integer not null default 0, count2 integer not null default 0, count3 "
        "integer not null default 0, none integer not null default 0, named integer not null, "
        "announced integer, saved integer, picture text)",
        "create index votes_by_meeting on votes (meeting)",
        "create table vote_answers (vote integer not null references votes (id), unit integer "
        "not null, key integer not null, name text not null, identity text not null, at integer "
        "not null, primary key (vote, unit))",
        "create table roster (event integer not null references events (id), unit integer not "
        "null, name text not null, identity text not null)",
        "create index roster_by_event on roster (event)",
        "insert into schema_version (version) values (1)",
        QStringLiteral("insert into meetings values (1, 'Budget meeting', 1, %1, %2)")
            .arg(t0)
            .arg(t0 + 300000),
        QStringLiteral("insert into events (meeting, at, kind, detail) values (1, %1, 1, "
                       "'Budget meeting')")
            .arg(t0),
        QStringLiteral("insert into votes values (1, 1, 'Budget', 'Yes', 'No', 'Abstain', 2, %1, "
                       "%2, 2, 1, 0, 1, 1, null, null, null)")
            .arg(t0 + 150000)
            .arg(t0 + 152000),
        QStringLiteral("insert into events (meeting, at, kind, value1, ref) values (1, %1, 9, 2, "
                       "1)")
            .arg(t0 + 150000),
        QStringLiteral("insert into events (meeting, at, kind, ref) values (1, %1, 10, 1)")
            .arg(t0 + 152000),
        QStringLiteral("insert into vote_answers values (1, 3, 1, 'Zhang San', 'Delegate', %1)")
            .arg(t0 + 151000),
        QStringLiteral("insert into events (meeting, at, kind) values (1, %1, 2)").arg(t0 + 300000),
    };
    // Counts apart from the one in recordRows; the different name prefix keeps the two from
    // meeting.
    static int counter = 0;
    const QString name = QStringLiteral("test-first-version-%1").arg(++counter);
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        // Creates the file if there is none. On a file that already has these tables the first
        // "create table" fails, and so does the call.
        ok = db.open();
        QSqlQuery q(db);
        // The first failure skips the rest. There is no surrounding transaction, so what ran
        // before it stays in the file.
        for (const QString &statement : statements)
            ok = ok && q.exec(statement);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

}  // namespace tavenra::test
