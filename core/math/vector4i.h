#pragma once

// The four-component integer vector. Arithmetic wraps and division or remainder by zero gives 0, as for
// Vector2i; the axis scans follow Vector4.

#include "core/math/math_funcs.h"

class String;
struct Vector4;

struct [[nodiscard]] Vector4i {
	static const int AXIS_COUNT = 4;

	enum Axis {
		AXIS_X,
		AXIS_Y,
		AXIS_Z,
		AXIS_W,
	};

	union {
		struct {
			int32_t x;
			int32_t y;
			int32_t z;
			int32_t w;
		};
		int32_t coord[4] = { 0, 0, 0, 0 };
	};

	_FORCE_INLINE_ const int32_t &operator[](int p_axis) const { return coord[p_axis]; }
	_FORCE_INLINE_ int32_t &operator[](int p_axis) { return coord[p_axis]; }

	// Ties go to the last equal component for the minimum and to the first for the maximum.
	Vector4i::Axis min_axis_index() const;
	Vector4i::Axis max_axis_index() const;

	Vector4i min(const Vector4i &p_vector4i) const { return Vector4i(MIN(x, p_vector4i.x), MIN(y, p_vector4i.y), MIN(z, p_vector4i.z), MIN(w, p_vector4i.w)); }
	Vector4i mini(int32_t p_scalar) const { return Vector4i(MIN(x, p_scalar), MIN(y, p_scalar), MIN(z, p_scalar), MIN(w, p_scalar)); }
	Vector4i max(const Vector4i &p_vector4i) const { return Vector4i(MAX(x, p_vector4i.x), MAX(y, p_vector4i.y), MAX(z, p_vector4i.z), MAX(w, p_vector4i.w)); }
	Vector4i maxi(int32_t p_scalar) const { return Vector4i(MAX(x, p_scalar), MAX(y, p_scalar), MAX(z, p_scalar), MAX(w, p_scalar)); }

	// The exact sum of the squares, which needs 65 bits when every component is INT32_MIN.
	_FORCE_INLINE_ unsigned __int128 _length_squared_exact() const {
		return (unsigned __int128)(uint64_t(int64_t(x) * x) + uint64_t(int64_t(y) * y)) + (uint64_t(int64_t(z) * z) + uint64_t(int64_t(w) * w));
	}
	// The sum reinterpreted as a signed 64-bit integer: exact up to 2^63 - 1, wrapping beyond it.
	_FORCE_INLINE_ int64_t length_squared() const { return int64_t(uint64_t(_length_squared_exact())); }
	// Rounded once from the exact sum, so the length never wraps.
	_FORCE_INLINE_ double length() const { return Math::sqrt((double)_length_squared_exact()); }

	// The difference wraps in 32 bits, as all arithmetic of this type does.
	_FORCE_INLINE_ int64_t distance_squared_to(const Vector4i &p_to) const { return (p_to - *this).length_squared(); }
	_FORCE_INLINE_ double distance_to(const Vector4i &p_to) const { return (p_to - *this).length(); }

	_FORCE_INLINE_ Vector4i abs() const { return Vector4i(Math::abs(x), Math::abs(y), Math::abs(z), Math::abs(w)); }
	_FORCE_INLINE_ Vector4i sign() const { return Vector4i(Math::sign(x), Math::sign(y), Math::sign(z), Math::sign(w)); }
	Vector4i clamp(const Vector4i &p_min, const Vector4i &p_max) const;
	Vector4i clampi(int32_t p_min, int32_t p_max) const;
	Vector4i snapped(const Vector4i &p_step) const;
	Vector4i snappedi(int32_t p_step) const;

	_FORCE_INLINE_ Vector4i operator+(const Vector4i &p_v) const {
		return Vector4i(Math::wrapping_add(x, p_v.x), Math::wrapping_add(y, p_v.y), Math::wrapping_add(z, p_v.z), Math::wrapping_add(w, p_v.w));
	}
	_FORCE_INLINE_ Vector4i &operator+=(const Vector4i &p_v) { return *this = *this + p_v; }
	_FORCE_INLINE_ Vector4i operator-(const Vector4i &p_v) const {
		return Vector4i(Math::wrapping_sub(x, p_v.x), Math::wrapping_sub(y, p_v.y), Math::wrapping_sub(z, p_v.z), Math::wrapping_sub(w, p_v.w));
	}
	_FORCE_INLINE_ Vector4i &operator-=(const Vector4i &p_v) { return *this = *this - p_v; }
	_FORCE_INLINE_ Vector4i operator*(const Vector4i &p_v) const {
		return Vector4i(Math::wrapping_mul(x, p_v.x), Math::wrapping_mul(y, p_v.y), Math::wrapping_mul(z, p_v.z), Math::wrapping_mul(w, p_v.w));
	}
	_FORCE_INLINE_ Vector4i &operator*=(const Vector4i &p_v) { return *this = *this * p_v; }
	_FORCE_INLINE_ Vector4i operator/(const Vector4i &p_v) const {
		return Vector4i(Math::int_div(x, p_v.x), Math::int_div(y, p_v.y), Math::int_div(z, p_v.z), Math::int_div(w, p_v.w));
	}
	_FORCE_INLINE_ Vector4i &operator/=(const Vector4i &p_v) { return *this = *this / p_v; }
	_FORCE_INLINE_ Vector4i operator%(const Vector4i &p_v) const {
		return Vector4i(Math::int_mod(x, p_v.x), Math::int_mod(y, p_v.y), Math::int_mod(z, p_v.z), Math::int_mod(w, p_v.w));
	}
	_FORCE_INLINE_ Vector4i &operator%=(const Vector4i &p_v) { return *this = *this % p_v; }

	_FORCE_INLINE_ Vector4i operator*(int32_t p_scalar) const { return *this * Vector4i(p_scalar, p_scalar, p_scalar, p_scalar); }
	_FORCE_INLINE_ Vector4i &operator*=(int32_t p_scalar) { return *this = *this * p_scalar; }
	_FORCE_INLINE_ Vector4i operator/(int32_t p_scalar) const { return *this / Vector4i(p_scalar, p_scalar, p_scalar, p_scalar); }
	_FORCE_INLINE_ Vector4i &operator/=(int32_t p_scalar) { return *this = *this / p_scalar; }
	_FORCE_INLINE_ Vector4i operator%(int32_t p_scalar) const { return *this % Vector4i(p_scalar, p_scalar, p_scalar, p_scalar); }
	_FORCE_INLINE_ Vector4i &operator%=(int32_t p_scalar) { return *this = *this % p_scalar; }

	_FORCE_INLINE_ Vector4i operator-() const {
		return Vector4i(Math::wrapping_neg(x), Math::wrapping_neg(y), Math::wrapping_neg(z), Math::wrapping_neg(w));
	}

	_FORCE_INLINE_ bool operator==(const Vector4i &p_v) const { return x == p_v.x && y == p_v.y && z == p_v.z && w == p_v.w; }
	_FORCE_INLINE_ bool operator!=(const Vector4i &p_v) const { return x != p_v.x || y != p_v.y || z != p_v.z || w != p_v.w; }

	operator String() const;
	operator Vector4() const;

	constexpr Vector4i() :
	        x(0), y(0), z(0), w(0) {}
	constexpr Vector4i(int32_t p_x, int32_t p_y, int32_t p_z, int32_t p_w) :
	        x(p_x), y(p_y), z(p_z), w(p_w) {}
	// Truncates each component toward zero; NaN and out-of-range components become INT32_MIN.
	explicit Vector4i(const Vector4 &p_vec4);
};
