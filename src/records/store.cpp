#include "records/store.h"

#include "base/asidefile.h"
#include "records/chain.h"
#include "records/seal.h"
#include "records/sealkey.h"
#include "records/upgrade.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QStringList>

#include <algorithm>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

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

// The tables whose rows the console lays down under ids of its own, handed out before the
// rows reach the file.
const char *const idTables[] = {"meetings", "events", "votes"};

struct StatementText {
    const char *sql;
    // The table of idTables whose row it lays down, its id the first value; -1: none.
    int table;
};

const StatementText statementText[] = {
    // InsertMeeting
    {"insert into meetings (id, title, language, began) values (?, ?, ?, ?)", 0},
    // EndMeeting
    {"update meetings set ended = ? where id = ?", -1},
    // InsertEvent: the last value, the row's link in its meeting's chain, is the store's.
    {"insert into events (id, meeting, at, kind, unit, name, identity, duration, value1, value2,"
     " detail, ref, hash) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
     1},
    // InsertVote
    {"insert into votes (id, meeting, title, option1, option2, option3, seconds, started, named)"
     " values (?, ?, ?, ?, ?, ?, ?, ?, ?)",
     2},
    // UpdateVoteCounts: an answer after the end moves the end to it.
    {"update votes set count1 = ?, count2 = ?, count3 = ?, none = ?,"
     " ended = case when ? then ? when ended is null then null else ? end where id = ?",
     -1},
    // VoteAnnounced
    {"update votes set announced = ? where id = ?", -1},
    // VoteSaved
    {"update votes set saved = ?, picture = ? where id = ?", -1},
    // UpsertAnswer
    {"insert or replace into vote_answers (vote, unit, key, name, identity, at)"
     " values (?, ?, ?, ?, ?, ?)",
     -1},
    // InsertRoster
    {"insert into roster (event, unit, name, identity) values (?, ?, ?, ?)", -1},
    // VoteRulesSet
    {"update votes set rule_decide = ?, rule_quorum = ?, rule_quorum_units = ?,"
     " rule_quorum_percent = ?, rule_majority = ?, rule_base = ?, rule_signed_in_only = ?,"
     " outcome = 0, not_counted = 0, not_counted_why = ? where id = ?",
     -1},
    // VoteDecided
    {"update votes set outcome = ?, decision = ?, not_counted = ?, not_counted_why = ?"
     " where id = ?",
     -1},
    // SealMeeting: worked out and stored by the store itself (records/seal.h).
    {"", -1},
};
static_assert(sizeof statementText / sizeof *statementText == size_t(Statement::Count));

int placeholders(const char *sql) { return int(std::count(sql, sql + qstrlen(sql), '?')); }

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

// A records file holds names and, for a named ballot, each person's answer: one the console
// makes is the owner's alone. SQLite gives its journals the database file's mode.
void createPrivately(const QString &file)
{
    const int fd =
        ::open(QFile::encodeName(file).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0)
        ::close(fd);
}

int connectionCounter = 0;

double threadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

}  // namespace

void Write::bindValue(int index, const QVariant &value)
{
    if (index < 0)
        return;
    if (index >= values_.size())
        values_.resize(index + 1);
    values_[index] = value;
}

Store::Store(const QString &file, const LanguageState &language, Notifier &notifier,
             TimeSource &time, QObject *parent)
    : QObject(parent), file_(file), language_(language), notifier_(notifier), time_(time),
      connection_(QStringLiteral("tavenra-records-%1").arg(++connectionCounter))
{
}

Store::~Store()
{
    if (!open_)
        return;
    endTurn();
    if (held_ && !waiting_.empty()) {
        // The last chance for what waits: a holder that lets go within a moment is waited for.
        QSqlQuery(QSqlDatabase::database(connection_, false))
            .exec(QStringLiteral("pragma busy_timeout = 2000"));
    }
    flush();
    if (!waiting_.empty())
        qWarning("records: %s is held by another program; the last records were not written",
                 qPrintable(QDir::toNativeSeparators(file_)));
    closeConnection();
}

QString Store::fileInUse() const { return inMemory_ ? QString() : file_; }

QSqlDatabase Store::database()
{
    open();
    if (!held_)
        commit();
    return QSqlDatabase::database(connection_, false);
}

