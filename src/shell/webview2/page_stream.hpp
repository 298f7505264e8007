#pragma once
// A read-only stream over bytes that live as long as the program (the embedded page's files). The
// runtime reads a response's stream on a thread of its own, so the stream is agile (free-threaded):
// it is read where the runtime likes, without marshalling back to the window's thread.

#include <objidl.h>

#include <span>

#include "shell/webview2/com_ref.hpp"

namespace hadrel::shell::webview2 {

ComRef<IStream> make_page_stream(std::span<const unsigned char> bytes);

}  // namespace hadrel::shell::webview2
