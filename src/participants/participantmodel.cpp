/*
 * Lays the operator's edits over a read-only query result and writes them back one row at a time.
 * A cell is looked up in the row being edited, then among the values already written, then in the
 * query, which is not run again after a write. Both overlays are keyed by row number, so they hold
 * only for the rows now shown and are emptied whenever these change.
 */
#include "participants/participantmodel.h"

#include "base/error.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>

namespace tavenra::participants {

ParticipantModel::ParticipantModel(const LanguageState &language, QObject *parent)
    : QSqlQueryModel(parent), language_(language)
{
}

// The connection is kept by name and looked up at each write; the file name serves the error
// messages only.
void ParticipantModel::setDatabaseFile(const QString &connection, const QString &fileName)
{
    connection_ = connection;
    fileName_ = fileName;
}

// An edit not yet written is discarded here, so a caller who wants it kept calls submitRow first.
// The signal comes last, when the new columns can already be read.
void ParticipantModel::showRows(QSqlQuery &&query, const QString &table)
{
    dropEdits();
    table_ = table;
    setQuery(std::move(query));
    emit rowsShown();
}

void ParticipantModel::closeRows()
{
    dropEdits();
    table_.clear();
    clear();
    emit rowsShown();
}

void ParticipantModel::dropEdits()
{
    pendingRow_ = -1;
    pending_.clear();
    written_.clear();
}

int ParticipantModel::columnCount(const QModelIndex &parent) const
{
    const int n = QSqlQueryModel::columnCount(parent);
    // Takes off the rowid column; without a query the count is 0, not -1.
    return n > 0 ? n - 1 : 0;
}

Qt::ItemFlags ParticipantModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QSqlQueryModel::flags(index);
    if (index.isValid() && index.column() < columnCount() && !isReadOnlyColumn(index.column()))
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant ParticipantModel::data(const QModelIndex &index, int role) const
{
    if (index.isValid() && (role == Qt::DisplayRole || role == Qt::EditRole)) {
        if (index.row() == pendingRow_) {
            const auto typed = pending_.constFind(index.column());
            if (typed != pending_.constEnd())
                return *typed;
        }
        // The query still returns the value from before the write, so a written value must hide
        // it.
        const auto stored = written_.constFind(key(index.row(), index.column()));
        if (stored != written_.constEnd())
            return *stored;
    }
    return QSqlQueryModel::data(index, role);
}

bool ParticipantModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || !(flags(index) & Qt::ItemIsEditable))
        return false;
    if (pendingRow_ >= 0 && pendingRow_ != index.row()) {
        // Called from inside the view's editor machinery: the failure is handed on, never
        // thrown through it.
        try {
            submitRow();
        } catch (const Error &e) {
            emit writeFailed(e.message());
        }
    }
    // The new edit is held even if the previous row could not be written. Typing again in the same
    // column replaces the earlier value.
    pendingRow_ = index.row();
    pending_.insert(index.column(), value);
    emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    return true;
}

void ParticipantModel::submitRow()
{
    if (pendingRow_ < 0)
        return;
    const int row = pendingRow_;
    const QMap<int, QVariant> values = pending_;
    // Cleared before anything can fail, so a failed edit is not tried again and the cells fall
    // back to the stored values when the grid rereads them.
    pendingRow_ = -1;
    pending_.clear();

    // The record comes from the query and still has the hidden rowid as its last field; the
    // columns before it have the same numbers as in the grid.
    const QSqlRecord fields = record(row);
    const QVariant rowId = fields.value(fields.count() - 1);
    // false keeps the lookup from opening a closed connection, which is reported below instead.
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    const auto failed = [&](const QString &reason) {
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
        return Error(language_
                         .text("人员数据库 %1 的修改未能保存：%2",
                               "The change to the participant database %1 was not saved: %2")
                         .arg(fileName_, reason));
    };
    if (!db.isOpen() || table_.isEmpty() || !rowId.isValid())
        throw failed(language_.text("数据库未打开", "the database is not open"));

    QSqlDriver *driver = db.driver();
    QStringList assignments;
    // Names cannot be bound, so they are escaped by the driver.
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        assignments << driver->escapeIdentifier(fields.fieldName(it.key()), QSqlDriver::FieldName) +
                           QStringLiteral(" = ?");
    QSqlQuery update(db);
    if (!update.prepare(QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?")
                            .arg(driver->escapeIdentifier(table_, QSqlDriver::TableName),
                                 assignments.join(QStringLiteral(", ")))))
        throw failed(update.lastError().text());
    // Same map, same ascending order as the assignments, with the rowid last: edits in columns 1
    // and 3 bind value 1, value 3, rowid.
    for (const QVariant &v : values)
        update.addBindValue(v);
    update.addBindValue(rowId);
    if (!update.exec())
        throw failed(update.lastError().text());

    // Reached only after a successful write, so written_ never holds a refused value.
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        written_.insert(key(row, it.key()), it.value());
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

}  // namespace tavenra::participants
