// CPU implementation of the host maths library's cospi and sinpi.
#include <cmath>

#include "zt_math_host.h"

namespace {

// Reduces x to r in [-1, 1) with pi*x == pi*r (mod 2*pi).
double reduce(double x) {
    double r = std::fmod(x, 2.0);
    if (r >= 1.0) r -= 2.0;
    if (r < -1.0) r += 2.0;
    return r;
}

constexpr double kPi = 3.14159265358979323846;

}  // namespace

extern "C" {

double zt_math_func_host_cospi(double x) {
    if (!std::isfinite(x)) return std::nan("");
    const double r = reduce(x);
    // Exact at multiples of one half.
    if (r == 0.0) return 1.0;
    if (r == 0.5 || r == -0.5) return 0.0;
    if (r == -1.0) return -1.0;
    return std::cos(kPi * r);
}

double zt_math_func_host_sinpi(double x) {
    if (!std::isfinite(x)) return std::nan("");
    const double r = reduce(x);
    if (r == 0.0 || r == -1.0) return std::copysign(0.0, x);
    if (r == 0.5) return 1.0;
    if (r == -0.5) return -1.0;
    return std::sin(kPi * r);
}

}
