#pragma once

// The 2D integer vector: two 32-bit signed integers for pixels, cells and sizes. Arithmetic wraps in two's
// complement instead of overflowing, and division or remainder by zero gives 0 (see Math::int_div), so
// no input traps.

#include "core/math/math_funcs.h"

class String;
struct Vector2;

struct [[nodiscard]] Vector2i {
	static const int AXIS_COUNT = 2;

	enum Axis {
		AXIS_X,
		AXIS_Y,
	};

	union {
		struct {
			int32_t x;
			int32_t y;
		};
		// Sizes read better by these names.
		struct {
			int32_t width;
			int32_t height;
		};
		int32_t coord[2] = { 0, 0 };
	};

	_FORCE_INLINE_ int32_t &operator[](int p_axis) { return coord[p_axis]; }
	_FORCE_INLINE_ const int32_t &operator[](int p_axis) const { return coord[p_axis]; }

	// A tie picks x for the maximum and y for the minimum.
	_FORCE_INLINE_ Vector2i::Axis min_axis_index() const { return x < y ? Vector2i::AXIS_X : Vector2i::AXIS_Y; }
	_FORCE_INLINE_ Vector2i::Axis max_axis_index() const { return x < y ? Vector2i::AXIS_Y : Vector2i::AXIS_X; }

	Vector2i min(const Vector2i &p_vector2i) const { return Vector2i(MIN(x, p_vector2i.x), MIN(y, p_vector2i.y)); }
	Vector2i mini(int32_t p_scalar) const { return Vector2i(MIN(x, p_scalar), MIN(y, p_scalar)); }
	Vector2i max(const Vector2i &p_vector2i) const { return Vector2i(MAX(x, p_vector2i.x), MAX(y, p_vector2i.y)); }
	Vector2i maxi(int32_t p_scalar) const { return Vector2i(MAX(x, p_scalar), MAX(y, p_scalar)); }

	// The squares are summed without overflow in unsigned 64 bits; the result is that sum reinterpreted as
	// signed, which is exact for every input except (INT32_MIN, INT32_MIN), whose 2^63 wraps.
	_FORCE_INLINE_ uint64_t _length_squared_unsigned() const {
		return uint64_t(int64_t(x) * x) + uint64_t(int64_t(y) * y);
	}
	int64_t length_squared() const { return int64_t(_length_squared_unsigned()); }
	double length() const { return Math::sqrt((double)_length_squared_unsigned()); }

	// The difference wraps in 32 bits, as all arithmetic of this type does.
	int64_t distance_squared_to(const Vector2i &p_to) const { return (p_to - *this).length_squared(); }
	double distance_to(const Vector2i &p_to) const { return (p_to - *this).length(); }

	Vector2i operator+(const Vector2i &p_v) const { return Vector2i(Math::wrapping_add(x, p_v.x), Math::wrapping_add(y, p_v.y)); }
	void operator+=(const Vector2i &p_v) { *this = *this + p_v; }
	Vector2i operator-(const Vector2i &p_v) const { return Vector2i(Math::wrapping_sub(x, p_v.x), Math::wrapping_sub(y, p_v.y)); }
	void operator-=(const Vector2i &p_v) { *this = *this - p_v; }
	Vector2i operator*(const Vector2i &p_v1) const { return Vector2i(Math::wrapping_mul(x, p_v1.x), Math::wrapping_mul(y, p_v1.y)); }
	Vector2i operator*(int32_t p_rvalue) const { return Vector2i(Math::wrapping_mul(x, p_rvalue), Math::wrapping_mul(y, p_rvalue)); }
	void operator*=(int32_t p_rvalue) { *this = *this * p_rvalue; }
	Vector2i operator/(const Vector2i &p_v1) const { return Vector2i(Math::int_div(x, p_v1.x), Math::int_div(y, p_v1.y)); }
	Vector2i operator/(int32_t p_rvalue) const { return Vector2i(Math::int_div(x, p_rvalue), Math::int_div(y, p_rvalue)); }
	void operator/=(int32_t p_rvalue) { *this = *this / p_rvalue; }
	Vector2i operator%(const Vector2i &p_v1) const { return Vector2i(Math::int_mod(x, p_v1.x), Math::int_mod(y, p_v1.y)); }
	Vector2i operator%(int32_t p_rvalue) const { return Vector2i(Math::int_mod(x, p_rvalue), Math::int_mod(y, p_rvalue)); }
	Vector2i operator-() const { return Vector2i(Math::wrapping_neg(x), Math::wrapping_neg(y)); }

	bool operator==(const Vector2i &p_vec2) const { return x == p_vec2.x && y == p_vec2.y; }
	bool operator!=(const Vector2i &p_vec2) const { return x != p_vec2.x || y != p_vec2.y; }

	real_t aspect() const { return (real_t)x / (real_t)y; }
	Vector2i sign() const { return Vector2i(Math::sign(x), Math::sign(y)); }
	Vector2i abs() const { return Vector2i(Math::abs(x), Math::abs(y)); }
	Vector2i clamp(const Vector2i &p_min, const Vector2i &p_max) const;
	Vector2i clampi(int32_t p_min, int32_t p_max) const;
	Vector2i snapped(const Vector2i &p_step) const;
	Vector2i snappedi(int32_t p_step) const;

	operator String() const;
	operator Vector2() const;

	constexpr Vector2i() :
	        x(0), y(0) {}
	constexpr Vector2i(int32_t p_x, int32_t p_y) :
	        x(p_x), y(p_y) {}
};

typedef Vector2i Size2i;
typedef Vector2i Point2i;
