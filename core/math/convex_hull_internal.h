#pragma once

// ConvexHullInternal: the exact 3D convex hull behind ConvexHullComputer.
//
// Points are snapped to an integer grid of at most 10216 steps per axis; from then on every predicate
// is decided exactly with the integer and rational types below, so duplicates, collinear and coplanar
// points and flat clouds still give a consistent hull. The hull is a half-edge structure: each vertex
// keeps a ring of outgoing edges (next/prev), each edge its reverse. It is built by divide and conquer
// over the points sorted by y, x, z; two hulls merge by wrapping a band of triangles around both,
// guided by a merge of their xy outlines. Shrinking moves every face inward and cuts the hull with it;
// vertices made there carry exact rational coordinates. Records come from three pools and live as long
// as the object; an object is used for one hull only.

#include "core/math/vector3.h"
#include "core/templates/local_vector.h"
#include "core/templates/paged_allocator.h"

class ConvexHullInternal {
public:
	// A two's-complement 128-bit integer. The arithmetic runs on the compiler's 128-bit type; the two
	// words are what callers see.
	class Int128 {
	public:
		uint64_t low = 0;
		int64_t high = 0;

		Int128() = default;
		Int128(uint64_t p_low, int64_t p_high) :
				low(p_low), high(p_high) {}
		Int128(int64_t p_value) :
				low((uint64_t)p_value), high(p_value < 0 ? -1 : 0) {}

		static Int128 from_wide(__int128 p_value) { return Int128((uint64_t)p_value, (int64_t)((unsigned __int128)p_value >> 64)); }
		__int128 to_wide() const { return (__int128)(((unsigned __int128)(uint64_t)high << 64) | low); }
		unsigned __int128 to_unsigned_wide() const { return ((unsigned __int128)(uint64_t)high << 64) | low; }

		static Int128 mul(uint64_t p_a, uint64_t p_b);
		static Int128 mul(int64_t p_a, int64_t p_b);
		// The low 128 bits of the product.
		Int128 operator*(int64_t p_b) const;

		Int128 operator-() const { return from_wide((__int128)(-to_unsigned_wide())); }
		Int128 operator+(const Int128 &p_b) const { return from_wide((__int128)(to_unsigned_wide() + p_b.to_unsigned_wide())); }
		Int128 operator-(const Int128 &p_b) const { return from_wide((__int128)(to_unsigned_wide() - p_b.to_unsigned_wide())); }
		Int128 &operator+=(const Int128 &p_b) { return *this = *this + p_b; }
		bool operator==(const Int128 &p_b) const { return low == p_b.low && high == p_b.high; }
		bool operator<(const Int128 &p_b) const { return high < p_b.high || (high == p_b.high && low < p_b.low); }

		int get_sign() const { return high < 0 ? -1 : ((high || low) ? 1 : 0); }
		float to_scalar() const;

		// The full 256-bit product of two non-negative values, as low and high halves.
		static void mul_full(const Int128 &p_a, const Int128 &p_b, Int128 &r_low, Int128 &r_high);
	};

	// An exact fraction of two 64-bit magnitudes. A zero denominator is allowed: 0/0 is not a number and
	// a negative value over 0 is negative infinity.
	class Rational64 {
		uint64_t numerator = 0;
		uint64_t denominator = 0;
		int sign = 0;

	public:
		Rational64() = default;
		Rational64(int64_t p_numerator, int64_t p_denominator);

		bool is_negative_infinity() const { return sign < 0 && denominator == 0; }
		bool is_nan() const { return sign == 0 && denominator == 0; }
		int get_sign() const { return sign; }
		int compare(const Rational64 &p_b) const;
	};

	class Rational128 {
		Int128 numerator;
		Int128 denominator;
		int sign = 0;
		bool is_int64 = false;

	public:
		Rational128(int64_t p_value);
		Rational128(const Int128 &p_numerator, const Int128 &p_denominator);

		int get_sign() const { return sign; }
		int compare(const Rational128 &p_b) const;
		int compare(int64_t p_b) const;
	};

	class Point64 {
	public:
		int64_t x = 0;
		int64_t y = 0;
		int64_t z = 0;

		Point64() = default;
		Point64(int64_t p_x, int64_t p_y, int64_t p_z) :
				x(p_x), y(p_y), z(p_z) {}
		bool is_zero() const { return x == 0 && y == 0 && z == 0; }
		int64_t dot(const Point64 &p_b) const { return x * p_b.x + y * p_b.y + z * p_b.z; }
	};

	class Point32 {
	public:
		int32_t x = 0;
		int32_t y = 0;
		int32_t z = 0;
		int32_t index = -1;

		Point32() = default;
		Point32(int32_t p_x, int32_t p_y, int32_t p_z) :
				x(p_x), y(p_y), z(p_z) {}

		// The index is not part of a point's identity.
		bool operator==(const Point32 &p_b) const { return x == p_b.x && y == p_b.y && z == p_b.z; }
		bool operator!=(const Point32 &p_b) const { return !(*this == p_b); }
		bool is_zero() const { return x == 0 && y == 0 && z == 0; }

