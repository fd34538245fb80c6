#include "core/math/geometry_3d.h"

Geometry3D::MeshData Geometry3D::build_convex_mesh(const Vector<Plane> &p_planes) {
	MeshData mesh;

	static constexpr real_t SUBPLANE_SIZE = 1024.0;
	static constexpr real_t WELD_DISTANCE = 0.001;

	for (int i = 0; i < p_planes.size(); i++) {
		const Plane &p = p_planes[i];

		Vector3 ref = Vector3(0.0, 1.0, 0.0);
		if (Math::abs(p.normal.dot(ref)) > 0.95f) {
			ref = Vector3(0.0, 0.0, 1.0); // Any other axis will do.
		}
		const Vector3 right = p.normal.cross(ref).normalized();
		const Vector3 up = p.normal.cross(right).normalized();

		const Vector3 center = p.get_center();
		// The start square bounds the size of the shapes this builds.
		const Vector3 r = right * SUBPLANE_SIZE;
		const Vector3 u = up * SUBPLANE_SIZE;

		LocalVector<Vector3> vertices = { center - u + r, center - u - r, center + u - r, center + u + r };

		for (int j = 0; j < p_planes.size(); j++) {
			if (j == i) {
				continue;
			}
			LocalVector<Vector3> new_vertices;
			const Plane &clip = p_planes[j];
			if (clip.normal.dot(p.normal) > 0.95f) {
				continue;
			}
			if (vertices.size() < 3) {
				break;
			}
			for (uint32_t k = 0; k < vertices.size(); k++) {
				const int k_n = (k + 1) % vertices.size();
				const Vector3 edge0_A = vertices[k];
				const Vector3 edge1_A = vertices[k_n];
				const real_t dist0 = clip.distance_to(edge0_A);
				const real_t dist1 = clip.distance_to(edge1_A);
				if (dist0 <= 0) { // Behind plane.
					new_vertices.push_back(vertices[k]);
				}
				// Check for different sides and non coplanar.
				if ((dist0 * dist1) < 0) {
					// Calculate intersection.
					const Vector3 rel = edge1_A - edge0_A;
					const real_t den = clip.normal.dot(rel);
					if (Math::is_zero_approx(den)) {
						continue; // Point too short.
					}
					const real_t dist = -(clip.normal.dot(edge0_A) - clip.d) / den;
					const Vector3 inters = edge0_A + rel * dist;
					new_vertices.push_back(inters);
				}
			}
			vertices = new_vertices;
		}

		if (vertices.size() < 3) {
			continue;
		}

		// Add face indices.
		MeshData::Face face;
		face.plane = p;
		for (const Vector3 &vertex : vertices) {
			int idx = -1;
			for (uint32_t k = 0; k < mesh.vertices.size(); k++) {
				if (mesh.vertices[k].distance_to(vertex) < WELD_DISTANCE) {
					idx = k;
					break;
				}
			}
			if (idx == -1) {
				idx = mesh.vertices.size();
				mesh.vertices.push_back(vertex);
			}
			face.vertex_indices.push_back(idx);
		}
		mesh.faces.push_back(face);

		// Add edge. The face fields take the edge's position in this face's list: readers of this
		// builder's edges have always seen that, not the face's index.
		for (uint32_t j = 0; j < face.vertex_indices.size(); j++) {
			const int a = face.vertex_indices[j];
			const int b = face.vertex_indices[(j + 1) % face.vertex_indices.size()];
			bool found = false;
			for (MeshData::Edge &edge : mesh.edges) {
				if ((edge.from_vertex == a && edge.to_vertex == b) || (edge.from_vertex == b && edge.to_vertex == a)) {
					edge.second_face = j;
					found = true;
					break;
				}
			}
			if (found) {
				continue;
			}
			MeshData::Edge edge;
			edge.from_vertex = a;
			edge.to_vertex = b;
			edge.first_face = j;
			edge.second_face = -1;
			mesh.edges.push_back(edge);
		}
	}
	return mesh;
}

