#include "cli/cli_batch.h"

#include "cli/cli_name_list.h"
#include "core/file_tree.h"
#include "core/path_at.h"
#include "core/std_streams.h"
#include "engine/byte_count.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Files found but not yet taken: enough for the progress line to know the total of most
// runs early, few enough that a tree of millions of files still fits in a little memory.
constexpr std::size_t LookaheadItems = 1 << 16;
// Bytes a job may keep while earlier files are still running, before it waits its turn.
constexpr std::size_t KeepLimit = std::size_t{4} << 20;
constexpr auto ProgressTick = std::chrono::milliseconds(200);
constexpr auto ProgressDelay = std::chrono::seconds(1);

// The open folder of files found deeper than the path limit, shared by those of them still
// waiting or running: each is opened by its name there, not by walking its path again.
struct DeepFolder {
    DeepFolder(int fd, std::string path) : fd(fd), path(std::move(path)) {}
    DeepFolder(const DeepFolder&) = delete;
    DeepFolder& operator=(const DeepFolder&) = delete;
    ~DeepFolder() { ::close(fd); }
    const int fd;
    const std::string path;  // up to and with the last '/' of its files' paths
};

struct Item {
    std::int64_t index = 0;
    std::string path;
    TreeEntry::Kind kind = TreeEntry::Kind::File;
    std::string reason;
    std::string label;           // names a problem that is no file's (the list's); else the path
    bool standardInput = false;  // "-" among the FILEs
    std::shared_ptr<const DeepFolder> folder;  // a file past the path limit: its folder, open
};

// Folders kept open at once for the deep files waiting or running: a small part of the
// descriptors the process may have, however deep the tree and however many jobs.
int DeepFolderBudget() {
    rlimit limit{};
    const rlim_t soft = ::getrlimit(RLIMIT_NOFILE, &limit) == 0 ? limit.rlim_cur : 1024;
    if (soft == RLIM_INFINITY) return 1024;
    return static_cast<int>(std::clamp<rlim_t>(soft / 4, 4, 1024));
}

struct Piece {
    enum class Kind { Out, Held, Separator, Err };
    Kind kind;
    std::string text;
    std::string other;  // Separator: the text after the first
};

struct Slot {
    std::vector<Piece> pieces;
    std::size_t bytes = 0;
    bool done = false;
};

// stat() through the path's folders, so that names past PATH_MAX (from a list, or found
// deep in a tree) are measured too.
bool StatOf(const std::string& path, struct stat& entry) {
    const PathAt at(path);
    return at.Ok() && ::fstatat(at.Folder(), at.Name(), &entry, 0) == 0;
}

bool IsFolder(const std::string& path) {
    struct stat entry {};
    return StatOf(path, entry) && S_ISDIR(entry.st_mode);
}

std::int64_t RegularSize(const std::string& path) {
    struct stat entry {};
    return StatOf(path, entry) && S_ISREG(entry.st_mode) ? entry.st_size : 0;
}

// A list's descriptor, closed with the run.
class ListFile {
public:
    ListFile() = default;
    ListFile(const ListFile&) = delete;
    ListFile& operator=(const ListFile&) = delete;
    ~ListFile() {
        if (fd > STDIN_FILENO) ::close(fd);
    }
    int fd = -1;
};

class Batch {
public:
    Batch(const CliOptions& options, const FileJob& job, std::ostream& out, std::ostream& err, bool errIsTerminal)
        : options(options), job(job), out(out), err(err), errIsTerminal(errIsTerminal) {}

