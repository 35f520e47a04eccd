#include "engine/services/DesktopDevice.h"

#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <sys/wait.h>
#include <unistd.h>

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#endif

#include <cerrno>
#include <limits>
#include <system_error>

#include "engine/core/Log.h"

namespace ih {

int DesktopDevice::memoryMB() const {
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0) return 0;
    const long long mb = static_cast<long long>(pages) * pageSize / (1024 * 1024);
    return mb > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max()
                                                : static_cast<int>(mb);
}

#if defined(__EMSCRIPTEN__)

// In a browser: the browser's own idea of being online, and a store link opens
// in a new tab (never in the game's own, which would end the run).
// (The blocks are JavaScript: no === or !==, which the preprocessor would split.)
bool DesktopDevice::networkReachable() const {
    return EM_ASM_INT({ return (typeof navigator == 'undefined' || navigator.onLine) ? 1 : 0; }) !=
           0;
}

void DesktopDevice::launchUrl(const std::string& url) {
    EM_ASM(
        {
            if (typeof window != 'undefined') window.open(UTF8ToString($0), '_blank', 'noopener');
        },
        url.c_str());
}

std::vector<std::string> DesktopDevice::urlOpenerArgs(const std::string& url) {
    return {"xdg-open", url};
}

#else

bool DesktopDevice::networkReachable() const {
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) return false;
    bool found = false;
    for (ifaddrs* a = list; a && !found; a = a->ifa_next) {
        if (!a->ifa_addr || (a->ifa_flags & IFF_LOOPBACK) || !(a->ifa_flags & IFF_UP) ||
            !(a->ifa_flags & IFF_RUNNING))
            continue;
        const int family = a->ifa_addr->sa_family;
        found = family == AF_INET || family == AF_INET6;
    }
    ::freeifaddrs(list);
    return found;
}

std::vector<std::string> DesktopDevice::urlOpenerArgs(const std::string& url) {
    return {"xdg-open", url};
}

void DesktopDevice::launchUrl(const std::string& url) {
    // Everything the child needs is made before fork: after it, only calls that
    // are safe in a child of a threaded process.
    std::vector<std::string> args = urlOpenerArgs(url);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    // The grandchild tells an exec failure through this pipe; a successful exec
    // closes it (close-on-exec) with nothing written.
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) {
        logError("device: cannot open {}: {}", args[0],
                 std::error_code(errno, std::generic_category()).message());
        return;
    }
    const pid_t child = ::fork();
    if (child < 0) {
        const int err = errno;
        ::close(report[0]);
        ::close(report[1]);
        logError("device: cannot start {}: {}", args[0],
                 std::error_code(err, std::generic_category()).message());
        return;
    }
    if (child == 0) {
        // The middle process exits at once so the opener is adopted by init and
        // never lingers as a zombie of the game.
        ::close(report[0]);
        const pid_t opener = ::fork();
        if (opener == 0) {
            ::setsid();
            // The console speaks JSON on stdout; the opener must not write into it.
            const int devNull = ::open("/dev/null", O_RDWR);
            if (devNull >= 0) {
                ::dup2(devNull, STDIN_FILENO);
                ::dup2(devNull, STDOUT_FILENO);
                if (devNull > STDERR_FILENO) ::close(devNull);
            }
            ::execvp(argv[0], argv.data());
            const int err = errno;
            [[maybe_unused]] ssize_t n = ::write(report[1], &err, sizeof err);
            ::_exit(127);
        }
        if (opener < 0) {
            const int err = errno;
            [[maybe_unused]] ssize_t n = ::write(report[1], &err, sizeof err);
        }
        ::_exit(0);
    }
    ::close(report[1]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    int err = 0;
    ssize_t got;
    do {
        got = ::read(report[0], &err, sizeof err);
    } while (got < 0 && errno == EINTR);
    ::close(report[0]);
    if (got == static_cast<ssize_t>(sizeof err)) {
        logError("device: cannot start {}: {}", args[0],
                 std::error_code(err, std::generic_category()).message());
    }
}

#endif

}  // namespace ih
