// Soak: ten thousand key presses and two thousand clicks over every binding but Escape,
// sent as real X input in fast bursts. The window must end up showing exactly the pose
// the steps add up to, the viewer must still answer, and its resident memory must stay
// flat once it has warmed up.
//
// Each burst ends at a checkpoint whose pose the arm has not shown since the burst began
// (angles compared modulo 360, as the picture shows them), so a window that shows that
// pose has handled the whole burst, and a step lost or taken twice shows at the next
// checkpoint. The order of steps on different joints cannot show: they commute.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "viewer_test.h"

namespace {

constexpr int full_turn = 360;
constexpr int step = 10;
constexpr std::size_t burst_size = 500;
constexpr std::size_t memory_baseline_after = 500;  // inputs: the viewer has drawn and handled plenty by then
constexpr long memory_allowance_kib = 1024;

// glibc raises its mmap threshold, and with it the heap's trim threshold, once a large
// block is freed; after that, freed heap memory (llvmpipe takes and frees a 64 KiB block
// a frame) is kept or returned depending on how frames and events happened to interleave,
// and VmRSS wanders by up to several MiB without anything being lost. Fixing the threshold
// at its default keeps the allocator returning what is freed, so VmRSS follows what the
// viewer holds: a leak still grows it, scheduling no longer does.
const std::string steady_allocator = "GLIBC_TUNABLES=glibc.malloc.mmap_threshold=131072";

// One input and the step it makes, as the controls table gives it; angle is null for an
// input that changes nothing.
struct binding {
    x_input input;
    int arm_pose::*angle;
    int delta;
};

struct share {
    binding what;
    int count;
};

// 10,000 keys and 2,000 clicks. X buttons 1..3 are left, middle and right; 4 and 5 are
// wheel steps. U and x are unbound keys. The steps add up to base -40, joint 1 +30 and
// joint 2 -40 modulo 360, so that the last picture shows every link turned.
const std::vector<share> shares{
    {{{"u", 0}, &arm_pose::joint1, step}, 2002},
    {{{"d", 0}, &arm_pose::joint1, -step}, 1999},
    {{{"r", 0}, &arm_pose::base, step}, 1696},
    {{{"l", 0}, &arm_pose::base, -step}, 1704},
    {{{"U", 0}, nullptr, 0}, 1300},
    {{{"x", 0}, nullptr, 0}, 1299},
    {{{"", 1}, &arm_pose::joint2, step}, 448},
    {{{"", 2}, &arm_pose::base, step}, 400},
    {{{"", 3}, &arm_pose::joint2, -step}, 452},
    {{{"", 4}, nullptr, 0}, 350},
    {{{"", 5}, nullptr, 0}, 350},
};

// Every input of the shares in a fixed shuffled order (Fisher-Yates on mt19937, whose
// output the standard fixes, so the order is the same on every platform), ending on one
// that moves the arm, or the end could not be told from the input before it.
std::vector<binding> soak_script() {
    std::vector<binding> script;
    for (const share& s : shares) script.insert(script.end(), static_cast<std::size_t>(s.count), s.what);
    std::mt19937 random(19);  // its first burst ends at input 500; it ends at (-40, -330, -40)
    for (std::size_t i = script.size() - 1; i > 0; --i) std::swap(script[i], script[random() % (i + 1)]);
    std::size_t moving = script.size() - 1;
    while (script[moving].angle == nullptr) --moving;
    std::swap(script[moving], script.back());
    return script;
}

// poses[i] is the pose after the first i inputs. Steps truncate toward zero as C++'s %
// does, so from 0 a minus step gives -10 and the angles stay within -350..350.
std::vector<arm_pose> poses_along(const std::vector<binding>& script) {
    std::vector<arm_pose> poses{{0, 0, 0}};
    for (const binding& b : script) {
        arm_pose next = poses.back();
        if (b.angle != nullptr) next.*b.angle = (next.*b.angle + b.delta) % full_turn;
        poses.push_back(next);
    }
    return poses;
}

int shown(const arm_pose& pose) {  // the pose as the picture shows it: angles modulo 360
    auto turn = [](int angle) { return ((angle % full_turn) + full_turn) % full_turn / step; };
    constexpr int per_angle = full_turn / step;
    return (turn(pose.base) * per_angle + turn(pose.joint1)) * per_angle + turn(pose.joint2);
}

// Whether the picture after input `to` tells that every input after `from` was handled:
// no pose from `from` on, before `to`, looks the same.
bool telling(const std::vector<arm_pose>& poses, std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i)
        if (shown(poses[i]) == shown(poses[to])) return false;
    return true;
}

