#pragma once

#include "base/notifier.h"
#include "base/state.h"
#include "records/event.h"
#include "records/integrity.h"
#include "reports/export.h"

#include <QDialog>
#include <QHash>
#include <QPointer>

#include <atomic>
#include <memory>
#include <optional>

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QThread;
class QTableView;
class QTableWidget;

namespace tavenra::conference {
class SeatPlanStore;
}
namespace tavenra::records {
class Store;
}

namespace tavenra::ui {

// The meeting records: the meetings kept in records.db with what a check of each found (intact,
// sealed after the fact, not sealed, broken at a named row), the events of the chosen one
// (filtered by kind), a vote's answers unit by unit, and the four exports as PDF or CSV, each
// signed with the console's key. Shown without blocking the main window; created once and
// refreshed each time it is shown.
//
// The checks read the records file on a thread of their own, through a read-only connection,
// so that a long meeting never holds the window up; a meeting's result is kept until its
// events or its end change, or Refresh is pressed.
class RecordsWindow : public QDialog {
    Q_OBJECT
public:
    RecordsWindow(const LanguageState &language, records::Store &store, Notifier &notifier,
                  QWidget *parent = nullptr);
    ~RecordsWindow() override;

    // Reads the meetings again, keeping the one chosen (the newest at first), and checks those
    // not checked since they last changed.
    void refresh();
    // What the check of a meeting found; none while it is being checked.
    std::optional<records::Integrity> integrity(qint64 meeting) const;
    // Whether checks are still running.
    bool checking() const { return pendingChecks_ > 0; }
    // The meeting whose events are shown.
    std::optional<qint64> meeting() const;
    void chooseMeeting(qint64 id);
    void chooseGroup(records::KindGroup group);
    // Shows the answers of the vote an event belongs to (a vote event's row).
    void openVote(int eventRow);

    // Asks where to, then exports the chosen meeting's report (exportNamed).
    void exportClicked(reports::Report report);
    // Exports to the file name typed: its suffix chooses the format (and the Format box
    // follows), or the chosen format's suffix is added. A file of the console's own is
    // refused; an existing file is replaced only when the operator says so. True when written.
    bool exportNamed(reports::Report report, const QString &typed);
    // The seat plan the attendance report draws its page of (none: no such page).
    void setSeatPlans(const conference::SeatPlanStore &plans) { plans_ = &plans; }
    // Exports to file with a progress dialog that can cancel. True when the file was written.
    bool exportTo(reports::Report report, reports::Format format, const QString &file);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QLabel *meetingsLabel = nullptr;
    QTableWidget *meetingList = nullptr;
    QLabel *integrityLine = nullptr;
    QLabel *eventsLabel = nullptr;
    QLabel *kindLabel = nullptr;
    QComboBox *kindFilter = nullptr;
    QLabel *countLabel = nullptr;
    QTableView *eventList = nullptr;
    QGroupBox *voteBox = nullptr;
    QLabel *voteSummary = nullptr;
    QTableWidget *voteAnswers = nullptr;
    QGroupBox *exportBox = nullptr;
    QLabel *formatLabel = nullptr;
    QComboBox *formatChoice = nullptr;
    QPushButton *exportVotes = nullptr;
    QPushButton *exportAttendance = nullptr;
    QPushButton *exportSpeaking = nullptr;
    QPushButton *exportMinutes = nullptr;
    QPushButton *refreshButton = nullptr;
    QPushButton *closeButton = nullptr;

    struct Checked {
        qint64 events = 0;
        std::optional<qint64> ended;
        records::Integrity found;
    };

    void showMeeting();
    void showNoVote();
    // Checks the meetings given, off the window thread when the records are in a file.
    void check(const std::vector<qint64> &meetings);
    void checked(qint64 meeting, const records::Integrity &found);
    void showIntegrity(int row);
    bool english() const { return language_.english(); }

    const LanguageState &language_;
    records::Store &store_;
    Notifier &notifier_;
    const conference::SeatPlanStore *plans_ = nullptr;
    class EventModel *model_ = nullptr;
    std::vector<records::Meeting> meetings_;
    QHash<qint64, Checked> checked_;
    int integrityWidth_ = 0;  // the widest a finding is shown in the list
    int pendingChecks_ = 0;
    // Tells the checks still running that their results are no longer wanted.
    std::shared_ptr<std::atomic<bool>> checksWanted_;
    std::vector<QPointer<QThread>> checkThreads_;
};

}  // namespace tavenra::ui
