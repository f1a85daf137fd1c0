/*
 * Presents a list of speaking requests as a table and turns a row dragged within it into a request
 * to move it. The owner hands over a whole new list through setRequests, which works out the
 * changed stretch and tells the view about that alone. A drag carries a row number out through
 * mimeData and back in through dropMimeData, which emits moveAsked and leaves the rows as they
 * are. The new order therefore shows once the owner calls setRequests again.
 */
#include "ui/requestmodel.h"

#include "records/texts.h"

#include <QMimeData>

namespace tavenra::ui {

RequestModel::RequestModel(const LanguageState &language, QObject *parent)
    : QAbstractTableModel(parent), language_(language)
{
}

void RequestModel::setRequests(const std::vector<conference::SpeakerList::Request> &requests)
{
    // Only the rows that changed are replaced (Next takes the first, a move the rows between
    // its two places), so the view keeps its header and repaints no more than it must.
    const auto same = [](const conference::SpeakerList::Request &a,
                         const conference::SpeakerList::Request &b) {
        return a.unit == b.unit && a.kind == b.kind && a.name == b.name &&
               a.organization == b.organization;
    };
    const int n = int(requests_.size()), m = int(requests.size());
    int first = 0;
    while (first < n && first < m && same(requests_[size_t(first)], requests[size_t(first)]))
        ++first;
    // Bounded by what the matching start left over, so no row counts for both ends. Going from A A
    // to A gives first = 1 and last = 0, hence one row removed; without the bound the same A would
    // match twice and inserted would be -1.
    int last = 0;  // rows alike at the end
    while (last < n - first && last < m - first &&
           same(requests_[size_t(n - 1 - last)], requests[size_t(m - 1 - last)]))
        ++last;
    // Taking A off A B C D gives first 0, last 3, removed 1, inserted 0, and the three rows left
    // get new places. Swapping B and C gives first 1, last 1 and 2 for both counts, so D keeps its
    // place.
    const int removed = n - first - last, inserted = m - first - last;
    if (removed > 0) {
        // Qt counts the last row in, hence the -1, and needs the change to requests_ to happen
        // between the begin and end calls.
        beginRemoveRows({}, first, first + removed - 1);
        requests_.erase(requests_.begin() + first, requests_.begin() + first + removed);
        endRemoveRows();
    }
    if (inserted > 0) {
        beginInsertRows({}, first, first + inserted - 1);
        requests_.insert(requests_.begin() + first, requests.begin() + first,
                         requests.begin() + first + inserted);
        endInsertRows();
    }
    // The rows after them keep their requests but not their places.
    if (removed != inserted && first + inserted < m)
        emit dataChanged(index(first + inserted, PlaceColumn), index(m - 1, PlaceColumn),
                         {Qt::DisplayRole});
}

int RequestModel::rowCount(const QModelIndex &parent) const
{
    // A table's cells have no children, so a valid parent has no rows.
    return parent.isValid() ? 0 : int(requests_.size());
}

int RequestModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : Columns;
}

QVariant RequestModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(requests_.size()))
        return {};
    const conference::SpeakerList::Request &r = requests_[size_t(index.row())];
    // Relies on the order of the column values: those up to UnitColumn are aligned right as
    // numbers.
    if (role == Qt::TextAlignmentRole && index.column() <= UnitColumn)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case PlaceColumn:
        return index.row() + 1;
    case UnitColumn:
        return int(r.unit);
    case NameColumn:
        return r.name;
    case OrganizationColumn:
        return r.organization;
    case KindColumn:
        // The language is asked at each call, so the text follows it whenever the view reads the
        // cell again.
        return records::Texts(language_.english()).requestKindText(int(r.kind));
    default:
        return {};
    }
}

QVariant RequestModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case PlaceColumn:
        return language_.text("序号", "#");
    case UnitColumn:
        return language_.text("话筒", "Unit");
    case NameColumn:
        return language_.text("姓名", "Name");
    case OrganizationColumn:
        return language_.text("单位", "Organization");
    case KindColumn:
        return language_.text("申请", "Request");
    default:
        return {};
    }
}

Qt::ItemFlags RequestModel::flags(const QModelIndex &index) const
{
    // Between rows and past the last one a row may be dropped too.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
}

QStringList RequestModel::mimeTypes() const { return {QLatin1String(MimeType)}; }

QMimeData *RequestModel::mimeData(const QModelIndexList &indexes) const
{
    if (indexes.isEmpty())
        return nullptr;
    auto *data = new QMimeData;
    // A selected row may come as several indexes, one for each column; the first is enough to name
    // the row. The caller takes ownership of the returned object.
    data->setData(QLatin1String(MimeType), QByteArray::number(indexes.first().row()));
    return data;
}

bool RequestModel::dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int,
                                const QModelIndex &parent)
{
    if (action != Qt::MoveAction || !data || !data->hasFormat(QLatin1String(MimeType)))
        return false;
    bool ok = false;
    const int from = data->data(QLatin1String(MimeType)).toInt(&ok);
    const int n = int(requests_.size());
    if (!ok || from < 0 || from >= n)
        return false;
    // Stays the last place when the drop is past the rows, where row is -1 and parent is invalid.
    int to = n - 1;
    // With from = 1, a drop before row 4 gives 3, as the rows after 1 move up; with from = 5 it
    // gives 4. A drop right beside the dragged row gives from itself, and is still emitted.
    if (row >= 0)
        to = from < row ? row - 1 : row;  // between rows: before row, once from is out
    else if (parent.isValid())
        to = parent.row();
    emit moveAsked(from, qBound(0, to, n - 1));
    // The list is told anew by its owner; nothing here is to be removed by the view.
    return false;
}

}  // namespace tavenra::ui
