// A connection to an X display for watching the viewer: finding its window by title,
// reading the window's place and size, and capturing its pixels. Xlib stays inside the
// .cpp file so that its macros never meet the test framework's names.
#pragma once

#include <string>

#include "rgb_image.h"

using window_id = unsigned long;  // an X Window

struct window_geometry {
    int x, y;  // top-left corner on the screen
    int width, height;
    bool viewable;  // mapped, with all its ancestors
};

class x_display {
public:
    explicit x_display(const std::string& name);  // throws std::runtime_error if it cannot connect
    ~x_display();
    x_display(const x_display&) = delete;
    x_display& operator=(const x_display&) = delete;

    // A viewable top-level window with this title, or 0 if there is none yet.
    window_id find_window(const std::string& title);
    window_geometry geometry(window_id window);
    std::string title(window_id window);
    rgb_image capture(window_id window);  // empty if the window is gone

    // From now on, note every window created directly on the screen (a top-level window).
    void watch_new_windows();
    int windows_created();  // since watch_new_windows

private:
    void* display_;  // Display*
    int created_ = 0;
};
