#include "engine/yara_scan.h"

#include "core/file_access.h"

#include <yara.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>

namespace {

// What libyara is handed at a time: large enough that a read costs little beside the scan.
constexpr std::int64_t ChunkBytes = std::int64_t{1} << 20;
// Each chunk is handed with this much of the next, so a string across two chunks is found;
// libyara keeps one match of a string per offset, so a match in the overlap is told once.
constexpr std::int64_t OverlapBytes = std::int64_t{64} << 10;

struct ScannerDeleter {
    void operator()(YR_SCANNER* scanner) const { yr_scanner_destroy(scanner); }
};


// The chunks of the range, each read from the file only when libyara asks for its bytes
// (while scanning, and again when a condition reads a value at an offset).
struct ChunkReader {
    const ReadOnlyFile* file;
    ByteRange within;
    std::int64_t fileSize;
    SearchControl* control;
    std::unique_ptr<std::uint8_t[]> buffer;
    std::int64_t held = -1;  // the start of the chunk in the buffer
    std::int64_t nextStart = 0;
    YR_MEMORY_BLOCK block{};
    bool cancelled = false;
    bool readFailed = false;

    YR_MEMORY_BLOCK* Next(YR_MEMORY_BLOCK_ITERATOR* iterator) {
        iterator->last_error = ERROR_SUCCESS;
        if (control->cancel.load(std::memory_order_relaxed)) {
            cancelled = true;
            iterator->last_error = ERROR_CALLBACK_ERROR;
            return nullptr;
        }
        if (readFailed) {
            iterator->last_error = ERROR_COULD_NOT_READ_FILE;
            return nullptr;
        }
        if (nextStart >= within.end) return nullptr;
        const std::int64_t size = std::min(ChunkBytes + OverlapBytes, within.end - nextStart);
        block.base = static_cast<std::uint64_t>(nextStart);
        block.size = static_cast<std::size_t>(size);
        block.context = this;
        block.fetch_data = Fetch;
        // The block that reaches the end is the last: another would lie inside it, and the
        // modules that read a run of bytes over the blocks (hash, math) take a block that does
        // not go past the bytes they had as a gap and give up.
        nextStart = nextStart + size >= within.end ? within.end : nextStart + ChunkBytes;
        control->bytesDone.store(std::min(nextStart, within.end) - within.start, std::memory_order_relaxed);
        return &block;
    }

    static const std::uint8_t* Fetch(YR_MEMORY_BLOCK* block) {
        auto* const reader = static_cast<ChunkReader*>(block->context);
        const auto start = static_cast<std::int64_t>(block->base);
        const auto length = static_cast<std::int64_t>(block->size);
        if (reader->held == start) return reader->buffer.get();
        reader->held = -1;
        const std::int64_t got = reader->file->ReadAt(start, reader->buffer.get(), length);
        // A file that shrank under us ends short, and so does a failed read; neither is the file.
        if (got != length || reader->file->ReadFailed()) {
            reader->readFailed = true;
            return nullptr;
        }
        reader->held = start;
        return reader->buffer.get();
    }

    static YR_MEMORY_BLOCK* First(YR_MEMORY_BLOCK_ITERATOR* iterator) {
        auto* const reader = static_cast<ChunkReader*>(iterator->context);
        reader->nextStart = reader->within.start;
        return reader->Next(iterator);
    }
    static YR_MEMORY_BLOCK* NextOf(YR_MEMORY_BLOCK_ITERATOR* iterator) {
        return static_cast<ChunkReader*>(iterator->context)->Next(iterator);
    }
    static std::uint64_t Size(YR_MEMORY_BLOCK_ITERATOR* iterator) {
        return static_cast<std::uint64_t>(static_cast<ChunkReader*>(iterator->context)->fileSize);
    }
};

struct MatchSink {
    ByteRange within;
    SearchControl* control;
    YaraMatches* matches;
    std::vector<std::string> tooMany;  // the first few strings libyara stopped keeping matches of
    std::int64_t tooManyCount = 0;
};

constexpr std::size_t TooManyNamed = 3;

std::string RuleTags(const YR_RULE* rule) {
    std::string tags;
    const char* tag = nullptr;
    yr_rule_tags_foreach(rule, tag) {
        tags += tags.empty() ? "tags " : ", ";
        tags += tag;
    }
    return tags;
}

void KeepRuleMatches(YR_SCAN_CONTEXT* context, const YR_RULE* rule, MatchSink& sink) {
    const std::string type = std::string("yara:") + rule->identifier;
    const std::string tags = RuleTags(rule);
    const std::string lead = tags.empty() ? std::string() : tags + "; ";
    bool any = false;
    const YR_STRING* string = nullptr;
    yr_rule_strings_foreach(rule, string) {
        std::optional<std::uint32_t> label;  // made at the string's first public match
        // libyara keeps its matches in a notebook that does not align them, so
        // each one is copied out before a field is read.
        for (const YR_MATCH* at = context->matches[string->idx].head; at != nullptr;) {
            YR_MATCH match;
            std::memcpy(&match, at, sizeof match);
            at = match.next;
            if (match.is_private) continue;
            if (!label) label = sink.matches->Label(type, lead + "string " + string->identifier);
            sink.matches->Add(match.base + match.offset, match.match_length, *label);
            any = true;
        }
    }
    if (!any)
        sink.matches->Add(sink.within.start, sink.within.Length(), sink.matches->Label(type, lead + "by its condition alone"));
}

void NoteTooManyMatches(YR_SCAN_CONTEXT* context, const YR_STRING* string, MatchSink& sink) {
    if (sink.tooManyCount++ >= static_cast<std::int64_t>(TooManyNamed)) return;
    const YR_RULE* const rule = &context->rules->rules_table[string->rule_idx];
    sink.tooMany.push_back(std::string(string->identifier) + " of rule " + rule->identifier);
}

int OnScanMessage(YR_SCAN_CONTEXT* context, int message, void* data, void* user) {
    auto* const sink = static_cast<MatchSink*>(user);
    if (sink->control->cancel.load(std::memory_order_relaxed)) return CALLBACK_ABORT;
    if (message == CALLBACK_MSG_RULE_MATCHING) KeepRuleMatches(context, static_cast<const YR_RULE*>(data), *sink);
    // libyara keeps no more matches of the string, and scans on.
    if (message == CALLBACK_MSG_TOO_MANY_MATCHES) NoteTooManyMatches(context, static_cast<const YR_STRING*>(data), *sink);
    return CALLBACK_CONTINUE;
}

// Counts are never negative here.
std::string Grouped(std::int64_t value) {
    const std::string digits = std::to_string(value);
    std::string grouped;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
        grouped += digits[i];
    }
    return grouped;
}

