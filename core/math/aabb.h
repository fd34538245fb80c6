#pragma once

// The axis-aligned box in 3D: a position and a size, the far corner being position + size. Faces are
// inclusive: a point on a face is inside. No invariant is enforced: a negative size is used as stored.
// Below, min(a, b) is "a if a < b else b" and max(a, b) "a if a > b else b", so a NaN in the first
// operand yields the second.

#include "core/math/vector3.h"

class String;
class Variant;
struct Plane;

struct [[nodiscard]] AABB {
	Vector3 position;
	Vector3 size;

	// Signed: a negative extent gives a negative volume.
	real_t get_volume() const { return size.x * size.y * size.z; }
	_FORCE_INLINE_ bool has_volume() const { return size.x > 0.0f && size.y > 0.0f && size.z > 0.0f; }
	_FORCE_INLINE_ bool has_surface() const { return size.x > 0.0f || size.y > 0.0f || size.z > 0.0f; }

	const Vector3 &get_position() const { return position; }
	void set_position(const Vector3 &p_pos) { position = p_pos; }
	const Vector3 &get_size() const { return size; }
	void set_size(const Vector3 &p_size) { size = p_size; }
	_FORCE_INLINE_ Vector3 get_end() const { return position + size; }
	_FORCE_INLINE_ void set_end(const Vector3 &p_end) { size = p_end - position; }
	_FORCE_INLINE_ Vector3 get_center() const { return position + size * 0.5f; }

	bool operator==(const AABB &p_rval) const { return position == p_rval.position && size == p_rval.size; }
	bool operator!=(const AABB &p_rval) const { return position != p_rval.position || size != p_rval.size; }

	bool is_equal_approx(const AABB &p_aabb) const;
	bool is_finite() const;

	// Strict: boxes that only share a face, edge or corner do not intersect. A NaN never gives false.
	_FORCE_INLINE_ bool intersects(const AABB &p_aabb) const;
	// Faces may coincide: a box encloses itself. Any NaN gives false.
	_FORCE_INLINE_ bool encloses(const AABB &p_aabb) const;
	// Faces inclusive; a NaN coordinate never excludes the point.
	_FORCE_INLINE_ bool has_point(const Vector3 &p_point) const;

	void merge_with(const AABB &p_aabb);
	AABB merge(const AABB &p_with) const;
	// The overlap box; boxes that only touch give a box of zero size along that axis, boxes apart the
	// all-zero box.
	AABB intersection(const AABB &p_aabb) const;

	// Slab test. r_inside tells whether the ray starts inside; the point then lies behind the start.
	bool find_intersects_ray(const Vector3 &p_from, const Vector3 &p_dir, bool &r_inside, Vector3 *r_intersection_point = nullptr, Vector3 *r_normal = nullptr) const;
	// A segment starting inside gives its start and a zero normal.
	bool intersects_segment(const Vector3 &p_from, const Vector3 &p_to, Vector3 *r_intersection_point = nullptr, Vector3 *r_normal = nullptr) const;
	// The forms scripts call: the hit point as a Vector3 value, or Nil on a miss. A ray that starts
	// inside the box gives its start.
	Variant intersects_segment_bind(const Vector3 &p_from, const Vector3 &p_to) const;
	Variant intersects_ray_bind(const Vector3 &p_from, const Vector3 &p_dir) const;
	// True when at least one corner is over the plane and one is not (corners on the plane are not over).
	bool intersects_plane(const Plane &p_plane) const;

	Vector3 get_longest_axis() const;
	int get_longest_axis_index() const;
	real_t get_longest_axis_size() const;
	Vector3 get_shortest_axis() const;
	int get_shortest_axis_index() const;
	real_t get_shortest_axis_size() const;

	AABB grow(real_t p_by) const;

	void get_edge(int p_edge, Vector3 &r_from, Vector3 &r_to) const;
	// Corner 0 is the position, 7 the far corner; bit 2 of the index selects x, bit 1 y, bit 0 z.
	Vector3 get_endpoint(int p_point) const;

	AABB expand(const Vector3 &p_vector) const;
	void expand_to(const Vector3 &p_vector);
	_FORCE_INLINE_ AABB abs() const;
	_FORCE_INLINE_ Vector3 get_support(const Vector3 &p_direction) const;

	operator String() const;

	constexpr AABB() = default;
	constexpr AABB(const Vector3 &p_pos, const Vector3 &p_size) :
	        position(p_pos), size(p_size) {}
};

inline bool AABB::intersects(const AABB &p_aabb) const {
	if (position.x >= (p_aabb.position.x + p_aabb.size.x) || p_aabb.position.x >= (position.x + size.x)) {
		return false;
	}
	if (position.y >= (p_aabb.position.y + p_aabb.size.y) || p_aabb.position.y >= (position.y + size.y)) {
		return false;
	}
	if (position.z >= (p_aabb.position.z + p_aabb.size.z) || p_aabb.position.z >= (position.z + size.z)) {
		return false;
	}
	return true;
}

inline bool AABB::encloses(const AABB &p_aabb) const {
	const Vector3 src_min = position;
	const Vector3 src_max = position + size;
	const Vector3 dst_min = p_aabb.position;
	const Vector3 dst_max = p_aabb.position + p_aabb.size;
	return ((src_min.x <= dst_min.x) && (src_max.x >= dst_max.x) &&
	        (src_min.y <= dst_min.y) && (src_max.y >= dst_max.y) &&
	        (src_min.z <= dst_min.z) && (src_max.z >= dst_max.z));
}

inline bool AABB::has_point(const Vector3 &p_point) const {
	if (p_point.x < position.x || p_point.y < position.y || p_point.z < position.z) {
		return false;
	}
	if (p_point.x > position.x + size.x || p_point.y > position.y + size.y || p_point.z > position.z + size.z) {
		return false;
	}
	return true;
}

inline Vector3 AABB::get_support(const Vector3 &p_direction) const {
	Vector3 support = position;
	if (p_direction.x > 0.0f) {
		support.x += size.x;
	}
	if (p_direction.y > 0.0f) {
		support.y += size.y;
	}
	if (p_direction.z > 0.0f) {
		support.z += size.z;
	}
	return support;
}

// -0 sizes become +0; a NaN size leaves the position unchanged.
inline AABB AABB::abs() const {
	return AABB(position + Vector3(MIN(size.x, 0.0f), MIN(size.y, 0.0f), MIN(size.z, 0.0f)), size.abs());
}
