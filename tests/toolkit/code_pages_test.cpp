#include "toolkit/code_pages.h"

#include <QString>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <functional>
#include <numeric>

namespace pemmo {
namespace {

// A quarter megabyte of constants, among the program's read-only pages.
constexpr std::size_t tableSize = 64 * 1024;
constexpr std::array<std::uint32_t, tableSize> table = [] {
    std::array<std::uint32_t, tableSize> values {};
    for (std::size_t i = 0; i < tableSize; ++i)
        values[i] = static_cast<std::uint32_t>(i * 2654435761U);
    return values;
}();

// Written after loading, in the program's writable pages.
std::array<int, 4096> counts { 1 };

std::uint64_t sum(const std::uint32_t* values)
{
    return std::accumulate(values, values + tableSize, std::uint64_t { 0 });
}

// Tells whether a page is mapped into this process, from the kernel's page table, read
// without touching the program's constants: the kernel maps the pages of a file around
// the one a process touches, which would map those looked at back before they are seen.
class PageTable {
public:
    PageTable() : m_file(open("/proc/self/pagemap", O_RDONLY)) { }
    ~PageTable() { close(m_file); }
    PageTable(const PageTable&) = delete;
    PageTable& operator=(const PageTable&) = delete;

    [[nodiscard]] bool isMapped(const void* address) const
    {
        std::uint64_t entry = 0;
        const auto at = static_cast<off_t>(reinterpret_cast<std::uintptr_t>(address) / m_page * sizeof entry);
        return pread(m_file, &entry, sizeof entry, at) == static_cast<ssize_t>(sizeof entry) && (entry >> 63) != 0;
    }

private:
    int m_file = -1;
    std::uintptr_t m_page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
};

struct Shape {
    virtual ~Shape() = default;
    [[nodiscard]] virtual int corners() const = 0;
};

struct Square : Shape {
    [[nodiscard]] int corners() const override { return 4; }
};

TEST(CodePages, UnmapsReadOnlyPagesWhichComeBackUnchanged)
{
    // Read through a pointer the compiler cannot follow, so the sum is not made at build time.
    const std::uint32_t* volatile values = table.data();
    const std::uint64_t before = sum(values);
    const std::uint32_t* middle = values + tableSize / 2;
    const PageTable pages;
    ASSERT_TRUE(pages.isMapped(middle));

    const std::size_t released = releaseCodePages();
    const bool mappedAfter = pages.isMapped(middle);
    EXPECT_GE(released, sizeof table);
    EXPECT_FALSE(mappedAfter);
    EXPECT_EQ(sum(values), before);
    EXPECT_TRUE(pages.isMapped(middle));
}

TEST(CodePages, KeepsWhatTheProcessWrote)
{
    counts[4000] = 7;
    const auto* volatile counted = counts.data();
    const std::unique_ptr<Shape> shape = std::make_unique<Square>();
    const std::function<int(int)> twice = [](int n) { return 2 * n; };
    const QString word = QStringLiteral("paw");

    (void)releaseCodePages();

    EXPECT_EQ(counted[0], 1);
    EXPECT_EQ(counted[4000], 7);
    // Calls through the relocated tables: a virtual one, a library's, a stored one.
    EXPECT_EQ(shape->corners(), 4);
    EXPECT_EQ(word.toUpper(), QStringLiteral("PAW"));
    EXPECT_EQ(twice(21), 42);
    // A second release finds the pages the first left and the ones touched since.
    EXPECT_GT(releaseCodePages(), 0U);
    EXPECT_EQ(shape->corners(), 4);
}

}
}
