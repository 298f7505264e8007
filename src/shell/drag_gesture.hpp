#pragma once
// The page asks to drag the window on a primary-button press in its title bar. The move starts only
// once the pointer has travelled a few pixels with the button still held, so that clicks on the
// title-bar buttons and a double click (maximise) still reach the page.

#include <cstdint>
#include <optional>

namespace hadrel::shell {

struct PointerPress {
    unsigned button = 0;
    double root_x = 0;  // screen coordinates
    double root_y = 0;
    std::uint32_t time = 0;
};

class DragGesture {
public:
    static constexpr unsigned kPrimaryButton = 1;
    static constexpr double kThreshold = 3.0;  // pixels in either direction

    // Every single press and every release on the page, as the window system reports them.
    void pressed(const PointerPress& press);
    void released();
    // The page's "startDragging"; ignored unless the primary button is still held.
    void requested();
    // The pointer moved with the primary button held: the press to start the window move from,
    // once the pointer is far enough from it.
    std::optional<PointerPress> moved(double root_x, double root_y);

private:
    std::optional<PointerPress> held_;  // the primary button is down since this press
    bool armed_ = false;
};

}  // namespace hadrel::shell
