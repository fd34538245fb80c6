#pragma once

// `AStarGrid2D`: A* over a rectangle of cells. `update` lays out one point per cell of the region (in
// one of three cell shapes) and clears the solid flags and weights; cells are then marked solid or
// weighted, and paths are asked between two cells. Neighbours follow from the grid and the diagonal
// mode; with jumping on, the search takes only the cells where a straight or diagonal run must turn.
//
// The solid flags carry a border of solid cells around the region, so the straight scans of jumping
// stop at it without testing the region's bounds. A search writes into the grid's points, so one
// grid serves one thread at a time.

#include "core/math/a_star_heap.h"
#include "core/math/rect2i.h"
#include "core/math/vector2.h"
#include "core/object/ref_counted.h"
#include "core/object/ovvirtual.h"
#include "core/templates/local_vector.h"
#include "core/variant/typed_array.h"

class AStarGrid2D : public RefCounted {
	OVCLASS(AStarGrid2D, RefCounted);

public:
	enum DiagonalMode {
		DIAGONAL_MODE_ALWAYS,
		DIAGONAL_MODE_NEVER,
		DIAGONAL_MODE_AT_LEAST_ONE_WALKABLE,
		DIAGONAL_MODE_ONLY_IF_NO_OBSTACLES,
		DIAGONAL_MODE_MAX,
	};

	enum Heuristic {
		HEURISTIC_EUCLIDEAN,
		HEURISTIC_MANHATTAN,
		HEURISTIC_OCTILE,
		HEURISTIC_CHEBYSHEV,
		HEURISTIC_MAX,
	};

	enum CellShape {
		CELL_SHAPE_SQUARE,
		CELL_SHAPE_ISOMETRIC_RIGHT,
		CELL_SHAPE_ISOMETRIC_DOWN,
		CELL_SHAPE_MAX,
	};

	struct Point {
		Vector2i id;
		Vector2 position;
		real_t weight_scale = 1.0;

		// Bookkeeping of the search that marked the point last.
		Point *previous = nullptr;
		real_t g_score = 0;
		real_t f_score = 0;
		uint64_t open_mark = 0;
		uint64_t closed_mark = 0;
		real_t remaining_estimate = 0;

		Point() {}
		Point(const Vector2i &p_id, const Vector2 &p_position) :
		        id(p_id), position(p_position) {}
	};

private:
	Rect2i region;
	Vector2 offset;
	Vector2 cell_size = Vector2(1, 1);
	bool dirty = false;
	CellShape cell_shape = CELL_SHAPE_SQUARE;

	bool jumping_enabled = false;
	DiagonalMode diagonal_mode = DIAGONAL_MODE_ALWAYS;
	Heuristic default_compute_heuristic = HEURISTIC_EUCLIDEAN;
	Heuristic default_estimate_heuristic = HEURISTIC_EUCLIDEAN;

	LocalVector<bool> solid_mask;
	LocalVector<LocalVector<Point>> points;
	Point *end_point = nullptr;
	Point *closest_reached = nullptr;

	uint64_t search_counter = 1;

	OVVirtual estimate_cost_override { "_estimate_cost" };
	OVVirtual compute_cost_override { "_compute_cost" };

	_FORCE_INLINE_ bool _is_walkable(int64_t p_x, int64_t p_y) const {
		if (region.has_point(Vector2i(p_x, p_y))) {
			return !solid_mask[_to_mask_index(p_x, p_y)];
		}
		return false;
	}
	// The border makes every cell one step outside the region solid, so this needs no bounds test
	// there.
	_FORCE_INLINE_ bool _get_solid_unchecked(int64_t p_x, int64_t p_y) const { return solid_mask[_to_mask_index(p_x, p_y)]; }
	_FORCE_INLINE_ int64_t _to_mask_index(int64_t p_x, int64_t p_y) const {
		return ((p_y - region.position.y + 1) * (region.size.x + 2)) + p_x - region.position.x + 1;
	}
	_FORCE_INLINE_ Point *_get_point_unchecked(int64_t p_x, int64_t p_y) { return &points[p_y - region.position.y][p_x - region.position.x]; }
	_FORCE_INLINE_ Point *_get_point_unchecked(const Vector2i &p_id) { return _get_point_unchecked(p_id.x, p_id.y); }
	_FORCE_INLINE_ const Point *_get_point_unchecked(const Vector2i &p_id) const { return &points[p_id.y - region.position.y][p_id.x - region.position.x]; }

