// The minimax choice, on a table over faces and edges used that holds the fewest vertices
// any mix of the objects' options can use to reach it. With each object held to an error
// limit, the table says exactly whether the objects fit together; raising a limit only
// adds options, so the smallest common limit is found by bisection, and then each object
// whose limit cannot come lower is held there while the others come down further.
#include "fit/budget_share.h"

#include <algorithm>
#include <limits>

#include "text/line_format.h"

namespace geometry {

namespace {

constexpr std::size_t unreached = std::numeric_limits<std::size_t>::max();

// The options of each object within its limit, less those another one beats on every
// table, in the order they are preferred: lower error, then the shape itself, then fewer
// faces, edges and vertices.
std::vector<std::vector<std::size_t>> allowed(const std::vector<std::vector<share_option>>& options,
                                              const std::vector<double>& limits) {
    std::vector<std::vector<std::size_t>> kept(options.size());
    for (std::size_t i = 0; i < options.size(); ++i) {
        const std::vector<share_option>& own = options[i];
        std::vector<std::size_t> order;
        for (std::size_t k = 0; k < own.size(); ++k)
            if (own[k].error <= limits[i]) order.push_back(k);
        std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            const share_option& x = own[a];
            const share_option& y = own[b];
            if (x.error != y.error) return x.error < y.error;
            if (x.exact != y.exact) return x.exact;
            if (x.faces != y.faces) return x.faces < y.faces;
            if (x.edges != y.edges) return x.edges < y.edges;
            return x.vertices < y.vertices;
        });
        for (std::size_t k : order) {
            bool beaten = false;
            for (std::size_t j : kept[i])
                beaten = beaten || (own[j].faces <= own[k].faces && own[j].edges <= own[k].edges &&
                                    own[j].vertices <= own[k].vertices);
            if (!beaten) kept[i].push_back(k);
        }
    }
    return kept;
}

// Whether the objects fit together, each within its limit; if so, pick says how.
bool fits(const std::vector<std::vector<share_option>>& options, const std::vector<double>& limits,
          const table_budget& b, std::vector<std::size_t>* pick) {
    std::vector<std::vector<std::size_t>> kept = allowed(options, limits);
    const std::size_t width = b.edges + 1, states = (b.faces + 1) * width;
    std::vector<std::size_t> fewest(states, unreached), next(states);
    // For each object, per state reached: the state before it and the option that led there.
    std::vector<std::vector<std::size_t>> came_from(options.size()), through(options.size());
    fewest[0] = 0;
    for (std::size_t i = 0; i < options.size(); ++i) {
        if (kept[i].empty()) return false;
        std::fill(next.begin(), next.end(), unreached);
        came_from[i].assign(states, unreached);
        through[i].assign(states, unreached);
        for (std::size_t s = 0; s < states; ++s) {
            if (fewest[s] == unreached) continue;
            std::size_t f = s / width, e = s % width;
            for (std::size_t k : kept[i]) {
                const share_option& o = options[i][k];
                if (f + o.faces > b.faces || e + o.edges > b.edges || fewest[s] + o.vertices > b.vertices) continue;
                std::size_t t = (f + o.faces) * width + e + o.edges, v = fewest[s] + o.vertices;
                if (v < next[t]) {
                    next[t] = v;
                    came_from[i][t] = s;
                    through[i][t] = k;
                }
            }
        }
        fewest.swap(next);
    }
    std::size_t end = unreached;
    for (std::size_t s = 0; s < states && end == unreached; ++s)
        if (fewest[s] != unreached) end = s;
    if (end == unreached) return false;
    if (pick != nullptr) {
        pick->assign(options.size(), 0);
        for (std::size_t i = options.size(); i-- > 0;) {
            (*pick)[i] = through[i][end];
            end = came_from[i][end];
        }
    }
    return true;
}

// The smallest of the values at which every free object can be held, the others at their
// limits; the values are sorted, and the last always works if anything does.
std::size_t lowest_common(const std::vector<std::vector<share_option>>& options, const std::vector<double>& values,
                          std::vector<double> limits, const std::vector<bool>& free, const table_budget& b) {
    std::size_t low = 0, high = values.size() - 1;
    while (low < high) {
        std::size_t mid = (low + high) / 2;
        for (std::size_t i = 0; i < limits.size(); ++i)
            if (free[i]) limits[i] = values[mid];
        if (fits(options, limits, b, nullptr))
            high = mid;
        else
            low = mid + 1;
    }
    return low;
}

}  // namespace

bool share_tables(const std::vector<std::vector<share_option>>& options, const table_budget& budget,
                  std::vector<std::size_t>& pick, std::string& why) {
    std::vector<double> values;
    for (const auto& own : options)
        for (const share_option& o : own) values.push_back(o.error);
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
    std::vector<double> limits(options.size(), values.empty() ? 0 : values.back());
    if (values.empty() || !fits(options, limits, budget, nullptr)) {
        table_budget least{0, 0, 0};
        bool none = false;
        for (const auto& own : options) {
            none = none || own.empty();
            if (own.empty()) continue;
            const share_option* cheapest = &own.front();
            for (const share_option& o : own)
                if (o.faces + o.edges + o.vertices < cheapest->faces + cheapest->edges + cheapest->vertices)
                    cheapest = &o;
            least += *cheapest;
        }
        why = none ? "an object has no fit at all"
                   : text::formatted(
                         "even the coarsest fits need %zu faces, %zu edges and %zu vertices; the tables "
                         "hold %zu, %zu and %zu",
                         least.faces, least.edges, least.vertices, budget.faces, budget.edges, budget.vertices);
        return false;
    }
    // Each round holds at least one more object at the lowest limit it can have.
    std::vector<bool> free(options.size(), true);
    for (std::size_t round = 0; round < options.size(); ++round) {
        std::size_t at = lowest_common(options, values, limits, free, budget);
        for (std::size_t i = 0; i < limits.size(); ++i)
            if (free[i]) limits[i] = values[at];
        bool held = false;
        for (std::size_t i = 0; i < limits.size(); ++i) {
            if (!free[i]) continue;
            std::vector<double> lower = limits;
            lower[i] = at > 0 ? values[at - 1] : -1;
            if (!fits(options, lower, budget, nullptr)) {
                free[i] = false;
                held = true;
            }
        }
        if (!held)  // each could come lower alone, not all together: hold the first
            for (std::size_t i = 0; i < limits.size() && !held; ++i)
                if (free[i]) {
                    free[i] = false;
                    held = true;
                }
        if (std::none_of(free.begin(), free.end(), [](bool f) { return f; })) break;
    }
    fits(options, limits, budget, &pick);
    return true;
}

}  // namespace geometry
