#include "platform/temporary_names.hpp"

#include "platform/replacement_steps.hpp"
#include "platform/signals.hpp"
#include "platform/staging_steps.hpp"
#include "platform/temporary_registry.hpp"

namespace platform {

std::string nextTemporaryName(const std::string& folder) {
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    // One sequence for the process, so that names made in the same instant
    // differ too.
    static unsigned long long seed = steps::nameSeed();
    std::string name = folder + ".glyphkiln-";
    for (int i = 0; i < 6; ++i) {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        name += letters[(seed >> 33) % (sizeof letters - 1)];
    }
    return name;
}

std::string createTemporaryBeside(const std::string& folder,
                                  const std::function<Creation(const std::string&)>& create) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string candidate = nextTemporaryName(folder);
        const HeldSignals held;  // no signal between creating the file and remembering it
        switch (create(candidate)) {
        case Creation::NameTaken:
            continue;
        case Creation::Failed:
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
    return "";
}

}  // namespace platform
