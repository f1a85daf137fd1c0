/*
 * Shows the console's seat plan in a graphics view under a row of tools, and runs the editor on a
 * draft of the stored plan. An editing tool builds a changed copy of draft_ and gives it to
 * change(), which pushes a PlanChange on the undo stack; the push runs redo(), and setDraft() then
 * brings draft and scene in step. The store is written only when editing ends, and the editor
 * stays open if that fails. Outside the editor the view refits itself whenever its size or the
 * layout changes.
 */
#include "ui/seatplanview.h"

#include "base/guard.h"
#include "conference/seatplanstore.h"
#include "reports/seatpainter.h"
#include "ui/captions.h"
#include "ui/folders.h"
#include "ui/seatlegend.h"

#include <QAction>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QToolButton>
#include <QUndoCommand>
#include <QUndoStack>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <limits>

namespace tavenra::ui {

namespace {

// The first entry is the control's object name and must match the one set in the constructor.
// SeatPlanEdit is not listed because its text depends on the mode; showTools() sets it.
const std::initializer_list<Caption> seatPlanViewCaptions = {
    {"SeatPlanUndo", "撤销", "Undo"},
    {"SeatPlanRedo", "重做", "Redo"},
    {"SeatPlanRows", "排成行", "In rows"},
    {"SeatPlanPerRowLabel", "每行", "per row"},
    {"SeatPlanArc", "排成马蹄形", "Horseshoe"},
    {"SeatPlanRemove", "移出座位图", "Off the plan"},
    {"SeatPlanBackground", "背景图…", "Room picture…"},
    {"SeatPlanNoBackground", "去掉背景图", "No picture"},
    {"SeatPlanFit", "适合窗口", "Zoom to fit"},
};

// Outside the editor the plan fills its place, but a plan of a few seats is not blown up
// beyond twice its size.
constexpr double MaxFitScale = 2.0;
// These two bound the zoom by wheel only; zoomToFit() has its own upper limit.
constexpr double MinZoom = 0.05;
constexpr double MaxZoom = 4.0;

QToolButton *tool(QWidget *parent, const char *name)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setAutoRaise(false);
    return b;
}

}  // namespace

// One step of the editor: the draft before and after it, and the seats chosen after it.
class SeatPlanView::PlanChange : public QUndoCommand {
public:
    // Both plans are held as copies, so later changes to the draft cannot alter a recorded step.
    PlanChange(SeatPlanView &view, conference::SeatPlan before, conference::SeatPlan after,
               std::vector<int> chosen, const QString &text)
        : QUndoCommand(text), view_(view), before_(std::move(before)), after_(std::move(after)),
          chosen_(std::move(chosen))
    {
    }
    // Undo chooses the same seats as redo, so an arrangement taken back leaves its seats selected
    // for another try. A removal records no seats, and undoing it selects none.
    void undo() override { view_.setDraft(before_, chosen_); }
    void redo() override { view_.setDraft(after_, chosen_); }

private:
    SeatPlanView &view_;
    const conference::SeatPlan before_;
    const conference::SeatPlan after_;
    const std::vector<int> chosen_;
};

QString SeatPlanView::captionOf(const char *control, bool english)
{
    return ui::captionOf(seatPlanViewCaptions, control, english);
}

