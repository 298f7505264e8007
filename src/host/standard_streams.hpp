#pragma once
// The program's standard streams.

#include <string_view>

namespace hadrel::host {

// Standard output writes its bytes as they are: on Windows it starts in text mode, which turns
// every "\n" into "\r\n". Nothing to do on Linux.
void use_binary_stdout();

// Writes the text and "\n" on standard error, straight to the system (no C stream, no buffer).
// A standard error that is missing (a window program started from Explorer has none), closed or
// that takes nothing (a pipe nobody reads, a full disk) makes it return false: it never throws,
// raises no signal and never ends the program.
bool write_error_line(std::string_view text) noexcept;
// The same for bytes as they are.
bool write_error_bytes(std::string_view bytes) noexcept;

}  // namespace hadrel::host
