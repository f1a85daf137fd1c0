/*
 * Shows the kept meetings newest first, the chosen meeting's events and a chosen vote's answers,
 * and exports the chosen meeting. A refresh reads the list into meetings_, whose order is also the
 * order of the table rows, so a row number serves as an index into both. Choosing a meeting or a
 * kind reloads the event model, and choosing a vote event fills the box under it. Integrity checks
 * run behind this, on a thread with its own connection or in turns of the event loop for records
 * in memory, and their results return to the window thread, which alone touches the table and
 * checked_. A shared flag for each run of checks tells old runs to stop, and the destructor relies
 * on it before it waits for the threads.
 */
#include "ui/recordswindow.h"

#include "base/counted.h"
#include "base/guard.h"
#include "conference/seatplanstore.h"
#include "records/integritytexts.h"
#include "records/reader.h"
#include "records/sealkey.h"
#include "records/store.h"
#include "records/texts.h"
#include "reports/keptfiles.h"
#include "ui/captions.h"
#include "ui/folders.h"
#include "ui/place.h"

#include <QAbstractTableModel>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QSplitter>
#include <QSqlDatabase>
#include <QSqlError>
#include <QStyle>
#include <QTableView>
#include <QTableWidget>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace tavenra::ui {

namespace {

// Apart from the empty one, the names are the objectNames that the constructor gives its controls
// through named(); a control renamed there has to be renamed here too.
const std::initializer_list<Caption> recordsWindowCaptions = {
    {"", "会议记录", "Meeting records"},
    {"meetingsLabel", "会议", "Meetings"},
    {"eventsLabel", "会议中的事件", "What happened"},
    {"kindLabel", "类别：", "Kind:"},
    {"voteBox", "表决明细", "Vote by unit"},
    {"exportBox", "导出", "Export"},
    {"formatLabel", "格式：", "Format:"},
    {"exportVotes", "表决报告", "Vote report"},
    {"exportAttendance", "出席名单", "Attendance"},
    {"exportSpeaking", "发言时间统计", "Speaking time"},
    {"exportMinutes", "会议纪要", "Minutes"},
    {"refreshButton", "刷新", "Refresh"},
    {"closeButton", "关闭", "Close"},
};

// The order in which the kind filter offers the groups. Each entry carries its group as item data
// and is looked up by that, so the order can change without touching chooseGroup or showMeeting.
const records::KindGroup groups[] = {
    records::KindGroup::All,          records::KindGroup::Speeches, records::KindGroup::Votes,
    records::KindGroup::SignIns,      records::KindGroup::Checks,   records::KindGroup::SpeechModes,
    records::KindGroup::Link,         records::KindGroup::Login,    records::KindGroup::Meeting,
    records::KindGroup::SpeakersList,
};

// Makes a read-only cell that can still be selected. The item has no owner until setItem hands it
// to a table.
QTableWidgetItem *cell(const QString &text, bool number = false)
{
    auto *item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    if (number)
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

// The column of the meeting list that shows what a check found.
constexpr int IntegrityColumn = 5;

// Numbers the check connections across all windows and threads. Qt keeps connections in one list
// by name, and adding a name already in use would replace the connection of a check still running.
std::atomic<int> checkConnections{0};

// Checks meetings of a records file through a connection of its own, read-only, on the thread
// it runs on; told each result as it comes, until wanted turns false.
void checkInFile(const QString &file, const std::vector<qint64> &meetings,
                 const std::optional<records::PublicKey> &key, const std::atomic<bool> &wanted,
                 const std::function<void(qint64, const records::Integrity &)> &tell)
{
    // fetch_add gives the value before the increase, so the first check takes the name ending in
    // 0. The connection is made here because Qt lets a database connection be used only on the
    // thread that created it.
    const QString connection =
        QStringLiteral("tavenra-records-check-%1").arg(checkConnections.fetch_add(1));
    {
        // The inner block ends the life of db before removeDatabase is called; Qt warns of a
        // connection still in use while a QSqlDatabase copy of it exists.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(file);
        // Read-only, so a check can neither alter the records nor create a missing file. If
        // another connection holds a lock, SQLite retries for up to 2000 ms before it reports the
        // file as busy.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=2000"));
        const bool open = db.open();
        for (const qint64 meeting : meetings) {
            // Asked between meetings only: a check that has begun runs to its end, and that is the
            // longest a closing window has to wait for.
            if (!wanted)
                break;
            records::Integrity found;
            if (open) {
                found = records::checkMeeting(db, meeting, key ? &*key : nullptr);
            } else {
                // A file that does not open still yields one result for each meeting, so no row is
                // left showing that it is being checked.
                found.state = records::Integrity::State::Unreadable;
                found.error = db.lastError().text();
            }
            tell(meeting, found);
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
}

// Shared by the three tables. The meeting list changes some of the header settings afterwards, so
// this has to be called before those changes.
void lookLikeAList(QTableView *view)
{
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setAlternatingRowColors(true);
    view->verticalHeader()->hide();
    // The row height follows the font, with 8 pixels to spare, and is the same for all rows, so no
    // row has to be measured.
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 8);
    view->horizontalHeader()->setHighlightSections(false);
    view->horizontalHeader()->setStretchLastSection(true);
    view->setWordWrap(false);
}

}  // namespace

// The events of one meeting, texts made when a row is painted: a meeting of tens of
// thousands of events shows at once.
class EventModel : public QAbstractTableModel {
public:
    // The language is fixed for the life of the model; its texts are made with it when the view
    // asks for them.
    explicit EventModel(bool english, QObject *parent)
        : QAbstractTableModel(parent), texts_(english)
    {
    }

    // Replaces all rows at once. A reset drops the view's current row without a currentRowChanged
    // signal, so showMeeting has to empty the vote box itself.
    void setEvents(std::vector<records::Event> events)
    {
        beginResetModel();
        events_ = std::move(events);
        endResetModel();
    }
    // The row must be in range, as nothing is checked here; openVote checks it first. The
    // reference holds only until the next setEvents.
    const records::Event &at(int row) const { return events_[size_t(row)]; }

    int rowCount(const QModelIndex &parent) const override
    {
        // A table has no rows under a cell, so a valid parent gets 0, as Qt asks of flat models.
        return parent.isValid() ? 0 : int(events_.size());
    }
    int columnCount(const QModelIndex &parent) const override { return parent.isValid() ? 0 : 6; }

    // Runs for the cells the view paints or measures, not for the whole meeting, so it must stay
    // cheap and must not read the database.
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid())
            return {};
        const records::Event &e = events_[size_t(index.row())];
        if (role == Qt::TextAlignmentRole && index.column() == 2)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        // The last column is often too narrow for the details; the tip shows them uncut.
        if (role == Qt::ToolTipRole && index.column() == 5)
            return texts_.details(e);
        if (role != Qt::DisplayRole)
            return {};
        switch (index.column()) {
        case 0:
            return records::Texts::dateTime(e.at);
        case 1:
            return texts_.kindName(e.kind);
        case 2:
            // An event that belongs to no unit leaves the cell blank rather than showing a number.
            return e.unit ? QString::number(*e.unit) : QString();
        case 3:
            return e.name;
        case 4:
            return e.identity;
        default:
            return texts_.details(e);
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        // Only the column headings have texts; the row header is hidden by lookLikeAList.
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return {};
        switch (section) {
        case 0:
            return texts_.text("时间", "Time");
        case 1:
            return texts_.text("事件", "Event");
        case 2:
            return texts_.text("话筒", "Unit");
        case 3:
            return texts_.text("姓名", "Name");
        case 4:
            return texts_.text("身份", "Identity");
        default:
            return texts_.text("说明", "Details");
        }
    }

private:
    records::Texts texts_;
    std::vector<records::Event> events_;
};

// Builds the controls first, then applies the captions, and connects the signals last. The window
// holds references to the language, the store and the notifier, so all three must outlive it.
RecordsWindow::RecordsWindow(const LanguageState &language, records::Store &store,
                             Notifier &notifier, QWidget *parent)
    : QDialog(parent, Qt::Window), language_(language), store_(store), notifier_(notifier)
{
    setObjectName(QStringLiteral("RecordsWindow"));
    setModal(false);
    const records::Texts t(english());

    // Left: the meetings, newest first.
    auto *left = new QWidget(this);
    auto *leftColumn = new QVBoxLayout(left);
    leftColumn->setContentsMargins(0, 0, 0, 0);
    meetingsLabel = named<QLabel>(left, "meetingsLabel");
    QFont bold = meetingsLabel->font();
    bold.setBold(true);
    meetingsLabel->setFont(bold);
    meetingList = named<QTableWidget>(left, "meetingList");
    meetingList->setColumnCount(6);
    meetingList->setHorizontalHeaderLabels(
        {t.text("编号", "No."), t.text("会议", "Meeting"), t.text("开始", "Began"),
         t.text("结束", "Ended"), t.text("事件", "Events"), t.text("完整性", "Integrity")});
    lookLikeAList(meetingList);
    // The title takes what the number, the times and the count leave.
    QHeaderView *meetingColumns = meetingList->horizontalHeader();
    // Turned off again after lookLikeAList: here the title column stretches, not the last one.
    meetingColumns->setStretchLastSection(false);
    meetingColumns->setSectionResizeMode(QHeaderView::ResizeToContents);
    meetingColumns->setSectionResizeMode(1, QHeaderView::Stretch);
    // A broken row's name can be long ("vote_answers (vote 12, unit 7)"): the column is at
    // most as wide as the usual findings and leaves the rest to the title; the tip and the
    // line under the list tell it whole.
    {
        // Measured in the list's own font, so the limit grows with it. showIntegrity cuts longer
        // findings to this width.
        const QFontMetrics metrics = meetingList->fontMetrics();
        for (const QString &usual :
             {t.text("事后封存", "Sealed after the fact"),
              t.text("他人密钥封存", "Sealed by another key"),
              t.text("损坏：events 表第 99999 行", "Broken at events row 99999")})
            integrityWidth_ = std::max(integrityWidth_, metrics.horizontalAdvance(usual));
    }
    // The stretching title takes up whatever width is left, so there is nothing to scroll sideways
    // to.
    meetingList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A title too long for its column loses its middle and keeps its beginning and end; the tip
    // has it whole.
    meetingList->setTextElideMode(Qt::ElideMiddle);
    integrityLine = named<QLabel>(left, "integrityLine");
    integrityLine->setWordWrap(true);
    // Plain text, so that characters such as < in a finding are shown as they are and not read as
    // markup.
    integrityLine->setTextFormat(Qt::PlainText);
    integrityLine->setTextInteractionFlags(Qt::TextSelectableByMouse);
    integrityLine->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Room for the longest finding, so the list does not move as meetings are chosen.
    integrityLine->setMinimumHeight(integrityLine->fontMetrics().lineSpacing() * 3 + 4);
    leftColumn->addWidget(meetingsLabel);
    leftColumn->addWidget(meetingList, 1);
    leftColumn->addWidget(integrityLine);

    // Right: the chosen meeting's events, and a vote's answers under them.
    auto *right = new QWidget(this);
    auto *rightColumn = new QVBoxLayout(right);
    rightColumn->setContentsMargins(0, 0, 0, 0);
    eventsLabel = named<QLabel>(right, "eventsLabel");
    eventsLabel->setFont(bold);
    kindLabel = named<QLabel>(right, "kindLabel");
    kindFilter = named<QComboBox>(right, "kindFilter");
    // The first addItem makes that entry current and emits currentIndexChanged; nothing is
    // connected yet, so no meeting is loaded before the model exists.
    for (const records::KindGroup g : groups)
        kindFilter->addItem(t.groupName(g), int(g));
    countLabel = named<QLabel>(right, "countLabel");
    auto *filterRow = new QHBoxLayout;
    filterRow->addWidget(eventsLabel);
    filterRow->addStretch(1);
    filterRow->addWidget(kindLabel);
    filterRow->addWidget(kindFilter);
    filterRow->addSpacing(12);
    filterRow->addWidget(countLabel);
    eventList = named<QTableView>(right, "eventList");
    // One model serves the window for its whole life and is refilled by setEvents. A call to
    // setModel would bring a new selection model and lose the connection to openVote made below.
    model_ = new EventModel(english(), this);
    eventList->setModel(model_);
    lookLikeAList(eventList);
    eventList->setColumnWidth(0, 150);
    eventList->setColumnWidth(1, 130);
    eventList->setColumnWidth(2, 50);
    eventList->setColumnWidth(3, 110);
    eventList->setColumnWidth(4, 80);

    voteBox = named<QGroupBox>(right, "voteBox");
    voteSummary = named<QLabel>(voteBox, "voteSummary");
    voteSummary->setWordWrap(true);
    // The summary contains the vote's title, which must show as typed even if it looks like
    // markup.
    voteSummary->setTextFormat(Qt::PlainText);
    voteAnswers = named<QTableWidget>(voteBox, "voteAnswers");
    voteAnswers->setColumnCount(5);
    voteAnswers->setHorizontalHeaderLabels({t.text("话筒", "Unit"), t.text("姓名", "Name"),
                                            t.text("身份", "Identity"), t.text("表决", "Answer"),
                                            t.text("时间", "Time")});
    lookLikeAList(voteAnswers);
    auto *voteColumn = new QVBoxLayout(voteBox);
    voteColumn->addWidget(voteSummary);
    voteColumn->addWidget(voteAnswers, 1);

    auto *split = new QSplitter(Qt::Vertical, right);
    split->addWidget(eventList);
    split->addWidget(voteBox);
    // The factors share out the height gained or lost when the window is resized: three parts to
    // the events, two to the vote.
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    rightColumn->addLayout(filterRow);
    rightColumn->addWidget(split, 1);

    auto *columns = new QSplitter(Qt::Horizontal, this);
    columns->addWidget(left);
    columns->addWidget(right);
    columns->setStretchFactor(0, 2);
    columns->setStretchFactor(1, 5);
    // The list shows its columns whole in the screen's font, the name an untitled meeting
    // takes from its start too: the list's side of the window is as wide as that needs.
    int listSide = 600;
    {
        // A made-up meeting without a title, used only to measure the name that such a meeting is
        // given.
        records::Meeting untitled;
        untitled.began = QDateTime(QDate(2026, 12, 28), QTime(23, 58)).toMSecsSinceEpoch();
        const QString time = QStringLiteral("2026-12-28 23:58");
        const QStringList widest{QStringLiteral("99999"), t.meetingTitle(untitled), time, time,
                                 QStringLiteral("999999")};
        const QFontMetrics metrics = meetingList->fontMetrics();
        // A cell's text margins, and a little for the grid.
        const int margins =
            2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, meetingList) + 1) + 4;
        // Starts with what is not a text column, the frame and the scroll bar, and adds the
        // integrity column; the loop adds the other five. A column is as wide as its widest text
        // or its heading, whichever needs more: a text of 120 pixels with margins of 10 beside a
        // heading of 90 gives 130.
        int list =
            2 * meetingList->frameWidth() +
            style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, meetingList) +
            std::max(integrityWidth_ + margins, meetingColumns->sectionSizeHint(IntegrityColumn));
        // The entries of widest stand in column order, so c is both the index of the text and the
        // column number.
        for (int c = 0; c < int(widest.size()); ++c)
            list += std::max(metrics.horizontalAdvance(widest[c]) + margins,
                             meetingColumns->sectionSizeHint(c));
        // Small fonts still get the 600 pixels that the window's base width counts on.
        listSide = std::max(listSide, list);
    }
    // With the least list side these add up to 600 + 680 = 1280, the window's base width.
    columns->setSizes({listSide, 680});
    // What the list needs more is added to the window, as far as its screen has room.
    int wide = 1280 + listSide - 600;
    // A list side of 750 asks for 1280 + 750 - 600 = 1430 pixels; a screen with 1366 available
    // limits that to 1366. The limit itself is never under 1280.
    if (const QScreen *on = screen())
        wide = std::min(wide, std::max(1280, on->availableGeometry().width()));
    resize(wide, 700);

    // Bottom: the exports of the chosen meeting.
    exportBox = named<QGroupBox>(this, "exportBox");
    formatLabel = named<QLabel>(exportBox, "formatLabel");
    formatChoice = named<QComboBox>(exportBox, "formatChoice");
    // The format travels as item data, so code reads currentData and does not depend on the order
    // or the wording of the entries.
    formatChoice->addItem(QStringLiteral("PDF"), int(reports::Format::Pdf));
    formatChoice->addItem(QStringLiteral("CSV"), int(reports::Format::Csv));
    exportVotes = named<QPushButton>(exportBox, "exportVotes");
    exportAttendance = named<QPushButton>(exportBox, "exportAttendance");
    exportSpeaking = named<QPushButton>(exportBox, "exportSpeaking");
    exportMinutes = named<QPushButton>(exportBox, "exportMinutes");
    auto *exportRow = new QHBoxLayout(exportBox);
    exportRow->addWidget(formatLabel);
    exportRow->addWidget(formatChoice);
    exportRow->addSpacing(12);
    for (QPushButton *b : {exportVotes, exportAttendance, exportSpeaking, exportMinutes})
        exportRow->addWidget(b);
    exportRow->addStretch(1);
    refreshButton = named<QPushButton>(this, "refreshButton");
    closeButton = named<QPushButton>(this, "closeButton");
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(exportBox, 1);
    bottom->addWidget(refreshButton);
    bottom->addWidget(closeButton);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(columns, 1);
    layout->addLayout(bottom);

    // Comes after the last named control has been made, so that each caption has its control to go
    // to.
    applyCaptions(this, recordsWindowCaptions, english());
    showNoVote();

    // Connected only now, when all that showMeeting and openVote use exists. Filling the combo box
    // and the table earlier would otherwise have called them on half a window.
    connect(meetingList, &QTableWidget::itemSelectionChanged, this, [this] { showMeeting(); });
    connect(kindFilter, &QComboBox::currentIndexChanged, this, [this] { showMeeting(); });
    // Follows the current row, so the arrow keys open votes as clicks do. An invalid index gives
    // row -1, which openVote ignores.
    connect(eventList->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) { openVote(current.row()); });
    connect(exportVotes, &QPushButton::clicked, this,
            [this] { exportClicked(reports::Report::Votes); });
    connect(exportAttendance, &QPushButton::clicked, this,
            [this] { exportClicked(reports::Report::Attendance); });
    connect(exportSpeaking, &QPushButton::clicked, this,
            [this] { exportClicked(reports::Report::Speaking); });
    connect(exportMinutes, &QPushButton::clicked, this,
            [this] { exportClicked(reports::Report::Minutes); });
    // Refresh checks every meeting again: the file may have been changed by another program.
    connect(refreshButton, &QPushButton::clicked, this, [this] {
        checked_.clear();
        refresh();
    });
    connect(closeButton, &QPushButton::clicked, this, &QDialog::close);
}

