#pragma once
// The console program's standard streams.

namespace hadrel::host {

// Standard output writes its bytes as they are: on Windows it starts in text mode, which turns
// every "\n" into "\r\n". Nothing to do on Linux.
void use_binary_stdout();

}  // namespace hadrel::host
