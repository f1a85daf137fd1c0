/*
 * Keeps the participant tables of an SQLite file in step with the units found online, and serves
 * lookups, list import and export from them. open() checks the file's first bytes, then sets up
 * one read-write connection shared by the grid model, the cached lookups and the writes; the
 * sign-in grid reads through a second, read-only one. processOnlineList() turns the panel's list
 * text into addresses, writes their identities and hands the matching rows to the model. Grid
 * changes, imports and exports submit the model's held edit first.
 */
#include "participants/participantdb.h"

#include "base/error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

#include <map>

namespace tavenra::participants {

namespace {

// An empty identity is written as empty text: a null QString would bind as NULL.
QVariant text(const QString &value) { return value.isNull() ? QStringLiteral("") : value; }

// Qt looks connections up by name; two names keep the sign-in reads apart from the connection the
// grid and the writes use.
const QLatin1String connectionName(ParticipantDb::ConnectionName);
const QLatin1String signInConnectionName(ParticipantDb::SignInConnectionName);

// The first 16 bytes of every SQLite 3 database file.
const QByteArray sqliteHeader("SQLite format 3\0", 16);

}  // namespace

// The text must end with a comma: "3,5,12," gives 3, 5 and 12, while whatever follows the final
// comma is dropped unread. An empty text splits into one empty piece, which removeLast() takes
// away, so the result is empty. Duplicates are kept.
std::vector<int> onlineAddresses(const QString &list)
{
    std::vector<int> addresses;
    QStringList pieces = list.split(QLatin1Char(','));
    pieces.removeLast();  // the empty piece after the final comma
    for (const QString &piece : pieces) {
        bool ok = false;
        // Pieces that are no number or lie outside one byte, such as 256, are skipped, so
        // processOnlineList() can index UnitKind with the result.
        const int a = piece.toInt(&ok);
        if (ok && a >= 0 && a <= 255)
            addresses.push_back(a);
    }
    return addresses;
}

// language, appDir and panel are kept as references, so they must outlive this object.
ParticipantDb::ParticipantDb(const LanguageState &language, const QString &appDir,
                             const PanelState &panel, QObject *parent)
    : QObject(parent), language_(language), appDir_(appDir), panel_(panel), model_(language, this)
{
    model_.setDatabaseFile(connectionName, QString());
}

ParticipantDb::~ParticipantDb()
{
    // Statements and the model's rows go before removeDatabase(): Qt warns about a connection
    // still in use, and queries left on it stop working.
    seatQuery_.reset();
    organizationQuery_.reset();
    model_.clear();
    if (QSqlDatabase::contains(connectionName)) {
        // The handle is a temporary that ends with this statement, so it is gone when the
        // connection is removed.
        database().close();
        QSqlDatabase::removeDatabase(connectionName);
    }
    if (QSqlDatabase::contains(signInConnectionName)) {
        // With false the lookup does not open a connection that is registered but closed, as after
        // a failed openSignInConnection().
        QSqlDatabase::database(signInConnectionName, false).close();
        QSqlDatabase::removeDatabase(signInConnectionName);
    }
}

// The folder and the name are joined without a separator, so appDir_ has to end with one.
QString ParticipantDb::fileName() const { return fileIn(appDir_); }

QSqlDatabase ParticipantDb::database() const
{
    // With false a lookup does not open the file by itself; that is left to open(), which checks
    // the file first.
    return QSqlDatabase::database(connectionName, false);
}

// Returns the error instead of throwing it, so a caller can save the reason, roll back and then
// throw.
Error ParticipantDb::failure(const QString &reason) const
{
    return Error(language_.text("人员数据库 %1 出错：%2", "Participant database %1: %2")
                     .arg(QDir::toNativeSeparators(fileName()), reason));
}

void ParticipantDb::checkFile(const QString &file) const
{
    const QString shown = QDir::toNativeSeparators(file);
    // The SQLite driver would create a missing file, and would write to a file it does not
    // understand; neither may happen to the operator's database.
    if (!QFileInfo::exists(file))
        throw Error(
            language_.text("找不到人员数据库 %1。", "The participant database %1 does not exist.")
                .arg(shown));
    QFile probe(file);
    if (!probe.open(QIODevice::ReadOnly))
        throw Error(
            language_
                .text("无法读取人员数据库 %1：%2", "The participant database %1 cannot be read: %2")
                .arg(shown, probe.errorString()));
    // An empty file gives an empty head and fails the header test below, although SQLite itself
    // would accept it as a new, empty database.
    const QByteArray head = probe.read(64);
    probe.close();
    if (isAccessFile(head)) {
        const QString folder = QDir::toNativeSeparators(QFileInfo(file).absolutePath());
        const QString old = QDir::toNativeSeparators(QFileInfo(file).absolutePath() +
                                                     QStringLiteral("/mt-access.mdb"));
        // The three-argument arg() fills %1 to %3 in one pass, so a path that itself contains "%2"
        // is not filled in a second time.
        throw Error(
            language_
                .text("%1 是旧版控制台的 "
                      "Access（Jet）数据库，本控制台不能直接使用；文件未作任何改动。"
                      "\n\n按以下步骤转入其中的人员：\n"
                      "1. 把它改名为 %2。\n"
                      "2. 用 Debian 的 mdbtools 导出两张表：\n"
                      "   sudo apt-get install mdbtools\n"
                      "   mdb-export \"%2\" mt1 > mt1.csv\n"
                      "   mdb-export \"%2\" mt2 > mt2.csv\n"
                      "3. 再次执行 ./run，它会在 %3 建立新的人员数据库。\n"
                      "4. 在“人员管理”页用“名单导入/导出”→“导入 CSV 名单…”把 mt1.csv "
                      "导入中文名单、mt2.csv 导入英文名单。",
                      "%1 is an Access (Jet) database of an earlier console, which this console "
                      "cannot use as it is; the file was left unchanged.\n\n"
                      "To bring its participants over:\n"
                      "1. Rename it to %2.\n"
                      "2. Export its two tables with Debian's mdbtools:\n"
                      "   sudo apt-get install mdbtools\n"
                      "   mdb-export \"%2\" mt1 > mt1.csv\n"
                      "   mdb-export \"%2\" mt2 > mt2.csv\n"
                      "3. Run ./run again: it makes a new participant database in %3.\n"
                      "4. On the page \"Management of participant\", use \"Participant list\" > "
                      "\"Import a CSV list…\" to import mt1.csv into the Chinese list and "
                      "mt2.csv into the English list.")
                .arg(shown, old, folder));
    }
    if (!head.startsWith(sqliteHeader))
        throw Error(language_
                        .text("%1 不是 SQLite 数据库。文件未作任何改动。",
                              "%1 is not an SQLite database. The file was left unchanged.")
                        .arg(shown));
}

void ParticipantDb::open()
{
    const QString file = fileName();
    const QString shown = QDir::toNativeSeparators(file);
    // Checked before anything is torn down: when the file is refused, the present connection,
    // statements and grid stay as they were.
    checkFile(file);

    // The cached statements belong to the connection about to be removed; seatOf() and
    // organizationOf() prepare new ones at their next call.
    seatQuery_.reset();
    organizationQuery_.reset();
    model_.clear();
    if (QSqlDatabase::contains(connectionName)) {
        database().close();
        QSqlDatabase::removeDatabase(connectionName);
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
    db.setDatabaseName(file);
    if (!db.open())
        throw failure(db.lastError().text());
    model_.setDatabaseFile(connectionName, shown);

    // SQLite reads the file with the first statement rather than on opening, so damage behind a
    // good header can still surface here.
    QSqlQuery design(db);
    if (!design.exec(QStringLiteral("Select *\nFrom mt1;")))
        throw failure(design.lastError().text());
}

bool ParticipantDb::isOpen() const
{
    return QSqlDatabase::contains(connectionName) && database().isOpen();
}

// table(), addressColumn() and identityColumn() belong together: the columns of one table do not
// exist in the other, so a statement takes its names from one language.
QString ParticipantDb::table() const
{
    return language_.english() ? QStringLiteral("mt2") : QStringLiteral("mt1");
}

QString ParticipantDb::addressColumn() const
{
    return language_.english() ? QStringLiteral("MICaddress") : QStringLiteral("话筒地址");
}

QString ParticipantDb::identityColumn() const
{
    return language_.english() ? QStringLiteral("Identity") : QStringLiteral("身份");
}

QString ParticipantDb::roleText(quint8 kind, bool english)
{
    switch (kind) {
    case 0xC0:
        return english ? QStringLiteral("Delegate") : QStringLiteral("代表");
    case 0xC1:
        return english ? QStringLiteral("Chairman") : QStringLiteral("主席");
    case 0xC2:
        return english ? QStringLiteral("VIP") : QStringLiteral("副主席");
    // Empty rather than null text; processOnlineList() writes it like any other role, so an
    // unknown kind clears the identity the row had.
    default:
        return QStringLiteral("");
    }
}

// Looks the seat up with a statement prepared at first use and kept until open() or the destructor
// drops it, since it is bound to one connection. A failed prepare is not kept, so the next call
// tries again.
ParticipantDb::Seat ParticipantDb::seatOf(int address)
{
    if (!isOpen())
        return {};
    if (!seatQuery_) {
        seatQuery_ = std::make_unique<QSqlQuery>(database());
        const QString name = language_.english() ? QStringLiteral("Name") : QStringLiteral("姓名");
        if (!seatQuery_->prepare(QStringLiteral("select %1, %2 from %3 where %4 = ? order by rowid"
                                                " limit 1")
                                     .arg(name, identityColumn(), table(), addressColumn()))) {
            seatQuery_.reset();
            return {};
        }
    }
    // exec() restarts positional binding, so the kept statement takes one new address per call.
    seatQuery_->addBindValue(address);
    Seat seat;
    // A failed query and a unit without a row end alike, with both texts empty.
    if (seatQuery_->exec() && seatQuery_->next()) {
        seat.name = seatQuery_->value(0).toString();
        seat.identity = seatQuery_->value(1).toString();
    }
    // Ends the select while keeping it prepared, so it holds no read lock on the file between
    // calls.
    seatQuery_->finish();
    return seat;
}

// The result is a piece of SQL for a select list. The literal '' keeps the number of result
// columns the same, so callers need no second form of their statement.
QString ParticipantDb::organizationSql()
{
    // A database of an earlier console may lack the column: then nobody has one. Asked of the
    // table itself, since SQLite reads an unknown quoted column name as a text.
    const QString column = fieldColumn(Organization, language_.english());
    QSqlDatabase db = database();
    if (db.record(table()).indexOf(column) < 0)
        return QStringLiteral("''");
    return db.driver()->escapeIdentifier(column, QSqlDriver::FieldName);
}

// Works like seatOf() with a statement of its own, so the two lookups do not disturb each other's
// results.
QString ParticipantDb::organizationOf(int address)
{
    if (!isOpen())
        return {};
    if (!organizationQuery_) {
        organizationQuery_ = std::make_unique<QSqlQuery>(database());
        // organizationSql() looks at the table's columns here, once with the prepare, and not
        // again on later lookups.
        if (!organizationQuery_->prepare(
                QStringLiteral("select %1 from %2 where %3 = ? order by rowid limit 1")
                    .arg(organizationSql(), table(), addressColumn()))) {
            organizationQuery_.reset();
            return {};
        }
    }
    organizationQuery_->addBindValue(address);
    QString organization;
    if (organizationQuery_->exec() && organizationQuery_->next())
        organization = organizationQuery_->value(0).toString();
    organizationQuery_->finish();
    return organization;
}

// A NULL name fails the comparison with '' just as an empty one does, so neither is listed. The
// rowid settles the order of rows that share an address.
std::vector<ParticipantDb::Listed> ParticipantDb::listedParticipants()
{
    std::vector<Listed> all;
    if (!isOpen())
        return all;
    const bool english = language_.english();
    QSqlQuery q(database());
    q.setForwardOnly(true);
    const QString organization = organizationSql();
    if (!q.exec(QStringLiteral("select %1, \"%2\", %3 from %4 where \"%2\" <> '' order by %1, "
                               "rowid")
                    .arg(addressColumn(), fieldColumn(Name, english), organization, table())))
        return all;
    while (q.next()) {
        Listed p;
        bool ok = false;
        const int address = q.value(0).toInt(&ok);
        // NULL is tested apart from the conversion so that a missing address cannot pass for unit
        // 0. An address of 300 becomes -1 as well, and the participant is still listed.
        p.address = ok && !q.value(0).isNull() && address >= 0 && address <= 255 ? address : -1;
        p.name = q.value(1).toString();
        p.organization = q.value(2).toString();
        all.push_back(p);
    }
    return all;
}

// Count(*) yields one row even for a unit without any, so a missing row means a failed query and
// not a count of 0.
int ParticipantDb::countParticipants(int address)
{
    if (!isOpen())
        throw failure(language_.text("数据库未打开", "the database is not open"));
    QSqlQuery count(database());
    count.prepare(
        QStringLiteral("select Count(*) from %1 where(%2=?)").arg(table(), addressColumn()));
    count.addBindValue(address);
    if (!count.exec() || !count.next())
        throw failure(count.lastError().text());
    return count.value(0).toInt();
}

// A unit without a row is no error: the update then changes nothing. The caller counts the rows
// beforehand.
void ParticipantDb::writeIdentity(int address, const QString &identity)
{
    if (!isOpen())
        throw failure(language_.text("数据库未打开", "the database is not open"));
    QSqlQuery update(database());
    update.prepare(QStringLiteral("update %1 Set %2=? where %3=?")
                       .arg(table(), identityColumn(), addressColumn()));
    update.addBindValue(text(identity));
    update.addBindValue(address);
    if (!update.exec())
        throw failure(update.lastError().text());
}

// Finds the lowest rowid first and updates by it, since a standard SQLite build has no LIMIT on an
// update. The names are those of mt2, so it is meant for the English interface.
void ParticipantDb::writeFirstIdentity(int address, const QString &identity)
{
    if (!isOpen())
        return;
    QSqlQuery first(database());
    first.prepare(
        QStringLiteral("Select rowid From mt2 where MICaddress = :A order by rowid limit 1"));
    first.bindValue(QStringLiteral(":A"), address);
    if (!first.exec() || !first.next())
        return;
    // Taken out before finish(), after which the query has no current row to read from.
    const QVariant rowId = first.value(0);
    first.finish();
    QSqlQuery update(database());
    update.prepare(QStringLiteral("update mt2 Set Identity = ? where rowid = ?"));
    update.addBindValue(text(identity));
    update.addBindValue(rowId);
    update.exec();
}

void ParticipantDb::showUnits(const std::vector<int> &addresses)
{
    if (!isOpen())
        throw failure(language_.text("数据库未打开", "the database is not open"));
    model_.submitRow();
    QStringList marks;
    // One placeholder per address: 3, 5 and 12 give "in (?,?,?)". SQLite also accepts "in ()",
    // which matches no row, so an empty list is valid here.
    for (size_t i = 0; i < addresses.size(); ++i)
        marks << QStringLiteral("?");
    QSqlQuery grid(database());
    // A view reads its rows in any order, so the result must allow moving backwards.
    grid.setForwardOnly(false);
    // The rowid is named besides * because * leaves it out of an ordinary table; it tells apart
    // rows that share an address.
    if (!grid.prepare(QStringLiteral("Select *, rowid From %1 where %2 in (%3)")
                          .arg(table(), addressColumn(), marks.join(QLatin1Char(',')))))
        throw failure(grid.lastError().text());
    for (int a : addresses)
        grid.addBindValue(a);
    if (!grid.exec())
        throw failure(grid.lastError().text());
    // The query is moved, so from here on the result belongs to the model and errors are asked of
    // the model.
    model_.showRows(std::move(grid), table());
    if (model_.lastError().isValid())
        throw failure(model_.lastError().text());
    if (model_.columnCount() < 6)
        throw failure(
            language_.text("表 %1 少于六列", "table %1 has fewer than six columns").arg(table()));
}

void ParticipantDb::closeGrid() { model_.closeRows(); }

// For "3,5," with unit 3 of kind C1 and unit 5 of kind C0, the rows of 3 become chairman and those
// of 5 delegate, and the grid then shows both units. A unit without a row is passed over; none is
// created for it.
void ParticipantDb::processOnlineList()
{
    if (panel_.MicOLList == saved_)
        return;
    // Recorded before the work, so a list that fails is not tried again at every call;
    // forgetProcessedList() makes it due again.
    saved_ = panel_.MicOLList;

    const bool english = language_.english();
    const std::vector<int> online = onlineAddresses(saved_);
    // One transaction for the whole list: a check that found every unit would otherwise cost
    // two disk syncs per unit.
    const bool inTransaction = isOpen() && database().transaction();
    try {
        for (int a : online) {
            // Throws when the database is not open, which ends the processing at the first unit.
            const int n = countParticipants(a);
            const QString role = roleText(panel_.UnitKind[size_t(a)], english);
            if (n != 0) {
                if (english)
                    writeFirstIdentity(a, role);
                else
                    writeIdentity(a, role);
            }
        }
    } catch (...) {
        // Half a list would leave some units with their new identity and others without.
        if (inTransaction)
            database().rollback();
        throw;
    }
    // If no transaction could be started, each write has already been committed on its own and
    // nothing is left to commit here.
    if (inTransaction && !database().commit()) {
        // Read before the rollback, which may replace the connection's last error.
        const QString reason = database().lastError().text();
        // SQLite can keep the transaction open after a failed commit, for instance on a locked
        // file; without the rollback the next transaction() would fail.
        database().rollback();
        throw failure(reason);
    }

    // An empty list changes no identity and leaves the grid with the rows it had.
    if (!online.empty())
        showUnits(online);
}

// Both languages give address, name and identity in that order, so a reader can go by position;
// units 3 and 5 end the text with "in (3,5)".
QString ParticipantDb::signedInQuery(const std::vector<quint8> &units) const
{
    // The list is made of numbers only, so it can go into the text as it is.
    QStringList list;
    for (const quint8 unit : units)
        list << QString::number(unit);
    if (language_.english())
        return QStringLiteral("select MICaddress,Name,Identity From mt2 where MICaddress in (") +
               list.join(QLatin1Char(',')) + QLatin1Char(')');
    return QStringLiteral("select 话筒地址,姓名,身份 From mt1 where 话筒地址 in (") +
           list.join(QLatin1Char(',')) + QLatin1Char(')');
}

// A connection registered by an earlier failed attempt is used again, since addDatabase() with a
// known name would replace it. That way a file missing at first can be opened at a later call.
void ParticipantDb::openSignInConnection()
{
    QSqlDatabase db =
        QSqlDatabase::contains(signInConnectionName)
            ? QSqlDatabase::database(signInConnectionName, false)
            : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), signInConnectionName);
    // Once open, the connection stays so until the destructor, and the file is not checked again.
    if (db.isOpen())
        return;
    // Beside the program, wherever the console was started from; read-only, so a missing
    // file is an error instead of a new empty database.
    const QString file = fileName();
    checkFile(file);
    db.setDatabaseName(file);
    // Connect options take effect when the connection is opened, so they have to be set before
    // open().
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    if (!db.open())
        throw Error(language_.text("无法打开数据库 %1：%2", "Cannot open the database %1: %2")
                        .arg(QDir::toNativeSeparators(file), db.lastError().text()));
}