// Builds the tools and their connections but not the scene, which scene() makes on first need.
// showTools() comes last, as it touches all the tools and undo_.
SeatPlanView::SeatPlanView(const SeatPlanScene::Sources &sources, conference::SeatPlanStore &plans,
                           QWidget *parent)
    : QWidget(parent), sources_(sources), plans_(plans)
{
    setObjectName(QStringLiteral("SeatPlanView"));
    undo_ = new QUndoStack(this);

    editButton = tool(this, "SeatPlanEdit");
    editButton->setCheckable(true);
    undoButton = tool(this, "SeatPlanUndo");
    redoButton = tool(this, "SeatPlanRedo");
    rowsButton = tool(this, "SeatPlanRows");
    perRowLabel = new QLabel(this);
    perRowLabel->setObjectName(QStringLiteral("SeatPlanPerRowLabel"));
    perRowBox = new QSpinBox(this);
    perRowBox->setObjectName(QStringLiteral("SeatPlanPerRow"));
    // The lower bound of 1 keeps a row length of zero from reaching inRows().
    perRowBox->setRange(1, 32);
    perRowBox->setValue(8);
    arcButton = tool(this, "SeatPlanArc");
    removeButton = tool(this, "SeatPlanRemove");
    backgroundButton = tool(this, "SeatPlanBackground");
    noBackgroundButton = tool(this, "SeatPlanNoBackground");
    fitButton = tool(this, "SeatPlanFit");

    legend = new SeatLegend(sources_.language, true, this);
    legend->setFixedHeight(24);

    auto *tools = new QHBoxLayout;
    tools->setContentsMargins(4, 2, 4, 2);
    tools->setSpacing(4);
    for (QWidget *w : std::initializer_list<QWidget *>{
             editButton, undoButton, redoButton, rowsButton, perRowLabel, perRowBox, arcButton,
             removeButton, backgroundButton, noBackgroundButton, fitButton})
        tools->addWidget(w);
    tools->addStretch(1);
    tools->addWidget(legend);

    view = new QGraphicsView(this);
    view->setObjectName(QStringLiteral("SeatPlanGraphics"));
    view->setRenderHint(QPainter::Antialiasing);
    view->setFrameShape(QFrame::NoFrame);
    view->setViewportUpdateMode(QGraphicsView::MinimalViewportUpdate);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Wheel events go to the viewport, not to the view itself, so the filter has to sit there.
    view->viewport()->installEventFilter(this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(tools);
    layout->addWidget(view, 1);

    applyCaptions(this, seatPlanViewCaptions, sources_.language.english());
    // A checkable button has already toggled itself when clicked arrives; setEditing() therefore
    // puts the check mark back if the mode does not change.
    connect(editButton, &QToolButton::clicked, this, [this](bool on) { setEditing(on); });
    connect(undoButton, &QToolButton::clicked, undo_, &QUndoStack::undo);
    connect(redoButton, &QToolButton::clicked, undo_, &QUndoStack::redo);
    // These signals report changes only; the state at the start and after a change of mode is set
    // by showTools().
    connect(undo_, &QUndoStack::canUndoChanged, undoButton, &QWidget::setEnabled);
    connect(undo_, &QUndoStack::canRedoChanged, redoButton, &QWidget::setEnabled);
    connect(rowsButton, &QToolButton::clicked, this, &SeatPlanView::arrangeInRows);
    connect(arcButton, &QToolButton::clicked, this, &SeatPlanView::arrangeInArc);
    connect(removeButton, &QToolButton::clicked, this, &SeatPlanView::removeChosen);
    connect(backgroundButton, &QToolButton::clicked, this, &SeatPlanView::chooseBackground);
    connect(noBackgroundButton, &QToolButton::clicked, this, &SeatPlanView::removeBackground);
    connect(fitButton, &QToolButton::clicked, this, &SeatPlanView::zoomToFit);

    // The keys of the editor, while the plan has the focus: the desktop's undo and redo
    // (and Ctrl+Y, which operators know from elsewhere), Delete.
    const auto key = [this](QList<QKeySequence> sequences, auto work) {
        auto *action = new QAction(this);
        action->setShortcuts(sequences);
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(action, &QAction::triggered, this, [this, work] {
            if (editing_)
                work();
        });
        addAction(action);
    };
    QList<QKeySequence> redo = QKeySequence::keyBindings(QKeySequence::Redo);
    // Some platforms already bind Ctrl+Y to redo, so it is added only where it is missing.
    if (!redo.contains(QKeySequence(Qt::CTRL | Qt::Key_Y)))
        redo.append(QKeySequence(Qt::CTRL | Qt::Key_Y));
    key(QKeySequence::keyBindings(QKeySequence::Undo), [this] { undo_->undo(); });
    key(redo, [this] { undo_->redo(); });
    key(QKeySequence::keyBindings(QKeySequence::Delete), [this] { removeChosen(); });
    showTools();
}

// Members are destroyed after this body but before the child widgets, so scene_ would otherwise
// vanish while the view still pointed to it.
SeatPlanView::~SeatPlanView()
{
    // The scene goes before the view that shows it.
    view->setScene(nullptr);
}

// Makes the scene on the first call and returns the same one afterwards. Its constructor lays out
// the seats before layoutChanged is connected here, hence the explicit zoomToFit() at the end.
SeatPlanScene &SeatPlanView::scene()
{
    if (!scene_) {
        scene_ = std::make_unique<SeatPlanScene>(sources_, SeatPlanScene::Use::Console);
        connect(scene_.get(), &SeatPlanScene::seatsMoved, this, &SeatPlanView::seatsMoved);
        connect(scene_.get(), &SeatPlanScene::requestClicked, this, &SeatPlanView::requestClicked);
        connect(scene_.get(), &SeatPlanScene::layoutChanged, this, [this] {
            // In the editor the operator's zoom is kept; each edit lays the seats out again and
            // would otherwise reset it.
            if (!editing_)
                zoomToFit();
        });
        view->setScene(scene_.get());
        zoomToFit();
    }
    return *scene_;
}

void SeatPlanView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The first showing makes the scene. The fit follows because the layout may have changed while
    // the widget was hidden, or been fitted to another size.
    scene();
    if (!editing_)
        zoomToFit();
}

