/*
 * Picks the folder to lock for a file by resolving symlinks first, then climbing until a directory
 * exists, with "." as the last resort.
 */
#include "platform/Lock.h"

#include "platform/Files.h"
#include "platform/Path.h"
#include "platform/PlatformSupport.h"

std::string LockFolderFor(const std::string& file)
{
    std::string folder = RemoveLastComponent(ResolveLinks(file));
    while (!folder.empty() && !IsDirectory(folder)) {
        const std::string parent = RemoveLastComponent(folder);
        if (parent == folder)
            break;
        folder = parent;
    }
    return folder.empty() ? std::string(".") : folder;
}