// The ends of the bursts: the first telling input at or after each burst_size further
// on, and the last input, reached through one more checkpoint if it is not telling itself.
std::vector<std::size_t> checkpoints(const std::vector<arm_pose>& poses) {
    std::size_t last = poses.size() - 1;
    std::vector<std::size_t> ends;
    std::size_t from = 0;
    while (from < last) {
        std::size_t to = std::min(from + burst_size, last);
        while (to < last && !telling(poses, from, to)) ++to;
        if (to >= last) {
            to = last;
            if (!telling(poses, from, last)) {
                std::size_t middle = last - 1;
                while (middle > from && !(telling(poses, from, middle) && telling(poses, middle, last))) --middle;
                if (middle == from) throw std::runtime_error("the script's last input cannot be checked");
                ends.push_back(middle);
            }
        }
        ends.push_back(to);
        from = to;
    }
    return ends;
}

long resident_kib(pid_t pid) {  // VmRSS from /proc/PID/status; -1 if it is not there
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string field;
    while (status >> field) {
        if (field == "VmRSS:") {
            long kib = -1;
            status >> kib;
            return kib;
        }
        status.ignore(1 << 16, '\n');
    }
    return -1;
}

std::string pose_text(const arm_pose& p) {
    return "(" + std::to_string(p.base) + ", " + std::to_string(p.joint1) + ", " + std::to_string(p.joint2) + ")";
}

}  // namespace

TEST_F(viewer_test, twelve_thousand_fast_keys_and_clicks_leave_exactly_the_pose_their_steps_add_up_to) {
    std::vector<binding> script = soak_script();
    int keys = 0;
    for (const binding& b : script) keys += b.input.key.empty() ? 0 : 1;
    ASSERT_EQ(keys, 10000);
    ASSERT_EQ(script.size(), 12000U);
    std::vector<arm_pose> poses = poses_along(script);
    std::vector<std::size_t> ends = checkpoints(poses);
    ASSERT_EQ(ends.front(), memory_baseline_after) << "the first burst must end where memory is first read";

    std::string model = example_model_text();
    std::vector<object_faces> faces = read_model_faces(model);
    open_viewer(model, {steady_allocator});
    expect_picture({faces, {0, 0, 0}, 400, 400});
    if (HasFailure()) return;

    long baseline_kib = -1;
    std::size_t from = 0;
    for (std::size_t to : ends) {
        std::vector<x_input> burst;
        for (std::size_t i = from; i < to; ++i) burst.push_back(script[i].input);
        session.input().burst(session.window(), burst);
        SCOPED_TRACE("after input " + std::to_string(to) + " of " + std::to_string(script.size()) + ", pose " +
                     pose_text(poses[to]));
        expect_picture({faces, poses[to], 400, 400});
        if (HasFailure()) return;  // every later pose would differ too
        if (to == memory_baseline_after) baseline_kib = resident_kib(session.viewer_pid());
        from = to;
    }
    long final_kib = resident_kib(session.viewer_pid());

    // Still answering: one more key turns the arm from the pose the soak left.
    arm_pose further = poses.back();
    further.joint1 = (further.joint1 + step) % full_turn;
    session.input().key("u");
    expect_picture({faces, further, 400, 400});
    EXPECT_TRUE(session.viewer_running());

    ASSERT_GT(baseline_kib, 0);
    ASSERT_GT(final_kib, 0);
    EXPECT_LE(std::abs(final_kib - baseline_kib), memory_allowance_kib)
        << "VmRSS " << baseline_kib << " KiB after input " << memory_baseline_after << ", " << final_kib
        << " KiB after the last";
    std::printf("%zu bursts; final pose %s; VmRSS %ld KiB after input %zu, %ld KiB after the last\n", ends.size(),
                pose_text(poses.back()).c_str(), baseline_kib, memory_baseline_after, final_kib);
}
