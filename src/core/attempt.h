#pragma once

#include "apperror.h"

#include <QCoroTask>

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

// What a task ended with: its value, or the exception it threw. A catch block cannot co_await, and
// most screens act on a failure after the await anyway (the object may be gone by then), so a
// coroutine awaits attempt(task) instead of wrapping the task in try/catch and keeping the failure:
//
//     const Attempt<Participant> loaded = co_await attempt(service.load(id));
//     if (!self)
//         co_return;
//     if (loaded)
//         show(*loaded);
//     else
//         showError(loaded.failureText());
template<typename T> class Attempt
{
public:
    explicit Attempt(T value) : m_value(std::move(value)) {}
    explicit Attempt(std::exception_ptr failure) : m_failure(std::move(failure)) {}

    explicit operator bool() const { return !m_failure; }
    T &operator*() { return *m_value; }
    const T &operator*() const { return *m_value; }
    T *operator->() { return &*m_value; }
    const T *operator->() const { return &*m_value; }

    // Null when the task gave a value.
    std::exception_ptr failure() const { return m_failure; }
    // The failure as describeException() words it; empty when the task gave a value.
    QString failureText() const { return m_failure ? describeException(m_failure) : QString(); }

private:
    std::optional<T> m_value;
    std::exception_ptr m_failure;
};

template<> class Attempt<void>
{
public:
    Attempt() = default;
    explicit Attempt(std::exception_ptr failure) : m_failure(std::move(failure)) {}

    explicit operator bool() const { return !m_failure; }
    std::exception_ptr failure() const { return m_failure; }
    QString failureText() const { return m_failure ? describeException(m_failure) : QString(); }

private:
    std::exception_ptr m_failure;
};

template<typename T> QCoro::Task<Attempt<T>> attempt(QCoro::Task<T> task)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            co_return Attempt<void>();
        } else {
            T value = co_await std::move(task);
            co_return Attempt<T>(std::move(value));
        }
    } catch (...) {
        co_return Attempt<T>(std::current_exception());
    }
}
