#pragma once
// The rows of the signatures window: every hit of the built-in scan and of the rules loaded,
// with the texts of its five columns and the values they sort by. Qt Core only, so it is
// tested without a display.

#include "engine/signature_scan.h"

#include <QAbstractTableModel>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

class SignatureTable final : public QAbstractTableModel {
public:
    enum Column { Offset = 0, Type = 1, Size = 2, Confidence = 3, Description = 4, Columns = 5 };
    // What a column sorts by: numbers as numbers, unknown sizes after every known one.
    static constexpr int SortRole = Qt::UserRole;
    // Rows kept at most: hostile input can hold millions of small valid headers.
    static constexpr std::size_t MaxRows = 100000;

    using QAbstractTableModel::QAbstractTableModel;

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] int columnCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Hits of the built-in scan as it reports them: a hit's parent is told by its index among
    // these, so they come first, before any rule match.
    void AddFound(const std::vector<SignatureHit>& hits);
    // Matches of the analyst's rules.
    void AddMatches(const std::vector<SignatureHit>& hits);
    void Clear();

    [[nodiscard]] const std::vector<SignatureHit>& Hits() const { return hits; }
    // The row of the hit whose extent holds the hit of `row`, if any.
    [[nodiscard]] std::optional<int> ParentRow(int row) const;
    // The bytes the hit of `row` covers in a file of `fileSize` bytes: its size when known,
    // else up to the next hit that starts after it (or the file's end).
    [[nodiscard]] ByteRange Extent(int row, std::int64_t fileSize) const;
    // Hits reported beyond MaxRows, not kept: those offered and those counted only.
    [[nodiscard]] std::int64_t Dropped() const { return dropped; }
    // Hits found past MaxRows that were never offered (the scan counted them, not kept them).
    void CountDropped(std::int64_t count) { dropped += count; }
    // Rows the table may still take.
    [[nodiscard]] std::int64_t Room() const { return static_cast<std::int64_t>(MaxRows - std::min(MaxRows, hits.size())); }

    // The texts shown (and copied) for a hit's offset, size and the tip of its row.
    [[nodiscard]] static QString OffsetText(std::int64_t offset);
    [[nodiscard]] static QString SizeText(const std::optional<std::int64_t>& size);

private:
    void Append(const std::vector<SignatureHit>& add, bool found);
    [[nodiscard]] QString TipText(int row) const;

    std::vector<SignatureHit> hits;
    std::vector<int> parentRows;  // per row: the parent's row, or -1
    std::vector<int> foundRows;   // the row of each built-in hit, by its index in the scan
    std::int64_t dropped = 0;
};

// The status line's count once a scan has ended: "1 hit.", "12,345 hits.", and when not all
// of them are listed or marked, how many are: "250,000 hits. The first 100,000 are listed;
// 150,000 more are not shown. The first 10,000 are marked." `separator` groups thousands.
[[nodiscard]] QString HitCountText(std::int64_t hits, std::int64_t listed, std::int64_t marked, const QString& separator);

// How many of a hit's first bytes identify it (outlined on the pattern page): a built-in
// format's header, 16 bytes or the whole hit if shorter; a rule's matching string, up to 256.
[[nodiscard]] std::int64_t HeaderBytes(const SignatureHit& hit);