RecordsWindow::~RecordsWindow()
{
    // The flag has to fall before the wait, or closing would last until the whole list was
    // checked. The wait has to end before the window is gone: the thread posts its results to this
    // object, and its QThread is a child that must not be deleted while it runs.
    if (checksWanted_)
        *checksWanted_ = false;
    for (const QPointer<QThread> &thread : checkThreads_) {
        // A finished thread deletes itself, and its QPointer is then null.
        if (thread)
            thread->wait();
    }
}

// Reads the list anew at each showing. Results in checked_ survive from one showing to the next,
// so only new or changed meetings are checked again.
void RecordsWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    refresh();
}

// Empty when no row is current. The row indexes meetings_ directly, so the table and the vector
// must be filled in the same order.
std::optional<qint64> RecordsWindow::meeting() const
{
    const int row = meetingList->currentRow();
    if (row < 0 || row >= int(meetings_.size()))
        return std::nullopt;
    return meetings_[size_t(row)].id;
}

void RecordsWindow::refresh()
{
    // Remembered by id, before meetings_ is replaced, because rows shift: with meetings 7 and 6
    // listed, 6 is in row 1, and once meeting 8 has begun it is in row 2.
    const std::optional<qint64> chosen = meeting();
    guarded(notifier_, [&] {
        records::Reader reader(store_.database(), english());
        meetings_ = reader.meetings();
    });
    std::reverse(meetings_.begin(), meetings_.end());
    std::vector<qint64> unchecked;
    // Setting rows and the current cell would call showMeeting for a table only partly filled. The
    // table's signals stay blocked to the end of this method, which calls showMeeting once itself.
    const QSignalBlocker quiet(meetingList);
    meetingList->setRowCount(int(meetings_.size()));
    int row = 0;
    const records::Texts t(english());
    for (const records::Meeting &m : meetings_) {
        const QString title = t.meetingTitle(m);
        const QString began = records::Texts::dateTime(m.began);
        meetingList->setItem(row, 0, cell(QString::number(m.id), true));
        meetingList->setItem(row, 1, cell(title));
        meetingList->item(row, 1)->setToolTip(title);
        // To the minute, so the title keeps its room; the tips give the seconds. An end on
        // the day the meeting began needs only its time.
        meetingList->setItem(row, 2, cell(began.left(16)));
        meetingList->item(row, 2)->setToolTip(began);
        QString ended = QStringLiteral("—");
        QString endedTip = t.text("未结束（进行中或软件未正常关闭）",
                                  "not ended (running, or the console did not close)");
        if (m.ended) {
            endedTip = records::Texts::dateTime(*m.ended);
            // The first 10 characters are the date and the 5 from position 11 are hour and minute:
            // an end at 11:42:07 on the day of the beginning shows as 11:42, one on a later day
            // shows its date as well.
            ended = endedTip.left(10) == began.left(10) ? endedTip.mid(11, 5) : endedTip.left(16);
        }
        meetingList->setItem(row, 3, cell(ended));
        meetingList->item(row, 3)->setToolTip(endedTip);
        meetingList->setItem(row, 4, cell(QString::number(m.events), true));
        // A result stands while the meeting's events and end stay as they were.
        const auto known = checked_.constFind(m.id);
        // A running meeting that had 40 events when it was checked and has 41 now is checked
        // again, and so is one that has ended since.
        if (known == checked_.constEnd() || known->events != m.events || known->ended != m.ended) {
            // The outdated result goes at once, so that showIntegrity below shows the row as being
            // checked and not the old finding.
            checked_.remove(m.id);
            unchecked.push_back(m.id);
        }
        // The cell must exist before showIntegrity is called, which only fills a cell it finds.
        meetingList->setItem(row, IntegrityColumn, cell(QString()));
        showIntegrity(row);
        if (chosen && m.id == *chosen)
            meetingList->setCurrentCell(row, 1);
        ++row;
    }
    // With no row current, as at the first showing, the newest meeting is chosen.
    if (meetingList->currentRow() < 0 && !meetings_.empty())
        meetingList->setCurrentCell(0, 1);
    for (QPushButton *b : {exportVotes, exportAttendance, exportSpeaking, exportMinutes})
        b->setEnabled(!meetings_.empty());
    // Called directly because the signals are blocked. The checks start after it, when the rows
    // already say that they are being checked.
    showMeeting();
    check(unchecked);
}

