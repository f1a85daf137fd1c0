#include "records/store.h"

#include "records/upgrade.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QStringList>

namespace tavenra::records {

namespace {

// The first 16 bytes of every SQLite 3 database file.
const QByteArray sqliteHeader("SQLite format 3\0", 16);

// SQLite's result codes for a file held by another program: the file is not at fault.
bool heldByAnother(const QSqlError &error)
{
    const int code = error.nativeErrorCode().toInt() & 0xFF;
    return code == 5 /* SQLITE_BUSY */ || code == 6 /* SQLITE_LOCKED */;
}

const char *const statementText[] = {
    // InsertMeeting
    "insert into meetings (title, language, began) values (?, ?, ?)",
    // EndMeeting
    "update meetings set ended = ? where id = ?",
    // InsertEvent
    "insert into events (meeting, at, kind, unit, name, identity, duration, value1, value2,"
    " detail, ref) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
    // InsertVote
    "insert into votes (meeting, title, option1, option2, option3, seconds, started, named)"
    " values (?, ?, ?, ?, ?, ?, ?, ?)",
    // UpdateVoteCounts: an answer after the end moves the end to it.
    "update votes set count1 = ?, count2 = ?, count3 = ?, none = ?,"
    " ended = case when ? then ? when ended is null then null else ? end where id = ?",
    // VoteAnnounced
    "update votes set announced = ? where id = ?",
    // VoteSaved
    "update votes set saved = ?, picture = ? where id = ?",
    // UpsertAnswer
    "insert or replace into vote_answers (vote, unit, key, name, identity, at)"
    " values (?, ?, ?, ?, ?, ?)",
    // InsertRoster
    "insert into roster (event, unit, name, identity) values (?, ?, ?, ?)",
    // VoteRulesSet
    "update votes set rule_decide = ?, rule_quorum = ?, rule_quorum_units = ?,"
    " rule_quorum_percent = ?, rule_majority = ?, rule_base = ?, rule_signed_in_only = ?,"
    " outcome = 0, not_counted = 0, not_counted_why = ? where id = ?",
    // VoteDecided
    "update votes set outcome = ?, decision = ?, not_counted = ?, not_counted_why = ?"
    " where id = ?",
};
static_assert(sizeof statementText / sizeof *statementText == size_t(Statement::Count));

// The tables of the first version; upgradeTables adds what later ones keep, so a new file and
// an upgraded one are alike.
const char *const schema[] = {
    "create table schema_version (version integer not null)",
    // Times are milliseconds since the epoch (UTC), durations milliseconds.
    "create table meetings ("
    " id integer primary key,"
    " title text not null,"
    " language integer not null,"  // 0 Chinese, 1 English: the language of the texts recorded
    " began integer not null,"
    " ended integer)",  // null: running, or the console did not close
    "create table events ("
    " id integer primary key,"
    " meeting integer not null references meetings (id),"
    " at integer not null,"
    " kind integer not null,"  // records::Kind
    " unit integer,"
    " name text,"
    " identity text,"
    " duration integer,"
    " value1 integer,"
    " value2 integer,"
    " detail text,"
    " ref integer)",  // the vote of a vote event, the sign-in of a sign-in answer
    "create index events_by_meeting on events (meeting, at)",
    "create table votes ("
    " id integer primary key,"
    " meeting integer not null references meetings (id),"
    " title text not null,"
    " option1 text not null,"
    " option2 text not null,"
    " option3 text not null,"
    " seconds integer not null,"
    " started integer not null,"
    " ended integer,"
    " count1 integer not null default 0,"
    " count2 integer not null default 0,"
    " count3 integer not null default 0,"
    " none integer not null default 0,"
    " named integer not null,"  // 0: a secret ballot, no per-unit answers kept
    " announced integer,"
    " saved integer,"
    " picture text)",
    "create index votes_by_meeting on votes (meeting)",
    "create table vote_answers ("
    " vote integer not null references votes (id),"
    " unit integer not null,"
    " key integer not null,"
    " name text not null,"
    " identity text not null,"
    " at integer not null,"
    " primary key (vote, unit))",
    // The units the panel held when a check ended or sign-in was read, named at that moment.
    "create table roster ("
    " event integer not null references events (id),"
    " unit integer not null,"
    " name text not null,"
    " identity text not null)",
    "create index roster_by_event on roster (event)",
};

int connectionCounter = 0;

}  // namespace

Store::Store(const QString &file, const LanguageState &language, Notifier &notifier,
             TimeSource &time, QObject *parent)
    : QObject(parent), file_(file), language_(language), notifier_(notifier), time_(time),
      connection_(QStringLiteral("tavenra-records-%1").arg(++connectionCounter))
{
}

Store::~Store()
{
    if (open_) {
        commit();
        closeConnection();
    }
}

QString Store::fileInUse() const { return inMemory_ ? QString() : file_; }

QSqlDatabase Store::database()
{
    open();
    return QSqlDatabase::database(connection_, false);
}

void Store::open()
{
    if (open_ || disabled_)
        return;
    QString reason;
    if (file_ == QLatin1String(":memory:")) {
        inMemory_ = true;
        if (!openFile(file_, &reason))
            qWarning("records: %s", qPrintable(reason));
        return;
    }
    if (openFile(file_, &reason))
        return;
    // The file found is unusable: it goes aside and a new one starts. Without a file to
    // move, the folder itself refused: the records stay in memory.
    handlingFault_ = true;
    QString asideAs;
    bool started = false;
    if (QFileInfo::exists(file_)) {
        asideAs = moveAside();
        QString again;
        started = !asideAs.isEmpty() && openFile(file_, &again);
    }
    if (!started) {
        inMemory_ = true;
        QString ignored;
        openFile(QStringLiteral(":memory:"), &ignored);
    }
    handlingFault_ = false;
    tellRestarted(reason, started ? asideAs : QString());
}

bool Store::openFile(const QString &file, QString *reason)
{
    const bool memory = file == QLatin1String(":memory:");
    // A file that is not SQLite is not handed to SQLite at all: it would refuse it at best.
    if (!memory && QFileInfo(file).size() > 0) {
        QFile probe(file);
        if (!probe.open(QIODevice::ReadOnly)) {
            *reason = probe.errorString();
            return false;
        }
        if (probe.read(sqliteHeader.size()) != sqliteHeader) {
            *reason = language_.text("不是 SQLite 数据库", "not an SQLite database");
            return false;
        }
    }
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection_);
        db.setDatabaseName(file);
        // A second program holding the file briefly (a reader's checkpoint) is waited for.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=50"));
        if (!db.open())
            *reason = db.lastError().text();
        else
            ok = prepareSchema(db, reason);
    }
    if (!ok) {
        closeConnection();
        return false;
    }
    open_ = true;
    return true;
}

