// The title-bar drag starts only after a few pixels of travel with the primary button held.

#include <gtest/gtest.h>

#include "shell/drag_gesture.hpp"

namespace hadrel::shell {
namespace {

constexpr PointerPress kPrimary{1, 100.0, 50.0, 4242};

TEST(DragGesture, StartsOnceThePointerTravelsFarEnough) {
    DragGesture drag;
    drag.pressed(kPrimary);
    drag.requested();
    EXPECT_FALSE(drag.moved(102.0, 52.0));  // a click's jitter
    EXPECT_FALSE(drag.moved(97.5, 47.5));
    auto start = drag.moved(100.0, 53.0);
    ASSERT_TRUE(start.has_value());
    // The move starts from the original press, as the window manager wants it.
    EXPECT_EQ(start->button, 1u);
    EXPECT_EQ(start->root_x, 100.0);
    EXPECT_EQ(start->root_y, 50.0);
    EXPECT_EQ(start->time, 4242u);
    EXPECT_FALSE(drag.moved(200.0, 200.0));  // once only
}

TEST(DragGesture, NoMoveWithoutAHeldPrimaryButtonAndARequest) {
    struct Row {
        const char* name;
        void (*steps)(DragGesture&);
    };
    const Row rows[] = {
        {"no request", [](DragGesture& d) { d.pressed(kPrimary); }},
        {"request without a press", [](DragGesture& d) { d.requested(); }},
        {"released before the request arrived",
         [](DragGesture& d) {
             d.pressed(kPrimary);
             d.released();
             d.requested();
         }},
        {"released after the request",
         [](DragGesture& d) {
             d.pressed(kPrimary);
             d.requested();
             d.released();
         }},
        {"secondary button", [](DragGesture& d) {
             d.pressed({3, 100.0, 50.0, 1});
             d.requested();
         }},
        {"a new press after the request",
         [](DragGesture& d) {
             d.pressed(kPrimary);
             d.requested();
             d.pressed(kPrimary);
         }},
    };
    for (const Row& row : rows) {
        DragGesture drag;
        row.steps(drag);
        EXPECT_FALSE(drag.moved(300.0, 300.0)) << row.name;
    }
}

TEST(DragGesture, ASecondDragNeedsItsOwnPress) {
    DragGesture drag;
    drag.pressed(kPrimary);
    drag.requested();
    ASSERT_TRUE(drag.moved(150.0, 50.0));
    drag.requested();
    EXPECT_FALSE(drag.moved(200.0, 50.0));
    drag.pressed({1, 10.0, 10.0, 9});
    drag.requested();
    auto again = drag.moved(10.0, 20.0);
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(again->time, 9u);
}

}  // namespace
}  // namespace hadrel::shell
