#pragma once

// `AStar3D` and `AStar2D`: A* over a graph the caller builds by hand, points with 64-bit ids joined by
// one-way or two-way links. A point's weight scale multiplies the cost of every step into it, and a
// disabled point is never entered. The estimate to the end and the cost of one step are the straight
// distance unless a script or a native extension class overrides "_estimate_cost" or "_compute_cost".
//
// No search clears anything: a search raises `search_counter`, and a point's open and closed marks
// count as set only when they equal it. A search writes into the points it touches, so one graph
// serves one thread at a time.

#include "core/math/a_star_heap.h"
#include "core/math/vector2.h"
#include "core/math/vector3.h"
#include "core/object/ref_counted.h"
#include "core/object/ovvirtual.h"
#include "core/templates/hash_set.h"
#include "core/templates/oa_hash_map.h"
#include "core/variant/variant.h"

class AStar3D : public RefCounted {
	OVCLASS(AStar3D, RefCounted);
	friend class AStar2D;

public:
	struct Point {
		int64_t id = 0;
		Vector3 position;
		real_t weight_scale = 0;
		bool enabled = false;

		// The points this point links to, two-way links included.
		OAHashMap<int64_t, Point *> neighbours { 4u };
		// The points that link here while this point does not link back.
		OAHashMap<int64_t, Point *> one_way_incoming { 4u };

		// Bookkeeping of the search that marked the point last.
		Point *previous = nullptr;
		real_t g_score = 0;
		real_t f_score = 0;
		uint64_t open_mark = 0;
		uint64_t closed_mark = 0;
		real_t remaining_estimate = 0;
	};

	// One record per pair of connected points; its direction bits name the links that exist. Two
	// records of one pair are equal whatever their directions.
	struct Segment {
		enum {
			LINK_NONE = 0,
			LINK_LOW_TO_HIGH = 1,
			LINK_HIGH_TO_LOW = 2,
			LINK_BOTH = LINK_LOW_TO_HIGH | LINK_HIGH_TO_LOW,
		};

		int64_t low_id = 0;
		int64_t high_id = 0;
		uint8_t direction = LINK_NONE;

		static uint32_t hash(const Segment &p_segment) {
			return hash_one_uint64(((uint64_t)hash_one_uint64(p_segment.low_id) << 32) | hash_one_uint64(p_segment.high_id));
		}
		bool operator==(const Segment &p_other) const { return low_id == p_other.low_id && high_id == p_other.high_id; }

		Segment() {}
		// The record of the link from p_from to p_to.
		Segment(int64_t p_from, int64_t p_to) {
			if (p_from < p_to) {
				low_id = p_from;
				high_id = p_to;
				direction = LINK_LOW_TO_HIGH;
			} else {
				low_id = p_to;
				high_id = p_from;
				direction = LINK_HIGH_TO_LOW;
			}
		}
	};

private:
	int64_t next_id_hint = 0;
	uint64_t search_counter = 1;

	OAHashMap<int64_t, Point *> points;
	HashSet<Segment, Segment> segments;
	// The end of a partial path, chosen by the last search.
	Point *closest_reached = nullptr;

	OVVirtual estimate_cost_override { "_estimate_cost" };
	OVVirtual compute_cost_override { "_compute_cost" };

	// The search, shared with AStar2D, which brings its own cost methods.
	template <typename Estimate, typename Compute>
	bool _solve(Point *p_begin_point, Point *p_end_point, bool p_allow_partial_path, Estimate p_estimate, Compute p_compute);
	// The points of the path between two points, begin first; empty when there is none.
	template <typename Estimate, typename Compute>
	LocalVector<Point *> _find_path(Point *p_begin, Point *p_end, bool p_allow_partial_path, Estimate p_estimate, Compute p_compute);

protected:
	static void _bind_methods();
	static void _bind_compatibility_methods();

	static MethodInfo _describe_estimate_cost();
	static MethodInfo _describe_compute_cost();

	// The straight distance between the two points; a missing point is reported and costs 0.
	real_t _default_estimate_cost(int64_t p_from_id, int64_t p_end_id) const;
	real_t _default_compute_cost(int64_t p_from_id, int64_t p_to_id) const;

	Vector<int64_t> _get_id_path_bind_compat_88047(int64_t p_from_id, int64_t p_to_id);
	Vector<Vector3> _get_point_path_bind_compat_88047(int64_t p_from_id, int64_t p_to_id);

public:
	// The search asks these through the object's own table, so a native subclass may replace them.
	virtual real_t _estimate_cost(int64_t p_from_id, int64_t p_end_id);
	virtual real_t _compute_cost(int64_t p_from_id, int64_t p_to_id);

