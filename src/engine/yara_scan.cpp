#include "engine/yara_scan.h"

#include "core/file_access.h"
#include "core/std_streams.h"

#include <yara.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>

namespace {

// What libyara is handed at a time: large enough that a read costs little beside the scan.
constexpr std::int64_t ChunkBytes = std::int64_t{1} << 20;
// Each chunk is handed with this much of the next, so a string across two chunks is found;
// libyara keeps one match of a string per offset, so a match in the overlap is told once.
constexpr std::int64_t OverlapBytes = std::int64_t{64} << 10;

// libyara's global tables, set up once on first use (a function-local static is made once
// even when two threads ask together) and torn down at exit.
class Library {
public:
    Library() : ready(yr_initialize() == ERROR_SUCCESS) {}
    ~Library() {
        if (ready) yr_finalize();
    }
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;
    bool ready;
};

bool LibraryReady() {
    static const Library library;
    return library.ready;
}

std::string Located(const char* file, int line, const char* message) {
    std::string text = QuotedName(file ? file : "");
    if (line > 0) text.append(":").append(std::to_string(line));
    return text.append(": ").append(message);
}

struct CompileMessages {
    std::vector<std::string>* errors;
    std::vector<std::string>* warnings;
};

void OnCompilerMessage(int level, const char* file, int line, const YR_RULE*, const char* message, void* user) {
    auto* const messages = static_cast<CompileMessages*>(user);
    (level == YARA_ERROR_LEVEL_WARNING ? messages->warnings : messages->errors)->push_back(Located(file, line, message));
}

struct CompilerDeleter {
    void operator()(YR_COMPILER* compiler) const { yr_compiler_destroy(compiler); }
};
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
        block.base = static_cast<std::uint64_t>(nextStart);
        block.size = static_cast<std::size_t>(std::min(ChunkBytes + OverlapBytes, within.end - nextStart));
        block.context = this;
        block.fetch_data = Fetch;
        nextStart += ChunkBytes;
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
    std::vector<SignatureHit> hits;
};

std::string RuleTags(const YR_RULE* rule) {
    std::string tags;
    const char* tag = nullptr;
    yr_rule_tags_foreach(rule, tag) {
        tags += tags.empty() ? "tags " : ", ";
        tags += tag;
    }
    return tags;
}

int OnScanMessage(YR_SCAN_CONTEXT* context, int message, void* data, void* user) {
    auto* const sink = static_cast<MatchSink*>(user);
    if (sink->control->cancel.load(std::memory_order_relaxed)) return CALLBACK_ABORT;
    if (message != CALLBACK_MSG_RULE_MATCHING) return CALLBACK_CONTINUE;
    const auto* const rule = static_cast<const YR_RULE*>(data);
    const std::string type = std::string("yara:") + rule->identifier;
    const std::string tags = RuleTags(rule);
    const std::size_t before = sink->hits.size();
    const YR_STRING* string = nullptr;
    yr_rule_strings_foreach(rule, string) {
        // libyara keeps its matches in a notebook that does not align them, so
        // each one is copied out before a field is read.
        for (const YR_MATCH* at = context->matches[string->idx].head; at != nullptr;) {
            YR_MATCH match;
            std::memcpy(&match, at, sizeof match);
            at = match.next;
            if (match.is_private) continue;
            SignatureHit hit;
            hit.offset = match.base + match.offset;
            hit.type = type;
            hit.size = match.match_length;
            hit.confidence = 100;
            hit.description = (tags.empty() ? std::string() : tags + "; ") + "string " + string->identifier;
            sink->hits.push_back(std::move(hit));
        }
    }
    if (sink->hits.size() == before) {
        SignatureHit hit;
        hit.offset = sink->within.start;
        hit.type = type;
        hit.size = sink->within.Length();
        hit.confidence = 100;
        hit.description = (tags.empty() ? std::string() : tags + "; ") + "by its condition alone";
        sink->hits.push_back(std::move(hit));
    }
    return CALLBACK_CONTINUE;
}

}  // namespace

YaraRules::YaraRules(YaraRules&& other) noexcept
    : rules(std::exchange(other.rules, nullptr)), errors(std::move(other.errors)), warnings(std::move(other.warnings)) {}

YaraRules& YaraRules::operator=(YaraRules&& other) noexcept {
    if (this != &other) {
        if (rules) yr_rules_destroy(rules);
        rules = std::exchange(other.rules, nullptr);
        errors = std::move(other.errors);
        warnings = std::move(other.warnings);
    }
    return *this;
}

YaraRules::~YaraRules() {
    if (rules) yr_rules_destroy(rules);
}

bool YaraRules::Compile(const std::vector<std::string>& paths) {
    if (rules) yr_rules_destroy(rules);
    rules = nullptr;
    errors.clear();
    warnings.clear();
    if (!LibraryReady()) {
        errors.emplace_back("the YARA library could not be set up");
        return false;
    }
    YR_COMPILER* made = nullptr;
    if (yr_compiler_create(&made) != ERROR_SUCCESS) {
        errors.emplace_back("the YARA compiler could not be set up: out of memory");
        return false;
    }
    const std::unique_ptr<YR_COMPILER, CompilerDeleter> compiler(made);
    CompileMessages messages{&errors, &warnings};
    yr_compiler_set_callback(compiler.get(), OnCompilerMessage, &messages);
    for (const std::string& path : paths) {
        // Only regular files: a FIFO named by mistake must not block the compile.
        if (const std::string problem = InputProblem(path); !problem.empty()) {
            errors.push_back(QuotedName(path) + ": " + problem);
            return false;
        }
        FILE* const file = std::fopen(path.c_str(), "rb");
        if (!file) {
            errors.push_back(QuotedName(path) + ": " + std::strerror(errno));
            return false;
        }
        const int failures = yr_compiler_add_file(compiler.get(), file, nullptr, path.c_str());
        std::fclose(file);
        if (failures > 0) {
            if (errors.empty()) errors.push_back(QuotedName(path) + ": does not compile");
            return false;
        }
    }
    if (yr_compiler_get_rules(compiler.get(), &rules) != ERROR_SUCCESS) {
        rules = nullptr;
        errors.emplace_back("the compiled YARA rules could not be had: out of memory");
        return false;
    }
    return true;
}

YaraScanResult ScanWithYara(const std::string& path, const YaraRules& rules, ByteRange range, int timeoutSeconds,
                            const std::function<void(const SignatureHit&)>& onHit, SearchControl& control) {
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
    MatchSink sink{within, &control, {}};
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
    if (outcome != ERROR_SUCCESS && outcome != ERROR_TOO_MANY_MATCHES) {
        result.note = "the YARA scan stopped early (libyara error " + std::to_string(outcome) + ")";
    }
    std::stable_sort(sink.hits.begin(), sink.hits.end(), [](const SignatureHit& a, const SignatureHit& b) {
        if (a.offset != b.offset) return a.offset < b.offset;
        return a.size.value_or(-1) > b.size.value_or(-1);
    });
    for (const SignatureHit& hit : sink.hits)
        if (onHit) onHit(hit);
    result.hits = static_cast<std::int64_t>(sink.hits.size());
    return result;
}
