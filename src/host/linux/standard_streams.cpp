#include "host/standard_streams.hpp"

namespace hadrel::host {

void use_binary_stdout() {}

}  // namespace hadrel::host
