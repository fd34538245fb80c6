#pragma once

// Scalar types and constants shared by the math value types.

#include "core/typedefs.h"

#include <cmath>

// The math value types store 32-bit floats.
typedef float real_t;

// Tolerance of the approximate comparisons (the float 1e-5).
#define CMP_EPSILON 0.00001f
#define CMP_EPSILON2 (CMP_EPSILON * CMP_EPSILON)
// Squared-length tolerance of the "is normalized" tests (the float 0.001).
#define UNIT_EPSILON 0.001f

#define Math_SQRT12 0.7071067811865475244008443621048490
#define Math_SQRT2 1.4142135623730950488016887242
#define Math_LN2 0.6931471805599453094172321215
#define Math_E 2.7182818284590452353602874714
#define Math_PI 3.1415926535897932384626433833
#define Math_TAU 6.2831853071795864769252867666
#define Math_INF INFINITY
#define Math_NAN NAN

// The smaller and the larger of two values as the math types define them: "a if a < b else b" and
// "a if a > b else b". With a NaN operand they return the second one, unlike std::min and std::max.
#ifndef MIN
#define MIN(m_a, m_b) (((m_a) < (m_b)) ? (m_a) : (m_b))
#endif
#ifndef MAX
#define MAX(m_a, m_b) (((m_a) > (m_b)) ? (m_a) : (m_b))
#endif

// Sides of a rectangle, in the order left, top, right, bottom.
enum Side {
	SIDE_LEFT,
	SIDE_TOP,
	SIDE_RIGHT,
	SIDE_BOTTOM,
};

// Winding of three points, which decides the side a plane through them faces.
enum ClockDirection {
	CLOCKWISE,
	COUNTERCLOCKWISE,
};
