#include "core/math/aabb.h"

#include "core/math/plane.h"
#include "core/string/ustring.h"
#include "core/variant/variant.h"

bool AABB::is_equal_approx(const AABB &p_aabb) const {
	return position.is_equal_approx(p_aabb.position) && size.is_equal_approx(p_aabb.size);
}

bool AABB::is_finite() const {
	return position.is_finite() && size.is_finite();
}

// Sizes are not checked: merging with the all-zero box pulls the result out to the origin.
void AABB::merge_with(const AABB &p_aabb) {
	const Vector3 beg_1 = position;
	const Vector3 beg_2 = p_aabb.position;
	const Vector3 end_1 = size + beg_1;
	const Vector3 end_2 = p_aabb.size + beg_2;

	const Vector3 min(MIN(beg_1.x, beg_2.x), MIN(beg_1.y, beg_2.y), MIN(beg_1.z, beg_2.z));
	const Vector3 max(MAX(end_1.x, end_2.x), MAX(end_1.y, end_2.y), MAX(end_1.z, end_2.z));

	position = min;
	size = max - min;
}

AABB AABB::merge(const AABB &p_with) const {
	AABB aabb = *this;
	aabb.merge_with(p_with);
	return aabb;
}

AABB AABB::intersection(const AABB &p_aabb) const {
	const Vector3 src_min = position;
	const Vector3 src_max = position + size;
	const Vector3 dst_min = p_aabb.position;
	const Vector3 dst_max = p_aabb.position + p_aabb.size;

	for (int i = 0; i < 3; i++) {
		if (src_min[i] > dst_max[i] || dst_min[i] > src_max[i]) {
			return AABB();
		}
	}

	Vector3 min, max;
	for (int i = 0; i < 3; i++) {
		min[i] = MAX(src_min[i], dst_min[i]);
		max[i] = MIN(src_max[i], dst_max[i]);
	}
	return AABB(min, max - min);
}

bool AABB::find_intersects_ray(const Vector3 &p_from, const Vector3 &p_dir, bool &r_inside, Vector3 *r_intersection_point, Vector3 *r_normal) const {
	const Vector3 end = position + size;
	real_t tmin = -1e20f;
	real_t tmax = 1e20f;
	int axis = 0;
	r_inside = false;

	for (int i = 0; i < 3; i++) {
		if (p_dir[i] == 0) {
			// Parallel to this slab: the origin must lie within it.
			if ((p_from[i] < position[i]) || (p_from[i] > end[i])) {
				return false;
			}
		} else {
			real_t t1 = (position[i] - p_from[i]) / p_dir[i];
			real_t t2 = (end[i] - p_from[i]) / p_dir[i];
			if (t1 > t2) {
				SWAP(t1, t2);
			}
			// On a tie the later axis wins.
			if (t1 >= tmin) {
				tmin = t1;
				axis = i;
			}
			if (t2 < tmax) {
				if (t2 < 0) {
					return false; // The box is behind the ray.
				}
				tmax = t2;
			}
			if (tmin > tmax) {
				return false;
			}
		}
	}

	r_inside = tmin < 0;
	if (r_intersection_point) {
		*r_intersection_point = p_from + p_dir * tmin;
		// Lay the point exactly on the hit face, free of rounding.
		(*r_intersection_point)[axis] = p_dir[axis] < 0 ? end[axis] : position[axis];
	}
	if (r_normal) {
		*r_normal = Vector3();
		(*r_normal)[axis] = p_dir[axis] >= 0 ? -1 : 1;
	}
	return true;
}

bool AABB::intersects_segment(const Vector3 &p_from, const Vector3 &p_to, Vector3 *r_intersection_point, Vector3 *r_normal) const {
	real_t min = 0, max = 1;
	int axis = 0;
	real_t sign = 0;

	for (int i = 0; i < 3; i++) {
		const real_t seg_from = p_from[i];
		const real_t seg_to = p_to[i];
		const real_t box_begin = position[i];
		const real_t box_end = box_begin + size[i];
		real_t cmin, cmax;
		real_t csign;

		if (seg_from < seg_to) {
			if (box_begin > seg_to || seg_from > box_end) {
				return false;
			}
			const real_t length = seg_to - seg_from;
			cmin = (seg_from < box_begin) ? ((box_begin - seg_from) / length) : 0;
			cmax = (seg_to > box_end) ? ((box_end - seg_from) / length) : 1;
			csign = -1.0;
		} else {
			// Also for no movement on this axis: neither quotient is then taken.
			if (seg_to > box_end || seg_from < box_begin) {
				return false;
			}
			const real_t length = seg_to - seg_from;
			cmin = (seg_from > box_end) ? (box_end - seg_from) / length : 0;
			cmax = (seg_to < box_begin) ? (box_begin - seg_from) / length : 1;
			csign = 1.0;
		}

		const real_t new_min = MAX(cmin, min);
		cmax = MIN(cmax, max);
		if (new_min > cmax) {
			return false;
		}
		if (cmin > min) {
			axis = i;
			sign = csign;
		}
		min = new_min;
		max = cmax;
	}

	if (r_normal) {
		Vector3 normal;
		normal[axis] = sign;
		*r_normal = normal;
	}
	if (r_intersection_point) {
		*r_intersection_point = p_from + (p_to - p_from) * min;
	}
	return true;
}

