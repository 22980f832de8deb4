#pragma once

#include <cstddef>

namespace pemmo {

// Start-up runs much code, and reads much of every library's symbol tables, that a running
// pet never touches again; yet those pages stay mapped, and counted as the pet's own, for
// as long as it runs. Unmaps the read-only pages of the program and of every library it
// has loaded (code, constants, symbol tables). They hold the files' own bytes, so those
// still in use come back from the page cache at their next touch, as they do after the
// kernel reclaims them under memory pressure. Writable and relocated pages, whose contents
// are the process's own, are left alone, as is a library whose code the loader patched.
// Returns the bytes unmapped.
std::size_t releaseCodePages();

}
