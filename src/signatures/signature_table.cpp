/*
 * Holds signature hits as a flat Qt table model, in the order they were appended, with a parallel
 * parentRows vector linking each row to the row that contains it. Built-in hits name their parent
 * by scan index, which Append maps to a row through foundRows; rule matches have no parent. Views
 * read texts through data, sort by SortRole and map rows to byte ranges through Extent.
 * HitCountText and HeaderBytes serve the window's status line and the marks.
 */
#include "signatures/signature_table.h"

#include "core/text_format.h"

#include <QLocale>

#include <algorithm>
#include <limits>

namespace {

constexpr std::int64_t FormatHeaderBytes = 16;
constexpr std::int64_t RuleMatchBytes = 256;

bool IsRuleMatch(const SignatureHit& hit) { return hit.type.rfind("yara:", 0) == 0; }

}  // namespace

int SignatureTable::rowCount(const QModelIndex& parent) const {
    // Rows have no children, so any valid parent yields zero.
    return parent.isValid() ? 0 : static_cast<int>(hits.size());
}

int SignatureTable::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : Columns; }

QString SignatureTable::OffsetText(std::int64_t offset) {
    return HexUpper(static_cast<std::uint64_t>(offset), 8) + QLatin1Char('h');
}

QString SignatureTable::SizeText(const std::optional<std::int64_t>& size) {
    if (!size) return QStringLiteral("to the next hit");
    return GroupThousands(*size, QLocale().groupSeparator());
}

QString SignatureTable::TipText(int row) const {
    const SignatureHit& hit = hits[static_cast<std::size_t>(row)];
    QString tip = QString::fromStdString(hit.type) + QStringLiteral(" at ") + OffsetText(hit.offset);
    if (hit.size) tip += QStringLiteral(", %1 bytes").arg(SizeText(hit.size));
    if (const std::optional<int> parent = ParentRow(row)) {
        const SignatureHit& outer = hits[static_cast<std::size_t>(*parent)];
        tip += QStringLiteral("\ninside %1 at %2").arg(QString::fromStdString(outer.type), OffsetText(outer.offset));
    }
    if (hit.truncated) tip += QStringLiteral("\nthe file ends inside it");
    return tip;
}

QVariant SignatureTable::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const SignatureHit& hit = hits[static_cast<std::size_t>(index.row())];
    if (role == Qt::ToolTipRole) return TipText(index.row());
    if (role == Qt::TextAlignmentRole && (index.column() == Size || index.column() == Confidence))
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    if (role == SortRole) {
        switch (index.column()) {
        case Offset: return QVariant::fromValue<qlonglong>(hit.offset);
        // An unknown size sorts as the largest qint64, after every known size.
        case Size: return QVariant::fromValue<qlonglong>(hit.size.value_or(std::numeric_limits<qint64>::max()));
        case Confidence: return hit.confidence;
        default: break;
        }
    }
    // For columns with no number of their own, SortRole falls through to the display text, so Type
    // and Description sort as strings.
    if (role != Qt::DisplayRole && role != SortRole) return {};
    switch (index.column()) {
    case Offset: return OffsetText(hit.offset);
    case Type: {
        // A hit inside another is indented by its depth, so a container's contents read as its.
        int depth = 0;
        // Parents are always earlier rows, so the walk ends. The cap of 8 bounds the indent at 16
        // spaces; depth 2 gives 4.
        for (std::optional<int> up = ParentRow(index.row()); up && depth < 8; up = ParentRow(*up)) ++depth;
        return QString(depth * 2, QLatin1Char(' ')) + QString::fromStdString(hit.type);
    }
    case Size: return SizeText(hit.size);
    case Confidence: return QStringLiteral("%1%").arg(hit.confidence);
    case Description:
        return QString::fromStdString(hit.description) + (hit.truncated ? QStringLiteral(" (truncated)") : QString());
    default: return {};
    }
}

QVariant SignatureTable::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    static const char* const Titles[Columns] = {"Offset", "Type", "Size", "Confidence", "Description"};
    return section >= 0 && section < Columns ? QString::fromLatin1(Titles[section]) : QVariant();
}

