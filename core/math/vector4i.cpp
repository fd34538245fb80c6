#include "core/math/vector4i.h"

#include "core/math/vector4.h"
#include "core/string/ustring.h"

Vector4i::Axis Vector4i::min_axis_index() const {
	return Vector4i::Axis(Math::min_index_scan(coord, 4));
}

Vector4i::Axis Vector4i::max_axis_index() const {
	return Vector4i::Axis(Math::max_index_scan(coord, 4));
}

Vector4i Vector4i::clamp(const Vector4i &p_min, const Vector4i &p_max) const {
	return Vector4i(
	        CLAMP(x, p_min.x, p_max.x),
	        CLAMP(y, p_min.y, p_max.y),
	        CLAMP(z, p_min.z, p_max.z),
	        CLAMP(w, p_min.w, p_max.w));
}

Vector4i Vector4i::clampi(int32_t p_min, int32_t p_max) const {
	return clamp(Vector4i(p_min, p_min, p_min, p_min), Vector4i(p_max, p_max, p_max, p_max));
}

Vector4i Vector4i::snapped(const Vector4i &p_step) const {
	return Vector4i(
	        Math::snapped_int32(x, p_step.x),
	        Math::snapped_int32(y, p_step.y),
	        Math::snapped_int32(z, p_step.z),
	        Math::snapped_int32(w, p_step.w));
}

Vector4i Vector4i::snappedi(int32_t p_step) const {
	return snapped(Vector4i(p_step, p_step, p_step, p_step));
}

Vector4i::operator Vector4() const {
	return Vector4((real_t)x, (real_t)y, (real_t)z, (real_t)w);
}

Vector4i::Vector4i(const Vector4 &p_vec4) :
        x(Math::float_to_int32(p_vec4.x)),
        y(Math::float_to_int32(p_vec4.y)),
        z(Math::float_to_int32(p_vec4.z)),
        w(Math::float_to_int32(p_vec4.w)) {}

Vector4i::operator String() const {
	return "(" + itos(x) + ", " + itos(y) + ", " + itos(z) + ", " + itos(w) + ")";
}
