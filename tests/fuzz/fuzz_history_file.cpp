#include "history/clip_item.h"
#include "fuzz_support.h"

// The history file: whatever decodes must write back and decode to the same items.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Fuzz::start();
    const auto items = decodeHistory(Fuzz::bytes(data, size));
    if (!items)
        return 0;
    const QByteArray written = encodeHistory(*items);
    const auto again = decodeHistory(written);
    Fuzz::check(again.has_value());
    Fuzz::check(encodeHistory(*again) == written);
    return 0;
}
