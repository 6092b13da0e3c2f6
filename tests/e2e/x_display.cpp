// Xlib access for the end-to-end tests. Errors from requests on a window that has just
// gone away are expected while a test ends the viewer, so they are counted, not fatal.
#include "x_display.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <memory>
#include <stdexcept>

namespace {

// Returning 0 lets Xlib carry on instead of exiting on errors such as BadWindow. Failed requests
// then show only through their return values, as geometry and title check.
int ignore_error(Display* /*display*/, XErrorEvent* /*event*/) { return 0; }

// The header stores the connection as void* so that Xlib types never appear there.
Display* as_display(void* display) { return static_cast<Display*>(display); }

// Lets unique_ptr free the XImage on every return path of capture.
struct image_deleter {
    void operator()(XImage* image) const { XDestroyImage(image); }  // a macro, so not a function pointer
};

// Counts the zero bits below the mask's lowest set bit, e.g. 0xff0000 gives 16 and 0x00ff00 gives
// 8. A mask of 0 gives 0.
int shift_of(unsigned long mask) {
    int shift = 0;
    while (mask != 0 && (mask & 1) == 0) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

}  // namespace

x_display::x_display(const std::string& name) : display_(XOpenDisplay(name.c_str())) {
    if (display_ == nullptr) throw std::runtime_error("cannot connect to X display " + name);
    // The handler is process-wide and is installed only once a connection exists.
    XSetErrorHandler(ignore_error);
}

x_display::~x_display() { XCloseDisplay(as_display(display_)); }

// Only direct children of the root are searched, that is, top-level windows. The first viewable
// one whose title matches exactly wins. If XQueryTree fails, the result is 0.
window_id x_display::find_window(const std::string& title_wanted) {
    Display* d = as_display(display_);
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int no_children = 0;
    if (XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &no_children) == 0) return 0;
    window_id found = 0;
    for (unsigned int i = 0; i < no_children && found == 0; ++i)
        if (geometry(children[i]).viewable && title(children[i]) == title_wanted) found = children[i];
    if (children != nullptr) XFree(children);
    return found;
}

// A window that has gone gives all zeros and is not viewable. XTranslateCoordinates maps the
// window's own origin to root coordinates, giving its place on the screen.
window_geometry x_display::geometry(window_id window) {
    Display* d = as_display(display_);
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(d, window, &attributes) == 0) return {0, 0, 0, 0, false};
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(d, window, DefaultRootWindow(d), 0, 0, &x, &y, &child);
    return {x, y, attributes.width, attributes.height, attributes.map_state == IsViewable};
}

std::string x_display::title(window_id window) {
    char* name = nullptr;
    // A window with no name set yields an empty string.
    if (XFetchName(as_display(display_), window, &name) == 0 || name == nullptr) return {};
    std::string text(name);
    XFree(name);
    return text;
}

// The size is read again on each call, so a capture taken after a resize has the window's current
// size. A window that is unmapped, zero-sized or gone gives an empty image.
rgb_image x_display::capture(window_id window) {
    Display* d = as_display(display_);
    window_geometry g = geometry(window);
    if (!g.viewable || g.width <= 0 || g.height <= 0) return {};
    std::unique_ptr<XImage, image_deleter> image(XGetImage(d, window, 0, 0, static_cast<unsigned int>(g.width),
                                                           static_cast<unsigned int>(g.height), AllPlanes, ZPixmap));
    if (!image) return {};
    // Row-major, three bytes a pixel in red, green, blue order.
    rgb_image result{g.width, g.height, std::vector<std::uint8_t>(static_cast<std::size_t>(g.width * g.height) * 3)};
    const unsigned long masks[3] = {image->red_mask, image->green_mask, image->blue_mask};
    std::size_t i = 0;
    for (int row = 0; row < g.height; ++row) {
        for (int column = 0; column < g.width; ++column) {
            unsigned long pixel = XGetPixel(image.get(), column, row);
            for (unsigned long mask : masks)  // 8 bits a channel on a 24-bit TrueColor screen
                result.pixels[i++] = static_cast<std::uint8_t>((pixel & mask) >> shift_of(mask));
        }
    }
    return result;
}

// SubstructureNotify on the root reports a CreateNotify for each new top-level window. XSync makes
// sure the server has the selection before the test goes on to start the viewer, and the count
// starts again at 0.
void x_display::watch_new_windows() {
    Display* d = as_display(display_);
    XSelectInput(d, DefaultRootWindow(d), SubstructureNotifyMask);
    XSync(d, False);
    created_ = 0;
}

// XSync makes the server handle every request first, so every event it has sent is queued before
// the drain. Events other than CreateNotify are dropped, and the count adds up across calls.
int x_display::windows_created() {
    Display* d = as_display(display_);
    XSync(d, False);
    XEvent event;
    while (XPending(d) > 0) {
        XNextEvent(d, &event);
        if (event.type == CreateNotify) ++created_;
    }
    return created_;
}
