#pragma once

#include "base/notifier.h"
#include "base/state.h"
#include "base/time.h"

#include <QObject>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <array>
#include <deque>
#include <limits>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace tavenra::records {

// The statements the recorder runs, prepared once per connection.
enum class Statement {
    InsertMeeting,
    EndMeeting,
    InsertEvent,
    InsertVote,
    UpdateVoteCounts,
    VoteAnnounced,
    VoteSaved,
    UpsertAnswer,
    InsertRoster,
    VoteRulesSet,
    VoteDecided,
    // Values: the meeting, its records::SealKind, the time. Signed when it reaches the file.
    SealMeeting,
    Count
};

// One write, kept as its statement and values until it reaches the file. A row that an
// insert lays down gets its id when the write is made, so later writes can refer to it
// whether it has been committed yet or not.
class Write {
public:
    void bindValue(int index, const QVariant &value);
    // The id of the row the insert lays down; 0 for a statement that lays down none with an
    // id of its own.
    qint64 lastInsertId() const { return id_; }

private:
    friend class Store;
    Statement statement_ = Statement::Count;
    qint64 id_ = 0;
    QVariantList values_;
};

// records.db in the program folder: the meetings and what happened in them. Separate from
// mt.mdb, written only by the console.
//
// Writes are batched: the writes of a turn of the event loop are kept and committed
// together, in one transaction, when the loop next turns, so a burst of status reports costs
// one commit and a crash loses at most the current turn (WAL, synchronous NORMAL).
//
// A file another program holds (busy or locked) is waited for: the turns are kept in order,
// the commit is tried again every RetryInterval ms, and when the file is free they are
// committed whole, under the ids already handed out. The operator is told once when the wait
// has lasted HeldNoticeAfter ms. A file SQLite calls damaged, or that cannot be written,
// never stops the console: the operator is told once, the file (with its -wal and -shm) is
// moved aside under a dated name and a new one is started; when the folder itself cannot be
// written, the records are kept in memory until the console closes. Either way the turns not
// yet committed go to what took the file's place. No other file is touched.
//
// A records file the console makes is the owner's alone (0600), and so are its journals.
//
// Each event is chained to the one before it in its meeting when it reaches the file (so the
// chain follows what the file holds, also after a fault put a new file in place), and a
// SealMeeting write signs the meeting as its rows then stand with the seal key. Meetings of
// earlier runs that have no seal (the console was killed, or had no usable key) are sealed
// after the fact when the file is opened. Without a usable key the records go on unsealed and
// the operator is told once.
class Store : public QObject {
    Q_OBJECT
public:
    // 2: a vote's rules and decision; 3: the chain and the seals (records/upgrade.h).
    static constexpr int SchemaVersion = 3;
    static constexpr const char *FileName = "records.db";
    static constexpr int RetryInterval = 500;
    static constexpr int HeldNoticeAfter = 5000;

    // file: the database file; ":memory:" keeps everything in memory (the fuzz target).
    Store(const QString &file, const LanguageState &language, Notifier &notifier, TimeSource &time,
          QObject *parent = nullptr);
    ~Store() override;

    // The records file of a program folder (ending with '/').
    static QString fileIn(const QString &appDir) { return appDir + QLatin1String(FileName); }

    // Opens the file if it is not open yet; a fault is handled as described above, so
    // afterwards the store is always usable (in memory at worst).
    void open();
    bool isOpen() const { return open_; }
    // The file now in use ("" when the records are kept in memory).
    QString fileInUse() const;
    bool inMemory() const { return inMemory_; }

    // The connection, opened if needed, with every write so far committed unless another
    // program holds the file; readers share it with the writer.
    QSqlDatabase database();

