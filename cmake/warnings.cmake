# The warnings every build of this project's C++ asks for: the desktop build, the
# sanitizer and fuzzing builds, and the web page's build by emscripten.
set(QUORVANE_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion)
