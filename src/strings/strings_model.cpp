/*
 * Turns held runs into table cells only when the view asks for them. StringCellText formats one
 * column. data picks that text for display, right-aligns the three non-text columns and adds a
 * tooltip when a run's text was kept shorter than its length. SetRuns swaps the whole page under a
 * single model reset.
 */
#include "strings/strings_model.h"

#include <utility>

QString StringCellText(const HeldString& run, int column) {
    switch (column) {
    case StringsModel::OffsetColumn:
        // Padded to eight hex digits, then upper-cased and suffixed, so 0x1a2b0 shows "0001A2B0h";
        // larger offsets simply take more digits.
        return QStringLiteral("%1").arg(run.offset, 8, 16, QLatin1Char('0')).toUpper() + QLatin1Char('h');
    case StringsModel::EncodingColumn:
        return run.encoding == StringEncoding::Ascii ? QStringLiteral("ASCII") : QStringLiteral("UTF-16LE");
    case StringsModel::LengthColumn: return QString::number(run.length);
    case StringsModel::TextColumn: return QString::fromLatin1(run.text.data(), static_cast<qsizetype>(run.text.size()));
    default: return {};
    }
}

void StringsModel::SetRuns(std::vector<HeldString> newRuns) {
    // One reset for the whole page, so the view rebuilds once instead of once per row.
    beginResetModel();
    runs = std::move(newRuns);
    endResetModel();
}

int StringsModel::rowCount(const QModelIndex& parent) const {
    // A flat table: only the invisible root has rows.
    return parent.isValid() ? 0 : static_cast<int>(runs.size());
}

int StringsModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : Columns; }

QVariant StringsModel::data(const QModelIndex& index, int role) const {
    // A row past the held runs gives an empty value instead of indexing out of range.
    if (!index.isValid() || index.row() >= static_cast<int>(runs.size())) return {};
    const HeldString& run = runs[static_cast<std::size_t>(index.row())];
    if (role == Qt::DisplayRole) return StringCellText(run, index.column());
    if (role == Qt::TextAlignmentRole && index.column() != TextColumn)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    // The length counts the whole run while the text may be cut, so a run of 1,500 characters kept
    // at 1,024 gets this tooltip.
    if (role == Qt::ToolTipRole && index.column() == TextColumn && run.length > static_cast<std::int64_t>(run.text.size()))
        return QStringLiteral("%1 characters; the first %2 are shown").arg(run.length).arg(run.text.size());
    return {};
}

QVariant StringsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Vertical headers and other roles fall back to the base class.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case OffsetColumn: return QStringLiteral("Offset");
    case EncodingColumn: return QStringLiteral("Encoding");
    case LengthColumn: return QStringLiteral("Length");
    case TextColumn: return QStringLiteral("Text");
    default: return {};
    }
}
