// The pet's stored memory and its queued memory operations.
#include "pet/mind/memory_op.h"
#include "pet/mind/pet_memory.h"
#include "pet/mind/soul.h"
#include "tests/fuzz/fuzz_check.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

// Reads the same bytes twice, as a stored memory and as a list of operations, and applies the
// operations to that memory. Text that is no memory ends the run before its operations are
// decoded.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace pemmo;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (std::optional<PetMemory> memory = PetMemory::decode(text)) {
        // Arithmetic on whatever was stored stays defined.
        const Soul soul = Soul::forId("fuzz");
        constexpr std::int64_t nowMs = 1'800'000'000'000;
        (void)memory->feelings(nowMs, soul, 0.5);
        for (const MemoryOp& op : MemoryOp::decodeList(text))
            memory->apply(op, soul, 0.5);
        // Checked after the operations, so the states they leave must be readable too.
        fuzz::require(PetMemory::decode(memory->encode()).has_value(), "an encoded memory reads back");
    }
    return 0;
}
