#include "engine/stream_pass.h"

#include "core/file_access.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
#include <sched.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

int UsableProcessors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) != 0) return 1;
    return std::max(1, CPU_COUNT(&set));
}

int StreamThreadsFor(std::int64_t size) { return size >= TwoThreadStreamBytes && UsableProcessors() > 1 ? 2 : 1; }

namespace {

// One thread's buffer and the bytes its reads delivered; padded so that the two threads'
// counts never share a cache line.
struct alignas(64) Lane {
    std::unique_ptr<std::uint8_t[]> buffer;
    std::int64_t bytesRead = 0;
};

// A chunk between its read and its delivery (ordered passes).
struct SlotState {
    std::int64_t wanted = 0;
    std::int64_t got = 0;
    bool failed = false;
    bool ready = false;
};

class Pass {
public:
    Pass(const ReadOnlyFile& file, const StreamStart& start, StreamWork& work, const StreamOptions& options,
         Lane (&lanes)[2])
        : file(file), start(start), work(work), options(options), lanes(lanes) {}

    // Room for the chunks an ordered pass keeps between read and delivery. Throws std::bad_alloc.
    void MakeSlots(int count) {
        ring.resize(static_cast<std::size_t>(std::max(count, 1)));
    }

    // A thread's part: its chunks until none is left or the pass stops.
    void Run(int lane) {
        if (options.ordered) TakeInTurn(lane);
        else TakeAny(lane);
    }

    // The calling thread's part of an ordered pass: it delivers every chunk that is ready in
    // file order, and between those reads chunks itself.
    [[nodiscard]] StreamStatus DeliverInTurn() {
        std::unique_lock lock(mutex);
        for (;;) {
            if (Cancelled()) {
                stop = true;
                return StreamStatus::Cancelled;
            }
            if (delivered == start.chunks) break;
            SlotState& slot = SlotOf(delivered);
            if (slot.ready) {
                const SlotState chunk = slot;
                lock.unlock();
                if (chunk.failed) {
                    lock.lock();
                    stop = true;
                    return StreamStatus::ReadFailed;
                }
                work.Deliver({delivered, OffsetOf(delivered), chunk.wanted, {}, 0, SlotIndex(delivered)});
                bytesInOrder += chunk.got;
                lock.lock();
                slot.ready = false;
                ++delivered;
                changed.notify_all();
                // A chunk that came back short: the file ends there now.
                if (chunk.got < chunk.wanted) break;
            } else if (CanClaim()) {
                const std::int64_t index = nextChunk++;
                lock.unlock();
                const SlotState chunk = Read(0, index);
                lock.lock();
                SlotOf(index) = chunk;
            } else {
                changed.wait(lock);
            }
        }
        stop = true;
        return StreamStatus::Ok;
    }

    // How an unordered pass ended, once both threads are done.
    [[nodiscard]] StreamStatus UnorderedStatus() const {
        if (file.ReadFailed()) return StreamStatus::ReadFailed;
        if (Cancelled()) return StreamStatus::Cancelled;
        return StreamStatus::Ok;
    }

    [[nodiscard]] std::int64_t BytesInOrder() const { return bytesInOrder; }

    // No more chunks are started: the helper ends at its next look.
    void Stop() {
        {
            const std::lock_guard lock(mutex);
            stop = true;
        }
        abandoned.store(true, std::memory_order_relaxed);
        changed.notify_all();
    }

private:
    [[nodiscard]] bool Cancelled() const { return options.cancel && options.cancel->load(std::memory_order_relaxed); }
    [[nodiscard]] std::int64_t OffsetOf(std::int64_t index) const { return start.range.start + index * StreamChunkBytes; }
    [[nodiscard]] int SlotIndex(std::int64_t index) const {
        return static_cast<int>(index % static_cast<std::int64_t>(ring.size()));
    }
    [[nodiscard]] SlotState& SlotOf(std::int64_t index) { return ring[static_cast<std::size_t>(SlotIndex(index))]; }
    // A chunk may be taken while its slot is free and nothing asked to stop.
    [[nodiscard]] bool CanClaim() const {
        return !stop && nextChunk < start.chunks && nextChunk < delivered + static_cast<std::int64_t>(ring.size());
    }

