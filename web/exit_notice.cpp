// The viewer ends itself with exit(): status 0 from Escape, 1 from a refused model at
// start-up. A page cannot end like a process, so the build sends every call of exit()
// through here (linked with --wrap=exit): page.js hears the status and stops the page,
// then exit() goes on as emscripten has it, unwinding the handler that called it.
#include <emscripten/emscripten.h>

EM_JS(void, tell_page_of_exit, (int status), {
    if (Module.on_viewer_exit) Module.on_viewer_exit(status);
});

extern "C" {

[[noreturn]] void __real_exit(int status);

[[noreturn]] void __wrap_exit(int status) {
    tell_page_of_exit(status);
    __real_exit(status);
}
}