    BatchResult Run() {
        ListFile listFile;
        if (options.filesFrom == "-") {
            listFile.fd = STDIN_FILENO;
        } else if (!options.filesFrom.empty()) {
            const PathAt at(options.filesFrom);
            listFile.fd = at.Ok() ? ::openat(at.Folder(), at.Name(), O_RDONLY | O_CLOEXEC) : -1;
            if (listFile.fd < 0) {
                result.listError = std::strerror(at.Ok() ? errno : at.Error());
                return result;
            }
        }
        std::optional<NameList> names;
        if (listFile.fd >= 0) names.emplace(listFile.fd, options.nulSeparated ? '\0' : '\n');
        list = names ? &*names : nullptr;
        window = static_cast<std::int64_t>(4 * Jobs() + 64);

        started = Clock::now();
        workersLeft = Jobs();
        std::thread producer([this] { Produce(); });
        std::vector<std::thread> workers;
        for (int i = 0; i < Jobs(); ++i) workers.emplace_back([this] { Work(); });
        {
            std::unique_lock lock(mutex);
            while (!changed.wait_for(lock, ProgressTick, [this] { return workersLeft == 0; })) DrawProgress();
            ClearProgress();
        }
        for (std::thread& worker : workers) worker.join();
        producer.join();
        return result;
    }

private:
    class Output final : public JobOutput {
    public:
        Output(Batch& batch, const Item& item) : batch(batch), item(item) {}
        [[nodiscard]] bool StandardInput() const override { return item.standardInput; }
        void Out(std::string_view text) override { batch.Put(item.index, {Piece::Kind::Out, std::string(text), {}}); }
        void Held(std::string_view text) override { batch.Put(item.index, {Piece::Kind::Held, std::string(text), {}}); }
        void Separator(std::string_view first, std::string_view other) override {
            batch.Put(item.index, {Piece::Kind::Separator, std::string(first), std::string(other)});
        }
        void Fail(const std::string& reason) override {
            batch.Put(item.index, {Piece::Kind::Err, "quarvel: " + QuotedName(item.path) + ": " + reason + '\n', {}});
            std::lock_guard lock(batch.mutex);
            batch.result.anyFailed = true;
        }
        void Note(const std::string& note) override {
            batch.Put(item.index, {Piece::Kind::Err, "quarvel: " + QuotedName(item.path) + ": " + note + '\n', {}});
        }
        void AddBytes(std::int64_t bytes) override {
            std::lock_guard lock(batch.mutex);
            batch.bytesDone += bytes;
        }
        [[nodiscard]] bool Stopped() const override {
            std::lock_guard lock(batch.mutex);
            return batch.result.outputFailed;
        }

    private:
        Batch& batch;
        const Item& item;
    };

    int Jobs() const { return options.jobs > 0 ? options.jobs : UsableProcessors(); }

    // The names given, then those of the list; folders among them walked when asked.
    void Produce() {
        for (const std::string& name : options.files) {
            const bool offered =
                name == "-" ? Push({0, name, TreeEntry::Kind::File, {}, {}, true, {}}) : Offer(name);
            if (!offered) return Finish();
        }
        if (list) {
            while (auto entry = list->Next()) {
                const bool offered =
                    entry->problem.empty()
                        ? Offer(entry->name)
                        : Push({0, entry->name, TreeEntry::Kind::Unreadable, entry->problem, ProblemLabel(*entry), false, {}});
                if (!offered) return Finish();
            }
            // A list that cannot be read to its end is a file that cannot be read.
            if (!list->ReadError().empty())
                Push({0, {}, TreeEntry::Kind::Unreadable, list->ReadError(), "--files-from: " + QuotedName(options.filesFrom), false, {}});
        }
        Finish();
    }

    // An entry too long to be a name is named by its list; another, by itself.
    [[nodiscard]] std::string ProblemLabel(const NameList::Entry& entry) const {
        return entry.cut ? "--files-from: " + QuotedName(options.filesFrom) : std::string();
    }

    bool Offer(const std::string& name) {
        if (!options.recursive || !IsFolder(name)) return Push({0, name, TreeEntry::Kind::File, {}, {}, false, {}});
        FileTreeWalker walker(name);
        std::shared_ptr<const DeepFolder> deep;  // the folder of the last deep file found
        while (auto entry = walker.Next()) {
            Item item{0, std::move(entry->path), entry->kind, std::move(entry->reason), {}, false, {}};
            if (item.kind == TreeEntry::Kind::File && item.path.size() >= PATH_MAX) {
                std::string folderPath = item.path.substr(0, item.path.rfind('/') + 1);
                if (!deep || deep->path != folderPath) {
                    deep.reset();
                    deep = HoldFolder(walker.FolderOfLast(), std::move(folderPath));
                }
                // Without it (the run stopped, no descriptor left) the path is walked as any.
                item.folder = deep;
            }
            // Its size for the progress line is taken from its folder too.
            std::optional<NearFolder> near;
            if (item.folder) near.emplace(item.folder->fd, item.folder->path);
            if (!Push(std::move(item))) return false;
        }
        return true;
    }

