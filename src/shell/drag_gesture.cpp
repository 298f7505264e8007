#include "shell/drag_gesture.hpp"

#include <cmath>
#include <utility>

namespace hadrel::shell {

void DragGesture::pressed(const PointerPress& press) {
    armed_ = false;
    if (press.button == kPrimaryButton) held_ = press;
    else held_.reset();
}

void DragGesture::released() {
    held_.reset();
    armed_ = false;
}

void DragGesture::requested() { armed_ = held_.has_value(); }

std::optional<PointerPress> DragGesture::moved(double root_x, double root_y) {
    if (!armed_ || !held_) return std::nullopt;
    if (std::abs(root_x - held_->root_x) < kThreshold && std::abs(root_y - held_->root_y) < kThreshold) return std::nullopt;
    armed_ = false;
    return std::exchange(held_, std::nullopt);
}

}  // namespace hadrel::shell
