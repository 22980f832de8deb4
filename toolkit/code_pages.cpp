#include "toolkit/code_pages.h"

#include <link.h>
#include <sys/auxv.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace pemmo {
namespace {

struct Span {
    std::uintptr_t from = 0;
    std::uintptr_t to = 0;
};

struct Release {
    std::uintptr_t page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    std::uintptr_t vdso = getauxval(AT_SYSINFO_EHDR);
    std::vector<iovec> spans;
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

int collectObject(dl_phdr_info* object, std::size_t, void* context)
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
    // Neighbouring read-only segments (the headers, the code, the constants) make one span.
    std::optional<Span> pending;
    const auto keep = [&release](Span span) { release.spans.push_back(iovec { reinterpret_cast<void*>(span.from), span.to - span.from }); };
    for (const ElfW(Phdr)& segment : headers) {
        if (segment.p_type != PT_LOAD || (segment.p_flags & PF_W))
            continue;
        const Span span = releasable(*object, segment, headers, release.page);
        if (span.to <= span.from)
            continue;
        if (pending && pending->to == span.from) {
            pending->to = span.to;
            continue;
        }
        if (pending)
            keep(*pending);
        pending = span;
    }
    if (pending)
        keep(*pending);
    return 0;
}

// Each call that unmaps pages makes every processor that ran one of the pet's threads forget
// them, which costs far more than the unmapping; one call for all spans does it once. Kernels
// before 6.13 take that call only for pages given up to be read back later, not for the
// process's own pages: there each span takes a call of its own.
std::size_t unmap(std::span<const iovec> spans)
{
    std::size_t bytes = 0;
    std::size_t next = 0;
    if (const auto self = static_cast<int>(syscall(SYS_pidfd_open, getpid(), 0)); self >= 0) {
        while (next < spans.size()) {
            const std::size_t count = std::min<std::size_t>(spans.size() - next, IOV_MAX);
            long advised = syscall(SYS_process_madvise, self, spans.data() + next, count, MADV_DONTNEED, 0);
            if (advised <= 0)
                break;
            // The call stops at a span it cannot unmap: that one and the rest go one by one.
            std::size_t done = 0;
            for (; done < count && advised >= static_cast<long>(spans[next + done].iov_len); ++done) {
                advised -= static_cast<long>(spans[next + done].iov_len);
                bytes += spans[next + done].iov_len;
            }
            next += done;
            if (done < count)
                break;
        }
        close(self);
    }
    for (; next < spans.size(); ++next) {
        if (madvise(spans[next].iov_base, spans[next].iov_len, MADV_DONTNEED) == 0)
            bytes += spans[next].iov_len;
    }
    return bytes;
}

// Walks the loaded objects again inside a walk, on the same thread: the loader's lock, which
// it takes again, is held until the pages are unmapped, so no library is unloaded, and its
// addresses given to other memory, in between.
int releaseAll(dl_phdr_info*, std::size_t, void* context)
{
    Release& release = *static_cast<Release*>(context);
    dl_iterate_phdr(collectObject, &release);
    release.bytes = unmap(release.spans);
    return 1;
}

}

std::size_t releaseCodePages()
{
    Release release;
    release.spans.reserve(256);
    dl_iterate_phdr(releaseAll, &release);
    return release.bytes;
}

}