	int64_t get_available_point_id() const;

	void add_point(int64_t p_id, const Vector3 &p_pos, real_t p_weight_scale = 1);
	Vector3 get_point_position(int64_t p_id) const;
	void set_point_position(int64_t p_id, const Vector3 &p_pos);
	real_t get_point_weight_scale(int64_t p_id) const;
	void set_point_weight_scale(int64_t p_id, real_t p_weight_scale);
	void remove_point(int64_t p_id);
	bool has_point(int64_t p_id) const;
	Vector<int64_t> get_point_connections(int64_t p_id);
	PackedInt64Array get_point_ids();

	void set_point_disabled(int64_t p_id, bool p_disabled = true);
	bool is_point_disabled(int64_t p_id) const;

	void connect_points(int64_t p_id, int64_t p_with_id, bool bidirectional = true);
	void disconnect_points(int64_t p_id, int64_t p_with_id, bool bidirectional = true);
	bool are_points_connected(int64_t p_id, int64_t p_with_id, bool bidirectional = true) const;

	int64_t get_point_count() const;
	int64_t get_point_capacity() const;
	void reserve_space(int64_t p_num_nodes);
	void clear();

	int64_t get_closest_point(const Vector3 &p_point, bool p_include_disabled = false) const;
	Vector3 get_closest_position_in_segment(const Vector3 &p_point) const;

	Vector<Vector3> get_point_path(int64_t p_from_id, int64_t p_to_id, bool p_allow_partial_path = false);
	Vector<int64_t> get_id_path(int64_t p_from_id, int64_t p_to_id, bool p_allow_partial_path = false);

	AStar3D() {}
	~AStar3D();
};

class AStar2D : public RefCounted {
	OVCLASS(AStar2D, RefCounted);

	AStar3D graph;

	OVVirtual estimate_cost_override { "_estimate_cost" };
	OVVirtual compute_cost_override { "_compute_cost" };

protected:
	static void _bind_methods();
	static void _bind_compatibility_methods();

	real_t _default_estimate_cost(int64_t p_from_id, int64_t p_end_id) const;
	real_t _default_compute_cost(int64_t p_from_id, int64_t p_to_id) const;

	Vector<int64_t> _get_id_path_bind_compat_88047(int64_t p_from_id, int64_t p_to_id);
	Vector<Vector2> _get_point_path_bind_compat_88047(int64_t p_from_id, int64_t p_to_id);

public:
	virtual real_t _estimate_cost(int64_t p_from_id, int64_t p_end_id);
	virtual real_t _compute_cost(int64_t p_from_id, int64_t p_to_id);

	int64_t get_available_point_id() const;

	void add_point(int64_t p_id, const Vector2 &p_pos, real_t p_weight_scale = 1);
	Vector2 get_point_position(int64_t p_id) const;
	void set_point_position(int64_t p_id, const Vector2 &p_pos);
	real_t get_point_weight_scale(int64_t p_id) const;
	void set_point_weight_scale(int64_t p_id, real_t p_weight_scale);
	void remove_point(int64_t p_id);
	bool has_point(int64_t p_id) const;
	Vector<int64_t> get_point_connections(int64_t p_id);
	PackedInt64Array get_point_ids();

	void set_point_disabled(int64_t p_id, bool p_disabled = true);
	bool is_point_disabled(int64_t p_id) const;

	void connect_points(int64_t p_id, int64_t p_with_id, bool p_bidirectional = true);
	void disconnect_points(int64_t p_id, int64_t p_with_id, bool p_bidirectional = true);
	bool are_points_connected(int64_t p_id, int64_t p_with_id, bool p_bidirectional = true) const;

	int64_t get_point_count() const;
	int64_t get_point_capacity() const;
	void reserve_space(int64_t p_num_nodes);
	void clear();

	int64_t get_closest_point(const Vector2 &p_point, bool p_include_disabled = false) const;
	Vector2 get_closest_position_in_segment(const Vector2 &p_point) const;

	Vector<Vector2> get_point_path(int64_t p_from_id, int64_t p_to_id, bool p_allow_partial_path = false);
	Vector<int64_t> get_id_path(int64_t p_from_id, int64_t p_to_id, bool p_allow_partial_path = false);

	AStar2D() {}
	~AStar2D() {}
};
