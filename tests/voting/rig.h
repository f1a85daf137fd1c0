/*
 * Builds the voting subsystem and its windows around fake transports, so that a test can feed in
 * key answers and read back the bytes sent. An answer enters at the dispatcher, which reports it
 * to the handler, and the handler passes it on to the vote or the sign-in. What is written to the
 * serial fake stays there until a test takes it. The free functions prepare a small participant
 * database and turn charts into text that is easy to compare.
 */
#pragma once

#include "app/error.h"
#include "conference/micpanel.h"
#include "link/dispatcher.h"
#include "link/link.h"
#include "support/fakes.h"
#include "ui/tform16.h"
#include "ui/tfrmqiandao.h"
#include "ui/votingpage.h"
#include "voting/results.h"
#include "voting/signin.h"
#include "voting/vote.h"

#include <QBarSeries>
#include <QBarSet>
#include <QPieSeries>
#include <QPieSlice>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <memory>

namespace tavenra::test {

// Routes the key answers the way the composition root does.
struct VotingHandler : link::ReceiveHandler {
    // Null until Rig's constructor fills them in: the dispatcher needs the handler before the vote
    // and the sign-in exist. An answer dispatched earlier would call through a null pointer.
    voting::VoteProcedure *vote_ = nullptr;
    voting::SignIn *signIn_ = nullptr;
    void voteKey(quint8 unit, quint8 key) override { vote_->voteKey(unit, key); }
    void signIn(quint8 unit) override { signIn_->signIn(unit); }
};

// The voting subsystem on a recording link, with its two views and the sign-in window.
struct Rig {
    // The order of these members matters. Each is initialised from ones declared above it, and the
    // windows, declared last, are destroyed before the objects they were given.
    SharedState state;
    FakeSerialTransport serial;
    FakeUdpTransport udp;
    RecordingNotifier notifier;
    VotingHandler handler;
    link::Dispatcher dispatcher{state, handler, notifier};
    link::Link link{state, serial, udp, dispatcher, notifier};
    conference::MicPanel panel{state, link};
    voting::VoteProcedure vote{state, link, panel, notifier};
    voting::Results results{state, link, notifier};
    voting::SignIn signIn{state, link, panel};
    std::unique_ptr<ui::VotingPage> page;
    std::unique_ptr<ui::TForm16> form16;
    std::unique_ptr<ui::TfrmQianDao> qianDao;

    explicit Rig(quint8 english = 0, const QString &appDir = QString())
    {
        state.UseEnglish = english;
        state.AppDir = appDir;
        handler.vote_ = &vote;
        handler.signIn_ = &signIn;
        serial.open(QStringLiteral("fake"));
        page = std::make_unique<ui::VotingPage>(state, vote, results, notifier);
        form16 = std::make_unique<ui::TForm16>(state);
        form16->attach(vote, *page);
        qianDao = std::make_unique<ui::TfrmQianDao>(state);
        qianDao->attach(signIn, notifier);
        // The page gets a plain pointer; the window stays owned by this rig.
        page->setSignInWindow(qianDao.get());
    }

    void addUnits(std::initializer_list<int> addresses)
    {
        for (int a : addresses) {
            panel.MicOL_Creatbt(quint8(a));
            // Counted here once per listed address, a repeated one included.
            ++state.MicCount;
        }
    }

    QByteArray take()
    {
        const QByteArray w = serial.writtenData();
        serial.clearWritten();
        return w;
    }

    // Puts the unit and the key into bytes 1 and 3, so answer(7, 2) dispatches B2 07 0A 02. It
    // goes straight to the dispatcher, past the serial fake and the link.
    void answer(int unit, int key)
    {
        QByteArray b = QByteArray::fromHex("B2000A00");
        b[1] = char(unit);
        b[3] = char(key);
        dispatcher.Rec_Pro(b);
    }
};

// A participant database with rows for units 3 and 7 (none for 12), in both tables.
inline void makeDatabase(const QString &file)
{
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("make"));
        db.setDatabaseName(file);
        if (!db.open())
            return;
        QSqlQuery q(db);
        q.exec(QStringLiteral("create table mt1 (话筒地址 integer, 姓名 text, 身份 text, "
                              "单位 text, 职务 text, 备注 text)"));
        q.exec(QStringLiteral("create table mt2 (MICaddress integer, Name text, "
                              "Identity text, Organization text, Title text, Remarks text)"));
        q.exec(QStringLiteral("insert into mt1 values (3,'张三','代表','','',''),"
                              "(5,'王五','代表','','',''),(7,'李四','主席','','','')"));
        q.exec(QStringLiteral("insert into mt2 values (3,'Zhang','Delegate','','',''),"
                              "(5,'Wang','Delegate','','',''),(7,'Li','Chairman','','','')"));
        db.close();
    }
    // Outside the block above, because Qt wants the database object and its query gone before
    // their connection is removed.
    QSqlDatabase::removeDatabase(QStringLiteral("make"));
}

inline QStringList pieTexts(QPieSeries *s)
{
    QStringList out;
    for (QPieSlice *slice : s->slices())
        out << QStringLiteral("%1=%2").arg(slice->label()).arg(slice->value());
    return out;
}

inline QStringList barTexts(QBarSeries *s)
{
    QStringList out;
    // Only the first value of each set is read, giving texts such as "Yes=2".
    for (QBarSet *set : s->barSets())
        out << QStringLiteral("%1=%2").arg(set->label()).arg(set->at(0));
    return out;
}

}  // namespace tavenra::test
