// The heap allocation counter every benchmark program links: operator new and, outside
// AddressSanitizer, malloc and its kin are replaced and counted, so that a Bullet cache
// or a C library buffer that grows does not pass for allocation-free.

#include "bench/common/AllocationCounter.h"

#include <dlfcn.h>
#include <execinfo.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>
#include <string>
#include <vector>

// The replacement pairs malloc with free on purpose; GCC cannot see that.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {
std::atomic<long> gAllocations{0};
std::atomic<long> gNews{0};

// --- where allocations come from -----------------------------------------------------
// A fixed table in static storage, so that recording allocates nothing itself: one row
// per distinct call stack, found by open addressing on the stack's hash.
constexpr int kStackDepth = 40;
constexpr size_t kRows = 8192;
struct SiteRow {
    uint64_t hash = 0;
    long count = 0;
    int frames = 0;
    bool cxx = false;
    void* at[kStackDepth] = {};
};
SiteRow gRows[kRows];
std::atomic<bool> gRecording{false};
pthread_t gRecordingThread;
std::atomic<long> gRecorded{0}, gOtherThreads{0}, gTableFull{0};
thread_local bool tInside = false;  // backtrace() itself may allocate the first time
thread_local bool tInNew = false;   // operator new's own malloc: recorded once, as new

[[gnu::noinline]] void noteSite(bool cxx) {
    if (!gRecording.load(std::memory_order_relaxed)) return;
    if (!pthread_equal(pthread_self(), gRecordingThread)) {
        gOtherThreads.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    if (tInside || (!cxx && tInNew)) return;
    tInside = true;
    void* at[kStackDepth];
    const int n = backtrace(at, kStackDepth);
    uint64_t h = 1469598103934665603ull ^ (cxx ? 1u : 2u);
    for (int i = 0; i < n; ++i) h = (h ^ reinterpret_cast<uintptr_t>(at[i])) * 1099511628211ull;
    if (h == 0) h = 1;
    for (size_t probe = 0; probe < kRows; ++probe) {
        SiteRow& r = gRows[(h + probe) % kRows];
        if (r.hash == 0) {
            r.hash = h;
            r.frames = n;
            r.cxx = cxx;
            std::memcpy(r.at, at, sizeof(void*) * static_cast<size_t>(n));
        }
        if (r.hash == h) {
            ++r.count;
            gRecorded.fetch_add(1, std::memory_order_relaxed);
            tInside = false;
            return;
        }
    }
    gTableFull.fetch_add(1, std::memory_order_relaxed);
    tInside = false;
}

// One frame as addr2line names it: "function at file:line", one line per inlined call.
using Names = std::vector<std::string>;

std::string shortened(std::string line) {
    // Paths: the file's name; long template names: their head.
    const size_t at = line.rfind(" at ");
    if (at != std::string::npos) {
        const size_t slash = line.rfind('/');
        if (slash != std::string::npos && slash > at) line.erase(at + 4, slash + 1 - (at + 4));
    }
    if (line.size() > 160) line = line.substr(0, 100) + " ... " + line.substr(line.size() - 55);
    return line;
}

// Every address of `addresses` named, module by module, through addr2line.
std::map<void*, Names> nameAddresses(const std::vector<void*>& addresses) {
    Dl_info self{};
    dladdr(reinterpret_cast<void*>(&noteSite), &self);
    // The program's own file by its real path (addr2line's /proc/self would be its own).
    char exe[4096] = {};
    const ssize_t exeLength = readlink("/proc/self/exe", exe, sizeof exe - 1);
    const std::string program = exeLength > 0 ? std::string(exe, static_cast<size_t>(exeLength))
                                              : std::string(self.dli_fname ? self.dli_fname : "");
    std::map<std::string, std::vector<std::pair<void*, uintptr_t>>> byModule;
    std::map<void*, Names> names;
    for (void* a : addresses) {
        Dl_info info{};
        // A return address: the call is the byte before it.
        void* call = static_cast<char*>(a) - 1;
        if (!dladdr(call, &info) || !info.dli_fname) {
            names[a] = {"?"};
            continue;
        }
        std::string module = info.dli_fbase == self.dli_fbase ? program : info.dli_fname;
        byModule[module].push_back(
            {a, reinterpret_cast<uintptr_t>(call) - reinterpret_cast<uintptr_t>(info.dli_fbase)});
        // Without line tables: the nearest exported symbol and the library.
        const char* base = std::strrchr(info.dli_fname, '/');
        names[a] = {std::string(info.dli_sname ? info.dli_sname : "?") + " in " +
                    (base ? base + 1 : info.dli_fname)};
    }
    for (auto& [module, list] : byModule) {
        std::string command = "addr2line -C -f -i -p -e '" + module + "'";
        for (auto& [a, offset] : list) {
            char hex[32];
            std::snprintf(hex, sizeof hex, " 0x%lx", static_cast<unsigned long>(offset));
            command += hex;
        }
        std::FILE* pipe = popen(command.c_str(), "r");
        if (!pipe) continue;
        std::vector<Names> found;
        char buf[4096];
        while (std::fgets(buf, sizeof buf, pipe)) {
            std::string line(buf);
            while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
            if (line.rfind(" (inlined by) ", 0) == 0 && !found.empty())
                found.back().push_back(shortened(line.substr(14)));
            else found.push_back({shortened(line)});
        }
        pclose(pipe);
        if (found.size() != list.size()) continue;  // addr2line missing or confused
        for (size_t i = 0; i < list.size(); ++i) {
            if (found[i].front().rfind("??", 0) == 0) continue;  // no line tables there
            names[list[i].first] = found[i];
        }
    }
    return names;
}

bool counterFrame(const std::string& name) {
    return name.rfind("operator new", 0) == 0 || name.rfind("malloc", 0) == 0 ||
           name.rfind("calloc", 0) == 0 || name.rfind("realloc", 0) == 0 ||
           name.rfind("posix_memalign", 0) == 0 || name.rfind("aligned_alloc", 0) == 0 ||
           name.rfind("(anonymous namespace)::noteSite", 0) == 0;
}

bool libraryFrame(const std::string& name) {
    return name.rfind("std::", 0) == 0 || name.rfind("void std::", 0) == 0 ||
           name.rfind("__gnu_cxx::", 0) == 0 || name.rfind("bool std::", 0) == 0;
}

}  // namespace