bool AABB::intersects_plane(const Plane &p_plane) const {
	const Vector3 points[8] = {
		Vector3(position.x, position.y, position.z),
		Vector3(position.x, position.y, position.z + size.z),
		Vector3(position.x, position.y + size.y, position.z),
		Vector3(position.x, position.y + size.y, position.z + size.z),
		Vector3(position.x + size.x, position.y, position.z),
		Vector3(position.x + size.x, position.y, position.z + size.z),
		Vector3(position.x + size.x, position.y + size.y, position.z),
		Vector3(position.x + size.x, position.y + size.y, position.z + size.z),
	};

	bool over = false;
	bool under = false;
	for (int i = 0; i < 8; i++) {
		if (p_plane.normal.dot(points[i]) > p_plane.d) {
			over = true;
		} else {
			under = true; // Also a corner on the plane, and a NaN.
		}
	}
	return under && over;
}

// Ties go to the earlier axis; sizes are compared with their signs.
Vector3 AABB::get_longest_axis() const {
	static const Vector3 axes[3] = { Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1) };
	return axes[get_longest_axis_index()];
}

int AABB::get_longest_axis_index() const {
	int axis = 0;
	real_t max_size = size.x;
	if (size.y > max_size) {
		axis = 1;
		max_size = size.y;
	}
	if (size.z > max_size) {
		axis = 2;
	}
	return axis;
}

real_t AABB::get_longest_axis_size() const {
	return size[get_longest_axis_index()];
}

Vector3 AABB::get_shortest_axis() const {
	static const Vector3 axes[3] = { Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1) };
	return axes[get_shortest_axis_index()];
}

int AABB::get_shortest_axis_index() const {
	int axis = 0;
	real_t min_size = size.x;
	if (size.y < min_size) {
		axis = 1;
		min_size = size.y;
	}
	if (size.z < min_size) {
		axis = 2;
	}
	return axis;
}

real_t AABB::get_shortest_axis_size() const {
	return size[get_shortest_axis_index()];
}

AABB AABB::grow(real_t p_by) const {
	AABB aabb = *this;
	aabb.position -= Vector3(p_by, p_by, p_by);
	aabb.size += Vector3(p_by, p_by, p_by) * 2.0f;
	return aabb;
}

void AABB::get_edge(int p_edge, Vector3 &r_from, Vector3 &r_to) const {
	ERR_FAIL_INDEX(p_edge, 12);
	const real_t x = position.x, y = position.y, z = position.z;
	const real_t X = position.x + size.x, Y = position.y + size.y, Z = position.z + size.z;
	// Edges 0 to 3 run around the bottom face, 4 to 7 around the top face, 8 to 11 are vertical.
	static const uint8_t corners[12][2] = {
		{ 0b100, 0b000 },
		{ 0b101, 0b100 },
		{ 0b001, 0b101 },
		{ 0b000, 0b001 },
		{ 0b010, 0b110 },
		{ 0b110, 0b111 },
		{ 0b111, 0b011 },
		{ 0b011, 0b010 },
		{ 0b001, 0b011 },
		{ 0b000, 0b010 },
		{ 0b100, 0b110 },
		{ 0b101, 0b111 },
	};
	const auto corner = [&](uint8_t p_bits) {
		return Vector3((p_bits & 4) ? X : x, (p_bits & 2) ? Y : y, (p_bits & 1) ? Z : z);
	};
	r_from = corner(corners[p_edge][0]);
	r_to = corner(corners[p_edge][1]);
}

Vector3 AABB::get_endpoint(int p_point) const {
	const uint32_t point = uint32_t(p_point);
	if (point > 7) {
		ERR_FAIL_V(Vector3());
	}
	return Vector3((point & 4) ? position.x + size.x : position.x,
	        (point & 2) ? position.y + size.y : position.y,
	        (point & 1) ? position.z + size.z : position.z);
}

Variant AABB::intersects_segment_bind(const Vector3 &p_from, const Vector3 &p_to) const {
	Vector3 point;
	if (intersects_segment(p_from, p_to, &point)) {
		return point;
	}
	return Variant();
}

Variant AABB::intersects_ray_bind(const Vector3 &p_from, const Vector3 &p_dir) const {
	Vector3 point;
	bool inside = false;
	if (find_intersects_ray(p_from, p_dir, inside, &point)) {
		return inside ? p_from : point;
	}
	return Variant();
}

AABB AABB::expand(const Vector3 &p_vector) const {
	AABB aabb = *this;
	aabb.expand_to(p_vector);
	return aabb;
}

void AABB::expand_to(const Vector3 &p_vector) {
	Vector3 begin = position;
	Vector3 end = position + size;
	for (int i = 0; i < 3; i++) {
		begin[i] = MIN(p_vector[i], begin[i]);
		end[i] = MAX(p_vector[i], end[i]);
	}
	position = begin;
	size = end - begin;
}

AABB::operator String() const {
	return "[P: " + String(position) + ", S: " + String(size) + "]";
}
