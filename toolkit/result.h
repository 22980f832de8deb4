/*
 * Carries either a made value or the Failure that prevented it, held in one variant. The
 * constructors are implicit, so a function returning a Result can return a T or a Failure
 * directly. Callers test isOk() or the bool conversion before they read either side.
 */
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace pemmo {

// Why something from outside could not be used: shaped like a channel's error reply.
struct Failure {
    std::string code;
    std::string message;

    bool operator==(const Failure&) const = default;
};

// A value, or the failure that kept it from being made.
template<typename T>
class [[nodiscard]] Result {
public:
    Result(T value)
        : m_state(std::move(value))
    {
    }
    Result(Failure failure)
        : m_state(std::move(failure))
    {
    }

    static Result failed(std::string code, std::string message)
    {
        return Failure { std::move(code), std::move(message) };
    }

    bool isOk() const { return std::holds_alternative<T>(m_state); }
    explicit operator bool() const { return isOk(); }

    // Throws std::bad_variant_access when a Failure is held, as failure() does when a value is
    // held. On a temporary Result the value can be moved out instead of copied.
    const T& value() const& { return std::get<T>(m_state); }
    T& value() & { return std::get<T>(m_state); }
    T&& value() && { return std::get<T>(std::move(m_state)); }
    const T& operator*() const& { return value(); }
    T& operator*() & { return value(); }
    T&& operator*() && { return std::move(*this).value(); }
    const T* operator->() const { return &value(); }

    const Failure& failure() const { return std::get<Failure>(m_state); }

    T valueOr(T fallback) const& { return isOk() ? value() : std::move(fallback); }

    bool operator==(const Result&) const = default;

private:
    std::variant<T, Failure> m_state;
};

}
