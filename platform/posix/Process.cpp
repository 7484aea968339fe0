#include "platform/Process.h"

#include <cerrno>
#include <csignal>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

#include "platform/Files.h"
#include "platform/Path.h"
#include "platform/PlatformSupport.h"
#include "platform/posix/PosixSupport.h"

std::string AbsoluteFromWorkingFolder(std::string_view path)
{
    // ".." steps as the system takes them: after a link, up from its target.
    if (IsAbsolutePath(path))
        return ResolveDotSteps(std::string(path));
    // Sized by the system, so a working folder of any length is had.
    char* const cwd = getcwd(nullptr, 0);
    if (!cwd)
        return ResolveDotSteps(std::string(path));
    const std::string absolute = ResolvePath(cwd, std::string(path));
    std::free(cwd);
    return absolute;
}

std::string ExecutablePath()
{
    std::vector<char> buf(PATH_MAX + 1);
    // readlink adds no terminating zero, so the string is built from the returned length. Where
    // /proc is missing the result is empty.
    ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size() - 1);
    if (n <= 0)
        return std::string();
    return std::string(buf.data(), static_cast<size_t>(n));
}

std::string EnvironmentValue(const char* name)
{
    const char* value = std::getenv(name);
    // A variable that is unset and one set to nothing look the same to callers.
    return value ? std::string(value) : std::string();
}

std::string UserSettingsRoot()
{
    const std::string xdg = EnvironmentValue("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored and HOME decides; without HOME the result is empty.
    if (!xdg.empty() && IsAbsolutePath(xdg))
        return xdg;
    const std::string home = EnvironmentValue("HOME");
    return home.empty() ? std::string() : CombinePath(home, ".config");
}

bool IsSystemProgramFolder(const std::string& folder)
{
    const std::string_view prefix = "/usr";
    // The prefix must end at a component border: "/usr" and "/usr/bin" match, "/usrlocal" does
    // not.
    return folder.compare(0, prefix.size(), prefix) == 0 &&
           (folder.size() == prefix.size() || folder[prefix.size()] == '/');
}

bool IsInstalledProgramFolder(const std::string& folder)
{
    return IsSystemProgramFolder(folder);
}

std::vector<std::string> CommandLineArguments(int argc, char** argv)
{
    return std::vector<std::string>(argv, argv + argc);
}

void PrepareStandardStreams()
{
    // A reader that left early is told apart from a failed write at the end.
    std::signal(SIGPIPE, SIG_IGN);
    TakeOverStandardOutput();
}

bool WriteStandardStream(StandardStream stream, const char* data, size_t size, int* error)
{
    const int fd = stream == StandardStream::Output ? STDOUT_FILENO : STDERR_FILENO;
    while (size > 0) {
        const ssize_t written = write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            *error = errno;
            return false;
        }
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

void ReportFileSizeLimitAsErrors()
{
#ifdef SIGXFSZ
    // With the signal ignored, a write past the file size limit fails with EFBIG instead of ending
    // the process.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
}

std::string SystemErrorText(int errorNumber)
{
    char buf[256];
    buf[0] = '\0';
    // GNU strerror_r may return a static text instead of filling buf.
#if defined(__GLIBC__) && defined(_GNU_SOURCE)
    const char* text = strerror_r(errorNumber, buf, sizeof buf);
    return text ? std::string(text) : std::string("error ") + std::to_string(errorNumber);
#else
    // This variant returns a status, not the text; non-zero means it has no usable message.
    if (strerror_r(errorNumber, buf, sizeof buf) != 0)
        return "error " + std::to_string(errorNumber);
    return std::string(buf);
#endif
}

void ZeroFillMemory(void* data, size_t size)
{
    constexpr size_t kHandBackFrom = size_t{1} << 20;
    char* const begin = static_cast<char*>(data);
    const long page = sysconf(_SC_PAGESIZE);
    if (size >= kHandBackFrom && page > 0) {
        // Only whole pages can be handed back, so the start is rounded up and the end down. With
        // 4096-byte pages, begin 0x1010 and size 0x200000, first is 0x2000 and last 0x201000; the
        // 0xFF0 bytes before and 0x10 bytes after are cleared by hand.
        const uintptr_t mask = static_cast<uintptr_t>(page) - 1;
        char* const first = reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(begin) + mask) & ~mask);
        char* const last = reinterpret_cast<char*>(reinterpret_cast<uintptr_t>(begin + size) & ~mask);
        // Private anonymous memory reads as zero after MADV_DONTNEED.
        if (first < last && madvise(first, static_cast<size_t>(last - first), MADV_DONTNEED) == 0) {
            std::memset(begin, 0, static_cast<size_t>(first - begin));
            std::memset(last, 0, static_cast<size_t>(begin + size - last));
            return;
        }
    }
    // Small blocks come here, and large ones whose pages madvise refused to drop.
    std::memset(begin, 0, size);
}

namespace {

// The size of a transparent huge page on x86-64 and most arm64 systems;
// smaller stretches go to the C library's heap.
constexpr size_t kLargePage = size_t{2} << 20;

size_t RoundUpToLargePages(size_t size)
{
    // Works because kLargePage is a power of two: 3 MiB becomes 4 MiB, 2 MiB stays. A size near
    // the top of size_t wraps to a small value, which the caller has to check.
    return (size + kLargePage - 1) & ~(kLargePage - 1);
}

}  // namespace

void* AllocateZeroedMemory(size_t size)
{
    if (size < kLargePage)
        return std::calloc(1, size);
    const size_t rounded = RoundUpToLargePages(size);
    // The first test catches a wrapped rounding, the second keeps the extra large page added for
    // mmap from overflowing.
    if (rounded < size || rounded > static_cast<size_t>(-1) - kLargePage)
        return nullptr;
    // Mapped one large page longer than needed and trimmed, so that the
    // stretch starts on a large-page boundary and can be backed by them.
    void* const mapped = mmap(nullptr, rounded + kLargePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        return nullptr;
    char* const raw = static_cast<char*>(mapped);
    // If raw is 0x300000, aligned is 0x400000: 1 MiB is unmapped in front and 1 MiB behind. If raw
    // is already aligned, the whole extra page goes at the tail.
    char* const aligned =
        reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(raw) + kLargePage - 1) & ~(uintptr_t{kLargePage} - 1));
    if (aligned > raw)
        munmap(raw, static_cast<size_t>(aligned - raw));
    char* const tail = aligned + rounded;
    if (raw + rounded + kLargePage > tail)
        munmap(tail, static_cast<size_t>(raw + rounded + kLargePage - tail));
#ifdef MADV_HUGEPAGE
    // Only a hint: where the system has none to give, small pages serve.
    madvise(aligned, rounded, MADV_HUGEPAGE);
#endif
    return aligned;
}

void FreeZeroedMemory(void* data, size_t size)
{
    if (!data)
        return;
    // Must use the same threshold and rounding as AllocateZeroedMemory, or a mapping would reach
    // free or be only partly unmapped.
    if (size < kLargePage)
        std::free(data);
    else
        munmap(data, RoundUpToLargePages(size));
}

bool RunInPlaceOfThisProcess(const std::string& program, const std::vector<std::string>& arguments,
                             std::string* error)
{
    // The pointers borrow from arguments, which outlives the call. The list is passed on as it is,
    // so its first entry is what the new program sees as argv[0].
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    // Reached only when execv failed. On success nothing after it runs, neither destructors nor
    // exit handlers, so buffered output must be flushed before the call.
    SetErrno(error, program, errno);
    return false;
}


std::string NoSuchFileText()
{
    return SystemErrorText(ENOENT);
}
