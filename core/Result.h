#pragma once
// Result<T>: a value or an error text. Recoverable failures (bad input from the network, files
// or the user) travel as these values; exceptions are kept for top-level boundaries.
#include <cassert>
#include <string>
#include <utility>
#include <variant>

namespace ludo {

struct Error {
    std::string message;
};

template <class T>
class [[nodiscard]] Result {
public:
    Result(T value) : data_(std::move(value)) {}
    Result(Error error) : data_(std::move(error)) {}

    bool ok() const { return data_.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & { assert(ok() && "Result::value() on an error; check ok() first"); return std::get<0>(data_); }
    const T& value() const& { assert(ok() && "Result::value() on an error; check ok() first"); return std::get<0>(data_); }
    T&& value() && { assert(ok() && "Result::value() on an error; check ok() first"); return std::get<0>(std::move(data_)); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }

    const std::string& error() const { assert(!ok() && "Result::error() on a value"); return std::get<1>(data_).message; }
    T value_or(T fallback) const& { return ok() ? std::get<0>(data_) : std::move(fallback); }

private:
    std::variant<T, Error> data_;
};

template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Error error) : error_(std::move(error.message)), failed_(true) {}

    bool ok() const { return !failed_; }
    explicit operator bool() const { return ok(); }
    const std::string& error() const { return error_; }

private:
    std::string error_;
    bool failed_ = false;
};

inline Error MakeError(std::string message) { return Error{std::move(message)}; }

}  // namespace ludo

// Propagates an error from an expression of type Result<...> out of the current function.
#define LUDO_TRY(expr)                                             \
    do {                                                           \
        auto&& ludo_try_result_ = (expr);                          \
        if (!ludo_try_result_.ok()) return ::ludo::Error{ludo_try_result_.error()}; \
    } while (0)