std::optional<int> SignatureTable::ParentRow(int row) const {
    if (row < 0 || row >= rowCount() || parentRows[static_cast<std::size_t>(row)] < 0) return std::nullopt;
    return parentRows[static_cast<std::size_t>(row)];
}

ByteRange SignatureTable::Extent(int row, std::int64_t fileSize) const {
    if (row < 0 || row >= rowCount()) return {};
    const SignatureHit& hit = hits[static_cast<std::size_t>(row)];
    // With a known size, the end is the smaller of offset + size and the file's end.
    if (hit.size) return ByteRange{hit.offset, hit.offset + std::min(*hit.size, fileSize - hit.offset)}.ClampedTo(fileSize);
    std::int64_t end = fileSize;
    // With no size, the hit ends at the nearest later offset among all hits, rule matches
    // included. Hits at 0x100 and 0x400 give [0x100, 0x400), and hits at the same offset do not
    // cut it.
    for (const SignatureHit& other : hits)
        if (other.offset > hit.offset) end = std::min(end, other.offset);
    return ByteRange{hit.offset, end}.ClampedTo(fileSize);
}

void SignatureTable::AddFound(const std::vector<SignatureHit>& add) { Append(add, true); }

void SignatureTable::AddMatches(const std::vector<SignatureHit>& add) { Append(add, false); }

void SignatureTable::Append(const std::vector<SignatureHit>& add, bool found) {
    // Only what fits under MaxRows is kept, and the rest of the batch is counted in dropped. With
    // 99,990 rows and 25 offered, 10 are added and 15 dropped.
    const std::size_t room = MaxRows - std::min(MaxRows, hits.size());
    const std::size_t taken = std::min(room, add.size());
    dropped += static_cast<std::int64_t>(add.size() - taken);
    if (taken == 0) return;
    const int first = rowCount();
    beginInsertRows({}, first, first + static_cast<int>(taken) - 1);
    for (std::size_t i = 0; i < taken; ++i) {
        const SignatureHit& hit = add[i];
        int parent = -1;
        // The parent is looked up before this hit's own foundRows entry is pushed, so it can only
        // name an earlier kept row. A parent index past the kept hits leaves -1.
        if (found && hit.parent && *hit.parent >= 0 && *hit.parent < static_cast<std::int64_t>(foundRows.size()))
            parent = foundRows[static_cast<std::size_t>(*hit.parent)];
        // The row is recorded before hits grows, so it equals the index the hit is about to take.
        if (found) foundRows.push_back(static_cast<int>(hits.size()));
        hits.push_back(hit);
        parentRows.push_back(parent);
    }
    endInsertRows();
}

void SignatureTable::Clear() {
    beginResetModel();
    hits.clear();
    parentRows.clear();
    foundRows.clear();
    dropped = 0;
    endResetModel();
}

QString HitCountText(std::int64_t hits, std::int64_t listed, std::int64_t marked, const QString& separator) {
    QString text = hits == 1 ? QStringLiteral("1 hit.") : QStringLiteral("%1 hits.").arg(GroupThousands(hits, separator));
    if (listed < hits)
        text += QStringLiteral(" The first %1 are listed; %2 more are not shown.")
                    .arg(GroupThousands(listed, separator), GroupThousands(hits - listed, separator));
    // Marks are reported only when fewer than the listed hits: 250,000 hits with 100,000 listed
    // and 10,000 marked adds both sentences.
    if (marked < std::min(listed, hits)) text += QStringLiteral(" The first %1 are marked.").arg(GroupThousands(marked, separator));
    return text;
}

std::int64_t HeaderBytes(const SignatureHit& hit) {
    const std::int64_t limit = IsRuleMatch(hit) ? RuleMatchBytes : FormatHeaderBytes;
    // An unknown size takes the limit, and the result stays within [1, limit]. A 10-byte format
    // hit gives 10, a 1,000-byte rule match 256, and a zero size 1.
    return std::clamp<std::int64_t>(hit.size.value_or(limit), 1, limit);
}
