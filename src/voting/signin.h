#pragma once

#include "app/state.h"
#include "link/link.h"
#include "voting/vote.h"

#include <QObject>
#include <QSqlQueryModel>
#include <QString>
#include <QTimer>

#include <array>

#include <vector>

namespace tavenra::conference {
class MicPanel;
}

namespace tavenra::voting {

// Sign-in: opened and closed at the units, then every unit of the panel is read; each unit
// that signed in is counted once and listed with its participant row.
class SignIn : public QObject {
    Q_OBJECT
public:
    static constexpr int PollMs = 200;

    // The list of signed-in participants is read through a read-only connection of its own
    // to AppDir + "mt.mdb", opened the first time the list is queried.
    SignIn(SharedState &state, link::Link &link, const conference::MicPanel &panel,
           QObject *parent = nullptr);
    ~SignIn() override;

    void Button1Click();  // start
    void Button2Click();  // stop: close at the units, then read them
    void Timer8Timer();   // one read per tick; the timer runs it with errors dropped
    // A unit answered signed-in (B2 aa 0A 01 while SignInActive). Throws tavenra::Error
    // when the participant database cannot be read; the count and the pie are updated first.
    void signIn(quint8 unit);
    // The units signed in so far, in the order they answered.
    const std::vector<quint8> &signedIn() const { return signedIn_; }

    // The units signed in, in order of arrival, each once.
    QString SignedInList() const;
    // The participant query of the operator's language over the signed-in units.
    QString queryText() const;
    // The grid's rows: address, name, identity.
    QSqlQueryModel &model() { return model_; }

    qint32 SignInStarted = 0;
    qint32 SignInPollIndex = 0;
    QTimer Timer8;

signals:
    void heading(const QString &text);    // Label5
    void countLine(const QString &text);  // Label2
    // The pie is emptied, titled and given these points.
    void pieFilled(const QString &title, const voting::Points &points);
    // The grid's query was run again; the columns want their widths.
    void gridRefreshed();

private:
    void openDatabase();

    SharedState &state_;
    link::Link &link_;
    const conference::MicPanel &panel_;
    std::vector<quint8> signedIn_;
    std::array<bool, 256> isSignedIn_{};
    QString connection_;
    QSqlQueryModel model_;
};

}  // namespace tavenra::voting
