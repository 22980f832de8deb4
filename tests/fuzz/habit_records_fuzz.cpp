// The small stored records of habits and of the mind's tallies. The first byte
// picks the decoder; the rest is the stored text.
#include "pet/desk/life/habits.h"
#include "pet/mind/finds.h"
#include "pet/mind/room_needs.h"
#include "pet/mind/tricks.h"
#include "tests/fuzz/fuzz_check.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

// Three of the six decoders are held to a round trip: a decoded record's encoding must decode and
// encode to the same text again. The input itself is not compared, so damaged text may be changed
// by the first decoding. The first byte modulo six picks the decoder, and some records are also
// queried at a fixed time.
template<typename Record>
void roundTrip(const std::string& text, const char* what)
{
    const Record record = Record::decode(text);
    pemmo::fuzz::require(Record::decode(record.encode()).encode() == record.encode(), what);
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace pemmo;
    // Without a first byte there is no decoder to pick, and size - 1 below would wrap round to a
    // huge length.
    if (size == 0)
        return 0;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    constexpr std::int64_t nowMs = 1'800'000'000'000;
    switch (data[0] % 6) {
    case 0: {
        roundTrip<Spots>(text, "spots read back as written");
        (void)Spots::decode(text).favourite(nowMs, 40);
        break;
    }
    case 1:
        roundTrip<Friends>(text, "friends read back as written");
        break;
    case 2: {
        roundTrip<Workday>(text, "a workday reads back as written");
        Workday workday = Workday::decode(text);
        workday.input(nowMs, Workday::pauseMs);
        (void)workday.stretchDue(nowMs + 1);
        break;
    }
    case 3: {
        // With no newline, find gives npos and min turns it into the text's size, so the second
        // part is empty. "ab\ncd" splits at 2 into "ab" and "cd".
        const std::size_t split = std::min(text.find('\n'), text.size());
        const Finds finds = Finds::decode(std::string_view(text).substr(0, split),
            split < text.size() ? std::string_view(text).substr(split + 1) : std::string_view());
        (void)finds.favourite();
        break;
    }
    case 4:
        (void)Tricks::decode(text).encode();
        break;
    case 5:
        (void)RoomNeeds::decode(text).at3(nowMs);
        break;
    }
    return 0;
}
