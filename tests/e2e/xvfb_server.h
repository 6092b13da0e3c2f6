// A headless X server of the test's own on a free display number: Xvfb picks the number
// and reports it through -displayfd once it accepts connections. The server is stopped
// by its pid when the object goes.
#pragma once

#include <memory>
#include <string>

#include "child_process.h"

class xvfb_server {
public:
    // Throws std::runtime_error, with Xvfb's own messages, if the server does not come up.
    explicit xvfb_server(const std::string& log_path);

    const std::string& display() const { return display_; }  // ":N"

private:
    std::unique_ptr<child_process> process_;
    std::string display_;
};
