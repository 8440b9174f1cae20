// URL-encoded forms and multipart bodies as the HTTP routes receive them. The input is
// "content type NUL body".
#include "fuzz/FuzzInput.h"
#include "server/hub/Http.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto pieces = ludo::fuzz::Pieces(ludo::fuzz::Text(data, size), 2);
    (void)ludo::server::DecodeForm(pieces[1], 64);
    if (auto boundary = ludo::server::MultipartBoundary(pieces[0])) (void)ludo::server::ParseMultipart(pieces[1], *boundary, 64);
    return 0;
}
