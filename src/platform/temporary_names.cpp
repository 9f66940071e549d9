/*
 * Makes fresh temporary names beside a target and creates a file under the first free one. Each
 * TemporaryNames seeds its state once from the platform seed mixed with its own address, and each
 * next() call steps that state six times, one letter per step. createTemporaryBeside tries up to
 * 100 names, holding signals across each creation so that a created file is remembered before a
 * signal could end the run.
 */
#include "platform/temporary_names.hpp"

#include <cstdint>

#include "platform/replacement_steps.hpp"
#include "platform/signals.hpp"
#include "platform/staging_steps.hpp"
#include "platform/temporary_registry.hpp"

namespace platform {

namespace {

constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

// Spreads every bit of `value` over the whole result (splitmix64's finish).
unsigned long long mixed(unsigned long long value) {
    value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9ull;
    value = (value ^ (value >> 27)) * 0x94D049BB133111EBull;
    return value ^ (value >> 31);
}

}  // namespace

TemporaryNames::TemporaryNames()
    : state(mixed(steps::nameSeed() ^ mixed(reinterpret_cast<std::uintptr_t>(this)))) {}

std::string TemporaryNames::next(const std::string& folder) {
    std::string name = folder + ".glyphkiln-";
    for (int i = 0; i < 6; ++i) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        // The top bits after the shift index one of 62 letters; the minus one keeps the array's
        // closing zero byte from ever being chosen.
        name += kLetters[(state >> 33) % (sizeof kLetters - 1)];
    }
    return name;
}

std::string createTemporaryBeside(const std::string& folder,
                                  const std::function<Creation(const std::string&)>& create) {
    TemporaryNames names;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string candidate = names.next(folder);
        const HeldSignals held;  // no signal between creating the file and remembering it
        switch (create(candidate)) {
        case Creation::NameTaken:
            continue;
        case Creation::Failed:
            // Returns at once: another name would fail the same way.
            return "";
        case Creation::Created:
            try {
                rememberTemporary(candidate);
            } catch (...) {
                steps::remove(candidate.c_str());  // nothing would remove it later
                throw;
            }
            return candidate;
        }
    }
    // All 100 names were taken.
    return "";
}

}  // namespace platform
