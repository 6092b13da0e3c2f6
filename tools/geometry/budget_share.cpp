// The minimax choice of rungs: a search on the error every object must meet, each object
// taking its cheapest choice that meets it, then a greedy spending of what is left.
#include "geometry/budget_share.h"

#include <algorithm>
#include <cstdio>

namespace {

// A choice's call on the tables, each table weighted by its capacity.
double weight(const fitted_solid& s, const table_budget& b) {
    return static_cast<double>(s.faces) / static_cast<double>(b.faces) +
           static_cast<double>(s.edges) / static_cast<double>(b.edges) +
           static_cast<double>(s.vertices) / static_cast<double>(b.vertices);
}

// A closer fit is better; at the same error the shape itself is better than any fit (the
// errors measure against the shape's convex hull, which cannot tell an L from its hull).
bool better(const fitted_solid& a, const fitted_solid& b) {
    return fit_error(a) < fit_error(b) || (fit_error(a) == fit_error(b) && a.exact && !b.exact);
}

bool fits(const std::vector<const fitted_solid*>& chosen, const table_budget& b) {
    table_budget used{0, 0, 0};
    for (const fitted_solid* s : chosen) {
        if (s == nullptr) return false;
        used.faces += s->faces;
        used.edges += s->edges;
        used.vertices += s->vertices;
    }
    return used.faces <= b.faces && used.edges <= b.edges && used.vertices <= b.vertices;
}

// The first rung at or after r that can be built, or null.
const fitted_solid* usable_rung(fit_ladder& ladder, std::size_t& r) {
    for (; r < rung_count(ladder); ++r)
        if (const fitted_solid* s = rung(ladder, r)) return s;
    return nullptr;
}

// The object's cheapest choice whose error is at most limit: the exact shape, or the
// lowest rung found by halving (errors fall, if not strictly, as rungs rise).
const fitted_solid* cheapest_within(fit_choices& o, double limit, const table_budget& b) {
    const fitted_solid* best = o.exact;
    if (o.ladder != nullptr && rung_count(*o.ladder) > 0) {
        std::size_t low = 0, high = rung_count(*o.ladder) - 1;
        const fitted_solid* found = nullptr;
        while (low <= high) {
            std::size_t mid = (low + high) / 2, at = mid;
            const fitted_solid* s = usable_rung(*o.ladder, at);
            if (s != nullptr && fit_error(*s) <= limit) {
                found = s;
                if (mid == 0) break;
                high = mid - 1;
            } else {
                low = (s != nullptr ? mid : at) + 1;
            }
        }
        if (found != nullptr && (best == nullptr || weight(*found, b) < weight(*best, b))) best = found;
    }
    return best;
}

}  // namespace

bool share_budget(std::vector<fit_choices>& objects, const table_budget& budget,
                  std::vector<const fitted_solid*>& chosen, std::string& why) {
    // The error no choice can beat downward, and one every object can meet.
    double low = 0, high = 0;
    for (fit_choices& o : objects) {
        std::size_t first = 0;
        const fitted_solid* s = o.ladder != nullptr ? usable_rung(*o.ladder, first) : nullptr;
        if (s != nullptr) high = std::max(high, fit_error(*s));
    }
    auto choose = [&](double limit) {
        chosen.clear();
        for (fit_choices& o : objects) chosen.push_back(cheapest_within(o, limit, budget));
        return fits(chosen, budget);
    };
    if (!choose(high)) {
        table_budget least{0, 0, 0};
        for (const fitted_solid* s : chosen)
            if (s != nullptr) least = {least.faces + s->faces, least.edges + s->edges, least.vertices + s->vertices};
        char text[200];
        std::snprintf(text, sizeof text,
                      "even the coarsest fits need %zu faces, %zu edges and %zu vertices; the tables hold %zu, %zu "
                      "and %zu",
                      least.faces, least.edges, least.vertices, budget.faces, budget.edges, budget.vertices);
        why = text;
        return false;
    }
    if (!choose(0)) {
        for (int step = 0; step < 40 && high - low > 1e-6 * high; ++step) {
            double mid = (low + high) / 2;
            (choose(mid) ? high : low) = mid;
        }
        choose(high);
    }

    // What is left goes to the object that is worst off: its exact shape or a higher
    // rung, while the tables allow; then to the next worst.
    for (bool improved = true; improved;) {
        improved = false;
        std::vector<std::size_t> order(objects.size());
        for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::sort(order.begin(), order.end(),
                  [&](std::size_t a, std::size_t b) { return fit_error(*chosen[a]) > fit_error(*chosen[b]); });
        for (std::size_t i : order) {
            if (improved || chosen[i]->exact) continue;
            const fitted_solid* current = chosen[i];
            auto try_choice = [&](const fitted_solid* s) {
                if (s == nullptr || !better(*s, *current)) return false;
                chosen[i] = s;
                if (fits(chosen, budget)) return true;
                chosen[i] = current;
                return false;
            };
            improved = try_choice(objects[i].exact);
            fit_ladder* ladder = objects[i].ladder;
            if (improved || ladder == nullptr) continue;
            std::size_t r = 0;
            for (auto& [index, s] : ladder->rungs)
                if (&s == current) r = index;
            for (int misses = 0; !improved && ++r < rung_count(*ladder) && misses < 3;) {
                improved = try_choice(rung(*ladder, r));
                if (!improved) ++misses;
            }
        }
    }
    return true;
}