void ih::bench::recordSites(bool on) {
    if (on) {
        gRecording.store(false);
        void* warm[4];
        backtrace(warm, 4);  // loads the unwinder now, not inside a recorded allocation
        for (SiteRow& r : gRows) r = SiteRow{};
        gRecorded = 0;
        gOtherThreads = 0;
        gTableFull = 0;
        gRecordingThread = pthread_self();
    }
    gRecording.store(on);
}

long ih::bench::recordedSites() { return gRecorded.load(); }

long ih::bench::otherThreadAllocations() { return gOtherThreads.load(); }

void ih::bench::printSites(std::FILE* out, int rows, int depth) {
    const bool was = gRecording.exchange(false);
    std::vector<const SiteRow*> used;
    for (const SiteRow& r : gRows)
        if (r.count > 0) used.push_back(&r);
    std::sort(used.begin(), used.end(),
              [](const SiteRow* a, const SiteRow* b) { return a->count > b->count; });
    // Stacks past the first thousand are rare ones: the tables leave them out.
    if (used.size() > 1000) used.resize(1000);
    std::vector<void*> addresses;
    for (const SiteRow* r : used) addresses.insert(addresses.end(), r->at + 1, r->at + r->frames);
    std::sort(addresses.begin(), addresses.end());
    addresses.erase(std::unique(addresses.begin(), addresses.end()), addresses.end());
    const std::map<void*, Names> names = nameAddresses(addresses);

    // Each stack's frames as shown: the counter's left out, of the standard library's
    // only the one the caller called (what it did: a vector growing, a string built).
    auto framesOf = [&](const SiteRow& r) {
        std::vector<const std::string*> shown;
        const std::string* library = nullptr;
        for (int i = 1; i < r.frames; ++i) {
            auto it = names.find(r.at[i]);
            if (it == names.end()) continue;
            for (const std::string& n : it->second) {
                if (counterFrame(n)) continue;
                if (libraryFrame(n)) {
                    library = &n;
                    continue;
                }
                if (library) shown.push_back(library);
                library = nullptr;
                shown.push_back(&n);
            }
        }
        return shown;
    };
    // The site: the first frame with a source line that is not the standard library's.
    auto siteOf = [](const std::vector<const std::string*>& frames) -> std::string {
        for (const std::string* f : frames)
            if (!libraryFrame(*f) && f->find(" at ") != std::string::npos &&
                f->find(" at ??") == std::string::npos)
                return *f;
        return frames.empty() ? std::string("?") : *frames.front();
    };

    std::fprintf(out, "allocation sites: %ld recorded on the main thread, %ld on other threads%s\n",
                 gRecorded.load(), gOtherThreads.load(),
                 gTableFull.load() ? " (table full: some stacks not recorded)" : "");
    std::map<std::string, std::pair<long, bool>> bySite;
    for (const SiteRow* r : used) {
        auto& [count, cxx] = bySite[siteOf(framesOf(*r))];
        count += r->count;
        cxx = cxx || r->cxx;
    }
    std::vector<std::pair<long, std::string>> sites;
    for (auto& [site, c] : bySite)
        sites.push_back({c.first, (c.second ? "new    " : "malloc ") + site});
    std::sort(sites.begin(), sites.end(), [](auto& a, auto& b) { return a.first > b.first; });
    std::fprintf(out, "by site (the first frame outside the standard library):\n");
    for (size_t i = 0; i < sites.size() && i < static_cast<size_t>(rows); ++i)
        std::fprintf(out, "%8ld  %s\n", sites[i].first, sites[i].second.c_str());
    std::fprintf(out, "by call stack:\n");
    for (size_t i = 0; i < used.size() && i < static_cast<size_t>(rows); ++i) {
        const SiteRow& r = *used[i];
        std::fprintf(out, "%8ld  %s\n", r.count, r.cxx ? "operator new" : "malloc");
        const auto frames = framesOf(r);
        for (size_t f = 0; f < frames.size() && f < static_cast<size_t>(depth); ++f)
            std::fprintf(out, "            %s\n", frames[f]->c_str());
    }
    std::fflush(out);
    gRecording.store(was);
}

