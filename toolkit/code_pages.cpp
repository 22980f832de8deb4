#include "toolkit/code_pages.h"

#include <link.h>
#include <sys/auxv.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <span>

namespace pemmo {
namespace {

struct Span {
    std::uintptr_t from = 0;
    std::uintptr_t to = 0;
};

struct Release {
    std::uintptr_t page = 0;
    std::uintptr_t vdso = 0;
    std::size_t bytes = 0;
};

bool patchesItsCode(const dl_phdr_info& object, std::span<const ElfW(Phdr)> headers)
{
    for (const ElfW(Phdr)& header : headers) {
        if (header.p_type != PT_DYNAMIC)
            continue;
        for (auto* entry = reinterpret_cast<const ElfW(Dyn)*>(object.dlpi_addr + header.p_vaddr); entry->d_tag != DT_NULL; ++entry) {
            if (entry->d_tag == DT_TEXTREL || (entry->d_tag == DT_FLAGS && (entry->d_un.d_val & DF_TEXTREL)))
                return true;
        }
    }
    return false;
}

// The whole pages of a read-only segment that share none with a segment the process writes
// to: the relocated ones, and those written after loading.
Span releasable(const dl_phdr_info& object, const ElfW(Phdr)& segment, std::span<const ElfW(Phdr)> headers, std::uintptr_t page)
{
    const std::uintptr_t start = object.dlpi_addr + segment.p_vaddr;
    Span span { (start + page - 1) / page * page, (start + segment.p_memsz) / page * page };
    for (const ElfW(Phdr)& other : headers) {
        const bool written = (other.p_type == PT_LOAD && (other.p_flags & PF_W)) || other.p_type == PT_GNU_RELRO;
        if (!written)
            continue;
        const std::uintptr_t from = (object.dlpi_addr + other.p_vaddr) / page * page;
        const std::uintptr_t to = (object.dlpi_addr + other.p_vaddr + other.p_memsz + page - 1) / page * page;
        if (to <= span.from || from >= span.to)
            continue;
        // Segments do not overlap, so a written one can only share an end page; anything
        // else is a layout this does not know, and left as it is.
        if (from <= span.from)
            span.from = std::max(span.from, to);
        else if (to >= span.to)
            span.to = std::min(span.to, from);
        else
            return {};
    }
    return span;
}

// Called with the loader's lock held: no library is loaded or unloaded, so no mapping
// changes under it, until it returns.
int releaseObject(dl_phdr_info* object, std::size_t, void* context)
{
    Release& release = *static_cast<Release*>(context);
    const std::span<const ElfW(Phdr)> headers(object->dlpi_phdr, object->dlpi_phnum);
    // The kernel's own code, mapped into every process, is no file's.
    for (const ElfW(Phdr)& header : headers) {
        if (header.p_type == PT_LOAD && header.p_offset == 0 && object->dlpi_addr + header.p_vaddr == release.vdso)
            return 0;
    }
    if (patchesItsCode(*object, headers))
        return 0;
    for (const ElfW(Phdr)& segment : headers) {
        if (segment.p_type != PT_LOAD || (segment.p_flags & PF_W))
            continue;
        const Span span = releasable(*object, segment, headers, release.page);
        if (span.to > span.from && madvise(reinterpret_cast<void*>(span.from), span.to - span.from, MADV_DONTNEED) == 0)
            release.bytes += span.to - span.from;
    }
    return 0;
}

}

std::size_t releaseCodePages()
{
    Release release { .page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE)), .vdso = getauxval(AT_SYSINFO_EHDR) };
    dl_iterate_phdr(releaseObject, &release);
    return release.bytes;
}

}