	void _get_nbors(Point *p_point, LocalVector<Point *> &r_nbors);
	Point *_jump(Point *p_from, Point *p_to);
	Point *_forced_successor(int32_t p_x, int32_t p_y, int32_t p_dx, int32_t p_dy, bool p_start_ahead);
	bool _solve(Point *p_begin_point, Point *p_end_point, bool p_allow_partial_path);
	// The points of the path between two cells in bounds, begin first; empty when there is none.
	LocalVector<Point *> _find_path(const Vector2i &p_from_id, const Vector2i &p_to_id, bool p_allow_partial_path);

	static MethodInfo _describe_cost(const char *p_name, const char *p_to);
	static MethodInfo _describe_estimate_cost();
	static MethodInfo _describe_compute_cost();

protected:
	static void _bind_methods();
	static void _bind_compatibility_methods();

	TypedArray<Vector2i> _get_id_path_bind_compat_88047(const Vector2i &p_from, const Vector2i &p_to);
	Vector<Vector2> _get_point_path_bind_compat_88047(const Vector2i &p_from, const Vector2i &p_to);

public:
	virtual real_t _estimate_cost(const Vector2i &p_from_id, const Vector2i &p_end_id);
	virtual real_t _compute_cost(const Vector2i &p_from_id, const Vector2i &p_to_id);

	void set_region(const Rect2i &p_region);
	Rect2i get_region() const;

	// Kept for old scripts: the region's size.
	void set_size(const Vector2i &p_size);
	Vector2i get_size() const;

	void set_offset(const Vector2 &p_offset);
	Vector2 get_offset() const;

	void set_cell_size(const Vector2 &p_cell_size);
	Vector2 get_cell_size() const;

	void set_cell_shape(CellShape p_cell_shape);
	CellShape get_cell_shape() const;

	bool is_in_bounds(int32_t p_x, int32_t p_y) const;
	bool is_in_boundsv(const Vector2i &p_id) const;
	bool is_dirty() const;
	void update();

	void set_jumping_enabled(bool p_enabled);
	bool is_jumping_enabled() const;

	void set_diagonal_mode(DiagonalMode p_diagonal_mode);
	DiagonalMode get_diagonal_mode() const;

	void set_default_compute_heuristic(Heuristic p_heuristic);
	Heuristic get_default_compute_heuristic() const;

	void set_default_estimate_heuristic(Heuristic p_heuristic);
	Heuristic get_default_estimate_heuristic() const;

	void set_point_solid(const Vector2i &p_id, bool p_solid = true);
	bool is_point_solid(const Vector2i &p_id) const;

	void set_point_weight_scale(const Vector2i &p_id, real_t p_weight_scale);
	real_t get_point_weight_scale(const Vector2i &p_id) const;

	void fill_solid_region(const Rect2i &p_region, bool p_solid = true);
	void fill_weight_scale_region(const Rect2i &p_region, real_t p_weight_scale);

	void clear();

	Vector2 get_point_position(const Vector2i &p_id) const;
	TypedArray<Dictionary> get_point_data_in_region(const Rect2i &p_region) const;
	Vector<Vector2> get_point_path(const Vector2i &p_from, const Vector2i &p_to, bool p_allow_partial_path = false);
	TypedArray<Vector2i> get_id_path(const Vector2i &p_from, const Vector2i &p_to, bool p_allow_partial_path = false);
};

VARIANT_ENUM_CAST(AStarGrid2D::DiagonalMode);
VARIANT_ENUM_CAST(AStarGrid2D::Heuristic);
VARIANT_ENUM_CAST(AStarGrid2D::CellShape)