void Store::open()
{
    if (open_ || disabled_)
        return;
    QString reason;
    if (file_ == QLatin1String(":memory:")) {
        inMemory_ = true;
        if (openFile(file_, &reason) != Outcome::Done)
            qWarning("records: %s", qPrintable(reason));
        return;
    }
    const Outcome outcome = openFile(file_, &reason);
    if (outcome == Outcome::Done)
        return;
    // A file another program holds so that it cannot even be read is left as it is. One that
    // is unusable goes aside and a new one starts; without a file to move, the folder itself
    // refused. Either way, failing a file, the records stay in memory.
    handlingFault_ = true;
    QString asideAs;
    bool started = false;
    if (outcome == Outcome::Failed && QFileInfo::exists(file_)) {
        asideAs = moveAside();
        QString again;
        started = !asideAs.isEmpty() && openFile(file_, &again) == Outcome::Done;
    }
    if (!started) {
        inMemory_ = true;
        QString ignored;
        openFile(QStringLiteral(":memory:"), &ignored);
    }
    handlingFault_ = false;
    if (outcome == Outcome::Held)
        tell(language_
                 .text("会议记录文件 %1 被其他程序独占，无法读取（%2）。该文件保持原样；"
                       "本次的记录只保留到软件关闭，请在关闭前导出。",
                       "The meeting records file %1 is held by another program and cannot be "
                       "read (%2). The file is left as it is; this run's records are kept only "
                       "until the console closes: export them before closing.")
                 .arg(QDir::toNativeSeparators(file_), reason));
    else
        tellRestarted(reason, started ? asideAs : QString());
}

Store::Outcome Store::openFile(const QString &file, QString *reason)
{
    const bool memory = file == QLatin1String(":memory:");
    // A file that is not SQLite is not handed to SQLite at all: it would refuse it at best.
    if (!memory && QFileInfo(file).size() > 0) {
        QFile probe(file);
        if (!probe.open(QIODevice::ReadOnly)) {
            *reason = probe.errorString();
            return Outcome::Failed;
        }
        if (probe.read(sqliteHeader.size()) != sqliteHeader) {
            *reason = language_.text("不是 SQLite 数据库", "not an SQLite database");
            return Outcome::Failed;
        }
    }
    if (!memory && !QFileInfo::exists(file))
        createPrivately(file);
    Outcome outcome = Outcome::Failed;
    writable_ = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection_);
        db.setDatabaseName(file);
        // A second program holding the file briefly (a reader's checkpoint) is waited for.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=50"));
        if (!db.open()) {
            *reason = db.lastError().text();
        } else {
            outcome = readSchema(db, reason);
            if (outcome == Outcome::Done) {
                // Held, the schema's writes wait with the records' own.
                const Outcome written = writeSchema(db, reason);
                writable_ = written == Outcome::Done;
                if (written == Outcome::Failed)
                    outcome = Outcome::Failed;
            }
        }
    }
    if (outcome != Outcome::Done) {
        closeConnection();
        return outcome;
    }
    open_ = true;
    return Outcome::Done;
}

// The schema step, first what only reads: whether the file is a records file of this
// console's version, and the ids it holds. A file another program holds for writing can
// still be read.
Store::Outcome Store::readSchema(QSqlDatabase &db, QString *reason)
{
    QSqlQuery q(db);
    const auto failed = [&] {
        *reason = q.lastError().text();
        return heldByAnother(q.lastError()) ? Outcome::Held : Outcome::Failed;
    };
    if (!q.exec(QStringLiteral("select name from sqlite_master where type = 'table'")))
        return failed();
    QStringList tables;
    while (q.next())
        tables << q.value(0).toString();
    q.finish();
    if (tables.isEmpty())
        return Outcome::Done;  // a new file: writeSchema lays the schema down
    if (!tables.contains(QLatin1String("schema_version")) ||
        !q.exec(QStringLiteral("select version from schema_version")) || !q.next()) {
        if (q.lastError().isValid())
            return failed();
        *reason = language_.text("不是会议记录文件", "not a meeting records file");
        return Outcome::Failed;
    }
    const int version = q.value(0).toInt();
    q.finish();
    // An earlier version is brought up to this one by writeSchema.
    if (version < 1 || version > SchemaVersion) {
        *reason = language_
                      .text("版本 %1 的记录文件，本软件只认识版本 %2",
                            "records of version %1; this console knows version %2")
                      .arg(version)
                      .arg(SchemaVersion);
        return Outcome::Failed;
    }
    // The ids handed out go on from those in the file (and never back: after a fault the
    // new file takes the ids already handed out).
    for (size_t t = 0; t < nextId_.size(); ++t) {
        if (!q.exec(QStringLiteral("select coalesce(max(id), 0) from %1")
                        .arg(QLatin1String(idTables[t]))) ||
            !q.next())
            return failed();
        nextId_[t] = std::max(nextId_[t], q.value(0).toLongLong() + 1);
        q.finish();
    }
    return Outcome::Done;
}