// Reads what is committed in the file: an edit still held by the grid is not submitted first and
// does not appear.
SignedInGrid ParticipantDb::signedInGrid(const std::vector<quint8> &units)
{
    openSignInConnection();
    QSqlQuery query(QSqlDatabase::database(signInConnectionName, false));
    query.setForwardOnly(true);
    if (!query.exec(signedInQuery(units)))
        throw Error(language_.text("数据库 %1 查询失败：%2", "Query on the database %1 failed: %2")
                        .arg(QDir::toNativeSeparators(fileName()), query.lastError().text()));
    SignedInGrid grid;
    // The column names come from the statement, so they are filled in even when no unit has a row.
    const QSqlRecord record = query.record();
    for (int c = 0; c < record.count(); ++c)
        grid.columns << record.fieldName(c);
    while (query.next()) {
        QVariantList row;
        row.reserve(record.count());
        for (int c = 0; c < record.count(); ++c)
            row << query.value(c);
        grid.rows << row;
    }
    return grid;
}

namespace {

// A table name cannot be bound as a value, so importList() and exportList() accept these two names
// and refuse others before building any SQL.
bool isListTable(const QString &table)
{
    return table == QLatin1String("mt1") || table == QLatin1String("mt2");
}

}  // namespace

// Tries an update for each row of the list and inserts where nothing was updated. Everything that
// can be checked beforehand, such as the table, the list and its columns, is checked before the
// transaction starts.
int ParticipantDb::importList(const ParticipantList &list, const QString &table)
{
    if (!isOpen())
        throw failure(language_.text("数据库未打开", "the database is not open"));
    if (!isListTable(table) || !list.importable())
        throw failure(language_.text("名单不能导入", "the list cannot be imported"));
    // The target table decides the column names here, not the interface language, so a list can go
    // into either table.
    const bool english = table == QLatin1String("mt2");
    QSqlDatabase db = database();
    const QSqlRecord columns = db.record(table);
    const auto name = [&](const QString &identifier) {
        return db.driver()->escapeIdentifier(identifier, QSqlDriver::FieldName);
    };
    const QString quotedTable = db.driver()->escapeIdentifier(table, QSqlDriver::TableName);

    // The columns the list gives, in the target table's names.
    QStringList written;
    // Starts at Name because the address is the key: it selects the row in the update and is put
    // in front separately for the insert.
    for (int f = Name; f < FieldCount; ++f) {
        if (!list.has[size_t(f)])
            continue;
        const QString column = fieldColumn(f, english);
        if (columns.indexOf(column) < 0)
            throw failure(
                language_.text("表 %1 没有列 %2", "table %1 has no column %2").arg(table, column));
        written << column;
    }
    const QString address = fieldColumn(Address, english);
    QStringList sets;
    QStringList marks{QStringLiteral("?")};
    QStringList inserted{name(address)};
    // Two columns in the list give two "=?" pieces for the update, and three names with three
    // marks for the insert. The address is last in the update but first in the insert, and the
    // binding below follows that.
    for (const QString &c : written) {
        sets << name(c) + QStringLiteral("=?");
        marks << QStringLiteral("?");
        inserted << name(c);
    }

    // An edit still held for a grid row is written first, so it cannot overwrite the list.
    model_.submitRow();
    if (!db.transaction())
        throw failure(db.lastError().text());
    try {
        // Both statements live inside the try block, so they are gone before the commit or the
        // rollback.
        QSqlQuery update(db);
        QSqlQuery insert(db);
        // A list always has names, so there is always something to set.
        if (!update.prepare(QStringLiteral("update %1 set %2 where %3=?")
                                .arg(quotedTable, sets.join(QLatin1Char(',')), name(address))))
            throw failure(update.lastError().text());
        if (!insert.prepare(QStringLiteral("insert into %1 (%2) values (%3)")
                                .arg(quotedTable, inserted.join(QLatin1Char(',')),
                                     marks.join(QLatin1Char(',')))))
            throw failure(insert.lastError().text());

        for (const ListRow &row : list.rows) {
            for (int f = Name; f < FieldCount; ++f) {
                if (list.has[size_t(f)])
                    update.addBindValue(text(row.values[size_t(f)]));
            }
            // Bound last, to match the "where" at the end of the update.
            update.addBindValue(row.address);
            if (!update.exec())
                throw failure(update.lastError().text());
            // SQLite counts the rows matched, even if their values stay the same, so 0 means that
            // the address has no row yet. An address listed twice is inserted once and then
            // updated, leaving the later values.
            if (update.numRowsAffected() > 0)
                continue;
            // The columns the list does not give are left out of the insert and take the table's
            // defaults.
            insert.addBindValue(row.address);
            for (int f = Name; f < FieldCount; ++f) {
                if (list.has[size_t(f)])
                    insert.addBindValue(text(row.values[size_t(f)]));
            }
            if (!insert.exec())
                throw failure(insert.lastError().text());
        }
    } catch (...) {
        db.rollback();
        throw;
    }
    if (!db.commit()) {
        // As in processOnlineList(), the reason is saved before the rollback can replace it.
        const QString reason = db.lastError().text();
        db.rollback();
        throw failure(reason);
    }

    // The grid shows what the table now holds for the online units.
    const std::vector<int> online = onlineAddresses(panel_.MicOLList);
    if (!online.empty())
        showUnits(online);
    return int(list.rows.size());
}

