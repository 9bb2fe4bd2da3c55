/*
 * Holds a table of strings whose cells come from two layers. Cells that were set or typed over are
 * kept in set_, by row and then column, and they lie over rows fetched on demand from the row
 * reader. Fetched rows are cached in read_, and readOrder_ records the order they were fetched in,
 * so that the oldest is dropped once kReadRows are held. cell() looks at the set layer first and
 * then at the cache. data() hands cells to the view, and setData() writes through setCell(), which
 * tells the view about that one cell. Every cell access checks the column count, so setColumns()
 * must come before any cell can be reached.
 */
#include "platform/ui/gridmodel.h"

#include "platform/core/text.h"

namespace orv::platform::ui {

namespace {
// Rows kept from the reader: a few screens of a grid, whatever the rows it may show.
constexpr size_t kReadRows = 512;
} // namespace

void GridModel::setColumns(std::vector<Column> columns)
{
    beginResetModel();
    columns_ = std::move(columns);
    endResetModel();
}

void GridModel::setRowCount(int rows)
{
    // A negative count is clamped to zero.
    rows = std::max(0, rows);
    // Rows inserted or removed, not a reset: the view keeps its column widths.
    if (rows > rows_) {
        beginInsertRows(QModelIndex(), rows_, rows - 1);
        rows_ = rows;
        endInsertRows();
    } else if (rows < rows_) {
        // Shrinking drops the set cells and cached rows at or past the new count: going from 10
        // rows to 6 erases keys 6 to 9, so growing again later shows those rows freshly read,
        // without the earlier edits.
        beginRemoveRows(QModelIndex(), rows, rows_ - 1);
        rows_ = rows;
        for (auto it = set_.begin(); it != set_.end();) it = it.key() >= rows_ ? set_.erase(it) : std::next(it);
        for (auto it = read_.begin(); it != read_.end();) it = it.key() >= rows_ ? read_.erase(it) : std::next(it);
        endRemoveRows();
    }
}

void GridModel::setRowReader(RowReader reader)
{
    reader_ = std::move(reader);
    // The cached rows came from the previous reader, so they are dropped; set_ is kept, so earlier
    // edits stay over the new rows.
    read_.clear();
    readOrder_.clear();
    // A single notice covers every cell. It is skipped when there are no rows or columns, because
    // index(-1, …) would be invalid.
    if (rows_ > 0 && !columns_.empty()) emit dataChanged(index(0, 0), index(rows_ - 1, int(columns_.size()) - 1));
}

const QStringList& GridModel::readRow(int row) const
{
    // Returned by reference, so the empty result needs storage that outlives the call.
    static const QStringList none;
    if (!reader_) return none;
    auto it = read_.constFind(row);
    if (it != read_.constEnd()) return *it;
    // A cache hit does not move a row in readOrder_, so rows leave in the order they were first
    // read: once 512 distinct rows have been read, reading one more evicts the very first.
    if (readOrder_.size() >= kReadRows) {
        read_.remove(readOrder_.front());
        readOrder_.pop_front();
    }
    readOrder_.push_back(row);
    return *read_.insert(row, reader_(row));
}

QString GridModel::cell(int column, int row) const
{
    // Cells outside the grid read as an empty string.
    if (row < 0 || row >= rows_ || column < 0 || column >= int(columns_.size())) return {};
    auto s = set_.constFind(row);
    if (s != set_.constEnd()) {
        auto c = s->constFind(column);
        if (c != s->constEnd()) return *c;
    }
    // value() gives an empty string when the reader returned fewer cells than there are columns.
    return readRow(row).value(column);
}

void GridModel::setCell(int column, int row, const QString& text)
{
    if (row < 0 || row >= rows_ || column < 0 || column >= int(columns_.size())) return;
    // operator[] creates the row's map when it is absent, so from here on rowSet(row) is true.
    set_[row][column] = text;
    const QModelIndex at = index(row, column);
    emit dataChanged(at, at, {Qt::DisplayRole, Qt::EditRole});
}

QVariant GridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
    // Drawn as the export writes it: what shows as a blank (a line break of an old note,
    // an undefined byte of an old record) as one; edited as it is.
    if (role == Qt::DisplayRole) return shownOnOneLine(cell(index.column(), index.row()));
    return cell(index.column(), index.row());
}

bool GridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // Edits to read-only columns are refused here as well as by the flags the view sees.
    if (!index.isValid() || role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable)) return false;
    setCell(index.column(), index.row(), value.toString());
    return true;
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const
{
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (!columns_[size_t(index.column())].readOnly) f |= Qt::ItemIsEditable;
    return f;
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers and other roles fall back to the base class, which numbers the rows from 1.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= int(columns_.size()))
        return QAbstractTableModel::headerData(section, orientation, role);
    return columns_[size_t(section)].header;
}

} // namespace orv::platform::ui
