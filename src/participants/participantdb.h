#pragma once

#include "base/error.h"
#include "base/state.h"
#include "participants/participantlist.h"
#include "participants/participantmodel.h"

#include <QObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <memory>
#include <vector>

namespace tavenra::participants {

// The sign-in grid as its query reads it: the column names and the rows, each value as the
// database gives it.
struct SignedInGrid {
    QStringList columns;
    QList<QVariantList> rows;
};

// The participant database mt.mdb beside the program: table mt1 with Chinese column names,
// mt2 with English ones, the one of the interface language in use. Every statement binds its
// values; addresses go in as integers.
//
// Failures throw tavenra::Error in the operator's language, naming the file.
class ParticipantDb : public QObject {
    Q_OBJECT
public:
    static constexpr const char *ConnectionName = "tavenra-participants";

    static constexpr const char *SignInConnectionName = "tavenra-participants-signin";

    // appDir and panel are read when they are needed: the program folder is known once the
    // settings are open, the panel changes with every check.
    ParticipantDb(const LanguageState &language, const QString &appDir, const PanelState &panel,
                  QObject *parent = nullptr);
    ~ParticipantDb() override;

    QString fileName() const;  // AppDir + "mt.mdb"
    // The database file of a program folder.
    static QString fileIn(const QString &appDir) { return appDir + QStringLiteral("mt.mdb"); }

    // Opens the file and runs the query of the whole of mt1, so a file without it fails here.
    // A missing file is not created, and a file that is not an SQLite database (an Access
    // file of an earlier console) is refused before the database layer touches it.
    void open();
    bool isOpen() const;

    // The table, and its address and identity columns, of the interface language.
    QString table() const;
    QString addressColumn() const;
    QString identityColumn() const;

    // Number of rows of the unit.
    int countParticipants(int address);
    // Chinese: every row of the unit gets the identity.
    void writeIdentity(int address, const QString &identity);
    // English: the first row of the unit gets the identity. Its errors are dropped: the row
    // keeps its old identity.
    void writeFirstIdentity(int address, const QString &identity);

    // Points the grid at the rows of these units (fewer than six columns is an error: the
    // grid lays out six). An edited row of the old rows is written first.
    void showUnits(const std::vector<int> &addresses);
    // The grid's query closed: the grid is empty.
    void closeGrid();
    ParticipantModel *model() { return &model_; }

    // Processes the online list (MicOLList) if it differs from the one processed last: the
    // identity of every online unit with a row, then the grid narrowed to the online units.
    // The identity writes share one transaction. A failure ends the processing and rolls the
    // transaction back, so nothing of the list is written; MicOLSaved already holds the new
    // list (a new check clears it).
    void processOnlineList();
    // The online list as last processed.
    const QString &MicOLSaved() const { return saved_; }
    // A check starts: whatever it finds will be processed.
    void forgetProcessedList() { saved_.clear(); }
    // Start-up: the restored list is what the database already holds.
    void takeListAsProcessed() { saved_ = panel_.MicOLList; }

    // The sign-in grid: address, name and identity of these units, in the table of the
    // interface language, read through a read-only connection of its own to the file
    // (opened the first time; a missing file is an error, never a new empty database).
    SignedInGrid signedInGrid(const std::vector<quint8> &units);
    // The query the sign-in grid runs for these units.
    QString signedInQuery(const std::vector<quint8> &units) const;

    // The identity text of a unit type (C0, C1, C2; anything else: empty).
    static QString roleText(quint8 kind, bool english);

    // Who sits at a unit now: the name and identity of its first row in the table of the
    // interface language. Empty when it has no row or the database is not open; never
    // throws, since the meeting records ask on the receive path.
    struct Seat {
        QString name;
        QString identity;
    };
    Seat seatOf(int address);
    // The organization (单位 / Organization) of the unit's first row; "" when it has none,
    // the table has no such column, or the database is not open. Never throws either.
    QString organizationOf(int address);
    // Every participant with a name, in the table of the interface language, by address.
    struct Listed {
        int address = -1;  // -1: the row has no unit address (none, or not one of 0..255)
        QString name;
        QString organization;
    };
    // Empty when the database is not open or cannot be read.
    std::vector<Listed> listedParticipants();
    // Writes an importable list into mt1 or mt2, all of it in one transaction or nothing:
    // the rows of every address of the list take the list's values in the columns the list
    // has (an address without a row gets one); the rows of other addresses stay as they are.
    // The grid shows the online units again afterwards. Returns the number of addresses
    // written. Throws tavenra::Error naming the file; nothing is written then.
    int importList(const ParticipantList &list, const QString &table);
    // Which rows an export writes.
    enum class ExportRows {
        // The participants (the rows with a name) and the rows of the units online, as the
        // participant page shows them, names still empty or not.
        Listed,
        // One row for every address 0..255: the table's row, or the address alone; a list to
        // fill in.
        Template,
    };
    struct Exported {
        int rows = 0;     // written under the header
        int unnamed = 0;  // of which without a name
    };
    // Writes these rows of mt1 or mt2, by address, to a CSV file under the table's column
    // names, in one piece. Throws tavenra::Error naming the file that failed.
    Exported exportList(const QString &table, const QString &path,
                        ExportRows which = ExportRows::Listed);

private:
    Error failure(const QString &reason) const;
    // A file the console may open: it exists, can be read and is an SQLite database. An
    // Access file of an earlier console is named as such, with the way to bring its
    // participants over.
    void checkFile(const QString &file) const;
    QSqlDatabase database() const;

    void openSignInConnection();

    const LanguageState &language_;
    const QString &appDir_;
    const PanelState &panel_;
    QString saved_;
    ParticipantModel model_;
    // The organization column as SQL, or an empty text where the table has none.
    QString organizationSql();

    // seatOf's and organizationOf's statements, prepared once per connection.
    std::unique_ptr<QSqlQuery> seatQuery_;
    std::unique_ptr<QSqlQuery> organizationQuery_;
};

// The pieces of an online list text ("3,5,12,") as addresses, in order.
std::vector<int> onlineAddresses(const QString &list);

}  // namespace tavenra::participants
