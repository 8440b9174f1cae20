#pragma once
// Unpredictable bytes from the operating system's generator (through OpenSSL), for session
// tokens, OTP codes and salts. Safe from any thread.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/Result.h"

namespace ludo {

// `count` random bytes; an error when the generator cannot supply them (never a weak fallback).
Result<std::string> RandomBytes(std::size_t count);

// 2 × `byteCount` lower-case hex digits of random bytes, e.g. a 128-bit token from 16.
Result<std::string> RandomHex(std::size_t byteCount);

// A uniformly drawn number in [0, bound) without modulo bias, e.g. an OTP from 10000.
// An error for bound 0 or when the generator fails.
Result<std::uint64_t> RandomBelow(std::uint64_t bound);

}  // namespace ludo
