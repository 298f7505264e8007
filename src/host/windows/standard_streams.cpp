#include "host/standard_streams.hpp"

#include <fcntl.h>
#include <io.h>

#include <cstdio>

namespace hadrel::host {

void use_binary_stdout() { ::_setmode(::_fileno(stdout), _O_BINARY); }

}  // namespace hadrel::host
