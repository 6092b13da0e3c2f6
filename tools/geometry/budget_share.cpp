// The minimax choice of rungs, made on the ladders' forecasts so that only the rungs
// chosen are ever built: the smallest error limit under which every object's cheapest
// choice fits, then a greedy spending of what is left. A built rung's real counts replace
// its forecast, and the choice is made again until it stands.
#include "geometry/budget_share.h"

#include <algorithm>
#include <cstdio>

namespace {

struct option {
    std::size_t faces, edges, vertices;
    double error;  // the forecast's, so that all of an object's rungs compare alike; exact: 0
    bool exact;
    std::size_t ladder, rung;
};

// Once a choice has settled, the rungs built to check the forecasts against real errors:
// the highest few an object has room for on each ladder, forecast counts allowed this
// much over, down to this many faces below its choice.
constexpr double forecast_margin = 1.3;
constexpr std::size_t explore_below = 2;
constexpr int explore_rungs = 6;  // on each ladder, at most

// A choice's call on the tables, each table weighted by its capacity.
double weight(const option& o, const table_budget& b) {
    return static_cast<double>(o.faces) / static_cast<double>(b.faces) +
           static_cast<double>(o.edges) / static_cast<double>(b.edges) +
           static_cast<double>(o.vertices) / static_cast<double>(b.vertices);
}

// A closer choice is better; at the same error the shape itself is better than any fit
// (the errors measure against the shape's convex hull, which cannot tell an L from its
// hull).
bool better(const option& a, const option& b) {
    return a.error < b.error || (a.error == b.error && a.exact && !b.exact);
}

std::vector<option> options_of(const fit_choices& o) {
    std::vector<option> options;
    if (o.exact != nullptr) options.push_back({o.exact->faces, o.exact->edges, o.exact->vertices, 0, true, 0, 0});
    for (std::size_t l = 0; l < o.ladders.size(); ++l)
        for (std::size_t r = 0; r < o.ladders[l]->forecasts.size(); ++r) {
            const rung_forecast& f = o.ladders[l]->forecasts[r];
            options.push_back({f.faces, f.edges, f.vertices, f.error, false, l, r});
        }
    return options;
}

bool fits(const std::vector<std::vector<option>>& options, const std::vector<std::size_t>& pick, const table_budget& b) {
    table_budget used{0, 0, 0};
    for (std::size_t i = 0; i < pick.size(); ++i) {
        const option& o = options[i][pick[i]];
        used = {used.faces + o.faces, used.edges + o.edges, used.vertices + o.vertices};
    }
    return used.faces <= b.faces && used.edges <= b.edges && used.vertices <= b.vertices;
}

// Each object's cheapest option within the error limit; false if some object has none.
bool cheapest_within(const std::vector<std::vector<option>>& options, double limit, const table_budget& b,
                     std::vector<std::size_t>& pick) {
    pick.assign(options.size(), 0);
    for (std::size_t i = 0; i < options.size(); ++i) {
        bool any = false;
        for (std::size_t k = 0; k < options[i].size(); ++k)
            if (options[i][k].error <= limit && (!any || weight(options[i][k], b) < weight(options[i][pick[i]], b))) {
                pick[i] = k;
                any = true;
            }
        if (!any) return false;
    }
    return true;
}

// The minimax pick, then what is left spent on the worst off, an object at a time.
bool choose(const std::vector<std::vector<option>>& options, const table_budget& b, std::vector<std::size_t>& pick) {
    std::vector<double> limits;
    for (const auto& own : options)
        for (const option& o : own) limits.push_back(o.error);
    std::sort(limits.begin(), limits.end());
    limits.erase(std::unique(limits.begin(), limits.end()), limits.end());
    std::size_t low = 0, high = limits.size();  // the first limit that fits lies in [low, high)
    while (low < high) {
        std::size_t mid = (low + high) / 2;
        if (cheapest_within(options, limits[mid], b, pick) && fits(options, pick, b))
            high = mid;
        else
            low = mid + 1;
    }
    if (low == limits.size() || !cheapest_within(options, limits[low], b, pick) || !fits(options, pick, b)) return false;

    for (bool improved = true; improved;) {
        improved = false;
        std::vector<std::size_t> order(options.size());
        for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t c) {
            return options[a][pick[a]].error > options[c][pick[c]].error;
        });
        for (std::size_t i : order) {
            std::size_t current = pick[i];
            std::vector<std::size_t> ways;
            for (std::size_t k = 0; k < options[i].size(); ++k)
                if (better(options[i][k], options[i][current])) ways.push_back(k);
            std::sort(ways.begin(), ways.end(), [&](std::size_t a, std::size_t c) { return better(options[i][a], options[i][c]); });
            for (std::size_t k : ways) {
                pick[i] = k;
                if (fits(options, pick, b)) break;
                pick[i] = current;
            }
            if (pick[i] != current) {
                improved = true;
                break;
            }
        }
    }
    return true;
}

}  // namespace

