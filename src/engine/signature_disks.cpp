// File systems, partition tables and boot images: squashfs, ext2/3/4, FAT, GPT, MBR,
// U-Boot images, flattened device trees.

#include "engine/signature_format.h"

#include <algorithm>
#include <cstring>

namespace {

// True only for a single set bit, and the first term rejects zero: 4096 & 4095 is 0, so 4096
// passes, while 6144 & 6143 is 2048, so 6144 fails.
bool PowerOfTwo(std::uint64_t value) { return value && !(value & (value - 1)); }

// Builds a description prefix: an empty label adds nothing, and a label of boot becomes label
// "boot" in quotes, a comma and a space, ahead of the size text.
std::string Labelled(const std::string& label) { return label.empty() ? std::string() : "label \"" + label + "\", "; }

// Accepts the 96-byte superblock at the hit only if its version reads 4.0, the block size and its
// log agree, the compressor id is 1 to 6, and every table offset is absent or within the bytes
// used. The extent is the bytes used, widened to the 4 KiB padding when that padding is present
// and all zero.
std::optional<Found> Squashfs(const Probe& probe, std::int64_t offset) {
    const std::vector<std::uint8_t> sb = probe.Read(offset, 96);
    if (sb.empty()) return std::nullopt;
    const std::uint64_t blockSize = Le(sb, 12, 4), compression = Le(sb, 20, 2), blockLog = Le(sb, 22, 2);
    const std::uint64_t bytesUsed = Le(sb, 40, 8);
    // block_log is checked before it is shifted by: a shift past 63 wraps on x86 and would
    // make 76 look like 12.
    if (Le(sb, 28, 2) != 4 || Le(sb, 30, 2) != 0 || !PowerOfTwo(blockSize) || blockSize < 4096 ||
        blockSize > (1 << 20) || blockLog > 20 || (std::uint64_t{1} << blockLog) != blockSize || compression < 1 || compression > 6 ||
        bytesUsed < 96 || bytesUsed > (std::uint64_t{1} << 50))
        return std::nullopt;
    // Every table lies inside the used bytes (or is absent, all ones).
    for (const std::size_t at : {48u, 56u, 64u, 72u, 80u, 88u}) {
        const std::uint64_t table = Le(sb, at, 8);
        if (table != ~std::uint64_t{0} && table > bytesUsed) return std::nullopt;
    }
    // Indexed by the compression id, which the checks above hold to 1..6, so the empty first entry
    // is never used.
    const char* const compressors[] = {"", "gzip", "lzma", "lzo", "xz", "lz4", "zstd"};
    Found found;
    // mksquashfs pads the image to 4 KiB with zeros; the padding is part of what it wrote.
    std::int64_t size = static_cast<std::int64_t>(bytesUsed);
    // Rounds up to the next 4 KiB. With 5000 bytes used, padded is 8192, so the following 3192
    // bytes are read and, if every one is zero, counted in the extent.
    const std::int64_t padded = (size + 4095) / 4096 * 4096;
    // The padding is read only if the probe has all of it. Otherwise, or when any padding byte is
    // non-zero, the extent stays at the bytes used.
    if (padded != size && probe.Has(offset + size, padded - size)) {
        const std::vector<std::uint8_t> pad = probe.Read(offset + size, padded - size);
        if (std::all_of(pad.begin(), pad.end(), [](std::uint8_t b) { return b == 0; })) size = padded;
    }
    SetExtent(found, probe, offset, size);
    // The inode count comes from offset 4. The size shown is the bytes used, not the padded
    // extent.
    found.description = std::string(compressors[compression]) + ", " + std::to_string(Le(sb, 4, 4)) + " inodes, " +
                        SizeText(static_cast<std::int64_t>(bytesUsed)) + " used";
    return found;
}

// The superblock lies 1024 bytes past the hit, so the signature's magic at 1024+56 is its field at
// 56.
std::optional<Found> Ext(const Probe& probe, std::int64_t offset) {
    const std::vector<std::uint8_t> sb = probe.Read(offset + 1024, 1024);
    if (sb.empty()) return std::nullopt;
    const std::uint64_t inodes = Le(sb, 0, 4), blocksLow = Le(sb, 4, 4), firstData = Le(sb, 20, 4),
                        logBlock = Le(sb, 24, 4), blocksPerGroup = Le(sb, 32, 4), inodesPerGroup = Le(sb, 40, 4),
                        state = Le(sb, 58, 2), revision = Le(sb, 76, 4), groupNumber = Le(sb, 90, 2);
    // The block size is 1 KiB << logBlock, capped at 64 KiB. Blocks per group must equal eight
    // times the block size in bytes, the first data block is 1 only for 1 KiB blocks, and group
    // number 0 keeps backup superblocks out. For example, logBlock 2 gives 4096-byte blocks, so
    // 32768 blocks per group and first data block 0.
    if (logBlock > 6 || inodes == 0 || blocksLow == 0 || inodesPerGroup == 0 || state == 0 || state > 7 || revision > 1 ||
        groupNumber != 0 || blocksPerGroup != (std::uint64_t{8} << (10 + logBlock)) || firstData != (logBlock == 0 ? 1u : 0u) ||
        Le(sb, 60, 2) < 1 || Le(sb, 60, 2) > 3)
        return std::nullopt;
    const std::uint64_t compat = Le(sb, 92, 4), incompat = Le(sb, 96, 4);
    std::uint64_t blocks = blocksLow;
    if (incompat & 0x80) blocks |= Le(sb, 336, 4) << 32;  // 64bit
    const std::int64_t blockSize = std::int64_t{1024} << logBlock;
    // This caps the size at 2^48 bytes, so blocks * blockSize below cannot overflow int64. With
    // 4096-byte blocks that allows at most 2^36 blocks.
    if (blocks > (std::uint64_t{1} << 48) / static_cast<std::uint64_t>(blockSize)) return std::nullopt;
    Found found;
    // ext4 if any of the extents (0x40), 64bit (0x80) or flex_bg (0x200) incompatible flags is
    // set. Otherwise ext3 if the journal compatible flag 0x4 is set, else ext2.
    found.type = (incompat & (0x40 | 0x80 | 0x200)) ? "ext4" : (compat & 0x4) ? "ext3" : "ext2";
    const std::int64_t size = static_cast<std::int64_t>(blocks) * blockSize;
    SetExtent(found, probe, offset, size);
    // The volume name is the 16 bytes at 120.
    found.description = Labelled(FieldText(sb, 120, 16)) + SizeText(size) + ", " + std::to_string(blockSize) + "-byte blocks";
    return found;
}

std::optional<Found> Fat(const Probe& probe, std::int64_t offset) {
    const std::vector<std::uint8_t> bs = probe.Read(offset, 512);
    // The boot sector must open with a short jump (EB xx 90) or a near jump (E9).
    if (bs.empty() || !((bs[0] == 0xEB && bs[2] == 0x90) || bs[0] == 0xE9)) return std::nullopt;
    const std::uint64_t sectorBytes = Le(bs, 11, 2), perCluster = bs[13], reserved = Le(bs, 14, 2), fats = bs[16],
                        rootEntries = Le(bs, 17, 2), media = bs[21];
    // A zero 16-bit total sector count defers to the 32-bit count at 32. FAT size at 22 and 36
    // follows the same rule below.
    const std::uint64_t total = Le(bs, 19, 2) ? Le(bs, 19, 2) : Le(bs, 32, 4);
    const std::uint64_t fatSectors = Le(bs, 22, 2) ? Le(bs, 22, 2) : Le(bs, 36, 4);
    // Media byte F0 or F8..FF only; a zero total or FAT size rejects the sector.
    if (!PowerOfTwo(sectorBytes) || sectorBytes < 512 || sectorBytes > 4096 || !PowerOfTwo(perCluster) || reserved == 0 ||
        fats == 0 || fats > 2 || (media != 0xF0 && media < 0xF8) || total == 0 || fatSectors == 0)
        return std::nullopt;
    // The fixed root directory is rounded up to whole sectors: 512 entries of 32 bytes is 16384
    // bytes, which is 32 sectors of 512.
    const std::uint64_t rootSectors = (rootEntries * 32 + sectorBytes - 1) / sectorBytes;
    const std::uint64_t meta = reserved + fats * fatSectors + rootSectors;
    // Metadata must leave room for data. This also keeps total - meta below from wrapping as
    // unsigned.
    if (meta >= total) return std::nullopt;
    const std::uint64_t clusters = (total - meta) / perCluster;
    const bool fat32 = Le(bs, 22, 2) == 0;
    // FAT32 is recognised by a zero 16-bit FAT size and must have no fixed root directory. Any
    // disagreement between the two rejects the sector.
    if (fat32 != (rootEntries == 0)) return std::nullopt;
    Found found;
    // Outside FAT32, fewer than 4085 data clusters means FAT12; otherwise FAT16.
    found.type = fat32 ? "fat32" : clusters < 4085 ? "fat12" : "fat16";
    const std::size_t labelAt = fat32 ? 71 : 43;
    // The extended boot signature 0x29 marks that the 11-byte label is present. Its place moves
    // because the FAT32 parameter block is longer.
    const bool hasLabel = bs[fat32 ? 66 : 38] == 0x29;
    std::string label = hasLabel ? FieldText(bs, labelAt, 11) : std::string();
    if (label == "NO NAME") label.clear();
    const std::int64_t size = static_cast<std::int64_t>(total * sectorBytes);
    SetExtent(found, probe, offset, size);
    // The sector number at 50, scaled to bytes, is recorded as a member.
    if (fat32) found.members.push_back(offset + static_cast<std::int64_t>(Le(bs, 50, 2) * sectorBytes));  // the backup boot sector
    found.description = Labelled(label) + SizeText(size) + ", " + std::to_string(clusters) + " clusters";
    return found;
}

// The hit starts at the protective MBR, a sector before the header.
std::optional<Found> Gpt(const Probe& probe, std::int64_t offset, std::int64_t sector) {
    // The header must be revision 1.0, 92 to 512 bytes long, with zero reserved bytes and its own
    // LBA equal to 1.
    const std::vector<std::uint8_t> header = probe.Read(offset + sector, 512);
    if (header.empty()) return std::nullopt;
    const std::uint64_t headerSize = Le(header, 12, 4);
    if (Le(header, 8, 4) != 0x00010000 || headerSize < 92 || headerSize > 512 || Le(header, 20, 4) != 0 ||
        Le(header, 24, 8) != 1)
        return std::nullopt;
    // The header CRC covers headerSize bytes with its own field at 16..19 zeroed, so a copy is
    // patched and the read header is left intact.
    std::vector<std::uint8_t> check(header.begin(), header.begin() + static_cast<std::ptrdiff_t>(headerSize));
    std::fill(check.begin() + 16, check.begin() + 20, 0);
    if (Crc32(check) != Le(header, 16, 4)) return std::nullopt;
    const std::uint64_t backup = Le(header, 32, 8), firstUsable = Le(header, 40, 8), lastUsable = Le(header, 48, 8);
    const std::uint64_t entriesAt = Le(header, 72, 8), entries = Le(header, 80, 4), entrySize = Le(header, 84, 4);
    // The backup header must lie past LBA 1 and within 2^44 sectors. Entries must be a multiple of
    // 128 bytes, at most 4096 of them.
    if (firstUsable > lastUsable || backup <= 1 || backup > (std::uint64_t{1} << 44) || entrySize < 128 ||
        entrySize % 128 != 0 || entries > 4096)
        return std::nullopt;
    // The entry array lies on the disk, after the header and before the backup; its place and
    // length are computed with checks, as hostile fields would wrap them.
    const std::optional<std::int64_t> tableBytes = CheckedMul(entries, entrySize);
    // The entry array's LBA scaled to bytes by this sector size.
    const std::optional<std::int64_t> tableOffset = CheckedMul(entriesAt, static_cast<std::uint64_t>(sector));
    // A table larger than a header may look at is refused: a refusal after reading it would
    // cost that much again at every copy of the header.
    if (entries == 0 || entriesAt < 2 || entriesAt >= backup || !tableBytes || !tableOffset || *tableBytes > ProofReadBytes)
        return std::nullopt;
    int used = 0;
    const std::vector<std::uint8_t> table = probe.Read(offset + *tableOffset, *tableBytes);
    Found found;
    // The extent ends after the backup header: backup LBA 2047 with 512-byte sectors gives 2048 ×
    // 512 = 1 MiB.
    SetExtent(found, probe, offset, static_cast<std::int64_t>(backup + 1) * sector);
    if (!table.empty()) {
        // A read table must match the array CRC at 88, or the hit is rejected.
        if (Crc32(table) != Le(header, 88, 4)) return std::nullopt;
        // An entry counts as used if either half of its 16-byte type GUID is non-zero.
        for (std::uint64_t i = 0; i < entries; ++i)
            if (Le(table, static_cast<std::size_t>(i * entrySize), 8) || Le(table, static_cast<std::size_t>(i * entrySize + 8), 8)) ++used;
        found.description = std::to_string(used) + " partitions, " + std::to_string(sector) + "-byte sectors";
    } else {
        // Past the end of what is scanned: its partitions are not known, and not checked.
        found.confidence = 60;
        found.description = "partition table not in the file (unchecked), " + std::to_string(sector) + "-byte sectors";
    }
    return found;
}

// One entry point per sector size, since the header sits one sector past the hit.
std::optional<Found> Gpt512(const Probe& p, std::int64_t o) { return Gpt(p, o, 512); }
std::optional<Found> Gpt4096(const Probe& p, std::int64_t o) { return Gpt(p, o, 4096); }

// A partition table of four entries; a protective one (type EE) is left to the GPT.
std::optional<Found> Mbr(const Probe& probe, std::int64_t offset) {
    const std::vector<std::uint8_t> sector = probe.Read(offset, 512);
    if (sector.empty()) return std::nullopt;
    // The extent starts at 512, so it covers at least the table's own sector.
    std::int64_t end = 512;
    int used = 0;
    std::string types;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> spans;
    for (std::size_t i = 0; i < 4; ++i) {
        // Four 16-byte entries from 446: status at 0, type at 4, first LBA at 8, sector count at
        // 12.
        const std::size_t at = 446 + 16 * i;
        const std::uint8_t status = sector[at], type = sector[at + 4];
        const std::uint64_t first = Le(sector, at + 8, 4), count = Le(sector, at + 12, 4);
        // Status must be 0 or 0x80; any other value rejects the whole sector.
        if (status != 0 && status != 0x80) return std::nullopt;
        if (type == 0) {
            // An empty slot must also have zero start and count.
            if (first || count) return std::nullopt;
            continue;
        }
        if (type == 0xEE || first == 0 || count == 0) return std::nullopt;
        // Rejects overlaps between half-open spans [first, first+count).
        for (const auto& [s, n] : spans)
            if (first < s + n && s < first + count) return std::nullopt;
        spans.emplace_back(first, count);
        // Assumes 512-byte sectors: first 2048 with count 4096 ends at 6144 × 512 = 3145728 bytes.
        end = std::max(end, static_cast<std::int64_t>(first + count) * 512);
        char hex[8];
        // Appends the type as two hex digits, space-separated after the first. Eight bytes hold a
        // space, two digits and the terminator.
        std::snprintf(hex, sizeof hex, "%s%02X", types.empty() ? "" : " ", type);
        types += hex;
        ++used;
    }
    // A table whose four slots are all empty is rejected.
    if (used == 0) return std::nullopt;
    Found found;
    SetExtent(found, probe, offset, end);
    found.confidence = 80;
    found.description = std::to_string(used) + (used == 1 ? " partition, type " : " partitions, types ") + types;
    return found;
}

std::optional<Found> UImage(const Probe& probe, std::int64_t offset) {
    std::vector<std::uint8_t> head = probe.Read(offset, 64);
    if (head.empty()) return std::nullopt;
    const std::uint64_t stored = Be(head, 4, 4);
    // The big-endian header CRC at 4 is computed over all 64 bytes with that field zeroed, so head
    // is a mutable copy.
    std::fill(head.begin() + 4, head.begin() + 8, 0);
    if (Crc32(head) != stored) return std::nullopt;
    const std::uint64_t dataSize = Be(head, 12, 4);
    Found found;
    // The extent is the 64-byte header plus the data size at 12.
    SetExtent(found, probe, offset, 64 + static_cast<std::int64_t>(dataSize));
    // Appended piece by piece: g++ 12 warns wrongly about a chain of + on a string literal.
    found.description = FieldText(head, 32, 32);
    found.description.insert(0, 1, '"');
    found.description += "\", " + SizeText(static_cast<std::int64_t>(dataSize)) + " of data";
    // The data CRC at 24 is checked only when found is not marked truncated and the data fits in
    // Probe::MaxRead. A mismatch lowers confidence to 60 instead of rejecting the hit.
    if (!found.truncated && static_cast<std::int64_t>(dataSize) <= Probe::MaxRead) {
        if (Crc32(probe.Read(offset + 64, static_cast<std::int64_t>(dataSize))) != Be(head, 24, 4)) {
            found.confidence = 60;
            found.description += ", data CRC does not match";
        }
    }
    return found;
}

std::optional<Found> DeviceTree(const Probe& probe, std::int64_t offset) {
    const std::vector<std::uint8_t> head = probe.Read(offset, 40);
    if (head.empty()) return std::nullopt;
    // Big-endian header fields: total size, offsets of the structure, strings and memory-reserve
    // blocks, version, last compatible version, and the strings and structure sizes.
    const std::uint64_t total = Be(head, 4, 4), structAt = Be(head, 8, 4), stringsAt = Be(head, 12, 4),
                        reserveAt = Be(head, 16, 4), version = Be(head, 20, 4), compatible = Be(head, 24, 4),
                        stringsSize = Be(head, 32, 4), structSize = Be(head, 36, 4);
    // Both blocks must fit in the total size. The reserve map must lie after the 40-byte header,
    // 8-byte aligned, and the structure block 4-byte aligned.
    if (version < 16 || version > 17 || compatible > 16 || total < 40 || structAt + structSize > total ||
        stringsAt + stringsSize > total || reserveAt < 40 || reserveAt >= total || structAt % 4 != 0 || reserveAt % 8 != 0)
        return std::nullopt;
    const std::vector<std::uint8_t> token = probe.Read(offset + static_cast<std::int64_t>(structAt), 4);
    // An unreadable first token is let through; only a readable one other than 1 rejects the hit.
    if (!token.empty() && Be(token, 0, 4) != 1) return std::nullopt;  // FDT_BEGIN_NODE
    Found found;
    SetExtent(found, probe, offset, static_cast<std::int64_t>(total));
    found.description = "version " + std::to_string(version) + ", " + SizeText(static_cast<std::int64_t>(total));
    return found;
}

using namespace std::string_view_literals;
// Each entry gives a name, the magic, the magic's offset from the format's start, and the parser,
// which is called with that start. FAT and MBR share 55 AA at 510, so both parsers see the same
// sector.
const SignatureFormat DiskTable[] = {
    {"squashfs", "hsqs"sv, 0, Squashfs},
    {"ext", "\x53\xEF"sv, 1024 + 56, Ext},
    {"fat", "\x55\xAA"sv, 510, Fat},
    {"mbr", "\x55\xAA"sv, 510, Mbr},
    {"gpt", "EFI PART"sv, 512, Gpt512},
    {"gpt", "EFI PART"sv, 4096, Gpt4096},
    {"uimage", "\x27\x05\x19\x56"sv, 0, UImage},
    {"fdt", "\xD0\x0D\xFE\xED"sv, 0, DeviceTree},
};

}  // namespace

// Returns a span over the namespace-scope table, whose static storage outlives the call.
std::span<const SignatureFormat> DiskFormats() { return DiskTable; }
