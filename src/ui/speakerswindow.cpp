/*
 * The operator's window on the speakers list. Buttons, the F9 key and dragged rows become calls on
 * the SpeakerList, and its signals bring the result back into the table and the floor line. A
 * refresh runs from showList through showFloor to enableButtons, so the buttons follow each
 * change; the ticks of the speaking time enter at showFloor. The box of participants is filled
 * separately, when the window is shown and the panel has changed since the last filling.
 */
#include "ui/speakerswindow.h"

#include "base/guard.h"
#include "conference/floorclock.h"
#include "records/texts.h"
#include "ui/captions.h"
#include "ui/lineholder.h"
#include "ui/place.h"
#include "ui/requestmodel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <set>

namespace tavenra::ui {

namespace {

// The keys are the names given to the widgets in the constructor. The floor line and the table
// have no entry, as their texts come from the list.
const std::initializer_list<Caption> speakersWindowCaptions = {
    {"", "发言名单", "Speakers list"},
    {"NextButton", "下一位 (F9)", "Next (F9)"},
    {"ExtraButton", "+1 分钟", "+1 minute"},
    {"RemoveButton", "移除", "Remove"},
    {"AddButton", "加入名单", "Add to the list"},
    {"HintLine",
     "在会议控制页按住 Ctrl 单击话筒按钮或座位图中的座位，即把该话筒加入名单（Ctrl+Shift：回应）。"
     "拖动行可调整顺序。回应排在发言人之后，程序问题排在最前。",
     "Ctrl-click a microphone button or a seat of the plan on the conference page to add it to "
     "the list (Ctrl+Shift: a reply). Drag a row to move it. A reply goes right after the speaker, "
     "a "
     "point of order to the top."},
    {"ProjectBox", "在投影窗口显示发言名单", "Show the speakers list on the projection"},
    {"CloseButton", "关闭", "Close"},
};

using Kind = conference::SpeakerList::Kind;

// Draws a cell's text and its selection, nothing more: Next moves every row the table shows
// up by one, and the style's full item drawing cost most of it.
class PlainCells : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The base class's paint is not called, so icons, check marks, a focus frame or a background
    // colour from the model would not appear. A model that starts to supply them needs the drawing
    // added here.
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        const bool selected = option.state & QStyle::State_Selected;
        if (selected)
            painter->fillRect(option.rect, option.palette.brush(QPalette::Highlight));
        painter->setPen(
            option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        const QVariant align = index.data(Qt::TextAlignmentRole);
        // A column without an alignment of its own is set left. The single-line flag keeps a line
        // break in a name from spilling out of the row.
        const int flags =
            (align.isValid() ? align.toInt() : int(Qt::AlignLeft | Qt::AlignVCenter)) |
            Qt::TextSingleLine;
        // The text is inset by 4 pixels on each side and is cut to that same width: a cell 150
        // wide leaves 142.
        painter->drawText(option.rect.adjusted(4, 0, -4, 0), flags,
                          option.fontMetrics.elidedText(index.data().toString(), Qt::ElideRight,
                                                        option.rect.width() - 8));
    }
};

}  // namespace

