#include "host/code_signature.hpp"

namespace hadrel::host {

std::expected<void, std::string> verify_code_signature(const std::filesystem::path&, std::string_view) {
    return std::unexpected(std::string("проверка цифровой подписи недоступна в этой системе"));
}

}  // namespace hadrel::host