bool Store::prepareSchema(QSqlDatabase &db, QString *reason)
{
    QSqlQuery q(db);
    const auto fail = [&](const QSqlQuery &query) {
        *reason = query.lastError().text();
        return false;
    };
    if (!q.exec(QStringLiteral("pragma journal_mode = wal")) || !q.next())
        return fail(q);
    const QString mode = q.value(0).toString();
    q.finish();
    // A file that cannot be written stays in its old journal mode.
    if (mode != QLatin1String("wal") && mode != QLatin1String("memory")) {
        *reason = language_.text("无法写入", "cannot be written");
        return false;
    }
    if (!q.exec(QStringLiteral("pragma synchronous = normal")))
        return fail(q);

    if (!q.exec(QStringLiteral("select name from sqlite_master where type = 'table'")))
        return fail(q);
    QStringList tables;
    while (q.next())
        tables << q.value(0).toString();
    q.finish();
    if (tables.isEmpty()) {
        if (!db.transaction())
            return fail(q);
        for (const char *statement : schema) {
            if (!q.exec(QLatin1String(statement))) {
                *reason = q.lastError().text();
                db.rollback();
                return false;
            }
        }
        if (!upgradeTables(db, 1, reason)) {
            db.rollback();
            return false;
        }
        q.prepare(QStringLiteral("insert into schema_version (version) values (?)"));
        q.addBindValue(SchemaVersion);
        if (!q.exec() || !db.commit()) {
            *reason = q.lastError().isValid() ? q.lastError().text() : db.lastError().text();
            db.rollback();
            return false;
        }
        return true;
    }
    if (!tables.contains(QLatin1String("schema_version")) ||
        !q.exec(QStringLiteral("select version from schema_version")) || !q.next()) {
        *reason = q.lastError().isValid()
                      ? q.lastError().text()
                      : language_.text("不是会议记录文件", "not a meeting records file");
        return false;
    }
    const int version = q.value(0).toInt();
    q.finish();
    if (version >= 1 && version < SchemaVersion) {
        if (!upgradeRecordsFile(db, version, reason))
            return false;
    } else if (version != SchemaVersion) {
        *reason = language_
                      .text("版本 %1 的记录文件，本软件只认识版本 %2",
                            "records of version %1; this console knows version %2")
                      .arg(version)
                      .arg(SchemaVersion);
        return false;
    }
    // The file may be readable and still refuse writes: a write that changes nothing tells.
    if (!q.exec(QStringLiteral("update schema_version set version = version")))
        return fail(q);
    return true;
}

void Store::closeConnection()
{
    for (auto &s : statements_)
        s.reset();
    inTransaction_ = false;
    open_ = false;
    if (QSqlDatabase::contains(connection_)) {
        QSqlDatabase::database(connection_, false).close();
        QSqlDatabase::removeDatabase(connection_);
    }
}

