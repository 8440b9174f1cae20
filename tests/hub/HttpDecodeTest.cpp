// The server's request decoding: percent/form decoding, multipart bodies, paths.
#include <gtest/gtest.h>

#include "server/hub/Http.h"

namespace ludo::server {
namespace {

TEST(HttpDecode, FormBodiesDecodePercentEscapesAndPlusAsSpace) {
    // The pairs must be split before the escapes are decoded, or the "%26" in the fourth body
    // would cut its value in two. A name without "=" gets an empty value, and empty pieces between
    // ampersands are skipped.
    struct Case {
        const char* body;
        FormFields expected;
    } cases[] = {
        {"a=1&b=x+y", {{"a", "1"}, {"b", "x y"}}},
        {"token=ab%2Bc%2F%3D&empty=&flag", {{"token", "ab+c/="}, {"empty", ""}, {"flag", ""}}},
        {"&&name=%E2%82%B9&", {{"name", "\xE2\x82\xB9"}}},
        {"k%20ey=v%26al", {{"k ey", "v&al"}}},
        {"", {}},
    };
    for (const auto& c : cases) {
        auto fields = FormDecode(c.body);
        ASSERT_TRUE(fields.ok()) << c.body;
        EXPECT_EQ(*fields, c.expected) << c.body;
    }
}

TEST(HttpDecode, ABrokenPercentEscapeIsRefusedNotGuessed) {
    // One bad escape refuses the whole body, even when a valid field follows it, as in the last
    // case.
    for (const char* body : {"a=%", "a=%4", "a=%zz", "a=%4g&b=1"}) EXPECT_FALSE(FormDecode(body).ok()) << body;
}

TEST(HttpDecode, MultipartBodiesSplitIntoFieldsAndFiles) {
    using namespace std::string_literals;
    // The s suffix keeps the bytes after the embedded NUL. The file data holds a line starting
    // with "--" that is not the boundary, and the quoted file name holds a semicolon, which must
    // not end the parameter.
    const std::string body =
        "--XyZ\r\n"
        "Content-Disposition: form-data; name=\"UserId\"\r\n\r\n"
        "42\r\n"
        "--XyZ\r\n"
        "Content-Disposition: form-data; name=\"file\"; filename=\"pan;card.png\"\r\n"
        "Content-Type: image/png\r\n\r\n"
        "\x89PNG\r\n--not-a-boundary\r\n\0tail\r\n"
        "--XyZ--\r\n"s;
    auto boundary = MultipartBoundary("multipart/form-data; boundary=XyZ");
    ASSERT_TRUE(boundary);
    auto parts = ParseMultipart(body, *boundary);
    ASSERT_TRUE(parts.ok()) << parts.error();
    ASSERT_EQ(parts->size(), 2u);
    EXPECT_EQ((*parts)[0].name, "UserId");
    EXPECT_EQ((*parts)[0].data, "42");
    EXPECT_EQ((*parts)[1].name, "file");
    EXPECT_EQ((*parts)[1].fileName, "pan;card.png");
    EXPECT_EQ((*parts)[1].contentType, "image/png");
    // The line break before the closing delimiter belongs to the delimiter, so the data ends at
    // "tail".
    EXPECT_EQ((*parts)[1].data, "\x89PNG\r\n--not-a-boundary\r\n\0tail"s);
}

TEST(HttpDecode, MalformedMultipartBodiesAreRefused) {
    // In order: no delimiter, data that is never closed, headers without a blank line, and a
    // delimiter followed by other text.
    const char* bodies[] = {
        "no boundary at all",
        "--XyZ\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\nvalue without a closing boundary",
        "--XyZ\r\nContent-Disposition: form-data; name=\"a\"",
        "--XyZjunk",
    };
    for (const char* b : bodies) EXPECT_FALSE(ParseMultipart(b, "XyZ").ok()) << b;
    EXPECT_FALSE(MultipartBoundary("application/json"));
    EXPECT_FALSE(MultipartBoundary("multipart/form-data"));
    EXPECT_EQ(MultipartBoundary("Multipart/Form-Data; charset=utf-8; boundary=\"a b\"").value_or(""), "a b");
}

TEST(HttpDecode, RepeatedSlashesCollapseAndTheQuerySplitsOff) {
    std::string_view path, query;
    // The split leaves the path as written; collapsing slashes is a separate step, and the query
    // keeps its own double slash.
    SplitTarget("//signalr//negotiate?x=//y", path, query);
    EXPECT_EQ(NormalisePath(path), "/signalr/negotiate");
    EXPECT_EQ(query, "x=//y");
    SplitTarget("/api/authorize", path, query);
    EXPECT_EQ(path, "/api/authorize");
    EXPECT_EQ(query, "");
}

}  // namespace
}  // namespace ludo::server