// Empty means that no result is there yet, not that something was found wrong.
std::optional<records::Integrity> RecordsWindow::integrity(qint64 meeting) const
{
    const auto known = checked_.constFind(meeting);
    if (known == checked_.constEnd())
        return std::nullopt;
    return known->found;
}

// Starts a new run of checks and ends the previous one. Meetings the previous run did not reach
// have no entry in checked_, so refresh lists them again and none is lost.
void RecordsWindow::check(const std::vector<qint64> &meetings)
{
    // Results still coming for an earlier list are not wanted any more.
    if (checksWanted_)
        *checksWanted_ = false;
    // A new flag for each run rather than the old one set back to true: the old thread and its
    // queued results still hold the old flag and would come back to life with it.
    checksWanted_ = std::make_shared<std::atomic<bool>>(true);
    // Counted down by checked(), on the window thread only. Results of an ended run are dropped
    // before they get there, so they do not disturb the count.
    pendingChecks_ = int(meetings.size());
    if (meetings.empty())
        return;
    // Read once, on the window thread, so that the checking thread needs nothing from the store.
    // Without a seal key it stays empty and the checks are given a null pointer.
    std::optional<records::PublicKey> key;
    if (records::SealKey *seal = store_.sealKey())
        key = records::readPublicKey(seal->publicFile()).key;
    // The lambdas take a copy of the pointer, which keeps this run's flag alive after
    // checksWanted_ has moved on to the next.
    const std::shared_ptr<std::atomic<bool>> wanted = checksWanted_;
    const QString file = store_.fileInUse();
    if (file.isEmpty()) {
        // Records kept in memory have only the store's connection: one meeting a turn.
        for (const qint64 meeting : meetings) {
            // Each zero timer fires in a turn of the event loop, so input and painting get their
            // chance between two meetings. With the window as context, a timer still waiting is
            // dropped when the window goes.
            QTimer::singleShot(0, this, [this, meeting, key, wanted] {
                if (!*wanted)
                    return;
                records::Integrity found;
                // Set beforehand, so that a read that fails or finds nothing still gives the row a
                // result and the count goes down.
                found.state = records::Integrity::State::Unreadable;
                guarded(notifier_, [&] {
                    const records::Reader reader(store_.database(), english());
                    if (const auto i = reader.integrity(meeting, key ? &*key : nullptr))
                        found = *i;
                });
                checked(meeting, found);
            });
        }
        return;
    }
    // The thread tells each result to the window thread; the window waits for it when it
    // closes for good, so it is there for every result.
    QThread *thread = QThread::create([this, file, meetings, key, wanted] {
        checkInFile(file, meetings, key, *wanted,
                    [this, wanted](qint64 meeting, const records::Integrity &found) {
                        // Queued, so the inner function runs on the window thread, the only one
                        // that may touch the table, checked_ and pendingChecks_.
                        QMetaObject::invokeMethod(
                            this,
                            [this, wanted, meeting, found] {
                                // Asked again on arrival: a newer run may have begun while this
                                // result was waiting in the queue.
                                if (*wanted)
                                    checked(meeting, found);
                            },
                            Qt::QueuedConnection);
                    });
    });
    thread->setParent(this);
    // The thread object deletes itself after its work; the entries in checkThreads_ turn null by
    // then and are swept out when the next thread is added.
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    checkThreads_.erase(std::remove(checkThreads_.begin(), checkThreads_.end(), nullptr),
                        checkThreads_.end());
    checkThreads_.emplace_back(thread);
    // Low priority, so that a long list of checks gives way to the rest of the console.
    thread->start(QThread::LowPriority);
}

