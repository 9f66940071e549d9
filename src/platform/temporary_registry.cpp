#include "platform/temporary_registry.hpp"

#include <atomic>
#include <cstring>
#include <memory>

#include "platform/replacement_steps.hpp"
#include "platform/signals.hpp"

namespace platform {

namespace {

// One remembered name, in a list of any length. Nodes are made and freed
// outside the code that ends a run, and linked in or out only while
// signals are held: that code (a signal handler on POSIX; on Windows the
// control handler's thread, which waits for held signals) always finds a
// whole list, and only walks it.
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
};

static_assert(std::atomic<Node*>::is_always_lock_free, "a signal handler reads the links");

std::atomic<Node*> first{nullptr};

}  // namespace

void rememberTemporary(const std::string& name) {
    Node* const node = new Node(name);  // may fail, before anything changes
    const HeldSignals held;
    node->next.store(first.load());
    first.store(node);
}

void forgetTemporary(const std::string& name) {
    Node* gone = nullptr;  // unlinked while signals are held, freed after
    {
        const HeldSignals held;
        std::atomic<Node*>* link = &first;
        while (Node* const node = link->load()) {
            if (node->holds(name)) {
                link->store(node->next.load());
                node->next.store(gone);
                gone = node;
            } else {
                link = &node->next;
            }
        }
    }
    while (gone != nullptr) {
        Node* const next = gone->next.load();
        delete gone;
        gone = next;
    }
}

// Async-signal-safe: no allocation, no lock, only the side's removal.
void removeRememberedTemporaries() {
    for (const Node* node = first.load(); node != nullptr; node = node->next.load()) {
        steps::remove(node->name.get());
    }
}

}  // namespace platform
