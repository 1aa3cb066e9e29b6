#include "zone.h"

#include "apperror.h"
#include "diagnostics/devlog.h"

#include <QString>

namespace {

Zone::Handler &handlerSlot()
{
    static Zone::Handler handler;
    return handler;
}

QCoro::Task<> guarded(QCoro::Task<> task)
{
    try {
        co_await std::move(task);
    } catch (...) {
        Zone::handle(std::current_exception());
    }
}

} // namespace

void Zone::setHandler(Handler handler)
{
    handlerSlot() = std::move(handler);
}

void Zone::handle(const std::exception_ptr &error)
{
    // C++ keeps no stack trace with an exception; the handler receives "null" as the trace text.
    if (auto &handler = handlerSlot()) {
        try {
            handler(error, QString());
        } catch (...) {
            DevLog::write(QStringLiteral("Falha no tratador de erros: ") + describeException(std::current_exception()));
        }
    } else {
        DevLog::write(QStringLiteral("Erro não tratado: ") + describeException(error));
    }
}

void Zone::detach(QCoro::Task<> task)
{
    // QCoro tasks start eagerly and keep running after their Task object is gone.
    [[maybe_unused]] auto running = guarded(std::move(task));
}
