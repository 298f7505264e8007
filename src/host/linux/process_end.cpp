#include "host/process_end.hpp"

#include <unistd.h>

namespace hadrel::host {

void end_process_now(int status) {
    ::_exit(status);
}

}  // namespace hadrel::host
