/*
 * Looks up a transform plan by length and makes it on the first request for that length.
 */
#include "analysis/TransformPlans.h"

#include <fftw3.h>

#include <map>
#include <mutex>

fftw_plan_s* SharedRealPlan(int length)
{
    static std::mutex mutex;
    static std::map<int, fftw_plan> plans;
    std::lock_guard<std::mutex> lock(mutex);
    fftw_plan& plan = plans[length];
    if (!plan) {
        double* in = fftw_alloc_real(length);
        fftw_complex* out = fftw_alloc_complex(length / 2 + 1);
        plan = fftw_plan_dft_r2c_1d(length, in, out, FFTW_ESTIMATE);
        // These served planning only; each run must name its own arrays.
        fftw_free(in);
        fftw_free(out);
    }
    return plan;
}