    // A descriptor of the open folder `fd` for the deep files found in it, once fewer than
    // the budget are held (files done give theirs back); none when the run stopped first.
    std::shared_ptr<const DeepFolder> HoldFolder(int fd, std::string path) {
        if (fd < 0) return nullptr;
        for (;;) {
            {
                std::unique_lock lock(folderMutex);
                if (folderFreed.wait_for(lock, std::chrono::milliseconds(100),
                                         [this] { return heldFolders < folderBudget; })) {
                    const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
                    if (copy < 0) return nullptr;
                    ++heldFolders;
                    return {new DeepFolder(copy, std::move(path)), [this](const DeepFolder* done) {
                                delete done;
                                {
                                    std::lock_guard held(folderMutex);
                                    --heldFolders;
                                }
                                folderFreed.notify_all();
                            }};
                }
            }
            // Not under folderMutex: the two locks are never held together.
            if (Stopped()) return nullptr;
        }
    }

    [[nodiscard]] bool Stopped() const {
        std::lock_guard lock(mutex);
        return result.outputFailed;
    }

    // False once the run has stopped.
    bool Push(Item item) {
        const std::int64_t size =
            item.kind == TreeEntry::Kind::File && !item.standardInput && ProgressWanted() ? RegularSize(item.path) : 0;
        std::unique_lock lock(mutex);
        changed.wait(lock, [this] { return queue.size() < LookaheadItems || result.outputFailed; });
        if (result.outputFailed) return false;
        item.index = found++;
        if (item.kind == TreeEntry::Kind::File) ++filesFound, bytesFound += size;
        queue.push_back(std::move(item));
        changed.notify_all();
        return true;
    }

    void Finish() {
        std::lock_guard lock(mutex);
        producing = false;
        changed.notify_all();
    }

    void Work() {
        while (auto item = Take()) {
            Output output(*this, *item);
            if (item->kind == TreeEntry::Kind::File) {
                std::optional<NearFolder> near;
                if (item->folder) near.emplace(item->folder->fd, item->folder->path);
                job(item->path, output);
            } else {
                const std::string name = item->label.empty() ? QuotedName(item->path) : item->label;
                const std::string line = "quarvel: " + name + ": " + item->reason + '\n';
                Put(item->index, {Piece::Kind::Err, line, {}});
                if (item->kind == TreeEntry::Kind::Unreadable) {
                    std::lock_guard lock(mutex);
                    result.anyFailed = true;
                }
            }
            Done(*item);
        }
        std::lock_guard lock(mutex);
        --workersLeft;
        changed.notify_all();
    }

    std::optional<Item> Take() {
        std::unique_lock lock(mutex);
        changed.wait(lock, [this] {
            return result.outputFailed || (queue.empty() ? !producing : queue.front().index < head + window);
        });
        if (result.outputFailed || queue.empty()) return std::nullopt;
        Item item = std::move(queue.front());
        queue.pop_front();
        changed.notify_all();
        return item;
    }

    void Put(std::int64_t index, Piece piece) {
        std::unique_lock lock(mutex);
        if (index == head) return Emit(piece);
        Slot& slot = waiting[index];
        slot.bytes += piece.text.size();
        slot.pieces.push_back(std::move(piece));
        if (slot.bytes > KeepLimit)
            changed.wait(lock, [&] { return head == index || result.outputFailed; });
    }

    void Done(const Item& item) {
        std::lock_guard lock(mutex);
        if (item.kind == TreeEntry::Kind::File) ++filesDone;
        if (item.index != head) {
            waiting[item.index].done = true;
            return;
        }
        waiting.erase(item.index);
        ++head;
        // The files after it that were waiting: written out, and the first still running
        // becomes the one that writes straight through.
        for (auto next = waiting.find(head); next != waiting.end(); next = waiting.find(head)) {
            for (const Piece& piece : next->second.pieces) Emit(piece);
            next->second.pieces.clear();
            next->second.bytes = 0;
            if (!next->second.done) break;
            waiting.erase(next);
            ++head;
        }
        changed.notify_all();
    }

    // Under the lock.
    void Emit(const Piece& piece) {
        switch (piece.kind) {
        case Piece::Kind::Out: Write(piece.text); break;
        case Piece::Kind::Held: result.held += piece.text; break;
        case Piece::Kind::Separator:
            Write(result.anySeparator ? piece.other : piece.text);
            result.anySeparator = true;
            break;
        case Piece::Kind::Err:
            ClearProgress();
            err << piece.text << std::flush;
            break;
        }
    }

    void Write(const std::string& text) {
        if (result.outputFailed) return;
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        if (!out) {
            result.outputFailed = true;
            changed.notify_all();
        }
    }