QString Store::moveAside()
{
    const QFileInfo info(file_);
    const QString stamp = time_.currentDateTime().toString(QStringLiteral("yyyy-MM-dd-HHmmss"));
    QString aside;
    for (int n = 1;; ++n) {
        aside = info.dir().filePath(info.completeBaseName() + QLatin1Char('-') + stamp +
                                    (n > 1 ? QStringLiteral("-%1").arg(n) : QString()) +
                                    QLatin1Char('.') + info.suffix());
        if (!QFileInfo::exists(aside) && !QFileInfo::exists(aside + QStringLiteral("-wal")))
            break;
    }
    if (!QFile::rename(file_, aside))
        return QString();
    // The journal files belong to the database: left behind, SQLite would replay them into
    // the new file.
    for (const char *suffix : {"-wal", "-shm"}) {
        const QString journal = file_ + QLatin1String(suffix);
        if (QFileInfo::exists(journal))
            QFile::rename(journal, aside + QLatin1String(suffix));
    }
    return aside;
}

void Store::tellRestarted(const QString &reason, const QString &asideAs)
{
    if (asideAs.isEmpty())
        tell(language_
                 .text("会议记录无法保存到 %1（%2）。本次的记录只保留到软件关闭，"
                       "请在关闭前导出。",
                       "Meeting records cannot be kept in %1 (%2). This run's records are kept "
                       "only until the console closes: export them before closing.")
                 .arg(QDir::toNativeSeparators(file_), reason));
    else
        tell(language_
                 .text("会议记录文件 %1 已损坏或无法写入（%2）。原文件已改名为 %3，"
                       "并已新建记录文件。",
                       "The meeting records file %1 is damaged or cannot be written (%2). It "
                       "was moved aside as %3 and a new one was started.")
                 .arg(QDir::toNativeSeparators(file_), reason, QDir::toNativeSeparators(asideAs)));
}

void Store::tell(const QString &text)
{
    // Once a run: a failing disk must not bury the operator in messages.
    if (told_)
        return;
    told_ = true;
    notifier_.error(text);
}

QSqlQuery &Store::write(Statement statement)
{
    if (disabled_) {
        static QSqlQuery nowhere;
        return nowhere;
    }
    open();
    if (!inTransaction_) {
        inTransaction_ = QSqlDatabase::database(connection_, false).transaction();
        if (inTransaction_ && !commitQueued_) {
            commitQueued_ = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    commitQueued_ = false;
                    commit();
                },
                Qt::QueuedConnection);
        }
    }
    auto &slot = statements_[size_t(statement)];
    if (!slot) {
        slot.emplace(QSqlDatabase::database(connection_, false));
        slot->prepare(QLatin1String(statementText[size_t(statement)]));
    }
    return *slot;
}

bool Store::run(QSqlQuery &query)
{
    if (disabled_)
        return false;
    if (query.exec())
        return true;
    const QSqlError error = query.lastError();
    if (heldByAnother(error)) {
        // Not the file's fault: this turn's records are lost, the file stays.
        QSqlDatabase::database(connection_, false).rollback();
        inTransaction_ = false;
        tell(language_
                 .text("会议记录文件 %1 被其他程序占用，部分记录未能保存（%2）。",
                       "The meeting records file %1 is held by another program; some records "
                       "were not kept (%2).")
                 .arg(QDir::toNativeSeparators(file_), error.text()));
        return false;
    }
    fault(error.text());
    return false;
}

void Store::commit()
{
    if (!open_ || !inTransaction_)
        return;
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    inTransaction_ = false;
    if (db.commit()) {
        ++commits_;
        fresh_ = false;
        return;
    }
    const QSqlError error = db.lastError();
    db.rollback();
    if (!heldByAnother(error))
        fault(error.text());
}

void Store::fault(const QString &reason)
{
    if (handlingFault_)
        return;
    if (inMemory_) {
        // Memory itself failed: there is nowhere left to keep records this run.
        disabled_ = true;
        closeConnection();
        tellRestarted(reason, QString());
        return;
    }
    handlingFault_ = true;
    closeConnection();
    QString asideAs;
    bool started = false;
    QString again;
    // A file started after an earlier fault that fails before its first commit is not worth
    // another try: the disk itself is failing.
    if (!fresh_) {
        asideAs = moveAside();
        started = !asideAs.isEmpty() && openFile(file_, &again);
    }
    if (!started) {
        inMemory_ = true;
        openFile(QStringLiteral(":memory:"), &again);
    }
    fresh_ = started;
    handlingFault_ = false;
    tellRestarted(reason, started ? asideAs : QString());
    emit restarted();
}

}  // namespace tavenra::records