// Collects the rows in memory, turns them into CSV and writes the file last, so a failed read
// leaves an existing file at path alone.
ParticipantDb::Exported ParticipantDb::exportList(const QString &table, const QString &path,
                                                  ExportRows which)
{
    if (!isOpen())
        throw failure(language_.text("数据库未打开", "the database is not open"));
    if (!isListTable(table))
        throw failure(language_.text("没有表 %1", "there is no table %1").arg(table));
    const bool english = table == QLatin1String("mt2");
    QSqlDatabase db = database();
    const auto name = [&](const QString &identifier) {
        return db.driver()->escapeIdentifier(identifier, QSqlDriver::FieldName);
    };
    const QString quotedTable = db.driver()->escapeIdentifier(table, QSqlDriver::TableName);
    const QString address = name(fieldColumn(Address, english));
    // A row still being edited in the grid goes out as the operator sees it.
    model_.submitRow();

    QSqlQuery rows(db);
    rows.setForwardOnly(true);
    const std::vector<int> online = onlineAddresses(panel_.MicOLList);
    QString where;
    // For the template the condition stays empty and the whole table is read. Here a name that is
    // NULL or only spaces counts as missing, which coalesce and trim reduce to ''.
    if (which == ExportRows::Listed) {
        // The rows the page shows, and every participant besides.
        QStringList marks;
        for (size_t i = 0; i < online.size(); ++i)
            marks << QStringLiteral("?");
        where = QStringLiteral(" where trim(coalesce(%1, '')) <> ''")
                    .arg(name(fieldColumn(Name, english)));
        // With nobody online this part is left out and the named rows alone are exported.
        if (!online.empty())
            where += QStringLiteral(" or %1 in (%2)").arg(address, marks.join(QLatin1Char(',')));
    }
    if (!rows.prepare(QStringLiteral("select * from %1%2 order by %3, rowid")
                          .arg(quotedTable, where, address)))
        throw failure(rows.lastError().text());
    // The template's statement has no placeholders, and a value bound without one would make
    // exec() fail.
    if (which == ExportRows::Listed) {
        for (int a : online)
            rows.addBindValue(a);
    }
    if (!rows.exec())
        throw failure(rows.lastError().text());
    const QSqlRecord record = rows.record();
    QStringList header;
    for (int c = 0; c < record.count(); ++c)
        header << record.fieldName(c);
    const int addressColumn = record.indexOf(fieldColumn(Address, english));
    const int nameColumn = record.indexOf(fieldColumn(Name, english));
    Exported exported;
    QList<QStringList> cells;
    // Both kinds of export add their lines through here, so the two counts match what is written.
    // Without a name column each row counts as unnamed.
    const auto add = [&](const QStringList &row) {
        cells << row;
        ++exported.rows;
        if (nameColumn < 0 || row.value(nameColumn).trimmed().isEmpty())
            ++exported.unnamed;
    };
    // The template: every address in order, its rows or the address alone.
    std::map<int, QList<QStringList>> seats;
    while (rows.next()) {
        QStringList row;
        for (int c = 0; c < record.count(); ++c)
            row << rows.value(c).toString();
        // Listed rows are already in the order of the query and go out directly; the template has
        // to gather them by address first to find the gaps.
        if (which == ExportRows::Listed) {
            add(row);
            continue;
        }
        bool isAddress = false;
        const int a = rows.value(addressColumn).toInt(&isAddress);
        if (isAddress && a >= 0 && a <= 255)
            seats[a] << row;  // a row of no address is no seat of a list
    }
    // next() returns false at the end and on an error alike; without this test a read that broke
    // off would pass for a complete list.
    if (rows.lastError().isValid())
        throw failure(rows.lastError().text());
    // An address with two rows gives two lines and one without gives a line holding just its
    // number, so the template has at least 256 lines under the header.
    for (int a = 0; which == ExportRows::Template && a <= 255; ++a) {
        if (const auto seat = seats.find(a); seat != seats.end()) {
            for (const QStringList &row : seat->second)
                add(row);
            continue;
        }
        QStringList row;
        // The line gets as many cells as the header, empty but for the address, so the columns
        // stay aligned.
        for (int c = 0; c < record.count(); ++c)
            row << (c == addressColumn ? QString::number(a) : QString());
        add(row);
    }

    const QByteArray csv = participantCsv(header, cells);
    // QSaveFile writes to a temporary file and puts it in place at commit(), so an earlier file at
    // path survives a failure.
    QSaveFile out(path);
    const auto cannotWrite = [&](const QString &reason) {
        return Error(language_.text("无法写入文件 %1：%2", "Cannot write the file %1: %2")
                         .arg(QDir::toNativeSeparators(path), reason));
    };
    if (!out.open(QIODevice::WriteOnly))
        throw cannotWrite(out.errorString());
    // A short write, such as on a full disk, counts as a failure and not just a result of -1.
    if (out.write(csv) != csv.size()) {
        const QString reason = out.errorString();
        out.cancelWriting();
        throw cannotWrite(reason);
    }
    if (!out.commit())
        throw cannotWrite(out.errorString());
    return exported;
}

}  // namespace tavenra::participants
