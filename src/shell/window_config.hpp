#pragma once
// The launcher's one window, as every shell creates it.

#include <cstdint>
#include <string_view>

namespace hadrel::shell {

struct WindowConfig {
    std::string_view label;
    std::string_view title;
    int width;
    int height;
    int min_width;
    int min_height;
    // Fully opaque; the web view gets it too, so no white flash shows before the page paints.
    std::uint8_t background_red;
    std::uint8_t background_green;
    std::uint8_t background_blue;
};

// No system frame (the page draws its own title bar), resizable, centred, visible and focused,
// transparent where the display can composite.
inline constexpr WindowConfig kMainWindow{
    .label = "main",
    .title = "Hadrel Launcher",
    .width = 1240,
    .height = 780,
    .min_width = 1024,
    .min_height = 660,
    .background_red = 0x09,
    .background_green = 0x0A,
    .background_blue = 0x0F,
};

}  // namespace hadrel::shell
