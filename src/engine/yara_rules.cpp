#include "engine/yara_rules.h"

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
#include <deque>
#include <map>
#include <memory>
#include <string_view>
#include <utility>

namespace {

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

// Rule files are text an analyst writes; a larger file named by mistake (a disk image) is
// refused rather than read into memory.
constexpr std::size_t MaxRuleFileBytes = std::size_t{64} << 20;

std::string TooLarge() { return "is larger than " + std::to_string(MaxRuleFileBytes >> 20) + " MiB: not a rule file"; }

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
    else if (static_cast<std::uint64_t>(info.st_size) > MaxRuleFileBytes) problem = TooLarge();
    source.clear();
    char piece[1 << 16];
    while (problem.empty()) {
        const ssize_t got = ::read(fd, piece, sizeof piece);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) problem = std::strerror(errno);
        if (got <= 0) break;
        if (source.size() + static_cast<std::size_t>(got) > MaxRuleFileBytes) {
            problem = TooLarge();  // it grew since
            break;
        }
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
