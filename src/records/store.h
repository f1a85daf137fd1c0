#pragma once

#include "base/notifier.h"
#include "base/state.h"
#include "base/time.h"

#include <QObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

#include <array>
#include <optional>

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
    Count
};

// records.db in the program folder: the meetings and what happened in them. Separate from
// mt.mdb, written only by the console.
//
// Writes are batched: the first write of a turn of the event loop opens a transaction and
// its commit runs when the loop next turns, so a burst of status reports costs one commit
// and a crash loses at most the current turn (WAL, synchronous NORMAL).
//
// A file that is damaged or cannot be written never stops the console: the operator is told
// once, the file (with its -wal and -shm) is moved aside under a dated name and a new one is
// started; when the folder itself cannot be written, the records are kept in memory until
// the console closes. No other file is touched.
class Store : public QObject {
    Q_OBJECT
public:
    // 2: a vote's rules and decision (records/upgrade.h).
    static constexpr int SchemaVersion = 2;
    static constexpr const char *FileName = "records.db";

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

    // The connection, opened if needed; readers share it with the writer.
    QSqlDatabase database();

    // A write: the turn's transaction is opened first. Returns the statement, prepared, for
    // its values to be bound; run() executes it.
    QSqlQuery &write(Statement statement);
    // Executes a statement from write(). False when it failed: the fault has been handled
    // and the turn's writes are lost.
    bool run(QSqlQuery &query);
    // Commits the turn's transaction now (the queued commit then finds nothing to do).
    void commit();
    bool inTransaction() const { return inTransaction_; }
    // Commits so far, for the batching test.
    int commits() const { return commits_; }

signals:
    // A fault put a new, empty file (or memory) in place of the old one: whoever writes
    // must lay down again what later writes refer to (the running meeting, say).
    void restarted();

private:
    bool openFile(const QString &file, QString *reason);
    bool prepareSchema(QSqlDatabase &db, QString *reason);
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
    bool inTransaction_ = false;
    bool commitQueued_ = false;
    bool handlingFault_ = false;
    bool told_ = false;
    bool fresh_ = false;     // started after a fault, not committed to yet
    bool disabled_ = false;  // even memory failed: nothing more is recorded
    int commits_ = 0;
    std::array<std::optional<QSqlQuery>, size_t(Statement::Count)> statements_;
};

}  // namespace tavenra::records
