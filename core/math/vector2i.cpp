#include "core/math/vector2i.h"

#include "core/math/vector2.h"

// The lower bound is tested first, so with an inverted range it wins for values below it.
Vector2i Vector2i::clamp(const Vector2i &p_min, const Vector2i &p_max) const {
	return Vector2i(
			x < p_min.x ? p_min.x : (x < p_max.x ? x : p_max.x),
			y < p_min.y ? p_min.y : (y < p_max.y ? y : p_max.y));
}

Vector2i Vector2i::clampi(int32_t p_min, int32_t p_max) const {
	return clamp(Vector2i(p_min, p_min), Vector2i(p_max, p_max));
}

// Snapping works in double; a result outside the 32-bit range becomes INT32_MIN (Math::float_to_int32).
Vector2i Vector2i::snapped(const Vector2i &p_step) const {
	return Vector2i(
			Math::float_to_int32(Math::snapped((double)x, (double)p_step.x)),
			Math::float_to_int32(Math::snapped((double)y, (double)p_step.y)));
}

Vector2i Vector2i::snappedi(int32_t p_step) const {
	return snapped(Vector2i(p_step, p_step));
}

Vector2i::operator Vector2() const {
	return Vector2((real_t)x, (real_t)y);
}