    // A write of this turn: its statement, for its values to be bound; run() keeps it. id:
    // the id an insert's row gets, 0 for a new one (one already handed out lays a row down
    // again after a fault).
    Write &write(Statement statement, qint64 id = 0);
    // Keeps a write from write() for the turn's commit. False when it is not kept: nothing
    // more can be recorded in this run, or (while the store lays rows down again after a
    // fault) the same row is still waiting to be written anyway.
    bool run(Write &write);
    // Commits every write so far now (the queued commit then finds nothing to do).
    void commit();
    // Writes made and not committed yet.
    bool writesWaiting() const { return !turn_.empty() || !waiting_.empty(); }
    // Another program holds the file: the writes wait for it.
    bool held() const { return held_; }
    // Commits so far, for the batching test.
    int commits() const { return commits_; }
    // Processor time spent working out the chain's links so far, in seconds, for the
    // benchmark.
    double chainingSeconds() const { return chainingSeconds_; }

    // The key the seals are signed with; none: the records are not sealed.
    void setSealKey(class SealKey *key) { sealKey_ = key; }
    class SealKey *sealKey() const { return sealKey_; }

signals:
    // A fault put a new, empty file (or memory) in place of the old one: whoever writes
    // must lay down again, under the same ids, what later writes refer to (the running
    // meeting, say). What it writes meanwhile is committed before the writes still waiting.
    void restarted();

private:
    enum class Outcome { Done, Held, Failed };

    Outcome openFile(const QString &file, QString *reason);
    Outcome readSchema(QSqlDatabase &db, QString *reason);
    Outcome writeSchema(QSqlDatabase &db, QString *reason);
    Outcome writeWaiting(QString *reason);
    // Each event's link, in the order the writes reach the file, into links (aligned with
    // the writes); heads goes on from each meeting's head.
    QSqlError chain(QSqlDatabase &db, std::unordered_map<qint64, QByteArray> &heads,
                    std::vector<QByteArray> &links);
    QSqlError seal(QSqlDatabase &db, const Write &write);
    QSqlError sealEarlierMeetings(QSqlDatabase &db);
    const struct KeyPair *keyPair();
    QSqlQuery *prepared(Statement statement, QSqlError *error);
    bool waitingToBeWritten(const Write &write) const;
    void endTurn();
    void flush();
    void hold(const QString &reason);
    void endHold();
    void retry();
    void closeConnection();
    void fault(const QString &reason);
    QString moveAside();
    void tellRestarted(const QString &reason, const QString &asideAs);
    void tell(const QString &text);

    QString file_;
    const LanguageState &language_;
    Notifier &notifier_;
    TimeSource &time_;
    QString connection_;
    bool open_ = false;
    bool inMemory_ = false;
    bool writable_ = false;  // the schema step's writes are done: the file takes writes
    bool endOfTurnQueued_ = false;
    bool handlingFault_ = false;
    bool told_ = false;
    bool fresh_ = false;     // started after a fault, not committed to yet
    bool disabled_ = false;  // even memory failed: nothing more is recorded
    int commits_ = 0;
    std::array<std::optional<QSqlQuery>, size_t(Statement::Count)> statements_;
    // The next id of each table whose rows the writes lay down under ids of their own
    // (meetings, events, votes).
    std::array<qint64, 3> nextId_{1, 1, 1};
    // The first meeting this run laid down: those before it are earlier runs'.
    qint64 firstOwnMeeting_ = std::numeric_limits<qint64>::max();
    // The hash of the last event of each meeting in the file now in use.
    std::unordered_map<qint64, QByteArray> heads_;
    double chainingSeconds_ = 0;
    class SealKey *sealKey_ = nullptr;
    bool toldKey_ = false;

    Write staged_;
    std::vector<Write> turn_;
    // Turns ended and not committed yet, oldest first.
    std::deque<std::vector<Write>> waiting_;
    // Laying rows down again after a fault: these go before the turns waiting.
    bool layingDownAgain_ = false;
    std::vector<Write> laidDownAgain_;

    bool held_ = false;
    int heldRetries_ = 0;
    bool toldHeld_ = false;
    QString heldReason_;
    std::unique_ptr<Timer> retry_;
};

}  // namespace tavenra::records