    // Reads chunk `index` into the lane's buffer and hands its bytes to the work, unless the
    // read failed. One atomic add per chunk tells the progress; at 256 KiB a chunk it costs
    // nothing measurable.
    SlotState Read(int lane, std::int64_t index) {
        const std::int64_t offset = OffsetOf(index);
        const std::int64_t wanted = std::min(StreamChunkBytes, start.range.end - offset);
        Lane& own = lanes[lane];
        const std::int64_t got = file.ReadAt(offset, own.buffer.get(), wanted);
        const bool failed = got < wanted && file.ReadFailed();
        if (!failed) {
            const int slot = options.ordered ? SlotIndex(index) : 0;
            work.Take({index, offset, wanted, {own.buffer.get(), static_cast<std::size_t>(got)}, lane, slot});
            own.bytesRead += got;
            if (options.bytesDone) options.bytesDone->fetch_add(got, std::memory_order_relaxed);
        }
        return {wanted, got, failed, true};
    }

    // Unordered: the chunks are taken in turn, front to back, so both threads stay busy to
    // the end and the reads stay close to sequential for the read-ahead. A read that failed
    // makes the whole pass worthless, and so does a cancel: both threads stop there.
    void TakeAny(int lane) {
        while (!file.ReadFailed() && !Cancelled() && !abandoned.load(std::memory_order_relaxed)) {
            const std::int64_t index = next.fetch_add(1, std::memory_order_relaxed);
            if (index >= start.chunks) break;
            (void)Read(lane, index);
        }
    }

    // Ordered, the helper's part: it takes chunks while their slots are free.
    void TakeInTurn(int lane) {
        std::unique_lock lock(mutex);
        for (;;) {
            if (Cancelled()) stop = true;
            if (stop || nextChunk >= start.chunks) break;
            if (!CanClaim()) {
                changed.wait(lock);
                continue;
            }
            const std::int64_t index = nextChunk++;
            lock.unlock();
            const SlotState chunk = Read(lane, index);
            lock.lock();
            SlotOf(index) = chunk;
            changed.notify_all();
        }
    }

    const ReadOnlyFile& file;
    const StreamStart& start;
    StreamWork& work;
    const StreamOptions& options;
    Lane (&lanes)[2];
    std::atomic<std::int64_t> next{0};  // unordered: the next chunk to take
    std::atomic<bool> abandoned{false};  // set by Stop: an unordered helper takes no more chunks
    // Ordered: guarded by mutex. `delivered` is changed only by the calling thread, which
    // also reads it without the lock.
    std::mutex mutex;
    std::condition_variable changed;
    std::int64_t nextChunk = 0;
    std::int64_t delivered = 0;
    bool stop = false;
    std::vector<SlotState> ring;  // a slot per chunk between its read and its delivery
    std::int64_t bytesInOrder = 0;
};

// The helper thread, when there is one; whatever way the calling thread leaves the pass,
// the helper is stopped and waited for.
class Helper {
public:
    explicit Helper(Pass& pass) : pass(pass) {}
    Helper(const Helper&) = delete;
    Helper& operator=(const Helper&) = delete;
    ~Helper() {
        pass.Stop();
        if (thread.joinable()) thread.join();
    }

    void Start() {
        try {
            thread = std::thread([this] { pass.Run(1); });
        } catch (const std::system_error&) {
            // No thread to be had: the calling thread takes every chunk itself.
        }
    }
    void Join() {
        if (thread.joinable()) thread.join();
    }

private:
    Pass& pass;
    std::thread thread;
};

StreamResult Ended(StreamStatus status, StreamResult result = {}) {
    result.status = status;
    return result;
}

}  // namespace