// Takes one result on the window thread, from either way of checking. A meeting no longer in the
// list only lowers the count.
void RecordsWindow::checked(qint64 meeting, const records::Integrity &found)
{
    --pendingChecks_;
    for (size_t row = 0; row < meetings_.size(); ++row) {
        const records::Meeting &m = meetings_[row];
        if (m.id != meeting)
            continue;
        // Stored with the event count and end as the list has them, not as the check may have seen
        // them. If the meeting has grown since, the next refresh finds a difference and checks it
        // again.
        checked_.insert(meeting, Checked{m.events, m.ended, found});
        showIntegrity(int(row));
    }
}

// Fills the integrity cell of a row from checked_, and the line under the list too if the row is
// the current one.
void RecordsWindow::showIntegrity(int row)
{
    QTableWidgetItem *item = meetingList->item(row, IntegrityColumn);
    if (!item || row >= int(meetings_.size()))
        return;
    const records::Texts t(english());
    const std::optional<records::Integrity> found = integrity(meetings_[size_t(row)].id);
    if (!found) {
        item->setText(t.text("检查中…", "Checking…"));
        item->setToolTip(QString());
        item->setForeground(palette().placeholderText());
    } else {
        // Cut here and not left to the view: the column sizes itself to its contents and would
        // grow with the full text.
        item->setText(meetingList->fontMetrics().elidedText(records::integrityText(t, *found),
                                                            Qt::ElideRight, integrityWidth_));
        item->setToolTip(records::integrityDetails(t, *found));
        // Red marks a broken record and also a seal made with another key; other findings keep the
        // normal text colour.
        const bool wrong = found->broken() || found->state == records::Integrity::State::OtherKey;
        item->setForeground(wrong ? QBrush(QColor(0xb0, 0x1c, 0x1c)) : palette().text());
    }
    // Results arrive for rows all over the list, and only the one for the current row may change
    // the line.
    if (row == meetingList->currentRow())
        integrityLine->setText(
            found ? records::integrityDetails(t, *found)
                  : t.text("正在检查这次会议的记录……", "Checking this meeting's records…"));
}