void SeatPlanView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Tests scene_ directly, as calling scene() would create it merely because of a resize.
    if (scene_ && !editing_)
        zoomToFit();
}

// Reading one matrix element is enough, since the view is only ever scaled equally in both
// directions and not rotated.
double SeatPlanView::zoom() const { return view->transform().m11(); }

void SeatPlanView::zoomToFit()
{
    // The editor may zoom in as far as the room asks; the plan in use keeps its text readable.
    if (scene_)
        scene_->fitInto(*view, editing_ ? std::numeric_limits<double>::infinity() : MaxFitScale);
}

// Takes the wheel only in the editor and with Ctrl held; other events go on to the base class.
bool SeatPlanView::eventFilter(QObject *watched, QEvent *event)
{
    // In the editor Ctrl and the wheel zoom about the pointer.
    if (watched == view->viewport() && event->type() == QEvent::Wheel && editing_) {
        auto *wheel = static_cast<QWheelEvent *>(event);
        if (wheel->modifiers() & Qt::ControlModifier) {
            const double factor = wheel->angleDelta().y() > 0 ? 1.15 : 1 / 1.15;
            // Bounds the resulting zoom, not the factor: at 3.8 one step up would give 4.37, so
            // next becomes 4 and the view is scaled by 4 / 3.8, about 1.05.
            const double next = qBound(MinZoom, zoom() * factor, MaxZoom);
            // The pointer is the anchor for this one scaling; afterwards the view's centre is
            // again.
            view->setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
            view->scale(next / zoom(), next / zoom());
            view->setTransformationAnchor(QGraphicsView::AnchorViewCenter);
            // Consumes the event, so the view does not scroll as well.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Enters or leaves the editor. Leaving saves the draft first and changes the mode only if that
// worked, so a failed save keeps the draft, the undo history and the tools.
void SeatPlanView::setEditing(bool editing)
{
    if (editing == editing_) {
        editButton->setChecked(editing_);
        return;
    }
    SeatPlanScene &s = scene();
    if (editing) {
        // The draft is a copy; the stored plan stays in force until the editing ends.
        draft_ = plans_.plan();
        undo_->clear();
        // Set before showPlan(), whose layoutChanged would otherwise refit the view under the
        // rules of the plan in use.
        editing_ = true;
        s.showPlan(draft_);
        s.setEditing(true);
    } else {
        // An untouched draft counts as stored and is not written again.
        bool stored = draft_ == plans_.plan();
        if (!stored)
            guarded(sources_.notifier, [&] {
                plans_.change(draft_);
                // Reached only if change() returned, so an exception from it leaves stored false.
                stored = true;
            });
        if (!stored) {
            // The click has unchecked the button, but the editor goes on.
            editButton->setChecked(true);
            return;
        }
        editing_ = false;
        undo_->clear();
        s.setEditing(false);
        // Shows the plan as the store holds it, because the scene ignores the store's signal while
        // it is editing.
        s.showPlan(plans_.plan());
    }
    // Dragging on empty space frames seats in the editor and does nothing outside it. Scroll bars
    // are needed only there, since the plan in use is fitted to the view.
    view->setDragMode(editing_ ? QGraphicsView::RubberBandDrag : QGraphicsView::NoDrag);
    view->setVerticalScrollBarPolicy(editing_ ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    view->setHorizontalScrollBarPolicy(editing_ ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    showTools();
    zoomToFit();
    if (editing_)
        view->setFocus();
}

// Brings the tools in line with editing_ and the undo stack. It changes no mode itself, so it can
// be called at any time once the constructor has made the controls.
void SeatPlanView::showTools()
{
    const LanguageState &l = sources_.language;
    editButton->setChecked(editing_);
    editButton->setText(editing_ ? l.text("保存并结束编辑", "Save and finish")
                                 : l.text("编辑座位图", "Edit the plan"));
    for (QWidget *w : std::initializer_list<QWidget *>{
             undoButton, redoButton, rowsButton, perRowLabel, perRowBox, arcButton, removeButton,
             backgroundButton, noBackgroundButton, fitButton})
        w->setVisible(editing_);
    undoButton->setEnabled(undo_->canUndo());
    redoButton->setEnabled(undo_->canRedo());
    legend->setVisible(!editing_);
    // How to use the plan, where the pointer is.
    view->setToolTip(editing_
                         ? l.text("拖动座位对齐网格；框选或按 Ctrl 点选多个；拖入待排区即移出；"
                                  "Ctrl+滚轮缩放",
                                  "Drag seats onto the grid; frame or Ctrl-click several; drop "
                                  "into the tray to take off; Ctrl+wheel zooms")
                         : l.text("点击座位即开关其话筒，与点击按钮相同",
                                  "A click on a seat switches its microphone, as its button "
                                  "does"));
}

// Called by the undo commands, and so it must not go through change(), which would push a new
// step. The seats are chosen after showPlan(), since the layout may delete or create items.
void SeatPlanView::setDraft(const conference::SeatPlan &plan, const std::vector<int> &chosen)
{
    draft_ = plan;
    SeatPlanScene &s = scene();
    s.showPlan(draft_);
    s.choose(chosen);
}

// The way in for every edit. An unchanged plan makes no step, so a click that moves nothing or a
// removal with nothing chosen leaves the history alone.
void SeatPlanView::change(const conference::SeatPlan &after, const QString &what,
                          const std::vector<int> &chosen)
{
    if (!editing_ || after == draft_)
        return;
    // push() takes ownership of the command and calls its redo() at once, which makes after the
    // draft; draft_ is therefore not assigned here.
    undo_->push(new PlanChange(*this, draft_, after, chosen, what));
}

// The plan is read whole from the scene, so dragging several seats together makes one step to
// undo.
void SeatPlanView::seatsMoved()
{
    const SeatPlanScene &s = scene();
    change(s.planAsPlaced(), sources_.language.text("移动座位", "Move seats"), s.chosen());
}

// Unites the rectangles of the units already in the draft. Units in the tray add nothing, and the
// result is null when none is placed.
QRect SeatPlanView::placedRect(const std::vector<int> &units) const
{
    QRect placed;
    for (const int a : units) {
        const auto it = draft_.seats.find(a);
        if (it != draft_.seats.end())
            placed |= conference::seatRect(it->second);
    }
    return placed;
}

// Chosen units from the tray are placed along with the others. If units 4 and 9 are chosen and
// only 9 is on the plan, at (200, 100), the rows are laid out from that corner for both. A null
// rectangle has its top left at (0, 0), which gives the room's corner.
void SeatPlanView::arrangeInRows()
{
    const std::vector<int> chosen = scene().chosen();
    if (chosen.empty())
        return;
    // From the top left of the chosen seats already placed; from the room's corner otherwise.
    const QRect placed = placedRect(chosen);
    conference::SeatPlan after = draft_;
    for (const auto &[a, corner] : conference::inRows(chosen, placed.topLeft(), perRowBox->value()))
        after.seats[a] = corner;
    change(after, captionOf("SeatPlanRows", sources_.language.english()), chosen);
}

void SeatPlanView::arrangeInArc()
{
    const std::vector<int> chosen = scene().chosen();
    if (chosen.empty())
        return;
    const QRect placed = placedRect(chosen);
    // Without a placed seat the arc is built about the middle of the room's upper edge. The null
    // rectangle has to be tested for, because its own centre would lie at the room's left corner.
    const QPoint centre = placed.isNull() ? QPoint(conference::RoomWidth / 2, 0) : placed.center();
    conference::SeatPlan after = draft_;
    for (const auto &[a, corner] : conference::inArc(chosen, centre))
        after.seats[a] = corner;
    change(after, captionOf("SeatPlanArc", sources_.language.english()), chosen);
}

// Erasing a unit that stands in the tray has no effect. After the change an online unit reappears
// in the tray, while the seat of an offline one disappears from the scene.
void SeatPlanView::removeChosen()
{
    conference::SeatPlan after = draft_;
    for (const int a : scene().chosen())
        after.seats.erase(a);
    change(after, captionOf("SeatPlanRemove", sources_.language.english()), {});
}

void SeatPlanView::chooseBackground()
{
    const LanguageState &l = sources_.language;
    const QString file =
        chooseFileToOpen(this, l.text("座位图的背景图", "The room's picture"),
                         l.text("图片 (*.png *.jpg *.jpeg)", "Pictures (*.png *.jpg *.jpeg)"));
    if (file.isEmpty())
        return;
    // The picture is tried before it enters the draft, so an unreadable file is reported at once
    // and leaves the plan as it was.
    if (reports::readBackground(file).isNull()) {
        sources_.notifier.error(
            l.text("无法读取图片 %1：只能使用 PNG 或 JPEG 图片。",
                   "Cannot read the picture %1: only PNG and JPEG pictures can be used.")
                .arg(QDir::toNativeSeparators(file)));
        return;
    }
    // A picture in the program folder is named from there, so the folder can move.
    const QString relative = QDir(plans_.programFolder()).relativeFilePath(file);
    conference::SeatPlan after = draft_;
    // With the program folder /app, /app/pics/room.png is kept as pics/room.png, while
    // /data/room.png would become ../data/room.png and is kept as an absolute path instead. On
    // Windows a file on another drive has no relative path and comes back absolute, which the
    // second test catches.
    after.background = relative.startsWith(QLatin1String("..")) || QFileInfo(relative).isAbsolute()
                           ? QFileInfo(file).absoluteFilePath()
                           : relative;
    change(after, l.text("背景图", "Room picture"), scene().chosen());
}

// Only the path in the draft is cleared; the picture file is untouched. Without a picture the plan
// is unchanged, and change() drops the step.
void SeatPlanView::removeBackground()
{
    conference::SeatPlan after = draft_;
    after.background.clear();
    change(after, captionOf("SeatPlanNoBackground", sources_.language.english()), scene().chosen());
}

}  // namespace tavenra::ui