// The references are kept for the life of the window, so the objects behind them must outlive it.
// The widgets and the model come first, then the captions, then the connections, and the first
// filling last.
SpeakersWindow::SpeakersWindow(const LanguageState &language, conference::SpeakerList &list,
                               const conference::SpeakingTime &speakingTime,
                               const conference::MicPanel &panel,
                               participants::ParticipantDb &database, Notifier &notifier,
                               QWidget *parent)
    : QDialog(parent), language_(language), list_(list), speakingTime_(speakingTime), panel_(panel),
      database_(database), notifier_(notifier)
{
    setObjectName(QStringLiteral("frmSpeakers"));
    setModal(false);

    floorLine = named<QLabel>(this, "FloorLine");
    // Names are shown as they are written, even when they hold characters that look like markup.
    floorLine->setTextFormat(Qt::PlainText);
    QFont big = floorLine->font();
    big.setPointSizeF(big.pointSizeF() * 1.3);
    big.setBold(true);
    floorLine->setFont(big);
    nextButton = named<QPushButton>(this, "NextButton");
    // In a dialog the default button also answers the Enter key.
    nextButton->setDefault(true);
    extraButton = named<QPushButton>(this, "ExtraButton");
    auto *floorRow = new QHBoxLayout;
    // The line changes every second while someone speaks: it repaints alone.
    floorRow->addWidget(new LineHolder(floorLine, this), 1);
    floorRow->addWidget(extraButton);
    floorRow->addWidget(nextButton);

    model_ = new RequestModel(language_, this);
    requestTable = named<QTableView>(this, "RequestTable");
    requestTable->setModel(model_);
    // A view does not own its delegate; the parent deletes it with the table.
    requestTable->setItemDelegate(new PlainCells(requestTable));
    requestTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    requestTable->setSelectionMode(QAbstractItemView::SingleSelection);
    requestTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    requestTable->setDragEnabled(true);
    requestTable->setAcceptDrops(true);
    requestTable->setDropIndicatorShown(true);
    // Only a request of this list drops here (the model takes no other data): the view's
    // internal move would also refuse a drop whose drag it did not start itself.
    requestTable->setDragDropMode(QAbstractItemView::DragDrop);
    // A drop goes between rows. In overwrite mode it would land on a row and replace it.
    requestTable->setDragDropOverwriteMode(false);
    requestTable->setDefaultDropAction(Qt::MoveAction);
    requestTable->verticalHeader()->hide();
    requestTable->setWordWrap(false);
    requestTable->setCornerButtonEnabled(false);
    // With one fixed height no row has to be measured when the list changes.
    requestTable->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    requestTable->verticalHeader()->setDefaultSectionSize(24);
    requestTable->horizontalHeader()->setStretchLastSection(true);
    requestTable->setColumnWidth(RequestModel::PlaceColumn, 48);
    requestTable->setColumnWidth(RequestModel::UnitColumn, 56);
    requestTable->setColumnWidth(RequestModel::NameColumn, 150);
    requestTable->setColumnWidth(RequestModel::OrganizationColumn, 170);

    removeButton = named<QPushButton>(this, "RemoveButton");
    participantBox = named<QComboBox>(this, "ParticipantBox");
    participantBox->setMinimumContentsLength(24);
    // The box keeps its width whatever names it holds, so a long one can't stretch the window.
    participantBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    kindBox = named<QComboBox>(this, "KindBox");
    // The kind travels as the item's data and addChosen reads it back from there, so the order of
    // the entries carries no meaning.
    for (const Kind k : {Kind::Speak, Kind::Reply, Kind::PointOfOrder})
        kindBox->addItem(records::Texts(language_.english()).requestKindText(int(k)), int(k));
    addButton = named<QPushButton>(this, "AddButton");
    auto *addRow = new QHBoxLayout;
    addRow->addWidget(removeButton);
    addRow->addStretch(1);
    addRow->addWidget(participantBox);
    addRow->addWidget(kindBox);
    addRow->addWidget(addButton);

    hintLine = named<QLabel>(this, "HintLine");
    hintLine->setWordWrap(true);
    QPalette grey = hintLine->palette();
    grey.setColor(QPalette::WindowText, QColor(0x55, 0x5f, 0x6d));
    hintLine->setPalette(grey);
    projectBox = named<QCheckBox>(this, "ProjectBox");
    closeButton = named<QPushButton>(this, "CloseButton");
    auto *bottomRow = new QHBoxLayout;
    bottomRow->addWidget(projectBox);
    bottomRow->addStretch(1);
    bottomRow->addWidget(closeButton);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(floorRow);
    layout->addWidget(requestTable, 1);
    layout->addLayout(addRow);
    layout->addWidget(hintLine);
    layout->addLayout(bottomRow);

    applyCaptions(this, speakersWindowCaptions, language_.english());
    resize(640, 560);

    // One key gives the floor to the next, whichever window of the console is in front.
    auto *nextKey = new QShortcut(QKeySequence(Qt::Key_F9), this);
    nextKey->setObjectName(QStringLiteral("NextKey"));
    nextKey->setContext(Qt::ApplicationShortcut);
    // Shared by the key and the button, so both do the same and a failure of either goes to the
    // notifier.
    const auto next = [this] { guarded(notifier_, [this] { list_.next(); }); };
    connect(nextKey, &QShortcut::activated, this, next);
    connect(nextButton, &QPushButton::clicked, this, next);
    connect(extraButton, &QPushButton::clicked, this,
            [this] { guarded(notifier_, [this] { list_.giveExtraTime(); }); });
    connect(removeButton, &QPushButton::clicked, this, &SpeakersWindow::removeChosen);
    connect(addButton, &QPushButton::clicked, this, &SpeakersWindow::addChosen);
    connect(projectBox, &QCheckBox::toggled, this, &SpeakersWindow::projectionToggled);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::close);
    // The row is selected after the move, so the selection ends on the request that was dragged,
    // whatever showList has selected in between.
    connect(model_, &RequestModel::moveAsked, this, [this](int from, int to) {
        list_.move(from, to);
        requestTable->selectRow(to);
    });
    // The selection model exists only since setModel. Giving the table another model later would
    // replace it and leave this connection on the old one.
    connect(requestTable->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &SpeakersWindow::enableButtons);

    connect(&list_, &conference::SpeakerList::changed, this, &SpeakersWindow::showList);
    connect(&list_, &conference::SpeakerList::floorChanged, this, &SpeakersWindow::showFloor);
    // Each second while someone speaks: the floor's time, if the floor is among them.
    connect(&speakingTime_, &conference::SpeakingTime::ticked, this, [this] {
        const int floor = list_.floor();
        if (floor >= 0 && speakingTime_.speaking(quint8(floor)))
            showFloor();
    });
    // The start or end of a speech shows at once, without waiting for a tick; speeches of units
    // not on the floor are passed over.
    connect(&speakingTime_, &conference::SpeakingTime::speechChanged, this,
            [this](const conference::SpeakingTime::Speech &s) {
                if (int(s.unit) == list_.floor())
                    showFloor();
            });
    // The units on the panel change with a check: the choice of participants follows when
    // it is next looked at.
    const auto stale = [this] { participantsStale_ = true; };
    connect(&panel_, &conference::MicPanel::cleared, this, stale);
    connect(&panel_, &conference::MicPanel::buttonCreated, this, stale);

    // The signals tell only of later changes, so what the list already holds is shown here.
    showList(list_.requests());
}

