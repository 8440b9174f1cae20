// The language files' XML reader.
#include "app/LocalizationXml.h"
#include "fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    (void)ludo::ParseXml(ludo::fuzz::Text(data, size));
    return 0;
}