Vector<Plane> Geometry3D::build_box_planes(const Vector3 &p_extents) {
	Vector<Plane> planes = {
		Plane(Vector3(1, 0, 0), p_extents.x),
		Plane(Vector3(-1, 0, 0), p_extents.x),
		Plane(Vector3(0, 1, 0), p_extents.y),
		Plane(Vector3(0, -1, 0), p_extents.y),
		Plane(Vector3(0, 0, 1), p_extents.z),
		Plane(Vector3(0, 0, -1), p_extents.z)
	};
	return planes;
}

// The unit normal of side i around the axis, its angle measured from the next axis toward the one
// after it.
static Vector3 geometry_3d_side_normal(int p_side, int p_sides, int p_axis) {
	Vector3 normal;
	const double angle = p_side * (6.283185307179586 / p_sides);
	normal[(p_axis + 1) % 3] = Math::cos(angle);
	normal[(p_axis + 2) % 3] = Math::sin(angle);
	return normal;
}

Vector<Plane> Geometry3D::build_cylinder_planes(real_t p_radius, real_t p_height, int p_sides, Vector3::Axis p_axis) {
	ERR_FAIL_INDEX_V(p_axis, 3, Vector<Plane>());

	Vector<Plane> planes;
	for (int i = 0; i < p_sides; i++) {
		planes.push_back(Plane(geometry_3d_side_normal(i, p_sides, p_axis), p_radius));
	}

	Vector3 axis;
	axis[p_axis] = 1.0;
	planes.push_back(Plane(axis, p_height * 0.5f));
	planes.push_back(Plane(-axis, p_height * 0.5f));
	return planes;
}

Vector<Plane> Geometry3D::build_capsule_planes(real_t p_radius, real_t p_height, int p_sides, int p_lats, Vector3::Axis p_axis) {
	ERR_FAIL_INDEX_V(p_axis, 3, Vector<Plane>());

	Vector<Plane> planes;
	Vector3 axis;
	axis[p_axis] = 1.0;

	Vector3 axis_neg;
	axis_neg[(p_axis + 1) % 3] = 1.0;
	axis_neg[(p_axis + 2) % 3] = 1.0;
	axis_neg[p_axis] = -1.0;

	for (int i = 0; i < p_sides; i++) {
		const Vector3 normal = geometry_3d_side_normal(i, p_sides, p_axis);
		planes.push_back(Plane(normal, p_radius));

		for (int j = 1; j <= p_lats; j++) {
			const Vector3 plane_normal = normal.lerp(axis, j / (real_t)p_lats).normalized();
			const Vector3 position = axis * p_height * 0.5f + plane_normal * p_radius;
			planes.push_back(Plane(plane_normal, position));
			planes.push_back(Plane(plane_normal * axis_neg, position * axis_neg));
		}
	}
	return planes;
}

Vector<Vector3> Geometry3D::compute_convex_mesh_points(const Plane *p_planes, int p_plane_count) {
	Vector<Vector3> points;

	// Iterate through every unique combination of any three planes.
	for (int i = p_plane_count - 1; i >= 0; i--) {
		for (int j = i - 1; j >= 0; j--) {
			for (int k = j - 1; k >= 0; k--) {
				// Find the point where these planes all cross over (if they do at all).
				Vector3 convex_shape_point;
				if (p_planes[i].intersect_3(p_planes[j], p_planes[k], &convex_shape_point)) {
					// See if any *other* plane excludes this point because it's outside of it.
					bool excluded = false;
					for (int n = 0; n < p_plane_count; n++) {
						if (n != i && n != j && n != k) {
							const real_t dp = p_planes[n].normal.dot(convex_shape_point);
							if (dp - p_planes[n].d > (real_t)CMP_EPSILON) {
								excluded = true;
								break;
							}
						}
					}
					// Only add the point if it passed all tests.
					if (!excluded) {
						points.push_back(convex_shape_point);
					}
				}
			}
		}
	}
	return points;
}