    [[nodiscard]] bool ProgressWanted() const {
        return options.progress == Progress::On || (options.progress == Progress::Auto && errIsTerminal);
    }

    // Under the lock.
    void DrawProgress() {
        if (!ProgressWanted()) return;
        const auto elapsed = Clock::now() - started;
        if (options.progress == Progress::Auto && elapsed < ProgressDelay) return;
        const double seconds = std::chrono::duration<double>(elapsed).count();
        err << '\r' << ProgressText(filesDone, filesFound, bytesDone, bytesFound, seconds, !producing) << "\x1b[K"
            << std::flush;
        progressShown = true;
    }

    void ClearProgress() {
        if (!progressShown) return;
        err << "\r\x1b[K" << std::flush;
        progressShown = false;
    }

    const CliOptions& options;
    const FileJob& job;
    std::ostream& out;
    std::ostream& err;
    const bool errIsTerminal;
    NameList* list = nullptr;
    Clock::time_point started;

    // Declared before the queue, whose items give their folders back as they go.
    std::mutex folderMutex;
    std::condition_variable folderFreed;
    int heldFolders = 0;
    const int folderBudget = DeepFolderBudget();

    mutable std::mutex mutex;
    std::condition_variable changed;
    BatchResult result;
    std::deque<Item> queue;
    bool producing = true;
    std::int64_t found = 0;
    std::int64_t window = 0;
    std::int64_t head = 0;
    std::map<std::int64_t, Slot> waiting;
    int workersLeft = 0;
    std::int64_t filesFound = 0;
    std::int64_t filesDone = 0;
    std::int64_t bytesFound = 0;
    std::int64_t bytesDone = 0;
    bool progressShown = false;
};

std::string Size(double bytes) {
    static constexpr std::array<const char*, 5> Units = {"B", "KiB", "MiB", "GiB", "TiB"};
    std::size_t unit = 0;
    while (bytes >= 1024 && unit + 1 < Units.size()) bytes /= 1024, ++unit;
    std::array<char, 32> text{};
    std::snprintf(text.data(), text.size(), unit == 0 ? "%.0f %s" : "%.1f %s", bytes, Units[unit]);
    return text.data();
}

std::string Rate(double bytesPerSecond) {
    static constexpr std::array<const char*, 4> Units = {"B/s", "kB/s", "MB/s", "GB/s"};
    std::size_t unit = 0;
    while (bytesPerSecond >= 1000 && unit + 1 < Units.size()) bytesPerSecond /= 1000, ++unit;
    std::array<char, 32> text{};
    std::snprintf(text.data(), text.size(), "%.0f %s", bytesPerSecond, Units[unit]);
    return text.data();
}

std::string Duration(double seconds) {
    const auto whole = static_cast<std::int64_t>(seconds + 0.5);
    std::array<char, 32> text{};
    if (whole >= 3600)
        std::snprintf(text.data(), text.size(), "%lld:%02lld:%02lld", static_cast<long long>(whole / 3600),
                      static_cast<long long>(whole / 60 % 60), static_cast<long long>(whole % 60));
    else
        std::snprintf(text.data(), text.size(), "%lld:%02lld", static_cast<long long>(whole / 60),
                      static_cast<long long>(whole % 60));
    return text.data();
}

}  // namespace

std::string ProgressText(std::int64_t filesDone, std::int64_t filesTotal, std::int64_t bytesDone,
                         std::int64_t bytesTotal, double seconds, bool totalKnown) {
    std::string text = std::to_string(filesDone);
    if (totalKnown) text += "/" + std::to_string(filesTotal);
    text += filesTotal == 1 && totalKnown ? " file, " : " files, ";
    text += Size(static_cast<double>(bytesDone));
    if (totalKnown) text += " of " + Size(static_cast<double>(bytesTotal));
    const double rate = seconds > 0 ? static_cast<double>(bytesDone) / seconds : 0.0;
    text += ", " + Rate(rate);
    if (totalKnown && rate > 0 && bytesTotal >= bytesDone)
        text += ", " + Duration(static_cast<double>(bytesTotal - bytesDone) / rate) + " left";
    return text;
}

BatchResult RunBatch(const CliOptions& options, const FileJob& job, std::ostream& out, std::ostream& err,
                     bool errIsTerminal) {
    return Batch(options, job, out, err, errIsTerminal).Run();
}