std::string TooManyNote(const MatchSink& sink) {
    std::string strings;
    for (std::size_t i = 0; i < sink.tooMany.size(); ++i)
        strings += (i == 0 ? "" : i + 1 == sink.tooMany.size() && sink.tooManyCount <= std::int64_t{TooManyNamed} ? " and " : ", ") +
                   sink.tooMany[i];
    const std::int64_t unnamed = sink.tooManyCount - static_cast<std::int64_t>(sink.tooMany.size());
    if (unnamed > 0) strings += " and " + Grouped(unnamed) + (unnamed == 1 ? " more" : " more strings");
    return std::string(sink.tooManyCount == 1 ? "string " : "strings ") + strings + " matched more than " +
           Grouped(YR_MAX_STRING_MATCHES) + " times, all libyara keeps of a string; later matches are not known";
}

void AddNote(std::string& notes, const std::string& note) {
    notes += (notes.empty() ? "" : "; ") + note;
}

}  // namespace

YaraScanResult ScanWithYara(const std::string& path, const YaraRules& rules, ByteRange range, int timeoutSeconds,
                            YaraMatches& matches, SearchControl& control) {
    YaraScanResult result;
    ReadOnlyFile file;
    if (!file.Open(path)) {
        result.status = SearchStatus::CantOpen;
        return result;
    }
    const std::int64_t size = file.Size();
    const ByteRange within = range.WithinFile(size);
    control.size.store(within.Length());
    if (rules.Empty() || within.Empty()) return result;

    ChunkReader reader{&file, within, size, &control, TryAllocate(ChunkBytes + OverlapBytes)};
    YR_SCANNER* made = nullptr;
    if (!reader.buffer || yr_scanner_create(rules.Compiled(), &made) != ERROR_SUCCESS) {
        result.status = SearchStatus::NoMemory;
        return result;
    }
    const std::unique_ptr<YR_SCANNER, ScannerDeleter> scanner(made);
    MatchSink sink{within, &control, &matches, {}};
    yr_scanner_set_callback(scanner.get(), OnScanMessage, &sink);
    yr_scanner_set_timeout(scanner.get(), std::max(timeoutSeconds, 0));
    YR_MEMORY_BLOCK_ITERATOR iterator{};
    iterator.context = &reader;
    iterator.first = ChunkReader::First;
    iterator.next = ChunkReader::NextOf;
    iterator.file_size = ChunkReader::Size;
    iterator.last_error = ERROR_SUCCESS;

    const int outcome = yr_scanner_scan_mem_blocks(scanner.get(), &iterator);
    if (control.cancel.load() || reader.cancelled) {
        result.status = SearchStatus::Cancelled;
        return result;
    }
    if (reader.readFailed || file.ReadFailed()) {
        result.status = SearchStatus::ReadFailed;
        return result;
    }
    if (outcome == ERROR_SCAN_TIMEOUT) {
        result.note = "the YARA rules ran longer than " + std::to_string(timeoutSeconds) +
                      " s on this file and were stopped; their matches here are not known";
        return result;
    }
    if (outcome == ERROR_INSUFFICIENT_MEMORY) {
        result.status = SearchStatus::NoMemory;
        return result;
    }
    if (sink.tooManyCount > 0) AddNote(result.note, TooManyNote(sink));
    else if (outcome == ERROR_TOO_MANY_MATCHES)
        AddNote(result.note, "a string matched more than " + Grouped(YR_MAX_STRING_MATCHES) +
                                 " times, all libyara keeps of a string; later matches are not known");
    if (outcome != ERROR_SUCCESS && outcome != ERROR_TOO_MANY_MATCHES)
        AddNote(result.note, "the YARA scan stopped early (libyara error " + std::to_string(outcome) + ")");
    matches.Finish();
    result.hits = matches.Count();
    result.notKept = matches.NotKept();
    return result;
}

std::string NotKeptNote(const YaraScanResult& result) {
    if (result.notKept <= 0) return {};
    return "the YARA rules matched " + Grouped(result.hits + result.notKept) + " times; the first " + Grouped(result.hits) +
           " are listed, " + Grouped(result.notKept) + " more are not";
}

YaraScanResult ScanWithYara(const std::string& path, const YaraRules& rules, ByteRange range, int timeoutSeconds,
                            const std::function<void(const SignatureHit&)>& onHit, SearchControl& control) {
    YaraMatches matches(MaxYaraMatches);
    const YaraScanResult result = ScanWithYara(path, rules, range, timeoutSeconds, matches, control);
    if (onHit)
        for (std::int64_t i = 0; i < matches.Count(); ++i) onHit(matches.Hit(i));
    return result;
}
