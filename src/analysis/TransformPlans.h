#pragma once

struct fftw_plan_s;

// FFTW's planner is not thread-safe, so each real transform plan is made once under one lock
// and then shared: executing a plan on other arrays of the same alignment is safe from any
// thread. Arrays for the plans come from fftw_alloc_real, so that alignment holds.
fftw_plan_s* SharedRealPlan(int length);
