#include "engine/yara_scan.h"

#include "core/file_access.h"
#include "core/std_streams.h"

#include <yara.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string_view>
#include <deque>
#include <map>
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

// libyara's messages may quote a text of the rules (a literal, a file name) whole; one of
// kilobytes would fill the terminal, so it is cut to its start.
constexpr std::size_t MaxMessageBytes = 200;
constexpr std::size_t MessageStartBytes = 120;

std::string Shortened(std::string text) {
    if (text.size() <= MaxMessageBytes) return text;
    std::size_t cut = MessageStartBytes;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;  // not inside a character
    text.resize(cut);
    return text + "...";
}

std::string Located(const char* file, int line, const std::string& message) {
    std::string text = QuotedName(file ? file : "");
    if (line > 0) text.append(":").append(std::to_string(line));
    return text.append(": ").append(message);
}

// The number of the last line of `text`, counted as a text editor counts them.
int LastLine(std::string_view text) {
    const auto breaks = std::count(text.begin(), text.end(), '\n');
    const bool openLine = !text.empty() && text.back() != '\n';
    return static_cast<int>(std::max<std::ptrdiff_t>(1, breaks + (openLine ? 1 : 0)));
}

// Why `path` is not taken as a rule file (a file it includes as well), or empty; `source`
// then holds its text. Opened without waiting, so a FIFO put in its place after a check
// cannot block the compile.
std::string ReadRuleFile(const std::string& path, std::string& source) {
    if (std::string problem = InputProblem(path); !problem.empty()) return problem;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::strerror(errno);
    struct stat info {};
    std::string problem;
    if (::fstat(fd, &info) != 0) problem = std::strerror(errno);
    else if (!S_ISREG(info.st_mode)) problem = "is not a regular file";
    source.clear();
    char piece[1 << 16];
    while (problem.empty()) {
        const ssize_t got = ::read(fd, piece, sizeof piece);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) problem = std::strerror(errno);
        if (got <= 0) break;
        source.append(piece, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return problem;
}

struct CompileContext {
    std::vector<std::string>* errors;
    std::vector<std::string>* warnings;
    std::map<std::string, int> lastLines;        // by the name libyara gives in its messages
    std::map<std::string, std::string> includes;  // an include's name as written -> its path
    std::deque<std::string> sources;              // of the files included, held till the compile ends
    std::string includeProblem;                   // why the include just asked for was refused
};

void OnCompilerMessage(int level, const char* file, int line, const YR_RULE*, const char* message, void* user) {
    auto* const context = static_cast<CompileContext*>(user);
    std::string text = message ? message : "";
    // libyara says only that the include was not had; the reason was kept when it was refused.
    if (!context->includeProblem.empty() && text.rfind("callback failed to provide include resource", 0) == 0)
        text = "include " + std::exchange(context->includeProblem, {});
    // A syntax error at the end of a file comes without a line: it is the file's last.
    if (line <= 0 && file)
        if (const auto known = context->lastLines.find(file); known != context->lastLines.end()) line = known->second;
    (level == YARA_ERROR_LEVEL_WARNING ? context->warnings : context->errors)->push_back(Located(file, line, Shortened(text)));
}

// An include goes through the same checks as a rule file named on the command line; a
// relative name is found beside the file that includes it.
const char* IncludeSource(const char* name, const char* caller, const char*, void* user) {
    auto* const context = static_cast<CompileContext*>(user);
    const std::string written = name ? name : "";
    std::string path = written;
    if (path.empty() || path.front() != '/') {
        std::string from = caller ? caller : "";
        if (const auto known = context->includes.find(from); known != context->includes.end()) from = known->second;
        const auto slash = from.rfind('/');
        if (slash != std::string::npos) path = from.substr(0, slash + 1) + written;
    }
    std::string source;
    if (std::string problem = ReadRuleFile(path, source); !problem.empty()) {
        context->includeProblem = QuotedName(path) + ": " + problem;
        return nullptr;
    }
    context->includes[written] = path;
    context->lastLines[written] = LastLine(source);
    context->sources.push_back(std::move(source));
    return context->sources.back().c_str();
}

// The sources are the context's, freed with it.
void KeepIncludeSource(const char*, void*) {}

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
    CompileContext context{&errors, &warnings, {}, {}, {}, {}};
    yr_compiler_set_callback(compiler.get(), OnCompilerMessage, &context);
    yr_compiler_set_include_callback(compiler.get(), IncludeSource, KeepIncludeSource, &context);
    for (const std::string& path : paths) {
        // Only regular files: a FIFO named by mistake must not block the compile.
        std::string source;
        if (const std::string problem = ReadRuleFile(path, source); !problem.empty()) {
            errors.push_back(QuotedName(path) + ": " + problem);
            return false;
        }
        if (source.empty()) continue;  // no rules; and a stream over no bytes cannot be made
        context.lastLines[path] = LastLine(source);
        // libyara names the file in its messages only when it reads a stream.
        FILE* const file = ::fmemopen(source.data(), source.size(), "r");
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