SpeakersWindow::~SpeakersWindow() = default;

// For a window that is already open behind others show() changes nothing; the other two calls
// bring it forward and give it the keyboard.
void SpeakersWindow::showWindow()
{
    show();
    raise();
    activateWindow();
}

void SpeakersWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (participantsStale_)
        fillParticipants();
}

// Keeps the selected row by its number, not by its request: when the first of the list gets the
// floor, the selection stays in place and now covers the request that moved up into it. With the
// fifth row selected and four requests left, no row is selected again.
void SpeakersWindow::showList(const std::vector<conference::SpeakerList::Request> &requests)
{
    // Read before the model changes, which may drop the selection. value(0) yields an invalid
    // index, row -1, if no whole row is selected.
    const int selected = requestTable->selectionModel()->hasSelection()
                             ? requestTable->selectionModel()->selectedRows().value(0).row()
                             : -1;
    model_->setRequests(requests);
    if (selected >= 0 && selected < int(requests.size()))
        requestTable->selectRow(selected);
    showFloor();
}

void SpeakersWindow::showFloor()
{
    const int floor = list_.floor();
    if (floor < 0) {
        floorLine->setText(language_.text("现在没有人获得发言权", "Nobody has the floor"));
    } else {
        const records::Texts texts(language_.english());
        const conference::SpeakerList::Request &r = list_.floorRequest();
        const conference::SpeakingTime::Speech speech = speakingTime_.speech(quint8(floor));
        QString who = texts.unitText(r.unit);
        if (!r.name.isEmpty())
            who += QLatin1Char(' ') + r.name;
        who += texts.organizationSuffix(r.organization);
        const conference::FloorClock clock = conference::floorClock(speech);
        // A countdown shows what is left; otherwise the same clock text is the time already
        // spoken, and the wording has to say which.
        const QString time = clock.countdown
                                 ? language_.text("剩余 %1", "%1 left").arg(clock.text())
                                 : language_.text("已发言 %1", "spoken %1").arg(clock.text());
        floorLine->setText(language_.text("发言：", "Speaking: ") + who + QStringLiteral("  ") +
                           time);
    }
    // Reached with and without a speaker, so the extra-time button goes grey when the floor falls
    // empty.
    enableButtons();
}

