// One frame of the example arm: the viewer's display(), which walks every face and works
// out its normal each time, against the same GL calls sent from arrays prepared in
// advance. Both in one offscreen Mesa context set up as the viewer sets up its window,
// and each frame is followed by glFinish, so the time is that of a finished picture.
//   frame_bench ROWS NOTES LOG [benchmark flags]
#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "baseline_frame.h"
#include "bench_report.h"
#include "gl_context.h"
#include "model/model_reader.h"
#include "render/scene.h"

namespace {

constexpr int repetitions = 101;
constexpr double repetition_seconds = 0.05;  // some 200 frames
constexpr double target_ratio = 1.10;

void project_frame(benchmark::State& state) {
    for (auto _ : state) {
        display();
        glFinish();
    }
}

void baseline_frame(benchmark::State& state) {
    for (auto _ : state) {
        baseline_display();
        glFinish();
    }
}

// Every polygon a frame sends, as GL feedback gives it: window position and lit colour
// of each corner. Equal feedback means the baseline draws what the viewer draws.
std::vector<GLfloat> feedback_of(void (*frame)()) {
    static std::vector<GLfloat> buffer(1 << 16);
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D_COLOR, buffer.data());
    glRenderMode(GL_FEEDBACK);
    frame();
    GLint used = glRenderMode(GL_RENDER);
    if (used <= 0) return {};
    return {buffer.begin(), buffer.begin() + used};
}

}  // namespace

int main(int argc, char** argv) {
    bench_files files;
    if (!parse_bench_files(argc, argv, files)) return 2;

    load_error error;
    if (!load_model(QUORVANE_EXAMPLE_MODEL, error)) {
        print_load_error(QUORVANE_EXAMPLE_MODEL, error);
        return 1;
    }
    if (!start_viewer_gl()) return 1;  // init_lighting, then reshape(400, 400), as the viewer's start-up
    append_note(files, std::string("GL: ") + reinterpret_cast<const char*>(glGetString(GL_RENDERER)) + ", " +
                           reinterpret_cast<const char*>(glGetString(GL_VERSION)));

    std::vector<GLfloat> project = feedback_of(display);
    std::vector<GLfloat> baseline = feedback_of(baseline_display);
    if (project.empty() || project != baseline) {
        std::fprintf(stderr, "frame_bench: the baseline frame differs from the viewer's (%zu and %zu values)\n",
                     project.size(), baseline.size());
        return 1;
    }

    benchmark::RegisterBenchmark("project_frame", project_frame)->UseRealTime()->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("baseline_frame", baseline_frame)->UseRealTime()->Unit(benchmark::kMicrosecond);
    std::map<std::string, median_run> medians = run_interleaved(argc, argv, repetitions, repetition_seconds, files);

    const median_run& p = medians["project_frame"];
    const median_run& b = medians["baseline_frame"];
    if (p.failed || b.failed || b.real_time <= 0.0) {
        std::fprintf(stderr, "frame_bench: a frame case did not run\n");
        return 1;
    }
    append_row(files, "frame", p.real_time, b.real_time, p.real_time / b.real_time, target_ratio);
    return 0;
}
