// CPU stand-in for the platform's host maths library.
#pragma once

extern "C" {
// cos(pi * x) and sin(pi * x); exact at every multiple of 0.5.
double zt_math_func_host_cospi(double x);
double zt_math_func_host_sinpi(double x);
}