// The schema step's writes: the journal mode, and the tables of a new file. Another program
// holding the file makes them wait (Held); they are tried again before the records' writes.
Store::Outcome Store::writeSchema(QSqlDatabase &db, QString *reason)
{
    QSqlQuery q(db);
    const auto failed = [&](const QSqlError &error) {
        *reason = error.text();
        return heldByAnother(error) ? Outcome::Held : Outcome::Failed;
    };
    if (!q.exec(QStringLiteral("pragma journal_mode = wal")) || !q.next())
        return failed(q.lastError());
    const QString mode = q.value(0).toString();
    q.finish();
    // A file that cannot be written stays in its old journal mode.
    if (mode != QLatin1String("wal") && mode != QLatin1String("memory")) {
        *reason = language_.text("无法写入", "cannot be written");
        return Outcome::Failed;
    }
    if (!q.exec(QStringLiteral("pragma synchronous = normal")))
        return failed(q.lastError());

    if (!q.exec(QStringLiteral("begin immediate")))
        return failed(q.lastError());
    const auto undo = [&] {
        const QSqlError error = q.lastError();
        QSqlQuery(db).exec(QStringLiteral("rollback"));
        return failed(error);
    };
    const auto undoUpgrade = [&](const QSqlError &error) {
        QSqlQuery(db).exec(QStringLiteral("rollback"));
        return failed(error);
    };
    if (!q.exec(QStringLiteral("select count(*) from sqlite_master where type = 'table'")) ||
        !q.next())
        return undo();
    const bool empty = q.value(0).toInt() == 0;
    q.finish();
    if (empty) {
        for (const char *statement : schema) {
            if (!q.exec(QLatin1String(statement)))
                return undo();
        }
        if (const QSqlError error = upgradeTables(db, 1); error.isValid())
            return undoUpgrade(error);
        q.prepare(QStringLiteral("insert into schema_version (version) values (?)"));
        q.addBindValue(SchemaVersion);
        if (!q.exec())
            return undo();
    } else {
        // Read again inside the transaction: the version decides the upgrade it makes.
        if (!q.exec(QStringLiteral("select version from schema_version")) || !q.next())
            return undo();
        const int version = q.value(0).toInt();
        q.finish();
        if (version < SchemaVersion) {
            // An earlier console's file: brought up to this version in this transaction,
            // every row kept.
            if (const QSqlError error = upgradeTables(db, version); error.isValid())
                return undoUpgrade(error);
            q.prepare(QStringLiteral("update schema_version set version = ?"));
            q.addBindValue(SchemaVersion);
            if (!q.exec())
                return undo();
        } else if (!q.exec(QStringLiteral("update schema_version set version = version"))) {
            // The file may be readable and still refuse writes: a write that changes nothing
            // tells.
            return undo();
        }
    }
    // The meetings of earlier runs that were left without a seal are sealed now, after the
    // fact, in the same transaction as an upgrade that chained them.
    if (const QSqlError error = sealEarlierMeetings(db); error.isValid())
        return undoUpgrade(error);
    if (!q.exec(QStringLiteral("commit")))
        return undo();
    return Outcome::Done;
}

const KeyPair *Store::keyPair()
{
    if (!sealKey_)
        return nullptr;
    const KeyPair *pair = sealKey_->pair();
    if (!pair && !toldKey_) {
        // Once a run, and never in the way of the meeting: the records go on, unsealed.
        toldKey_ = true;
        notifier_.noticeError(
            sealKey_->problemText(language_.english()) + QLatin1Char(' ') +
            language_.text("会议记录照常保存，但不加封。",
                           "The meeting records are kept as always, but not sealed."));
    }
    return pair;
}

QSqlError Store::sealEarlierMeetings(QSqlDatabase &db)
{
    if (!sealKey_)
        return {};
    std::vector<qint64> meetings;
    if (const QSqlError error = unsealedMeetings(db, firstOwnMeeting_, &meetings);
        error.isValid() || meetings.empty())
        return error;
    const KeyPair *pair = keyPair();
    if (!pair)
        return {};
    const qint64 at = time_.currentMSecsSinceEpoch();
    for (const qint64 meeting : meetings) {
        SealContent content;
        if (const QSqlError error =
                readSealContent(db, meeting, SealKind::AfterTheFact, at, &content);
            error.isValid())
            return error;
        if (const QSqlError error = insertSeal(db, content, *pair); error.isValid())
            return error;
    }
    return {};
}

