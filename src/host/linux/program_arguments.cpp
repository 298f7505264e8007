#include "host/program_arguments.hpp"

namespace hadrel::host {

std::vector<std::string> program_arguments(int argc, char** argv) {
    return std::vector<std::string>(argv, argv + argc);
}

}  // namespace hadrel::host