Vector3 Geometry3D::get_closest_point_to_segment(const Vector3 &p_point, const Vector3 &p_segment_from, const Vector3 &p_segment_to) {
	const Vector3 p = p_point - p_segment_from;
	const Vector3 n = p_segment_to - p_segment_from;
	const real_t l2 = n.length_squared();
	if (l2 < 1e-20f) {
		return p_segment_from;
	}
	const real_t d = n.dot(p) / l2;
	if (d <= 0.0f) {
		return p_segment_from;
	} else if (d >= 1.0f) {
		return p_segment_to;
	}
	return p_segment_from + n * d;
}

void Geometry3D::get_closest_points_between_segments(const Vector3 &p_p0, const Vector3 &p_p1, const Vector3 &p_q0, const Vector3 &p_q1, Vector3 &r_ps, Vector3 &r_qt) {
	const Vector3 P = p_p1 - p_p0;
	const Vector3 Q = p_q1 - p_q0;
	const Vector3 R = p_p0 - p_q0;
	const real_t a = P.dot(P);
	const real_t b = P.dot(Q);
	const real_t c = Q.dot(Q);
	const real_t d = P.dot(R);
	const real_t e = Q.dot(R);
	const real_t det = a * c - b * b;

	// s runs along P and t along Q, both clamped to [0, 1].
	real_t s = 0;
	real_t t = 0;
	const auto s_over_a = [a](real_t p_numerator) -> real_t {
		if (p_numerator <= 0) {
			return 0;
		}
		return p_numerator >= a ? 1 : p_numerator / a;
	};
	const auto t_at_one = [&]() {
		t = 1;
		s = s_over_a(b - d);
	};
	// With s held at 0, the nearest t; t = 0 then finds s again.
	const auto s_at_zero = [&]() {
		if (e <= 0) {
			t = 0;
			s = s_over_a(-d);
		} else if (e < c) {
			s = 0;
			t = e / c;
		} else {
			t_at_one();
		}
	};

	if ((double)det > 0.00001) {
		if (b * e <= c * d) {
			s_at_zero();
		} else {
			const real_t sn = b * e - c * d;
			if (sn >= det) {
				if (b + e <= 0) {
					t = 0;
					s = s_over_a(-d);
				} else if (b + e < c) {
					s = 1;
					t = (b + e) / c;
				} else {
					t_at_one();
				}
			} else if (a * e <= b * d) {
				t = 0;
				s = s_over_a(-d);
			} else {
				const real_t tn = a * e - b * d;
				if (tn >= det) {
					t_at_one();
				} else {
					s = sn / det;
					t = tn / det;
				}
			}
		}
	} else {
		s_at_zero();
	}

	r_ps = (1 - s) * p_p0 + s * p_p1;
	r_qt = (1 - t) * p_q0 + t * p_q1;
}

bool Geometry3D::segment_intersects_triangle(const Vector3 &p_from, const Vector3 &p_to, const Vector3 &p_v0, const Vector3 &p_v1, const Vector3 &p_v2, Vector3 *r_res) {
	const Vector3 rel = p_to - p_from;
	const Vector3 e1 = p_v1 - p_v0;
	const Vector3 e2 = p_v2 - p_v0;
	const Vector3 h = rel.cross(e2);
	const real_t a = e1.dot(h);
	if (Math::is_zero_approx(a)) {
		return false;
	}
	const real_t f = 1.0f / a;
	const Vector3 s = p_from - p_v0;
	const real_t u = f * s.dot(h);
	if (u < 0.0f || u > 1.0f) {
		return false;
	}
	const Vector3 q = s.cross(e1);
	const real_t v = f * rel.dot(q);
	if (v < 0.0f || u + v > 1.0f) {
		return false;
	}
	const real_t t = f * e2.dot(q);
	if (t > (real_t)CMP_EPSILON && t <= 1.0f) {
		if (r_res) {
			*r_res = p_from + rel * t;
		}
		return true;
	}
	return false;
}
