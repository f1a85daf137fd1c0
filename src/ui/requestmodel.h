#pragma once

#include "base/state.h"
#include "conference/speakerlist.h"

#include <QAbstractTableModel>

#include <vector>

namespace tavenra::ui {

// The rows of the speakers list window: one request a row, in the list's order. A row
// dragged to another place is not moved here: the model asks (moveAsked) and shows the list
// the owner then tells.
class RequestModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { PlaceColumn, UnitColumn, NameColumn, OrganizationColumn, KindColumn, Columns };
    static constexpr const char *MimeType = "application/x-tavenra-request";

    explicit RequestModel(const LanguageState &language, QObject *parent = nullptr);

    void setRequests(const std::vector<conference::SpeakerList::Request> &requests);
    const std::vector<conference::SpeakerList::Request> &requests() const { return requests_; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    // The request dragged goes where it was dropped: onto a row, that row's place; between
    // rows, the place between them.
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                      const QModelIndex &parent) override;

signals:
    void moveAsked(int from, int to);

private:
    const LanguageState &language_;
    std::vector<conference::SpeakerList::Request> requests_;
};

}  // namespace tavenra::ui
