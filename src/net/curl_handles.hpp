#pragma once
// Owners of libcurl's handles, so none outlives its use or leaks on an early return.

#include <curl/curl.h>

#include <memory>

namespace hadrel::net {

struct EasyDeleter {
    void operator()(CURL* h) const { curl_easy_cleanup(h); }
};
struct MultiDeleter {
    void operator()(CURLM* h) const { curl_multi_cleanup(h); }
};
struct CurlStringDeleter {
    void operator()(char* s) const { curl_free(s); }
};

using EasyHandle = std::unique_ptr<CURL, EasyDeleter>;
using MultiHandle = std::unique_ptr<CURLM, MultiDeleter>;
using CurlString = std::unique_ptr<char, CurlStringDeleter>;

// libcurl's process-wide set-up, done once before the first handle is made.
void ensure_curl_initialized();

}  // namespace hadrel::net
