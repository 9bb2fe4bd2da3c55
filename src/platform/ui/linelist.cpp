#include "platform/ui/linelist.h"

#include <QItemSelectionModel>

#include "platform/core/text.h"

namespace orv::platform::ui {

QVariant LineModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        // A row is one line high whatever its line holds: a control character (the line
        // break of a stored note, an undefined byte of an old record) shows as a blank, so
        // the columns after it stay in place, as the list print and the export show it.
        return shownOnOneLine(text(index.row()));
    case Qt::EditRole:
        return text(index.row());
    case Qt::SizeHintRole:
        return lineSize_.isValid() ? QVariant(lineSize_) : QVariant();
    default:
        return {};
    }
}

Qt::ItemFlags LineModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled;
}

void LineModel::insertLine(int row, QStringView text, qint64 tag)
{
    row = qBound(0, row, rowCount());
    beginInsertRows(QModelIndex(), row, row);
    lines_.append(text, tag);
    order_.insert(size_t(row), quint32(lines_.size() - 1));
    endInsertRows();
}

void LineModel::setLine(int row, QStringView text)
{
    if (row < 0 || row >= rowCount()) return;
    quint32& line = order_[size_t(row)];
    lines_.append(text, lines_.tag(line));
    line = quint32(lines_.size() - 1);
    const QModelIndex at = index(row, 0);
    emit dataChanged(at, at);
    lineLeft();
}

void LineModel::removeLine(int row)
{
    if (row < 0 || row >= rowCount()) return;
    beginRemoveRows(QModelIndex(), row, row);
    order_.erase(size_t(row));
    endRemoveRows();
    lineLeft();
}

void LineModel::lineLeft()
{
    // The lines keep what they hold; once most of it is no row's, what the rows show is
    // packed again, so that taking out and putting in lines for ever stays in its memory.
    if (++removed_ > qsizetype(order_.size()) + 64) {
        PackedLines kept;
        for (size_t row = 0; row < order_.size(); ++row) {
            quint32& line = order_[row];
            kept.append(lines_.text(line), lines_.tag(line));
            line = quint32(kept.size() - 1);
        }
        lines_ = std::move(kept);
        removed_ = 0;
    }
}

void LineModel::setLines(PackedLines lines, PackedLines::Order order)
{
    Q_ASSERT(order.size() == size_t(lines.size()));
    // One notice for the whole list: the view lays out only what it shows, whatever the
    // number of lines.
    beginResetModel();
    lines_ = std::move(lines);
    order_ = GapList<quint32, PackedLines::Order>(std::move(order));
    removed_ = 0;
    endResetModel();
}

void LineModel::setTexts(const QStringList& texts)
{
    PackedLines lines;
    PackedLines::Order order(size_t(texts.size()));
    for (const QString& t : texts) {
        order[size_t(lines.size())] = quint32(lines.size());
        lines.append(t);
    }
    setLines(std::move(lines), std::move(order));
}

void LineModel::clear()
{
    beginResetModel();
    lines_.clear();
    order_ = {};
    removed_ = 0;
    endResetModel();
}

LineListView::LineListView(QWidget* parent) : QListView(parent), model_(new LineModel(this))
{
    setModel(model_);
}

void LineListView::setCurrentRow(int row)
{
    // As a list of one selection: the current row is the selected one.
    selectionModel()->setCurrentIndex(item(row), QItemSelectionModel::ClearAndSelect);
}

bool LineListView::isRowSelected(int row) const
{
    const QModelIndex i = item(row);
    return i.isValid() && selectionModel()->isSelected(i);
}

} // namespace orv::platform::ui