		Point32 operator+(const Point32 &p_b) const { return Point32(x + p_b.x, y + p_b.y, z + p_b.z); }
		Point32 operator-(const Point32 &p_b) const { return Point32(x - p_b.x, y - p_b.y, z - p_b.z); }
		int64_t dot(const Point32 &p_b) const { return (int64_t)x * p_b.x + (int64_t)y * p_b.y + (int64_t)z * p_b.z; }
		int64_t dot(const Point64 &p_b) const { return x * p_b.x + y * p_b.y + z * p_b.z; }
		Point64 cross(const Point32 &p_b) const {
			return Point64((int64_t)y * p_b.z - (int64_t)z * p_b.y, (int64_t)z * p_b.x - (int64_t)x * p_b.z, (int64_t)x * p_b.y - (int64_t)y * p_b.x);
		}
		Point64 cross(const Point64 &p_b) const {
			return Point64(y * p_b.z - z * p_b.y, z * p_b.x - x * p_b.z, x * p_b.y - y * p_b.x);
		}
	};

	// A point with exact rational coordinates x / denominator, y / denominator, z / denominator.
	class PointR128 {
	public:
		Int128 x;
		Int128 y;
		Int128 z;
		Int128 denominator;

		PointR128() = default;
		PointR128(const Int128 &p_x, const Int128 &p_y, const Int128 &p_z, const Int128 &p_denominator) :
				x(p_x), y(p_y), z(p_z), denominator(p_denominator) {}

		float xvalue() const { return x.to_scalar() / denominator.to_scalar(); }
		float yvalue() const { return y.to_scalar() / denominator.to_scalar(); }
		float zvalue() const { return z.to_scalar() / denominator.to_scalar(); }
	};

	class Edge;
	class Face;

	class Vertex {
	public:
		Vertex *next = nullptr;
		Vertex *prev = nullptr;
		Edge *edges = nullptr;
		Face *first_nearby_face = nullptr;
		Face *last_nearby_face = nullptr;
		PointR128 point128;
		Point32 point;
		int32_t copy = -1;

		Point32 operator-(const Vertex &p_b) const { return point - p_b.point; }
		// Exact for the rational vertices made while shrinking.
		Rational128 dot(const Point64 &p_b) const;
		float xvalue() const { return point.index >= 0 ? float(point.x) : point128.xvalue(); }
		float yvalue() const { return point.index >= 0 ? float(point.y) : point128.yvalue(); }
		float zvalue() const { return point.index >= 0 ? float(point.z) : point128.zvalue(); }
		void receive_nearby_faces(Vertex *p_src);
	};

	class Edge {
	public:
		Edge *next = nullptr;
		Edge *prev = nullptr;
		Edge *reverse = nullptr;
		Vertex *target = nullptr;
		Face *face = nullptr;
		int32_t copy = -1;

		void link(Edge *p_n) {
			next = p_n;
			p_n->prev = this;
		}
	};

	class Face {
	public:
		Face *next = nullptr;
		Vertex *nearby_vertex = nullptr;
		Face *next_with_same_nearby_vertex = nullptr;
		Point32 origin;
		Point32 dir0;
		Point32 dir1;

		void init(Vertex *p_a, const Vertex *p_b, const Vertex *p_c);
		Point64 get_normal() const { return dir0.cross(dir1); }
	};

	// The four extremes of a hull's xy outline; all null for an empty hull.
	class IntermediateHull {
	public:
		Vertex *min_xy = nullptr;
		Vertex *max_xy = nullptr;
		Vertex *min_yx = nullptr;
		Vertex *max_yx = nullptr;
	};

	enum Orientation {
		ORIENTATION_NONE,
		CLOCKWISE,
		COUNTER_CLOCKWISE,
	};

	Vector3 scaling;
	Vector3 center;
	PagedAllocator<Vertex> vertex_pool;
	PagedAllocator<Edge> edge_pool;
	PagedAllocator<Face> face_pool;
	LocalVector<Vertex *> original_vertices;
	int32_t merge_stamp = 0;
	int32_t min_axis = 0;
	int32_t med_axis = 0;
	int32_t max_axis = 0;
	int32_t used_edge_pairs = 0;
	int32_t max_used_edge_pairs = 0;
	Vertex *vertex_list = nullptr;

private:
	Edge *new_edge_pair(Vertex *p_from, Vertex *p_to);
	void remove_edge_pair(Edge *p_edge);
	static Orientation get_orientation(const Edge *p_prev, const Edge *p_next, const Point32 &p_s, const Point32 &p_t);
	Edge *find_max_angle(bool p_ccw, const Vertex *p_start, const Point32 &p_s, const Point64 &p_rxs, const Point64 &p_sxrxs, Rational64 &r_min_cot);
	void find_edge_for_coplanar_faces(Vertex *p_c0, Vertex *p_c1, Edge *&r_e0, Edge *&r_e1, Vertex *p_stop0, Vertex *p_stop1);
	bool merge_projection(IntermediateHull &r_h0, IntermediateHull &r_h1, Vertex *&r_c0, Vertex *&r_c1);
	void merge(IntermediateHull &r_h0, IntermediateHull &r_h1);
	void compute_internal(int p_start, int p_end, IntermediateHull &r_result);
	bool shift_face(Face *p_face, real_t p_amount, LocalVector<Vertex *> &p_stack);

public:
	ConvexHullInternal();
	~ConvexHullInternal();

	Vector3 to_ov_vector(const Point32 &p_v) const;
	Vector3 get_ov_normal(const Face *p_face) const;
	Vector3 get_coordinates(const Vertex *p_v) const;

	void compute(const Vector3 *p_coords, int32_t p_count);
	real_t shrink(real_t p_amount, real_t p_clamp_amount);
};
