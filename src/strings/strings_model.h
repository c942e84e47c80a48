#pragma once
// The runs of one page as a table of four columns (offset, encoding, length, text) for a
// QTableView. Lean: the runs are replaced a page at a time with one reset, never row by row,
// and a cell is made only when the view asks for it.

#include "engine/string_runs.h"

#include <QAbstractTableModel>

#include <vector>

class StringsModel final : public QAbstractTableModel {
public:
    enum Column { OffsetColumn, EncodingColumn, LengthColumn, TextColumn, Columns };

    using QAbstractTableModel::QAbstractTableModel;

    void SetRuns(std::vector<HeldString> runs);
    [[nodiscard]] const std::vector<HeldString>& Runs() const { return runs; }

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] int columnCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    [[nodiscard]] QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    std::vector<HeldString> runs;
};

// A cell's text, as the table shows it: the offset in hex with an h ("0001A2B0h"), "ASCII" or
// "UTF-16LE", the length in characters, the text.
[[nodiscard]] QString StringCellText(const HeldString& run, int column);