// Also called through showList, not just on selectionChanged: a selection cleared by a model reset
// sends no signal, and Remove would stay enabled.
void SpeakersWindow::enableButtons()
{
    nextButton->setEnabled(!list_.empty());
    const int floor = list_.floor();
    // The floor is tested first because -1 cast to quint8 would ask about unit 255. More time is
    // offered only to someone who is speaking under a limit; a negative limit counts as none.
    extraButton->setEnabled(floor >= 0 && speakingTime_.speaking(quint8(floor)) &&
                            speakingTime_.limitOf(quint8(floor)) >= 0);
    removeButton->setEnabled(requestTable->selectionModel()->hasSelection());
}

void SpeakersWindow::fillParticipants()
{
    participantsStale_ = false;
    // The choice is remembered by its data, as its position may differ after the refill.
    const QVariant chosen = participantBox->currentData();
    participantBox->clear();
    const records::Texts texts(language_.english());
    // By address, the participants with a name and the units on the panel without one; who
    // has no address last. Who is not online is still offered: the list says why it cannot
    // take them.
    struct Offer {
        int address;
        QString name;
        QString text;
    };
    std::vector<Offer> offers;
    std::set<int> named;
    for (const participants::ParticipantDb::Listed &p : database_.listedParticipants()) {
        QString text = p.address >= 0
                           ? texts.unitText(p.address) + QStringLiteral("  ") + p.name
                           : p.name + language_.text("（无话筒地址）", " (no unit address)");
        text += texts.organizationSuffix(p.organization);
        offers.push_back({p.address, p.name, text});
        if (p.address >= 0)
            named.insert(p.address);
    }
    for (const quint8 unit : panel_.addresses()) {
        // insert reports false for an address already in the set, so a unit with a named
        // participant is not offered a second time without the name. Participants who share an
        // address each keep their entry.
        if (named.insert(unit).second)
            offers.push_back({int(unit), QString(), texts.unitText(unit)});
    }
    // No address sorts as 256, one above the highest quint8, and so comes after unit 255. The
    // stable sort keeps the database's order among equal addresses.
    std::stable_sort(offers.begin(), offers.end(), [](const Offer &a, const Offer &b) {
        return (a.address < 0 ? 256 : a.address) < (b.address < 0 ? 256 : b.address);
    });
    // Address first, then name: addChosen unpacks them in this order, and findData below compares
    // the pair. A participant whose address or name has changed is therefore not found, and the
    // box stays on its first entry.
    for (const Offer &o : offers)
        participantBox->addItem(o.text, QVariantList{o.address, o.name});
    const int again = participantBox->findData(chosen);
    if (again >= 0)
        participantBox->setCurrentIndex(again);
    addButton->setEnabled(participantBox->count() > 0);
}

void SpeakersWindow::addChosen()
{
    const QVariantList chosen = participantBox->currentData().toList();
    // An empty box gives an empty list here, which leaves nothing to add.
    if (chosen.size() < 2)
        return;
    // The address may be negative for a participant without a unit. The list decides what to do
    // with it, and a failure it raises reaches the notifier.
    guarded(notifier_, [&] {
        list_.request(chosen.at(0).toInt(), Kind(kindBox->currentData().toInt()),
                      chosen.at(1).toString());
    });
}

void SpeakersWindow::removeChosen()
{
    const QModelIndexList rows = requestTable->selectionModel()->selectedRows();
    if (rows.isEmpty())
        return;
    const int row = rows.first().row();
    // The unit comes from the requests the model holds, the ones the table shows, so the row and
    // the unit belong together. The list is asked to remove by unit, not by row.
    if (row < int(model_->requests().size()))
        list_.remove(model_->requests()[size_t(row)].unit);
}

}  // namespace tavenra::ui
