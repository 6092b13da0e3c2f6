// The plain way to bring a convex hull within a budget, as a yardstick for the fit: drop,
// a few at a time, the hull's corners that lie closest to the plane of their neighbours
// until what is left fits.
#pragma once

#include "fit/budget_share.h"
#include "fit/solid_fit.h"

using geometry::fit_target;
using geometry::fitted_solid;
using geometry::table_budget;

fitted_solid floor_fit(const fit_target& target, const table_budget& budget);