// Moving the current cell selects the row, and that signal loads the meeting through showMeeting.
// An id not in the list leaves the choice as it is.
void RecordsWindow::chooseMeeting(qint64 id)
{
    for (size_t i = 0; i < meetings_.size(); ++i) {
        if (meetings_[i].id == id)
            meetingList->setCurrentCell(int(i), 1);
    }
}

// Looks the group up by its item data; the change of index then reloads the events through
// showMeeting.
void RecordsWindow::chooseGroup(records::KindGroup group)
{
    kindFilter->setCurrentIndex(kindFilter->findData(int(group)));
}

// Loads the events of the chosen meeting in the chosen group. Called for a new choice of either
// and at the end of refresh; with no meeting chosen it empties the right side.
void RecordsWindow::showMeeting()
{
    const records::Texts t(english());
    const std::optional<qint64> id = meeting();
    // Cleared first, because with no current row nothing below would replace the text of the
    // meeting shown before.
    integrityLine->clear();
    if (meetingList->currentRow() >= 0)
        showIntegrity(meetingList->currentRow());
    std::vector<records::Event> events;
    if (id) {
        const auto group = records::KindGroup(kindFilter->currentData().toInt());
        // If reading fails, events stays empty, so the list shows nothing rather than the events
        // of the meeting chosen before.
        guarded(notifier_, [&] {
            records::Reader reader(store_.database(), english());
            events = reader.events(*id, group);
        });
    }
    // The count has to be taken before the vector is moved into the model on the next step.
    countLabel->setText(english() ? counted(qint64(events.size()), "event", "events")
                                  : QStringLiteral("共 %1 条").arg(events.size()));
    model_->setEvents(std::move(events));
    showNoVote();
}