StreamResult StreamFile(const std::string& path, StreamWork& work, const StreamOptions& options) {
    ReadOnlyFile file;
    if (!file.Open(path)) return Ended(StreamStatus::CantOpen);
    StreamResult result;
    result.fileSize = file.Size();
    if (options.sizeFound) options.sizeFound->store(result.fileSize);

    StreamStart start;
    start.fileSize = result.fileSize;
    start.range = options.range.ClampedTo(result.fileSize);
    result.range = start.range;
    const std::int64_t length = start.range.Length();
    // Rounded up without adding first: the sum could overflow for the largest sizes.
    start.chunks = length / StreamChunkBytes + (length % StreamChunkBytes != 0 ? 1 : 0);
    start.threads = StreamThreadsFor(length);

    // Every buffer is had before any byte is read, so running short of memory leaves
    // nothing half done. An empty range still takes its (one-byte) buffer.
    const std::int64_t bufferBytes = std::clamp<std::int64_t>(length, 1, StreamChunkBytes);
    Lane lanes[2];
    for (int t = 0; t < start.threads; ++t) {
        lanes[t].buffer = TryAllocate(bufferBytes);
        if (!lanes[t].buffer) return Ended(StreamStatus::NoMemory, result);
    }
    if (!work.Start(start)) return Ended(StreamStatus::NoMemory, result);
    Pass pass(file, start, work, options, lanes);
    if (options.ordered) {
        try {
            pass.MakeSlots(work.Slots());
        } catch (const std::bad_alloc&) {
            return Ended(StreamStatus::NoMemory, result);
        }
    }

    Helper helper(pass);
    if (start.threads > 1) helper.Start();
    if (options.ordered) {
        result.status = pass.DeliverInTurn();
        pass.Stop();
        helper.Join();
        result.bytesRead = pass.BytesInOrder();
    } else {
        pass.Run(0);
        helper.Join();
        result.status = pass.UnorderedStatus();
        result.bytesRead = lanes[0].bytesRead + lanes[1].bytesRead;
    }
    return result;
}

namespace {

// Fills `buffer` as far as the stream goes: fewer bytes only at its end; -1 when a read fails.
std::int64_t ReadFull(int fd, std::uint8_t* buffer, std::int64_t wanted) {
    std::int64_t got = 0;
    while (got < wanted) {
        const ssize_t n = ::read(fd, buffer + got, static_cast<std::size_t>(wanted - got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        if (n == 0) break;
        got += n;
    }
    return got;
}

}  // namespace

StreamResult StreamDescriptor(int fd, StreamWork& work, const StreamOptions& options) {
    StreamResult result;
    result.fileSize = -1;
    StreamStart start;
    start.fileSize = -1;
    start.range = WholeFile;
    start.chunks = std::numeric_limits<std::int64_t>::max();
    start.threads = 1;
    result.range = start.range;
    if (options.sizeFound) options.sizeFound->store(-1);
    const std::unique_ptr<std::uint8_t[]> buffer = TryAllocate(StreamChunkBytes);
    if (!buffer || !work.Start(start)) return Ended(StreamStatus::NoMemory, result);
    if (options.ordered && work.Slots() < 1) return Ended(StreamStatus::NoMemory, result);
    for (std::int64_t index = 0;; ++index) {
        if (options.cancel && options.cancel->load(std::memory_order_relaxed)) return Ended(StreamStatus::Cancelled, result);
        const std::int64_t offset = index * StreamChunkBytes;
        const std::int64_t got = ReadFull(fd, buffer.get(), StreamChunkBytes);
        if (got < 0) return Ended(StreamStatus::ReadFailed, result);
        const StreamChunk chunk{index, offset, StreamChunkBytes, {buffer.get(), static_cast<std::size_t>(got)}, 0, 0};
        work.Take(chunk);
        if (options.ordered) work.Deliver(chunk);
        result.bytesRead += got;
        if (options.bytesDone) options.bytesDone->fetch_add(got, std::memory_order_relaxed);
        if (got < StreamChunkBytes) break;
    }
    return result;
}
