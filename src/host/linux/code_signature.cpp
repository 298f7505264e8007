#include "host/code_signature.hpp"

namespace hadrel::host {

std::optional<std::string> code_signature_check_unavailable() {
    return std::string("проверка цифровой подписи недоступна в этой системе");
}

std::expected<void, std::string> verify_code_signature(const std::filesystem::path&, std::string_view) {
    return std::unexpected(*code_signature_check_unavailable());
}

}  // namespace hadrel::host