void RecordsWindow::showNoVote()
{
    const records::Texts t(english());
    voteSummary->setText(t.text("选择一条表决记录，查看各单元的表决。",
                                "Choose a vote above to see each unit's answer."));
    voteAnswers->setRowCount(0);
}

// Shows the vote that an event refers to, with its summary and answers; any other event brings
// back the prompt to choose one.
void RecordsWindow::openVote(int eventRow)
{
    if (eventRow < 0 || eventRow >= model_->rowCount(QModelIndex()))
        return;
    const records::Event &e = model_->at(eventRow);
    // The event must both be of a vote kind and refer to a stored vote, since e.ref is the id the
    // vote is read by.
    if (!records::inGroup(e.kind, records::KindGroup::Votes) || !e.ref) {
        showNoVote();
        return;
    }
    const records::Texts t(english());
    std::optional<records::Vote> vote;
    std::vector<records::VoteAnswer> answers;
    guarded(notifier_, [&] {
        records::Reader reader(store_.database(), english());
        vote = reader.vote(*e.ref);
        if (vote)
            answers = reader.answers(vote->id);
    });
    // Empty if no such vote is stored or if reading failed; the box must not go on showing the
    // previous vote.
    if (!vote) {
        showNoVote();
        return;
    }
    QString summary = (english() ? QStringLiteral("\"%1\", started %2, %3 s.  ")
                                 : QStringLiteral("《%1》，%2 开始，%3 秒。"))
                          .arg(vote->title, records::Texts::dateTime(vote->started))
                          .arg(vote->seconds) +
                      t.resultText(vote->options, vote->counts);
    summary += QLatin1Char('\n') + t.text("表决规则：", "Rules: ") + t.rulesText(vote->decision);
    summary += QLatin1Char('\n') + t.text("决定：", "Decision: ") + t.decisionText(vote->decision);
    summary +=
        QLatin1Char('\n') + t.text("未计入：", "Not counted: ") + t.notCountedText(vote->decision);
    // Both cases leave the table empty, so the summary says why: a secret ballot keeps no single
    // answers, while a named one may simply have received none.
    if (!vote->named)
        summary += QLatin1Char('\n') + t.text("无记名表决：只保存了统计结果。",
                                              "Secret ballot: only the tallies were kept.");
    else if (answers.empty())
        summary += QLatin1Char('\n') + t.noAnswerText(vote->decision);
    voteSummary->setText(summary);
    // Also removes the rows of the vote shown before, down to none when there are no answers.
    voteAnswers->setRowCount(int(answers.size()));
    int row = 0;
    for (const records::VoteAnswer &a : answers) {
        voteAnswers->setItem(row, 0, cell(QString::number(a.unit), true));
        voteAnswers->setItem(row, 1, cell(a.name));
        voteAnswers->setItem(row, 2, cell(a.identity));
        voteAnswers->setItem(row, 3, cell(t.answerText(vote->options, a.key)));
        voteAnswers->setItem(row, 4, cell(records::Texts::timeOfDay(a.at)));
        ++row;
    }
}

