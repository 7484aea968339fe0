#include "platform/win32/Win32Support.h"

#include "platform/Path.h"

std::wstring WidePath(const std::string& path)
{
    // Room for a file name of 12 characters below a folder: the limit the
    // folder functions keep to.
    constexpr size_t kShortEnough = MAX_PATH - 12;
    std::wstring wide = Wide(path);
    // The limit is 260 - 12 = 248: a path of 247 UTF-16 units passes unchanged, one of 248 gets
    // the prefix. One that already has it must not get it twice.
    if (wide.size() < kShortEnough || wide.rfind(L"\\\\?\\", 0) == 0)
        return wide;
    std::wstring full = wide;
    // A "\\?\" path is never resolved against the working folder, so a relative one must be made
    // absolute first.
    if (!IsAbsolutePath(path)) {
        const DWORD n = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
        if (n == 0)
            return wide;
        full.assign(n, L'\0');
        const DWORD got = GetFullPathNameW(wide.c_str(), n, full.data(), nullptr);
        full.resize(got);
    } else {
        // "\\?\" turns off the system's own clean-up of the path.
        full = Wide(NormalizePath(path));
    }
    // Behind the prefix '/' is no longer taken as a separator.
    for (wchar_t& c : full) {
        if (c == L'/')
            c = L'\\';
    }
    // "\\server\share\x" becomes "\\?\UNC\server\share\x"; a drive path just gets "\\?\" in front.
    if (full.rfind(L"\\\\", 0) == 0)
        return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

std::string WindowsErrorText(DWORD code)
{
    wchar_t* buffer = nullptr;
    // The system allocates the buffer and stores its address through the cast pointer; LocalFree
    // releases it. Inserts are ignored because no arguments are passed for placeholders such as
    // "%1".
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                       FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::string text;
    if (n > 0 && buffer)
        text = Utf8(std::wstring_view(buffer, n));
    if (buffer)
        LocalFree(buffer);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '.'))
        text.pop_back();
    // A code without a system message still yields something to show, such as "error 12345".
    if (text.empty())
        text = "error " + std::to_string(code);
    return text;
}

std::string ResolveLinks(const std::string& path)
{
    // Only the last component is looked at: a plain file below a linked folder comes back as
    // written, and so does a path that does not exist.
    const DWORD attributes = GetFileAttributesW(WidePath(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return path;
    // Opening without FILE_FLAG_OPEN_REPARSE_POINT follows the link, so the handle is the
    // target's. No access rights are needed to ask for its name, and the backup flag lets folders
    // open too. A link whose target is gone fails here and keeps its own path.
    HANDLE h = CreateFileW(WidePath(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return path;
    std::wstring final(MAX_PATH, L'\0');
    DWORD n = GetFinalPathNameByHandleW(h, final.data(), static_cast<DWORD>(final.size()), FILE_NAME_NORMALIZED);
    // When the buffer is too small, n is the size needed; otherwise it is the length without the
    // null. The check after the second call catches a name that still did not fit.
    if (n >= final.size()) {
        final.assign(n + 1, L'\0');
        n = GetFinalPathNameByHandleW(h, final.data(), static_cast<DWORD>(final.size()), FILE_NAME_NORMALIZED);
    }
    CloseHandle(h);
    if (n == 0 || n >= final.size())
        return path;
    final.resize(n);
    // "\\?\C:\..." and "\\?\UNC\server\..." back to their everyday forms.
    if (final.rfind(L"\\\\?\\UNC\\", 0) == 0)
        final = L"\\\\" + final.substr(8);
    else if (final.rfind(L"\\\\?\\", 0) == 0 && final.size() >= 6 && final[5] == L':')
        final = final.substr(4);
    return Utf8(final);
}
