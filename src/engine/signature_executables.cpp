// Executables: ELF, PE, Mach-O. Their size is where their last table or section ends.

#include "engine/signature_format.h"

#include <algorithm>
#include <cstring>

namespace {

// Chooses byte order per call, so one parser serves both endiannesses of a format.
std::uint64_t Field(std::span<const std::uint8_t> bytes, std::size_t at, int width, bool big) {
    return big ? Be(bytes, at, width) : Le(bytes, at, width);
}

// Maps the ELF machine number to a name. Unknown numbers are still described by value rather than
// rejected.
std::string ElfMachine(std::uint64_t machine) {
    switch (machine) {
    case 2: return "SPARC";
    case 3: return "x86";
    case 8: return "MIPS";
    case 20: return "PowerPC";
    case 21: return "PowerPC64";
    case 22: return "S/390";
    case 40: return "ARM";
    case 42: return "SuperH";
    case 50: return "IA-64";
    case 62: return "x86-64";
    case 183: return "AArch64";
    case 243: return "RISC-V";
    case 258: return "LoongArch";
    default: return "machine " + std::to_string(machine);
    }
}

std::optional<Found> Elf(const Probe& probe, std::int64_t offset) {
    const std::vector<std::uint8_t> head = probe.Read(offset, 64);
    // All 64 bytes must be readable, whichever class the header turns out to be.
    if (head.size() < 64) return std::nullopt;
    const int elfClass = head[4], data = head[5];
    // Class 1 or 2 is 32- or 64-bit, data 1 or 2 is little- or big-endian, and the identification
    // version must be 1.
    if ((elfClass != 1 && elfClass != 2) || (data != 1 && data != 2) || head[6] != 1) return std::nullopt;
    const bool big = data == 2, wide = elfClass == 2;
    const std::uint64_t type = Field(head, 16, 2, big), machine = Field(head, 18, 2, big);
    // Type 1..4 keeps types[type] below in range.
    if (type < 1 || type > 4 || machine == 0 || Field(head, 20, 4, big) != 1) return std::nullopt;
    const std::uint64_t phoff = Field(head, wide ? 32 : 28, wide ? 8 : 4, big);
    const std::uint64_t shoff = Field(head, wide ? 40 : 32, wide ? 8 : 4, big);
    // The size fields start at 52 in a 64-bit header and 40 in a 32-bit one, each 2 bytes wide.
    const std::size_t sizes = wide ? 52 : 40;
    const std::uint64_t ehsize = Field(head, sizes, 2, big), phentsize = Field(head, sizes + 2, 2, big),
                        phnum = Field(head, sizes + 4, 2, big), shentsize = Field(head, sizes + 6, 2, big),
                        shnum = Field(head, sizes + 8, 2, big);
    // Entry sizes must match the class. Table offsets stay under 2^40, so the sums below cannot
    // wrap.
    if (ehsize != (wide ? 64u : 52u) || (phnum && phentsize != (wide ? 56u : 32u)) ||
        (shnum && shentsize != (wide ? 64u : 40u)) || phoff >= (std::uint64_t{1} << 40) || shoff >= (std::uint64_t{1} << 40))
        return std::nullopt;
    std::int64_t end = static_cast<std::int64_t>(ehsize);
    // The extent is the furthest of header, tables, segments and sections. For example, section
    // headers at 0x3000 with 30 entries of 64 bytes push it to at least 14208.
    end = std::max(end, static_cast<std::int64_t>(phoff + phnum * phentsize));
    end = std::max(end, static_cast<std::int64_t>(shoff + shnum * shentsize));
    const std::vector<std::uint8_t> programs = probe.Read(offset + static_cast<std::int64_t>(phoff), static_cast<std::int64_t>(phnum * phentsize));
    // Segments count only if their table was read. Their file offset and size sit at 4 and 16 for
    // 32-bit, 8 and 32 for 64-bit.
    for (std::uint64_t i = 0; i < phnum && !programs.empty(); ++i) {
        const std::size_t at = static_cast<std::size_t>(i * phentsize);
        const std::uint64_t fileOffset = Field(programs, at + (wide ? 8 : 4), wide ? 8 : 4, big);
        const std::uint64_t fileSize = Field(programs, at + (wide ? 32 : 16), wide ? 8 : 4, big);
        if (fileOffset < (std::uint64_t{1} << 40) && fileSize < (std::uint64_t{1} << 40))
            end = std::max(end, static_cast<std::int64_t>(fileOffset + fileSize));
    }
    const std::vector<std::uint8_t> sections = probe.Read(offset + static_cast<std::int64_t>(shoff), static_cast<std::int64_t>(shnum * shentsize));
    for (std::uint64_t i = 0; i < shnum && !sections.empty(); ++i) {
        const std::size_t at = static_cast<std::size_t>(i * shentsize);
        if (Field(sections, at + 4, 4, big) == 8) continue;  // SHT_NOBITS takes no room in the file
        // Section offset and size sit at 16 and 20 for 32-bit, 24 and 32 for 64-bit.
        const std::uint64_t fileOffset = Field(sections, at + (wide ? 24 : 16), wide ? 8 : 4, big);
        const std::uint64_t fileSize = Field(sections, at + (wide ? 32 : 20), wide ? 8 : 4, big);
        if (fileOffset < (std::uint64_t{1} << 40) && fileSize < (std::uint64_t{1} << 40))
            end = std::max(end, static_cast<std::int64_t>(fileOffset + fileSize));
    }
    Found found;
    SetExtent(found, probe, offset, end);
    const char* const types[] = {"", "relocatable", "executable", "shared object", "core"};
    found.description = std::string(wide ? "64-bit " : "32-bit ") + (big ? "big-endian " : "little-endian ") +
                        types[type] + ", " + ElfMachine(machine);
    return found;
}

// Unknown machines map to an empty name, which makes Pe reject the hit.
std::string PeMachine(std::uint64_t machine) {
    switch (machine) {
    case 0x014C: return "x86";
    case 0x8664: return "x86-64";
    case 0x01C0: return "ARM";
    case 0x01C4: return "ARM Thumb-2";
    case 0xAA64: return "ARM64";
    case 0x0200: return "IA-64";
    case 0x5064: return "RISC-V 64";
    case 0x0EBC: return "EFI byte code";
    default: return {};
    }
}

std::optional<Found> Pe(const Probe& probe, std::int64_t offset) {
    const std::vector<std::uint8_t> dos = probe.Read(offset, 64);
    if (dos.empty()) return std::nullopt;
    const std::uint64_t lfanew = Le(dos, 60, 4);
    // The NT header offset at 60 must fall after the 64-byte DOS header and within 1 MiB.
    if (lfanew < 64 || lfanew > (1 << 20)) return std::nullopt;
    const std::vector<std::uint8_t> nt = probe.Read(offset + static_cast<std::int64_t>(lfanew), 24);
    // 24 bytes hold the PE\0\0 signature plus the 20-byte COFF header: machine at 4, section count
    // at 6, optional header size at 20.
    if (nt.empty() || std::memcmp(nt.data(), "PE\0\0", 4) != 0) return std::nullopt;
    const std::string machine = PeMachine(Le(nt, 4, 2));
    const std::uint64_t sectionCount = Le(nt, 6, 2), optionalSize = Le(nt, 20, 2);
    if (machine.empty() || sectionCount == 0 || sectionCount > 96) return std::nullopt;
    const std::int64_t optionalAt = offset + static_cast<std::int64_t>(lfanew) + 24;
    const std::vector<std::uint8_t> optional = probe.Read(optionalAt, static_cast<std::int64_t>(optionalSize));
    if (optional.size() < 2) return std::nullopt;
    const std::uint64_t magic = Le(optional, 0, 2);
    // PE32 (0x10B) needs 96 bytes before its data directories, PE32+ (0x20B) 112.
    if ((magic != 0x10B || optionalSize < 96) && (magic != 0x20B || optionalSize < 112)) return std::nullopt;
    const std::vector<std::uint8_t> table = probe.Read(optionalAt + static_cast<std::int64_t>(optionalSize), static_cast<std::int64_t>(sectionCount) * 40);
    if (table.empty()) return std::nullopt;
    // SizeOfHeaders seeds the extent, and each section with raw data can push it out.
    std::int64_t end = static_cast<std::int64_t>(Le(optional, 60, 4));  // SizeOfHeaders
    for (std::uint64_t i = 0; i < sectionCount; ++i) {
        const std::size_t at = static_cast<std::size_t>(i) * 40;
        // Each 40-byte section header gives its raw size at 16 and file offset at 20.
        const std::uint64_t rawSize = Le(table, at + 16, 4), rawAt = Le(table, at + 20, 4);
        if (rawSize) end = std::max(end, static_cast<std::int64_t>(rawAt + rawSize));
    }
    // The certificate table lies after the sections, addressed by file offset.
    const std::size_t directories = magic == 0x20B ? 112 : 96;
    // The certificate table is the fifth directory. For PE32+ it is read at 144..151, so the
    // optional header must hold 152 bytes.
    if (optional.size() >= directories + 5 * 8) {
        const std::uint64_t certAt = Le(optional, directories + 4 * 8, 4), certSize = Le(optional, directories + 4 * 8 + 4, 4);
        if (certAt && certSize) end = std::max(end, static_cast<std::int64_t>(certAt + certSize));
    }
    Found found;
    SetExtent(found, probe, offset, end);
    found.description = (magic == 0x20B ? "PE32+ " : "PE32 ") + machine + ", " + std::to_string(sectionCount) +
                        (sectionCount == 1 ? " section" : " sections");
    return found;
}

// The 0x01000000 bit marks the 64-bit variant of a CPU type: 7 is x86, 0x01000007 is x86-64.
std::string MachCpu(std::uint64_t cpu) {
    switch (cpu) {
    case 7: return "x86";
    case 0x01000007: return "x86-64";
    case 12: return "ARM";
    case 0x0100000C: return "ARM64";
    case 18: return "PowerPC";
    case 0x01000012: return "PowerPC64";
    default: return {};
    }
}

// The size is where the last segment's file bytes end (__LINKEDIT comes last and holds the
// symbol and signature data).
std::optional<Found> MachO(const Probe& probe, std::int64_t offset, bool big, bool wide) {
    const std::vector<std::uint8_t> head = probe.Read(offset, 32);
    if (head.empty()) return std::nullopt;
    const std::string cpu = MachCpu(Field(head, 4, 4, big));
    const std::uint64_t fileType = Field(head, 12, 4, big), commands = Field(head, 16, 4, big),
                        commandBytes = Field(head, 20, 4, big);
    // File type 1..12 keeps types[fileType] in range. The load commands are capped at
    // ProofReadBytes before they are read.
    if (cpu.empty() || fileType < 1 || fileType > 12 || commands == 0 || commands > 4096 || commandBytes > ProofReadBytes)
        return std::nullopt;
    // The 64-bit header adds 4 reserved bytes to the 28-byte 32-bit one.
    const std::int64_t headerSize = wide ? 32 : 28;
    const std::vector<std::uint8_t> table = probe.Read(offset + headerSize, static_cast<std::int64_t>(commandBytes));
    if (table.empty()) return std::nullopt;
    // The extent is at least the end of the load commands.
    std::int64_t end = headerSize + static_cast<std::int64_t>(commandBytes);
    std::size_t at = 0;
    for (std::uint64_t i = 0; i < commands; ++i) {
        if (at + 8 > table.size()) return std::nullopt;
        const std::uint64_t command = Field(table, at, 4, big), size = Field(table, at + 4, 4, big);
        // A command must be at least 8 bytes, 4-aligned and inside the table; otherwise the walk
        // could stall or overrun, and the hit is rejected.
        if (size < 8 || size % 4 != 0 || at + size > table.size()) return std::nullopt;
        // LC_SEGMENT_64 (0x19) gives its file offset at 40 and size at 48, each capped at 2^40.
        // LC_SEGMENT (0x1) gives 4-byte fields at 32 and 36, so their sum stays below 2^33.
        if (command == 0x19 && size >= 72)
            end = std::max(end, static_cast<std::int64_t>(std::min(Field(table, at + 40, 8, big), std::uint64_t{1} << 40) + std::min(Field(table, at + 48, 8, big), std::uint64_t{1} << 40)));
        else if (command == 0x1 && size >= 56)
            end = std::max(end, static_cast<std::int64_t>(Field(table, at + 32, 4, big) + Field(table, at + 36, 4, big)));
        at += static_cast<std::size_t>(size);
    }
    Found found;
    SetExtent(found, probe, offset, end);
    const char* const types[] = {"", "object", "executable", "fixed VM library", "core", "preloaded", "dynamic library",
                                 "dynamic linker", "bundle", "library stub", "debug symbols", "kext", "fileset"};
    found.description = std::string(wide ? "64-bit " : "32-bit ") + types[fileType] + ", " + cpu + ", " +
                        std::to_string(commands) + " load commands";
    return found;
}

// One entry point per magic, fixing byte order and word size.
std::optional<Found> MachO32Le(const Probe& p, std::int64_t o) { return MachO(p, o, false, false); }
std::optional<Found> MachO64Le(const Probe& p, std::int64_t o) { return MachO(p, o, false, true); }
std::optional<Found> MachO32Be(const Probe& p, std::int64_t o) { return MachO(p, o, true, false); }
std::optional<Found> MachO64Be(const Probe& p, std::int64_t o) { return MachO(p, o, true, true); }

using namespace std::string_view_literals;
// The ELF magic is split into two literals so that \x7F ends there instead of also taking E and F
// as hex digits.
const SignatureFormat ExecutableTable[] = {
    {"elf", "\x7F" "ELF"sv, 0, Elf},
    {"pe", "MZ"sv, 0, Pe},
    {"macho", "\xCE\xFA\xED\xFE"sv, 0, MachO32Le},
    {"macho", "\xCF\xFA\xED\xFE"sv, 0, MachO64Le},
    {"macho", "\xFE\xED\xFA\xCE"sv, 0, MachO32Be},
    {"macho", "\xFE\xED\xFA\xCF"sv, 0, MachO64Be},
};

}  // namespace

// Returns a span over the namespace-scope table, whose static storage outlives the call.
std::span<const SignatureFormat> ExecutableFormats() { return ExecutableTable; }
