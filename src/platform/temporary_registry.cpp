#include "platform/temporary_registry.hpp"

#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>

#include "platform/replacement_steps.hpp"
#include "platform/signals.hpp"

namespace platform {

namespace {

// One remembered name, in a list of any length. Nodes are made and freed
// outside the code that ends a run, and linked in or out only while the
// changing thread holds its signals and the registry's lock: the code that
// ends a run (a signal handler on POSIX, which may run on any other thread
// meanwhile; on Windows the control handler's thread, which waits for held
// signals) always finds a whole list, and only walks it.
struct Node {
    explicit Node(const std::string& text) : name(new char[text.size() + 1]), size(text.size()) {
        std::memcpy(name.get(), text.c_str(), text.size() + 1);
    }
    bool holds(const std::string& text) const {
        return size == text.size() && std::memcmp(name.get(), text.data(), size) == 0;
    }

    std::unique_ptr<char[]> name;
    std::size_t size;
    std::atomic<Node*> next{nullptr};
    Node* retired = nullptr;  // the next unlinked node that waits to be freed
};

static_assert(std::atomic<Node*>::is_always_lock_free, "a signal handler reads the links");
static_assert(std::atomic<int>::is_always_lock_free, "a signal handler counts itself");

// The list is process-wide, as the signals that walk it are. Threads that
// change it take turns; the walk takes no lock (a handler can not wait).
std::atomic<Node*> first{nullptr};
std::mutex changes;
// Walks under way. A node unlinked while a walk may stand on it waits in
// `retired` until a later change finds no walk under way (a walk is a
// signal's, which ends the process right after, but a test may walk too).
std::atomic<int> walks{0};
Node* retired = nullptr;  // changed only under `changes`

// Frees `node` when no walk stands on it, else keeps it for later; frees
// the nodes kept before when no walk is under way. A walk that begins after
// a node was unlinked can not reach it, and one that has ended no longer
// stands on it.
void release(Node* node) {
    node->retired = retired;
    retired = node;
    if (walks.load() != 0) return;
    while (retired != nullptr) {
        Node* const next = retired->retired;
        delete retired;
        retired = next;
    }
}

}  // namespace

void rememberTemporary(const std::string& name) {
    Node* const node = new Node(name);  // may fail, before anything changes
    const HeldSignals held;
    const std::lock_guard<std::mutex> lock(changes);
    node->next.store(first.load());
    first.store(node);
}

void forgetTemporary(const std::string& name) {
    const HeldSignals held;
    const std::lock_guard<std::mutex> lock(changes);
    std::atomic<Node*>* link = &first;
    while (Node* const node = link->load()) {
        if (!node->holds(name)) {
            link = &node->next;
            continue;
        }
        // The node keeps its own link, so that a walk standing on it goes on
        // along the list.
        link->store(node->next.load());
        release(node);
    }
}

// Async-signal-safe: no allocation, no lock, only the side's removal.
void removeRememberedTemporaries() {
    walks.fetch_add(1);
    for (const Node* node = first.load(); node != nullptr; node = node->next.load()) {
        steps::remove(node->name.get());
    }
    walks.fetch_sub(1);
}

}  // namespace platform
