#pragma once

#include <QCoroTask>

#include <exception>
#include <functional>

class QString;

// The last-resort boundary for failures that escape an asynchronous task or a slot. Everything the
// program starts without awaiting goes through detach(), so an escaping exception ends up in the
// handler installed at start-up instead of terminating the process.
namespace Zone {

using Handler = std::function<void(std::exception_ptr error, const QString &stack)>;

void setHandler(Handler handler);
void handle(const std::exception_ptr &error);

// Runs the task to its end without anyone waiting for it; an exception it throws goes to handle().
void detach(QCoro::Task<> task);

} // namespace Zone
