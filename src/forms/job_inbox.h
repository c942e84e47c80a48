#pragma once
// What a background job hands over to the GUI thread while it runs.

#include <mutex>
#include <utility>
#include <vector>

// Items put in on the job's thread and taken out, in the order put, on the GUI thread.
template <typename Item>
class JobInbox {
public:
    void Put(const Item& item) {
        const std::lock_guard lock(guard);
        items.push_back(item);
    }
    // Everything put in since the last take.
    [[nodiscard]] std::vector<Item> Take() {
        std::vector<Item> taken;
        const std::lock_guard lock(guard);
        std::swap(taken, items);
        return taken;
    }

private:
    std::mutex guard;
    std::vector<Item> items;
};