// Asks for a file name and passes it on. Nothing is written here, and an empty name, as after a
// cancelled dialog, ends it.
void RecordsWindow::exportClicked(reports::Report report)
{
    const std::optional<qint64> id = meeting();
    if (!id)
        return;
    const auto format = reports::Format(formatChoice->currentData().toInt());
    records::Meeting m;
    // Finds the list entry of the chosen id for the suggested name. The id came from meetings_, so
    // the entry is there.
    for (const records::Meeting &candidate : meetings_) {
        if (candidate.id == *id)
            m = candidate;
    }
    const QString filter = format == reports::Format::Pdf ? QStringLiteral("PDF (*.pdf)")
                                                          : QStringLiteral("CSV (*.csv)");
    // The name may still change (its suffix): whether to replace a file is asked of the name
    // written.
    const QString typed =
        chooseNameToSave(this, reports::reportName(report, english()),
                         reports::suggestedFileName(m, report, format, english()), filter);
    if (typed.isEmpty())
        return;
    exportNamed(report, typed);
}

// Settles the final name and format, refuses the console's own files, asks before replacing and
// only then exports. False means that nothing was exported.
bool RecordsWindow::exportNamed(reports::Report report, const QString &typed)
{
    const records::Texts t(english());
    const reports::ExportTarget target =
        reports::exportTarget(typed, reports::Format(formatChoice->currentData().toInt()));
    // The settled format can differ from the one chosen, so the box is set to what will be
    // written.
    formatChoice->setCurrentIndex(formatChoice->findData(int(target.format)));
    // The export's signature goes beside it: neither may land on a file of the console's own.
    const QStringList kept = reports::keptFiles(store_.fileInUse());
    for (const QString &written : {target.file, reports::signatureFileOf(target.file)}) {
        const QString refused = reports::refusal(written, kept, english());
        if (!refused.isEmpty()) {
            notifier_.error(refused);
            return false;
        }
    }
    if (QFileInfo::exists(target.file)) {
        const QString question =
            t.text("%1 已存在。要替换它吗？", "%1 already exists. Do you want to replace it?")
                .arg(QDir::toNativeSeparators(target.file));
        // No is the default button, so pressing Enter without reading keeps the existing file.
        if (QMessageBox::question(this, reports::reportName(report, english()), question,
                                  QMessageBox::Yes | QMessageBox::No,
                                  QMessageBox::No) != QMessageBox::Yes)
            return false;
    }
    return exportTo(report, target.format, target.file);
}