long ih::bench::newCalls() { return gNews.load(std::memory_order_relaxed); }

long ih::bench::allocations() { return gAllocations.load(std::memory_order_relaxed); }

void* operator new(std::size_t n) {
    gNews.fetch_add(1, std::memory_order_relaxed);
    noteSite(true);
    // std::malloc is counted below where it is replaced; count here where it is not.
#if defined(__SANITIZE_ADDRESS__)
    gAllocations.fetch_add(1, std::memory_order_relaxed);
#endif
    tInNew = true;
    void* p = std::malloc(n ? n : 1);
    tInNew = false;
    if (p) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void* operator new(std::size_t n, std::align_val_t a) {
    gNews.fetch_add(1, std::memory_order_relaxed);
    noteSite(true);
#if defined(__SANITIZE_ADDRESS__)
    gAllocations.fetch_add(1, std::memory_order_relaxed);
#endif
    const std::size_t al = static_cast<std::size_t>(a);
    tInNew = true;
    void* p = std::aligned_alloc(al, (n + al - 1) / al * al);
    tInNew = false;
    if (p) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n, std::align_val_t a) { return operator new(n, a); }
// Bullet allocates through malloc, not new: count those too, so that a step
// that grows one of its caches does not pass for allocation-free. (Not under
// AddressSanitizer, which owns malloc.)
#if !defined(__SANITIZE_ADDRESS__)
extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
void* malloc(std::size_t n) noexcept {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    noteSite(false);
    return __libc_malloc(n);
}
void* calloc(std::size_t n, std::size_t size) noexcept {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    noteSite(false);
    return __libc_calloc(n, size);
}
void* realloc(void* p, std::size_t n) noexcept {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    noteSite(false);
    return __libc_realloc(p, n);
}
void* aligned_alloc(std::size_t al, std::size_t n) noexcept {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    noteSite(false);
    return __libc_memalign(al, n);
}
int posix_memalign(void** out, std::size_t al, std::size_t n) noexcept {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    noteSite(false);
    *out = __libc_memalign(al, n);
    return *out ? 0 : 12;  // ENOMEM
}
}
#endif

void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
