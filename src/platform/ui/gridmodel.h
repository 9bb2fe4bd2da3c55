#pragma once
// The string grid's model. A grid may show a whole archive: its rows are read on demand
// through a row reader and only the rows lately in sight are kept, so a grid of a
// million rows costs what its visible rows cost plus the cells set or typed over.
#include <QAbstractTableModel>
#include <QHash>
#include <QMap>
#include <QStringList>

#include <deque>
#include <functional>
#include <vector>

namespace orv::platform::ui {

class GridModel final : public QAbstractTableModel {
public:
    struct Column {
        QString header;
        int width = 64;
        bool readOnly = false;
    };
    // The cells of one row, column 0 first; fewer cells than columns leave the rest empty.
    using RowReader = std::function<QStringList(int row)>;

    explicit GridModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

    void setColumns(std::vector<Column> columns);
    const std::vector<Column>& columns() const { return columns_; }
    void setRowCount(int rows);
    // The rows come from `reader` from now on; cells set before stay over them.
    void setRowReader(RowReader reader);

    QString cell(int column, int row) const;
    void setCell(int column, int row, const QString& text);
    // Whether a cell of `row` was set or typed over the row as read.
    bool rowSet(int row) const { return set_.contains(row); }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override { return parent.isValid() ? 0 : rows_; }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : int(columns_.size());
    }
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    const QStringList& readRow(int row) const;

    std::vector<Column> columns_;
    int rows_ = 0;
    RowReader reader_;
    QHash<int, QMap<int, QString>> set_; // row -> column -> text
    // Rows read lately, the oldest dropped first.
    mutable QHash<int, QStringList> read_;
    mutable std::deque<int> readOrder_;
};

} // namespace orv::platform::ui
