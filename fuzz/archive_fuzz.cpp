// Feeds arbitrary bytes to the archive reader as a download would (a JDK, a natives jar, a loader
// installer): opening, stepping through the entries and reading them must never crash, leak or
// misbehave; every entry name reduces to segments that stay inside their folder; nothing read
// goes past the reader's own limits.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>

#include "host/archive.hpp"
#include "java/jdk_entry_path.hpp"

namespace {

using namespace hadrel;

// Enough to pass through every kind of entry without letting one bomb eat the run's time.
constexpr std::size_t kEntriesRead = 256;
constexpr std::uint64_t kBytesReadPerEntry = 1 << 20;

void walk(std::string_view bytes, host::ArchiveKind kind) {
    auto reader = host::ArchiveReader::open(bytes, kind);
    if (!reader) return;
    for (std::size_t n = 0; n < kEntriesRead; ++n) {
        auto entry = reader->next();
        if (!entry || !*entry) return;
        for (const std::string& segment : jdk_entry_segments((*entry)->name))
            if (segment.empty() || segment == "." || segment == ".." || segment.find_first_of("/\\:") != std::string::npos)
                std::abort();
        char buffer[16 * 1024];
        for (std::uint64_t got = 0; got < kBytesReadPerEntry;) {
            auto read = reader->read(std::span<char>(buffer));
            if (!read || *read == 0) break;
            if (*read > sizeof buffer) std::abort();
            got += *read;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    walk(input, host::ArchiveKind::zip);
    walk(input, host::ArchiveKind::zip_or_tar);
    (void)host::count_archive_entries(input);
    if (auto first = host::read_archive_entry(input, 0); first && *first)
        if ((*first)->content.size() > host::kEntryInMemoryLimit) std::abort();
    return 0;
}
