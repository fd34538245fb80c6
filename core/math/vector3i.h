#pragma once

// The 3D integer vector: three 32-bit signed integers for voxels and grid cells. Arithmetic wraps and
// division or remainder by zero gives 0, as for Vector2i.

#include "core/math/math_funcs.h"

class String;
struct Vector3;

struct [[nodiscard]] Vector3i {
	static const int AXIS_COUNT = 3;

	enum Axis {
		AXIS_X,
		AXIS_Y,
		AXIS_Z,
	};

	union {
		struct {
			int32_t x;
			int32_t y;
			int32_t z;
		};
		int32_t coord[3] = { 0, 0, 0 };
	};

	_FORCE_INLINE_ const int32_t &operator[](int p_axis) const { return coord[p_axis]; }
	_FORCE_INLINE_ int32_t &operator[](int p_axis) { return coord[p_axis]; }

	// The same tie rules as Vector3.
	_FORCE_INLINE_ Vector3i::Axis min_axis_index() const {
		return MIN(x, y) < z ? (x >= y ? Vector3i::AXIS_Y : Vector3i::AXIS_X) : Vector3i::AXIS_Z;
	}
	_FORCE_INLINE_ Vector3i::Axis max_axis_index() const {
		return MAX(x, y) >= z ? (x < y ? Vector3i::AXIS_Y : Vector3i::AXIS_X) : Vector3i::AXIS_Z;
	}

	Vector3i min(const Vector3i &p_vector3i) const { return Vector3i(MIN(x, p_vector3i.x), MIN(y, p_vector3i.y), MIN(z, p_vector3i.z)); }
	Vector3i mini(int32_t p_scalar) const { return Vector3i(MIN(x, p_scalar), MIN(y, p_scalar), MIN(z, p_scalar)); }
	Vector3i max(const Vector3i &p_vector3i) const { return Vector3i(MAX(x, p_vector3i.x), MAX(y, p_vector3i.y), MAX(z, p_vector3i.z)); }
	Vector3i maxi(int32_t p_scalar) const { return Vector3i(MAX(x, p_scalar), MAX(y, p_scalar), MAX(z, p_scalar)); }

	// Summed in unsigned 64 bits, where three squares of at most 2^62 cannot overflow; the signed result
	// wraps only beyond 2^63 - 1, while the length stays exact.
	_FORCE_INLINE_ uint64_t _length_squared_unsigned() const {
		return uint64_t(int64_t(x) * x) + uint64_t(int64_t(y) * y) + uint64_t(int64_t(z) * z);
	}
	_FORCE_INLINE_ int64_t length_squared() const { return int64_t(_length_squared_unsigned()); }
	_FORCE_INLINE_ double length() const { return Math::sqrt((double)_length_squared_unsigned()); }

	// The difference wraps in 32 bits, as all arithmetic of this type does.
	_FORCE_INLINE_ int64_t distance_squared_to(const Vector3i &p_to) const { return (p_to - *this).length_squared(); }
	_FORCE_INLINE_ double distance_to(const Vector3i &p_to) const { return (p_to - *this).length(); }

	_FORCE_INLINE_ Vector3i abs() const { return Vector3i(Math::abs(x), Math::abs(y), Math::abs(z)); }
	_FORCE_INLINE_ Vector3i sign() const { return Vector3i(Math::sign(x), Math::sign(y), Math::sign(z)); }
	Vector3i clamp(const Vector3i &p_min, const Vector3i &p_max) const;
	Vector3i clampi(int32_t p_min, int32_t p_max) const;
	Vector3i snapped(const Vector3i &p_step) const;
	Vector3i snappedi(int32_t p_step) const;

	_FORCE_INLINE_ Vector3i operator+(const Vector3i &p_v) const {
		return Vector3i(Math::wrapping_add(x, p_v.x), Math::wrapping_add(y, p_v.y), Math::wrapping_add(z, p_v.z));
	}
	_FORCE_INLINE_ Vector3i &operator+=(const Vector3i &p_v) { return *this = *this + p_v; }
	_FORCE_INLINE_ Vector3i operator-(const Vector3i &p_v) const {
		return Vector3i(Math::wrapping_sub(x, p_v.x), Math::wrapping_sub(y, p_v.y), Math::wrapping_sub(z, p_v.z));
	}
	_FORCE_INLINE_ Vector3i &operator-=(const Vector3i &p_v) { return *this = *this - p_v; }
	_FORCE_INLINE_ Vector3i operator*(const Vector3i &p_v) const {
		return Vector3i(Math::wrapping_mul(x, p_v.x), Math::wrapping_mul(y, p_v.y), Math::wrapping_mul(z, p_v.z));
	}
	_FORCE_INLINE_ Vector3i &operator*=(const Vector3i &p_v) { return *this = *this * p_v; }
	_FORCE_INLINE_ Vector3i operator/(const Vector3i &p_v) const {
		return Vector3i(Math::int_div(x, p_v.x), Math::int_div(y, p_v.y), Math::int_div(z, p_v.z));
	}
	_FORCE_INLINE_ Vector3i &operator/=(const Vector3i &p_v) { return *this = *this / p_v; }
	_FORCE_INLINE_ Vector3i operator%(const Vector3i &p_v) const {
		return Vector3i(Math::int_mod(x, p_v.x), Math::int_mod(y, p_v.y), Math::int_mod(z, p_v.z));
	}
	_FORCE_INLINE_ Vector3i &operator%=(const Vector3i &p_v) { return *this = *this % p_v; }

	_FORCE_INLINE_ Vector3i operator*(int32_t p_scalar) const { return *this * Vector3i(p_scalar, p_scalar, p_scalar); }
	_FORCE_INLINE_ Vector3i &operator*=(int32_t p_scalar) { return *this = *this * p_scalar; }
	_FORCE_INLINE_ Vector3i operator/(int32_t p_scalar) const { return *this / Vector3i(p_scalar, p_scalar, p_scalar); }
	_FORCE_INLINE_ Vector3i &operator/=(int32_t p_scalar) { return *this = *this / p_scalar; }
	_FORCE_INLINE_ Vector3i operator%(int32_t p_scalar) const { return *this % Vector3i(p_scalar, p_scalar, p_scalar); }
	_FORCE_INLINE_ Vector3i &operator%=(int32_t p_scalar) { return *this = *this % p_scalar; }

	_FORCE_INLINE_ Vector3i operator-() const { return Vector3i(Math::wrapping_neg(x), Math::wrapping_neg(y), Math::wrapping_neg(z)); }

	_FORCE_INLINE_ bool operator==(const Vector3i &p_v) const { return x == p_v.x && y == p_v.y && z == p_v.z; }
	_FORCE_INLINE_ bool operator!=(const Vector3i &p_v) const { return x != p_v.x || y != p_v.y || z != p_v.z; }

	operator String() const;
	operator Vector3() const;

	constexpr Vector3i() :
	        x(0), y(0), z(0) {}
	constexpr Vector3i(int32_t p_x, int32_t p_y, int32_t p_z) :
	        x(p_x), y(p_y), z(p_z) {}
};