bool share_budget(std::vector<fit_choices>& objects, const table_budget& budget,
                  std::vector<const fitted_solid*>& chosen, std::string& why) {
    std::vector<std::vector<option>> options;
    for (const fit_choices& o : objects) options.push_back(options_of(o));
    // Each option as it stands: a built rung's real counts and error; else its forecast, the error scaled
    // by how real errors have compared with forecasts on that ladder so far (the
    // balancing offset roughly halves them, more on some shapes than others).
    auto estimate = [&]() {
        std::vector<std::vector<option>> estimated = options;
        for (std::size_t i = 0; i < objects.size(); ++i) {
            std::vector<double> ratio(objects[i].ladders.size(), 0.5);
            for (std::size_t l = 0; l < objects[i].ladders.size(); ++l) {
                std::vector<double> seen;
                for (const auto& [r, s] : objects[i].ladders[l]->rungs)
                    if (objects[i].ladders[l]->forecasts[r].error > 0)
                        seen.push_back(fit_error(s) / objects[i].ladders[l]->forecasts[r].error);
                std::sort(seen.begin(), seen.end());
                if (!seen.empty()) ratio[l] = seen[seen.size() / 2];
            }
            for (option& o : estimated[i]) {
                if (o.exact) continue;
                const fit_ladder& ladder = *objects[i].ladders[o.ladder];
                auto built = ladder.rungs.find(o.rung);
                if (built == ladder.rungs.end()) {
                    o.error *= ratio[o.ladder];
                    continue;
                }
                const fitted_solid& real = built->second;
                o = {real.faces, real.edges, real.vertices, fit_error(real), false, o.ladder, o.rung};
            }
        }
        return estimated;
    };
    // Building a rung shows its real counts and error (and whether floats can hold it at
    // all): choose again with them until the choice repeats, every rung of it built.
    std::vector<std::size_t> pick, last;
    for (std::size_t round = 0; round < 16; ++round) {
        std::vector<std::vector<option>> estimated = estimate();
        if (!choose(estimated, budget, pick)) {
            table_budget least{0, 0, 0};
            for (const auto& own : options) {
                const option* cheapest = own.empty() ? nullptr : &own.front();
                for (const option& o : own)
                    if (weight(o, budget) < weight(*cheapest, budget)) cheapest = &o;
                if (cheapest != nullptr)
                    least = {least.faces + cheapest->faces, least.edges + cheapest->edges, least.vertices + cheapest->vertices};
            }
            char text[200];
            std::snprintf(text, sizeof text,
                          "even the coarsest fits need %zu faces, %zu edges and %zu vertices; the tables hold %zu, %zu "
                          "and %zu",
                          least.faces, least.edges, least.vertices, budget.faces, budget.edges, budget.vertices);
            why = text;
            return false;
        }
        bool all_built = true, unusable = false;
        chosen.assign(objects.size(), nullptr);
        for (std::size_t i = 0; i < objects.size() && !unusable; ++i) {
            option& o = options[i][pick[i]];
            if (o.exact) {
                chosen[i] = objects[i].exact;
                continue;
            }
            fit_ladder& ladder = *objects[i].ladders[o.ladder];
            all_built = all_built && ladder.rungs.count(o.rung) != 0;
            const fitted_solid* s = rung(ladder, o.rung);
            if (s == nullptr) {  // floats cannot hold it: never choose it again
                options[i].erase(options[i].begin() + static_cast<std::ptrdiff_t>(pick[i]));
                unusable = true;
                break;
            }
            chosen[i] = s;
            o.faces = s->faces;
            o.edges = s->edges;
            o.vertices = s->vertices;
        }
        if (unusable) {
            last.clear();
            continue;
        }
        if (all_built && pick == last) {
            // Settled on what is known. Before it stands, learn the real errors of the
            // rungs each object could take in the room the others leave it (forecast
            // counts run a little high, so a little more), and of those a few faces
            // below its choice: a forecast can misjudge a rung, a built one cannot. If
            // any is new, choose again.
            bool learned = false;
            for (std::size_t i = 0; i < objects.size(); ++i) {
                table_budget room = budget;
                for (std::size_t j = 0; j < objects.size(); ++j)
                    if (j != i) room = {room.faces - chosen[j]->faces, room.edges - chosen[j]->edges,
                                        room.vertices - chosen[j]->vertices};
                auto within = [&](std::size_t used, std::size_t allowed) {
                    return static_cast<double>(used) <= forecast_margin * static_cast<double>(allowed);
                };
                for (fit_ladder* ladder : objects[i].ladders) {
                    // From the highest rung there is room for down: the closest fits first.
                    int tried = 0;
                    for (std::size_t r = ladder->forecasts.size(); r-- > 0 && tried < explore_rungs;) {
                        const rung_forecast& f = ladder->forecasts[r];
                        if (f.faces + explore_below < chosen[i]->faces) break;
                        if (!within(f.faces, room.faces) || !within(f.edges, room.edges) ||
                            !within(f.vertices, room.vertices))
                            continue;
                        ++tried;
                        if (ladder->rungs.count(r) == 0) learned = rung(*ladder, r) != nullptr || learned;
                    }
                }
            }
            if (!learned) return true;
        }
        last = pick;
    }
    // Still moving after many rounds: the last choice stands if it fits.
    table_budget used{0, 0, 0};
    for (const fitted_solid* s : chosen) {
        if (s == nullptr) {
            why = "the fits would not settle";
            return false;
        }
        used = {used.faces + s->faces, used.edges + s->edges, used.vertices + s->vertices};
    }
    if (used.faces <= budget.faces && used.edges <= budget.edges && used.vertices <= budget.vertices) return true;
    why = "the fits would not settle";
    return false;
}
