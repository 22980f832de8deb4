#include "host/senses/camera_use.h"

#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace pemmo {

namespace {

struct CloseFolder {
    void operator()(DIR* folder) const { closedir(folder); }
};
using Folder = std::unique_ptr<DIR, CloseFolder>;

// The folder of `name` under an open folder; null when it cannot be opened.
Folder openBelow(DIR* parent, const char* name)
{
    const int descriptor = openat(dirfd(parent), name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return Folder();
    DIR* folder = fdopendir(descriptor);
    if (!folder)
        close(descriptor);
    return Folder(folder);
}

bool isProcessId(const char* name)
{
    if (*name == '\0')
        return false;
    for (const char* c = name; *c; ++c) {
        if (*c < '0' || *c > '9')
            return false;
    }
    return true;
}

// Whether one of the process's open files is a video device. A process that ends
// meanwhile, or whose files cannot be read, holds nothing.
bool holdsVideoDevice(DIR* process)
{
    const Folder files = openBelow(process, "fd");
    if (!files)
        return false;
    constexpr char videoDevice[] = "/dev/video";
    char target[64];
    while (const dirent* entry = readdir(files.get())) {
        const ssize_t length = readlinkat(dirfd(files.get()), entry->d_name, target, sizeof target - 1);
        if (length <= 0)
            continue;
        target[length] = '\0';
        if (std::strncmp(target, videoDevice, sizeof videoDevice - 1) == 0)
            return true;
    }
    return false;
}

}

ProcCameraUse::ProcCameraUse(QString procRoot)
    : m_procRoot(std::move(procRoot))
{
}

bool ProcCameraUse::cameraRunning()
{
    // Asked every 2 s on the main thread: plain directory reads, no file information beyond the owner.
    const Folder root(opendir(m_procRoot.toLocal8Bit().constData()));
    if (!root)
        return false;
    const uid_t self = getuid();
    while (const dirent* entry = readdir(root.get())) {
        if (!isProcessId(entry->d_name))
            continue;
        struct stat owner {};
        if (fstatat(dirfd(root.get()), entry->d_name, &owner, 0) != 0 || owner.st_uid != self)
            continue;
        const Folder process = openBelow(root.get(), entry->d_name);
        if (process && holdsVideoDevice(process.get()))
            return true;
    }
    return false;
}

}