QSqlError Store::seal(QSqlDatabase &db, const Write &w)
{
    const KeyPair *pair = keyPair();
    if (!pair)
        return {};
    SealContent content;
    if (const QSqlError error = readSealContent(db, w.values_.value(0).toLongLong(),
                                                SealKind(w.values_.value(1).toInt()),
                                                w.values_.value(2).toLongLong(), &content);
        error.isValid())
        return error;
    return insertSeal(db, content, *pair);
}

QSqlError Store::chain(QSqlDatabase &db, std::unordered_map<qint64, QByteArray> &heads,
                       std::vector<QByteArray> &links)
{
    for (const std::vector<Write> &turn : waiting_) {
        for (const Write &w : turn) {
            if (w.statement_ == Statement::InsertMeeting) {
                heads[w.id_] = chainStart(
                    {w.id_, w.values_.value(0), w.values_.value(1), w.values_.value(2), {}});
            } else if (w.statement_ == Statement::InsertEvent) {
                const qint64 meeting = w.values_.value(0).toLongLong();
                auto head = heads.find(meeting);
                if (head == heads.end()) {
                    // The first event of a meeting whose head this connection has not seen:
                    // the file's.
                    ChainHead stored;
                    if (const QSqlError error = readChainHead(db, meeting, &stored);
                        error.isValid())
                        return error;
                    head = heads.emplace(meeting, stored.hash).first;
                }
                head->second = eventHash(head->second, w.id_, w.values_);
                links.push_back(head->second);
                continue;
            }
            links.emplace_back();
        }
    }
    return {};
}

void Store::closeConnection()
{
    for (auto &s : statements_)
        s.reset();
    heads_.clear();
    open_ = false;
    writable_ = false;
    if (QSqlDatabase::contains(connection_)) {
        QSqlDatabase::database(connection_, false).close();
        QSqlDatabase::removeDatabase(connection_);
    }
}

QString Store::moveAside()
{
    // The journal files belong to the database: left behind, SQLite would replay them into
    // the new file.
    return tavenra::moveAside(file_, time_.currentDateTime(), {"-wal", "-shm"});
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
    // Once a run: a failing disk must not bury the operator in messages. The store is reached
    // from the receive path, which must not wait for the operator.
    if (told_)
        return;
    told_ = true;
    notifier_.noticeError(text);
}

Write &Store::write(Statement statement, qint64 id)
{
    staged_ = Write{};
    staged_.statement_ = statement;
    if (disabled_)
        return staged_;
    open();
    const int table = statementText[size_t(statement)].table;
    if (table >= 0) {
        qint64 &next = nextId_[size_t(table)];
        if (id == 0) {
            id = next++;
            if (statement == Statement::InsertMeeting)
                firstOwnMeeting_ = std::min(firstOwnMeeting_, id);
        } else {
            next = std::max(next, id + 1);
        }
        staged_.id_ = id;
    }
    return staged_;
}

bool Store::waitingToBeWritten(const Write &write) const
{
    const auto same = [&](const Write &w) {
        return w.statement_ == write.statement_ && w.id_ == write.id_;
    };
    return std::any_of(turn_.begin(), turn_.end(), same) ||
           std::any_of(waiting_.begin(), waiting_.end(), [&](const std::vector<Write> &turn) {
               return std::any_of(turn.begin(), turn.end(), same);
           });
}

bool Store::run(Write &write)
{
    if (disabled_ || write.statement_ == Statement::Count)
        return false;
    if (layingDownAgain_) {
        if (write.id_ != 0 && waitingToBeWritten(write))
            return false;
        laidDownAgain_.push_back(write);
        return true;
    }
    turn_.push_back(write);
    if (!endOfTurnQueued_) {
        endOfTurnQueued_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                endOfTurnQueued_ = false;
                endTurn();
                // While the file is held, the retry timer alone knocks.
                if (!held_)
                    flush();
            },
            Qt::QueuedConnection);
    }
    return true;
}

void Store::commit()
{
    if (!open_)
        return;
    flush();
}

void Store::endTurn()
{
    if (turn_.empty())
        return;
    waiting_.push_back(std::move(turn_));
    turn_.clear();
}

void Store::flush()
{
    endTurn();
    while (open_ && !disabled_ && !waiting_.empty()) {
        QString reason;
        switch (writeWaiting(&reason)) {
        case Outcome::Done:
            endHold();
            return;
        case Outcome::Held:
            hold(reason);
            return;
        case Outcome::Failed:
            // The waiting turns go to the new file or to memory, after what the recorder
            // lays down again.
            fault(reason);
            break;
        }
    }
    if (disabled_)
        waiting_.clear();
    endHold();
}