// Writes the report without asking about an existing file; exportNamed has done so before it calls
// this. True is returned only once the report has been written.
bool RecordsWindow::exportTo(reports::Report report, reports::Format format, const QString &file)
{
    const std::optional<qint64> id = meeting();
    if (!id)
        return false;
    const records::Texts t(english());
    QProgressDialog progress(reports::reportName(report, english()) + QStringLiteral("…"),
                             t.text("取消", "Cancel"), 0, 1000, this);
    progress.setObjectName(QStringLiteral("exportProgress"));
    progress.setWindowTitle(t.text("导出", "Export"));
    // The event loop turns during the export, so clicks would reach this window; being modal, the
    // progress dialog keeps a second export or another choice of meeting from starting in the
    // middle of one.
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(300);
    // By default the dialog resets and hides at 1000, and a reset also forgets a cancellation. It
    // has to stay as it is until the export returns.
    progress.setAutoReset(false);
    progress.setAutoClose(false);
    progress.setValue(0);
    // Stays false if the export throws inside guarded, so a failure is not reported as a success
    // below.
    bool written = false;
    guarded(notifier_, [&] {
        records::Reader reader(store_.database(), english());
        const reports::Progress told = [&](qint64 done, qint64 total) {
            // Progress in thousandths: 250 of 2000 gives 250000 / 2000 = 125. Multiplying first
            // matters, as 250 / 2000 in whole numbers is 0, and a total of 0 is divided by 1
            // instead.
            progress.setValue(int(done * 1000 / qMax<qint64>(1, total)));
            // The loop keeps turning: reports from the central unit are taken meanwhile.
            QCoreApplication::processEvents();
            return !progress.wasCanceled();
        };
        reports::ExportOptions options{told, {}, {}, store_.sealKey()};
        // The seat plan and its folder are passed along only when the window has been given a plan
        // store.
        if (plans_) {
            options.seatPlan = plans_->plan();
            options.seatPlanFolder = plans_->programFolder();
        }
        written = reports::exportReport(reader, *id, report, format, file, english(), options);
    });
    progress.close();
    if (!written)
        return false;
    const records::SealKey *key = store_.sealKey();
    // A key with a problem does not undo the export: the file stands, and the notice gives the
    // reason it has no signature. Both values go into one arg call, so a %2 within the file name
    // is left alone.
    if (key && key->problem() != records::SealKey::Problem::None)
        notifier_.information(
            t.text("已导出：%1\n%2 导出的文件没有签名。",
                   "Exported: %1\n%2 The export has no signature.")
                .arg(QDir::toNativeSeparators(file), key->problemText(english())));
    else
        notifier_.information(
            t.text("已导出：%1", "Exported: %1").arg(QDir::toNativeSeparators(file)));
    return written;
}

}  // namespace tavenra::ui
