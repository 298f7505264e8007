#include "launch/launch_context.hpp"

#include <fmt/format.h>

namespace hadrel {

LauncherError missing_step_result(std::string_view step) {
    return new_launcher_error(ErrorCode::spawn_error,
                              fmt::format("Шаги запуска идут не по порядку: шаг {} ещё не выполнен", step));
}

}  // namespace hadrel