QSqlQuery *Store::prepared(Statement statement, QSqlError *error)
{
    auto &slot = statements_[size_t(statement)];
    if (!slot) {
        slot.emplace(QSqlDatabase::database(connection_, false));
        if (!slot->prepare(QLatin1String(statementText[size_t(statement)].sql))) {
            *error = slot->lastError();
            slot.reset();
            return nullptr;
        }
    }
    return &*slot;
}

// Every waiting turn in one transaction, in the order they were made: all of them or none.
Store::Outcome Store::writeWaiting(QString *reason)
{
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    if (!writable_) {
        const Outcome schema = writeSchema(db, reason);
        if (schema != Outcome::Done)
            return schema;
        writable_ = true;
    }
    QSqlQuery control(db);
    const auto failed = [&](const QSqlError &error, bool rollBack) {
        if (rollBack)
            control.exec(QStringLiteral("rollback"));
        *reason = error.text();
        return heldByAnother(error) ? Outcome::Held : Outcome::Failed;
    };
    if (!control.exec(QStringLiteral("begin immediate")))
        return failed(control.lastError(), false);
    // The links are worked out apart from the statements, so the benchmark can time them.
    std::unordered_map<qint64, QByteArray> heads = heads_;
    std::vector<QByteArray> links;
    const double chainingFrom = threadSeconds();
    if (const QSqlError error = chain(db, heads, links); error.isValid())
        return failed(error, true);
    chainingSeconds_ += threadSeconds() - chainingFrom;
    size_t n = 0;
    for (const std::vector<Write> &turn : waiting_) {
        for (const Write &w : turn) {
            const QByteArray &link = links[n++];
            if (w.statement_ == Statement::SealMeeting) {
                if (const QSqlError error = seal(db, w); error.isValid())
                    return failed(error, true);
                continue;
            }
            QSqlError error;
            QSqlQuery *q = prepared(w.statement_, &error);
            if (!q)
                return failed(error, true);
            const StatementText &text = statementText[size_t(w.statement_)];
            const int count = placeholders(text.sql);
            int at = 0;
            if (text.table >= 0)
                q->bindValue(at++, w.id_);
            for (int i = 0; at < count; ++i, ++at)
                q->bindValue(at, i < w.values_.size() ? w.values_[i] : QVariant());
            if (w.statement_ == Statement::InsertEvent)
                q->bindValue(count - 1, link);
            if (!q->exec())
                return failed(q->lastError(), true);
        }
    }
    if (!control.exec(QStringLiteral("commit")))
        return failed(control.lastError(), true);
    waiting_.clear();
    heads_ = std::move(heads);
    ++commits_;
    fresh_ = false;
    return Outcome::Done;
}

void Store::hold(const QString &reason)
{
    heldReason_ = reason;
    if (held_)
        return;
    held_ = true;
    heldRetries_ = 0;
    toldHeld_ = false;
    if (!retry_)
        retry_ = time_.makeTimer(RetryInterval, false, [this] { retry(); });
    retry_->start();
}

void Store::endHold()
{
    if (!held_)
        return;
    held_ = false;
    retry_->stop();
}

void Store::retry()
{
    ++heldRetries_;
    flush();
    if (!held_ || toldHeld_ || heldRetries_ * RetryInterval < HeldNoticeAfter)
        return;
    // Once a wait: it may come again, hours later, and then it is news again.
    toldHeld_ = true;
    notifier_.noticeError(
        language_
            .text("会议记录文件 %1 被其他程序占用（%2）。记录暂存在内存中，"
                  "文件空出后即写入。",
                  "The meeting records file %1 is held by another program (%2). The records "
                  "are kept in memory and written to it as soon as it is free.")
            .arg(QDir::toNativeSeparators(file_), heldReason_));
}

void Store::fault(const QString &reason)
{
    if (handlingFault_)
        return;
    if (inMemory_) {
        // Memory itself failed: there is nowhere left to keep records this run.
        disabled_ = true;
        closeConnection();
        turn_.clear();
        waiting_.clear();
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
        started = !asideAs.isEmpty() && openFile(file_, &again) == Outcome::Done;
    }
    if (!started) {
        inMemory_ = true;
        openFile(QStringLiteral(":memory:"), &again);
    }
    fresh_ = started;
    handlingFault_ = false;
    // The rows later writes refer to are laid down first, so every event from here on
    // (those still waiting included) belongs to a meeting the new file lists, before the
    // operator is told.
    layingDownAgain_ = true;
    emit restarted();
    layingDownAgain_ = false;
    if (!laidDownAgain_.empty()) {
        waiting_.push_front(std::move(laidDownAgain_));
        laidDownAgain_.clear();
    }
    tellRestarted(reason, started ? asideAs : QString());
}

}  // namespace tavenra::records
