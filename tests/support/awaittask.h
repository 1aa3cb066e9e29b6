#pragma once

#include <QCoroTask>

#include <exception>
#include <optional>

// Runs a task to its end in a local event loop and hands back its value, or rethrows what it threw.
// (QCoro::waitFor never returns when the awaited task throws.)
template<typename T> T awaitTask(QCoro::Task<T> task)
{
    std::exception_ptr error;
    if constexpr (std::is_void_v<T>) {
        QCoro::waitFor([](QCoro::Task<> t, std::exception_ptr &err) -> QCoro::Task<> {
            try {
                co_await std::move(t);
            } catch (...) {
                err = std::current_exception();
            }
        }(std::move(task), error));
        if (error)
            std::rethrow_exception(error);
    } else {
        std::optional<T> value;
        QCoro::waitFor([](QCoro::Task<T> t, std::optional<T> &out, std::exception_ptr &err) -> QCoro::Task<> {
            try {
                out = co_await std::move(t);
            } catch (...) {
                err = std::current_exception();
            }
        }(std::move(task), value, error));
        if (error)
            std::rethrow_exception(error);
        return std::move(*value);
    }
}
