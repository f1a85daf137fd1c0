#pragma once

#include "base/state.h"

#include <QHash>
#include <QMap>
#include <QSqlQuery>
#include <QSqlQueryModel>

namespace tavenra::participants {

// The rows behind the participant grid. The query it shows carries the row's rowid as an
// extra last column, which the grid never sees: edits are written back by rowid, so a row
// is found again whatever the operator typed into it.
//
// Edits are held for one row at a time and written when the grid leaves that row
// (submitRow). The address and the identity columns are not editable: the address is the
// key the console looks rows up by, the identity is written from the unit's reported type.
class ParticipantModel : public QSqlQueryModel {
    Q_OBJECT
public:
    static constexpr int AddressColumn = 0;
    static constexpr int IdentityColumn = 2;

    ParticipantModel(const LanguageState &language, QObject *parent = nullptr);

    // Shows the rows of an executed query of table; the query's last column is the rowid.
    void showRows(QSqlQuery &&query, const QString &table);
    // No query: the grid is empty. Pending edits are dropped.
    void closeRows();

    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    static bool isReadOnlyColumn(int column)
    {
        return column == AddressColumn || column == IdentityColumn;
    }

    // Writes the edited row, if any, with bound values. Throws tavenra::Error naming the
    // database when the write fails; the row then shows what the table holds.
    void submitRow();
    int pendingRow() const { return pendingRow_; }

    // Where the model writes; set by the database that owns it.
    void setDatabaseFile(const QString &connection, const QString &fileName);

signals:
    // A row's changes could not be written when the edit moved to another row.
    void writeFailed(const QString &message);
    // A new set of rows is shown: the grid lays out its columns again.
    void rowsShown();

private:
    static quint64 key(int row, int column)
    {
        return (quint64(quint32(row)) << 32) | quint32(column);
    }
    void dropEdits();

    const LanguageState &language_;
    QString connection_;
    QString fileName_;
    QString table_;
    int pendingRow_ = -1;
    QMap<int, QVariant> pending_;       // column -> typed value of pendingRow_
    QHash<quint64, QVariant> written_;  // values written since the rows were fetched
};

}  // namespace tavenra::participants
