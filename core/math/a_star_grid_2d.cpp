#include "core/math/a_star_grid_2d.h"

#include "core/object/class_db.h"
#include "core/variant/variant.h"

#include <atomic>

// The grid's settings and cells, the search with its neighbour rules and jump point search, the
// built-in costs and the script interface.

static real_t heuristic_euclidean(const Vector2i &p_from, const Vector2i &p_to) {
	const real_t dx = (real_t)Math::abs(p_to.x - p_from.x);
	const real_t dy = (real_t)Math::abs(p_to.y - p_from.y);
	return (real_t)Math::sqrt(dx * dx + dy * dy);
}

static real_t heuristic_manhattan(const Vector2i &p_from, const Vector2i &p_to) {
	const real_t dx = (real_t)Math::abs(p_to.x - p_from.x);
	const real_t dy = (real_t)Math::abs(p_to.y - p_from.y);
	return dx + dy;
}

static real_t heuristic_octile(const Vector2i &p_from, const Vector2i &p_to) {
	const real_t dx = (real_t)Math::abs(p_to.x - p_from.x);
	const real_t dy = (real_t)Math::abs(p_to.y - p_from.y);
	const real_t F = (real_t)(Math_SQRT2 - 1);
	return (dx < dy) ? F * dx + dy : F * dy + dx;
}

static real_t heuristic_chebyshev(const Vector2i &p_from, const Vector2i &p_to) {
	const real_t dx = (real_t)Math::abs(p_to.x - p_from.x);
	const real_t dy = (real_t)Math::abs(p_to.y - p_from.y);
	return MAX(dx, dy);
}

static real_t (*heuristics[AStarGrid2D::HEURISTIC_MAX])(const Vector2i &, const Vector2i &) = { heuristic_euclidean, heuristic_manhattan, heuristic_octile, heuristic_chebyshev };

void AStarGrid2D::set_region(const Rect2i &p_region) {
	ERR_FAIL_COND(p_region.size.x < 0 || p_region.size.y < 0);
	if (p_region != region) {
		region = p_region;
		dirty = true;
	}
}

Rect2i AStarGrid2D::get_region() const {
	return region;
}

void AStarGrid2D::set_size(const Vector2i &p_size) {
	// Said once per process, however many grids ask.
	static std::atomic<bool> warned = false;
	if (!warned.exchange(true)) {
		_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "This method has been deprecated and will be removed in the future.", R"(The "size" property is deprecated, use "region" instead.)", false, ERR_HANDLER_WARNING);
	}
	ERR_FAIL_COND(p_size.x < 0 || p_size.y < 0);
	if (p_size != region.size) {
		region.size = p_size;
		dirty = true;
	}
}

Vector2i AStarGrid2D::get_size() const {
	return region.size;
}

void AStarGrid2D::set_offset(const Vector2 &p_offset) {
	if (!offset.is_equal_approx(p_offset)) {
		offset = p_offset;
		dirty = true;
	}
}

Vector2 AStarGrid2D::get_offset() const {
	return offset;
}

void AStarGrid2D::set_cell_size(const Vector2 &p_cell_size) {
	if (!cell_size.is_equal_approx(p_cell_size)) {
		cell_size = p_cell_size;
		dirty = true;
	}
}

Vector2 AStarGrid2D::get_cell_size() const {
	return cell_size;
}

void AStarGrid2D::set_cell_shape(CellShape p_cell_shape) {
	if (cell_shape == p_cell_shape) {
		return;
	}
	ERR_FAIL_INDEX(p_cell_shape, CellShape::CELL_SHAPE_MAX);
	cell_shape = p_cell_shape;
	dirty = true;
}

AStarGrid2D::CellShape AStarGrid2D::get_cell_shape() const {
	return cell_shape;
}

void AStarGrid2D::update() {
	if (!dirty) {
		return;
	}

	points.clear();
	solid_mask.clear();

	const int32_t end_x = region.get_end().x;
	const int32_t end_y = region.get_end().y;
	const Vector2 half_cell_size = cell_size / 2;
	for (int32_t x = region.position.x; x < end_x + 2; x++) {
		solid_mask.push_back(true);
	}

	for (int32_t y = region.position.y; y < end_y; y++) {
		LocalVector<Point> line;
		solid_mask.push_back(true);
		for (int32_t x = region.position.x; x < end_x; x++) {
			Vector2 v = offset;
			switch (cell_shape) {
				case CELL_SHAPE_ISOMETRIC_RIGHT:
					v += half_cell_size + Vector2(x + y, y - x) * half_cell_size;
					break;
				case CELL_SHAPE_ISOMETRIC_DOWN:
					v += half_cell_size + Vector2(x - y, x + y) * half_cell_size;
					break;
				case CELL_SHAPE_SQUARE:
					v += Vector2(x, y) * cell_size;
					break;
				default:
					break;
			}
			line.push_back(Point(Vector2i(x, y), v));
			solid_mask.push_back(false);
		}
		solid_mask.push_back(true);
		points.push_back(line);
	}

	for (int32_t x = region.position.x; x < end_x + 2; x++) {
		solid_mask.push_back(true);
	}

	dirty = false;
}

bool AStarGrid2D::is_in_bounds(int32_t p_x, int32_t p_y) const {
	return region.has_point(Vector2i(p_x, p_y));
}

bool AStarGrid2D::is_in_boundsv(const Vector2i &p_id) const {
	return region.has_point(p_id);
}

bool AStarGrid2D::is_dirty() const {
	return dirty;
}

void AStarGrid2D::set_jumping_enabled(bool p_enabled) {
	jumping_enabled = p_enabled;
}

bool AStarGrid2D::is_jumping_enabled() const {
	return jumping_enabled;
}

void AStarGrid2D::set_diagonal_mode(DiagonalMode p_diagonal_mode) {
	ERR_FAIL_INDEX((int)p_diagonal_mode, (int)DIAGONAL_MODE_MAX);
	diagonal_mode = p_diagonal_mode;
}

AStarGrid2D::DiagonalMode AStarGrid2D::get_diagonal_mode() const {
	return diagonal_mode;
}

void AStarGrid2D::set_default_compute_heuristic(Heuristic p_heuristic) {
	ERR_FAIL_INDEX((int)p_heuristic, (int)HEURISTIC_MAX);
	default_compute_heuristic = p_heuristic;
}

AStarGrid2D::Heuristic AStarGrid2D::get_default_compute_heuristic() const {
	return default_compute_heuristic;
}

void AStarGrid2D::set_default_estimate_heuristic(Heuristic p_heuristic) {
	ERR_FAIL_INDEX((int)p_heuristic, (int)HEURISTIC_MAX);
	default_estimate_heuristic = p_heuristic;
}

AStarGrid2D::Heuristic AStarGrid2D::get_default_estimate_heuristic() const {
	return default_estimate_heuristic;
}

void AStarGrid2D::set_point_solid(const Vector2i &p_id, bool p_solid) {
	ERR_FAIL_COND_MSG(dirty, "Grid is not initialized. Call the update method.");
	ERR_FAIL_COND_MSG(!is_in_boundsv(p_id), vformat("Can't set if point is disabled. Point %s out of bounds %s.", p_id, region));
	solid_mask[_to_mask_index(p_id.x, p_id.y)] = p_solid;
}

bool AStarGrid2D::is_point_solid(const Vector2i &p_id) const {
	ERR_FAIL_COND_V_MSG(dirty, false, "Grid is not initialized. Call the update method.");
	ERR_FAIL_COND_V_MSG(!is_in_boundsv(p_id), false, vformat("Can't get if point is disabled. Point %s out of bounds %s.", p_id, region));
	return solid_mask[_to_mask_index(p_id.x, p_id.y)];
}

void AStarGrid2D::set_point_weight_scale(const Vector2i &p_id, real_t p_weight_scale) {
	ERR_FAIL_COND_MSG(dirty, "Grid is not initialized. Call the update method.");
	ERR_FAIL_COND_MSG(!is_in_boundsv(p_id), vformat("Can't set point's weight scale. Point %s out of bounds %s.", p_id, region));
	ERR_FAIL_COND_MSG(p_weight_scale < 0.0, vformat("Can't set point's weight scale less than 0.0: %f.", p_weight_scale));
	_get_point_unchecked(p_id)->weight_scale = p_weight_scale;
}

real_t AStarGrid2D::get_point_weight_scale(const Vector2i &p_id) const {
	ERR_FAIL_COND_V_MSG(dirty, 0, "Grid is not initialized. Call the update method.");
	ERR_FAIL_COND_V_MSG(!is_in_boundsv(p_id), 0, vformat("Can't get point's weight scale. Point %s out of bounds %s.", p_id, region));
	return _get_point_unchecked(p_id)->weight_scale;
}

// The part of p_region inside the grid; empty where they only touch or do not meet.
static Rect2i _a_star_grid_clip(const Rect2i &p_grid, const Rect2i &p_region) {
	return p_grid.intersects(p_region) ? p_grid.intersection(p_region) : Rect2i();
}

void AStarGrid2D::fill_solid_region(const Rect2i &p_region, bool p_solid) {
	ERR_FAIL_COND_MSG(dirty, "Grid is not initialized. Call the update method.");

	const Rect2i safe_region = _a_star_grid_clip(region, p_region);
	const int32_t end_x = safe_region.get_end().x;
	const int32_t end_y = safe_region.get_end().y;
	for (int32_t y = safe_region.position.y; y < end_y; y++) {
		for (int32_t x = safe_region.position.x; x < end_x; x++) {
			solid_mask[_to_mask_index(x, y)] = p_solid;
		}
	}
}

void AStarGrid2D::fill_weight_scale_region(const Rect2i &p_region, real_t p_weight_scale) {
	ERR_FAIL_COND_MSG(dirty, "Grid is not initialized. Call the update method.");
	ERR_FAIL_COND_MSG(p_weight_scale < 0.0, vformat("Can't set point's weight scale less than 0.0: %f.", p_weight_scale));

	const Rect2i safe_region = _a_star_grid_clip(region, p_region);
	const int32_t end_x = safe_region.get_end().x;
	const int32_t end_y = safe_region.get_end().y;
	for (int32_t y = safe_region.position.y; y < end_y; y++) {
		for (int32_t x = safe_region.position.x; x < end_x; x++) {
			_get_point_unchecked(x, y)->weight_scale = p_weight_scale;
		}
	}
}

AStarGrid2D::Point *AStarGrid2D::_forced_successor(int32_t p_x, int32_t p_y, int32_t p_dx, int32_t p_dy, bool p_start_ahead) {
	// The side vector: across the direction of the scan.
	const int32_t sx = p_dy;
	const int32_t sy = p_dx;
	int32_t fx = p_x;
	int32_t fy = p_y;
	int32_t kx = p_start_ahead ? p_x + p_dx : p_x;
	int32_t ky = p_start_ahead ? p_y + p_dy : p_y;
	// The border is solid, so the scan always ends.
	while (true) {
		if (_get_solid_unchecked(kx, ky)) {
			return nullptr;
		}
		if (end_point->id.x == kx && end_point->id.y == ky) {
			return end_point;
		}
		if ((_get_solid_unchecked(fx - sx, fy - sy) && !_get_solid_unchecked(fx - sx + p_dx, fy - sy + p_dy)) || (_get_solid_unchecked(fx + sx, fy + sy) && !_get_solid_unchecked(fx + sx + p_dx, fy + sy + p_dy))) {
			return _get_point_unchecked(kx, ky);
		}
		fx += p_dx;
		fy += p_dy;
		kx += p_dx;
		ky += p_dy;
	}
}

AStarGrid2D::Point *AStarGrid2D::_jump(Point *p_from, Point *p_to) {
	const int32_t from_x = p_from->id.x;
	const int32_t from_y = p_from->id.y;

	int32_t x = p_to->id.x;
	int32_t y = p_to->id.y;

	const int32_t dx = x - from_x;
	const int32_t dy = y - from_y;

	if (diagonal_mode == DIAGONAL_MODE_ALWAYS || diagonal_mode == DIAGONAL_MODE_AT_LEAST_ONE_WALKABLE) {
		if (dx == 0 || dy == 0) {
			return _forced_successor(x, y, dx, dy, false);
		}
		while (true) {
			if (_get_solid_unchecked(x, y)) {
				return nullptr;
			}
			if (diagonal_mode == DIAGONAL_MODE_AT_LEAST_ONE_WALKABLE && _get_solid_unchecked(x, y - dy) && _get_solid_unchecked(x - dx, y)) {
				return nullptr;
			}
			if (end_point->id.x == x && end_point->id.y == y) {
				return end_point;
			}
			if ((!_get_solid_unchecked(x - dx, y + dy) && _get_solid_unchecked(x - dx, y)) || (!_get_solid_unchecked(x + dx, y - dy) && _get_solid_unchecked(x, y - dy))) {
				return _get_point_unchecked(x, y);
			}
			if (_forced_successor(x + dx, y, dx, 0, false) != nullptr || _forced_successor(x, y + dy, 0, dy, false) != nullptr) {
				return _get_point_unchecked(x, y);
			}
			x += dx;
			y += dy;
		}
	} else if (diagonal_mode == DIAGONAL_MODE_NEVER) {
		if (dy == 0) {
			return _forced_successor(from_x, from_y, dx, 0, true);
		}
		while (true) {
			if (_get_solid_unchecked(x, y)) {
				return nullptr;
			}
			if (end_point->id.x == x && end_point->id.y == y) {
				return end_point;
			}
			if ((!_get_solid_unchecked(x - 1, y) && _get_solid_unchecked(x - 1, y - dy)) || (!_get_solid_unchecked(x + 1, y) && _get_solid_unchecked(x + 1, y - dy))) {
				return _get_point_unchecked(x, y);
			}
			if (_forced_successor(x, y, 1, 0, true) != nullptr || _forced_successor(x, y, -1, 0, true) != nullptr) {
				return _get_point_unchecked(x, y);
			}
			y += dy;
		}
	} else if (diagonal_mode == DIAGONAL_MODE_ONLY_IF_NO_OBSTACLES) {
		if (dx == 0 || dy == 0) {
			return _forced_successor(from_x, from_y, dx, dy, true);
		}
		while (true) {
			if (_get_solid_unchecked(x, y) || _get_solid_unchecked(x, y - dy) || _get_solid_unchecked(x - dx, y)) {
				return nullptr;
			}
			if (end_point->id.x == x && end_point->id.y == y) {
				return end_point;
			}
			if ((!_get_solid_unchecked(x + dx, y + dy) && _get_solid_unchecked(x, y + dy)) || _get_solid_unchecked(x + dx, y)) {
				return _get_point_unchecked(x, y);
			}
			if (_forced_successor(x, y, dx, 0, false) != nullptr || _forced_successor(x, y, 0, dy, false) != nullptr) {
				return _get_point_unchecked(x, y);
			}
			x += dx;
			y += dy;
		}
	}
	return nullptr;
}

void AStarGrid2D::_get_nbors(Point *p_point, LocalVector<Point *> &r_nbors) {
	bool ts0 = false, td0 = false,
	     ts1 = false, td1 = false,
	     ts2 = false, td2 = false,
	     ts3 = false, td3 = false;

	Point *left = nullptr;
	Point *right = nullptr;
	Point *top = nullptr;
	Point *bottom = nullptr;

	Point *top_left = nullptr;
	Point *top_right = nullptr;
	Point *bottom_left = nullptr;
	Point *bottom_right = nullptr;

	{
		const bool has_left = _is_walkable(p_point->id.x - 1, p_point->id.y);
		const bool has_right = _is_walkable(p_point->id.x + 1, p_point->id.y);
		const bool has_top = _is_walkable(p_point->id.x, p_point->id.y - 1);
		const bool has_bottom = _is_walkable(p_point->id.x, p_point->id.y + 1);
		if (has_top) {
			top = _get_point_unchecked(p_point->id.x, p_point->id.y - 1);
			r_nbors.push_back(top);
			ts0 = true;
		}
		if (has_right) {
			right = _get_point_unchecked(p_point->id.x + 1, p_point->id.y);
			r_nbors.push_back(right);
			ts1 = true;
		}
		if (has_bottom) {
			bottom = _get_point_unchecked(p_point->id.x, p_point->id.y + 1);
			r_nbors.push_back(bottom);
			ts2 = true;
		}
		if (has_left) {
			left = _get_point_unchecked(p_point->id.x - 1, p_point->id.y);
			r_nbors.push_back(left);
			ts3 = true;
		}
	}

	// The diagonal candidates, each allowed by the mode from the straight ones next to it.
	switch (diagonal_mode) {
		case DIAGONAL_MODE_ALWAYS: {
			td0 = true;
			td1 = true;
			td2 = true;
			td3 = true;
		} break;
		case DIAGONAL_MODE_NEVER: {
		} break;
		case DIAGONAL_MODE_AT_LEAST_ONE_WALKABLE: {
			td0 = ts3 || ts0;
			td1 = ts0 || ts1;
			td2 = ts1 || ts2;
			td3 = ts2 || ts3;
		} break;
		case DIAGONAL_MODE_ONLY_IF_NO_OBSTACLES: {
			td0 = ts3 && ts0;
			td1 = ts0 && ts1;
			td2 = ts1 && ts2;
			td3 = ts2 && ts3;
		} break;
		default:
			break;
	}

	if (td0 && (_is_walkable(p_point->id.x - 1, p_point->id.y - 1))) {
		top_left = _get_point_unchecked(p_point->id.x - 1, p_point->id.y - 1);
		r_nbors.push_back(top_left);
	}
	if (td1 && (_is_walkable(p_point->id.x + 1, p_point->id.y - 1))) {
		top_right = _get_point_unchecked(p_point->id.x + 1, p_point->id.y - 1);
		r_nbors.push_back(top_right);
	}
	if (td2 && (_is_walkable(p_point->id.x + 1, p_point->id.y + 1))) {
		bottom_right = _get_point_unchecked(p_point->id.x + 1, p_point->id.y + 1);
		r_nbors.push_back(bottom_right);
	}
	if (td3 && (_is_walkable(p_point->id.x - 1, p_point->id.y + 1))) {
		bottom_left = _get_point_unchecked(p_point->id.x - 1, p_point->id.y + 1);
		r_nbors.push_back(bottom_left);
	}
}

bool AStarGrid2D::_solve(Point *p_begin_point, Point *p_end_point, bool p_allow_partial_path) {
	closest_reached = nullptr;
	search_counter++;

	if (_get_solid_unchecked(p_end_point->id.x, p_end_point->id.y) && !p_allow_partial_path) {
		return false;
	}

	bool found_route = false;

	LocalVector<Point *> open_list;
	p_begin_point->g_score = 0;
	p_begin_point->f_score = _estimate_cost(p_begin_point->id, p_end_point->id);
	p_begin_point->remaining_estimate = _estimate_cost(p_begin_point->id, p_end_point->id);
	open_list.push_back(p_begin_point);
	end_point = p_end_point;

	while (!open_list.is_empty()) {
		Point *p = open_list[0]; // The point with the lowest f score.

		if (closest_reached == nullptr || closest_reached->remaining_estimate > p->remaining_estimate || (closest_reached->remaining_estimate == p->remaining_estimate && closest_reached->g_score > p->g_score)) {
			closest_reached = p;
		}

		if (p == p_end_point) {
			found_route = true;
			break;
		}

		AStarHeap<Point>::pop(open_list);
		p->closed_mark = search_counter;

		LocalVector<Point *> nbors;
		_get_nbors(p, nbors);

		for (Point *e : nbors) {
			real_t weight_scale = 1.0;

			if (jumping_enabled) {
				// Jumping ignores the weights of the cells it runs over.
				e = _jump(p, e);
				if (!e || e->closed_mark == search_counter) {
					continue;
				}
			} else {
				if (_get_solid_unchecked(e->id.x, e->id.y) || e->closed_mark == search_counter) {
					continue;
				}
				weight_scale = e->weight_scale;
			}

			const real_t tentative_g_score = _compute_cost(p->id, e->id) * weight_scale + p->g_score;
			AStarHeap<Point>::relax(open_list, search_counter, e, p, tentative_g_score, [&](Point *p_point) { return _estimate_cost(p_point->id, p_end_point->id); });
		}
	}
	return found_route;
}

MethodInfo AStarGrid2D::_describe_cost(const char *p_name, const char *p_to) {
	MethodInfo info(PropertyInfo(Variant::FLOAT, ""), p_name, PropertyInfo(Variant::VECTOR2I, "from_id"), PropertyInfo(Variant::VECTOR2I, p_to));
	info.flags = METHOD_FLAG_VIRTUAL | METHOD_FLAG_CONST;
	return info;
}

MethodInfo AStarGrid2D::_describe_estimate_cost() {
	return _describe_cost("_estimate_cost", "end_id");
}

MethodInfo AStarGrid2D::_describe_compute_cost() {
	return _describe_cost("_compute_cost", "to_id");
}

real_t AStarGrid2D::_estimate_cost(const Vector2i &p_from_id, const Vector2i &p_end_id) {
	real_t scost;
	if (estimate_cost_override.call(this, &get_class_static, &_describe_estimate_cost, scost, p_from_id, p_end_id)) {
		return scost;
	}
	return heuristics[default_estimate_heuristic](p_from_id, p_end_id);
}

real_t AStarGrid2D::_compute_cost(const Vector2i &p_from_id, const Vector2i &p_to_id) {
	real_t scost;
	if (compute_cost_override.call(this, &get_class_static, &_describe_compute_cost, scost, p_from_id, p_to_id)) {
		return scost;
	}
	return heuristics[default_compute_heuristic](p_from_id, p_to_id);
}

void AStarGrid2D::clear() {
	points.clear();
	region = Rect2i();
}

Vector2 AStarGrid2D::get_point_position(const Vector2i &p_id) const {
	ERR_FAIL_COND_V_MSG(dirty, Vector2(), "Grid is not initialized. Call the update method.");
	ERR_FAIL_COND_V_MSG(!is_in_boundsv(p_id), Vector2(), vformat("Can't get point's position. Point %s out of bounds %s.", p_id, region));
	return _get_point_unchecked(p_id)->position;
}

TypedArray<Dictionary> AStarGrid2D::get_point_data_in_region(const Rect2i &p_region) const {
	ERR_FAIL_COND_V_MSG(dirty, TypedArray<Dictionary>(), "Grid is not initialized. Call the update method.");
	const Rect2i inter_region = _a_star_grid_clip(region, p_region);

	const int32_t start_x = inter_region.position.x - region.position.x;
	const int32_t start_y = inter_region.position.y - region.position.y;
	const int32_t end_x = inter_region.get_end().x - region.position.x;
	const int32_t end_y = inter_region.get_end().y - region.position.y;

	TypedArray<Dictionary> data;
	for (int32_t y = start_y; y < end_y; y++) {
		for (int32_t x = start_x; x < end_x; x++) {
			const Point &p = points[y][x];
			Dictionary dict;
			dict["id"] = p.id;
			dict["position"] = p.position;
			dict["solid"] = _get_solid_unchecked(p.id.x, p.id.y);
			dict["weight_scale"] = p.weight_scale;
			data.push_back(dict);
		}
	}
	return data;
}

LocalVector<AStarGrid2D::Point *> AStarGrid2D::_find_path(const Vector2i &p_from_id, const Vector2i &p_to_id, bool p_allow_partial_path) {
	Point *begin_point = _get_point_unchecked(p_from_id);
	Point *end = _get_point_unchecked(p_to_id);
	LocalVector<Point *> path;
	if (begin_point == end) {
		// No search, whatever the cell holds.
		path.push_back(begin_point);
		return path;
	}
	if (!_solve(begin_point, end, p_allow_partial_path)) {
		if (!p_allow_partial_path || closest_reached == nullptr) {
			return path;
		}
		end = closest_reached;
	}

	uint32_t pc = 1;
	for (Point *p = end; p != begin_point; p = p->previous) {
		pc++;
	}
	path.resize(pc);
	Point *p = end;
	for (uint32_t idx = pc - 1; idx > 0; idx--) {
		path[idx] = p;
		p = p->previous;
	}
	path[0] = begin_point;
	return path;
}

Vector<Vector2> AStarGrid2D::get_point_path(const Vector2i &p_from_id, const Vector2i &p_to_id, bool p_allow_partial_path) {
	ERR_FAIL_COND_V_MSG(dirty, Vector<Vector2>(), "Grid is not initialized. Call the update method.");
	ERR_FAIL_COND_V_MSG(!is_in_boundsv(p_from_id), Vector<Vector2>(), vformat("Can't get id path. Point %s out of bounds %s.", p_from_id, region));
	ERR_FAIL_COND_V_MSG(!is_in_boundsv(p_to_id), Vector<Vector2>(), vformat("Can't get id path. Point %s out of bounds %s.", p_to_id, region));

	const LocalVector<Point *> points_on_path = _find_path(p_from_id, p_to_id, p_allow_partial_path);
	Vector<Vector2> path;
	path.resize(points_on_path.size());
	Vector2 *w = path.ptrw();
	for (uint32_t i = 0; i < points_on_path.size(); i++) {
		w[i] = points_on_path[i]->position;
	}
	return path;
}

TypedArray<Vector2i> AStarGrid2D::get_id_path(const Vector2i &p_from_id, const Vector2i &p_to_id, bool p_allow_partial_path) {
	ERR_FAIL_COND_V_MSG(dirty, TypedArray<Vector2i>(), "Grid is not initialized. Call the update method.");
	ERR_FAIL_COND_V_MSG(!is_in_boundsv(p_from_id), TypedArray<Vector2i>(), vformat("Can't get id path. Point %s out of bounds %s.", p_from_id, region));
	ERR_FAIL_COND_V_MSG(!is_in_boundsv(p_to_id), TypedArray<Vector2i>(), vformat("Can't get id path. Point %s out of bounds %s.", p_to_id, region));

	const LocalVector<Point *> points_on_path = _find_path(p_from_id, p_to_id, p_allow_partial_path);
	TypedArray<Vector2i> path;
	path.resize(points_on_path.size());
	for (uint32_t i = 0; i < points_on_path.size(); i++) {
		path[i] = points_on_path[i]->id;
	}
	return path;
}

TypedArray<Vector2i> AStarGrid2D::_get_id_path_bind_compat_88047(const Vector2i &p_from_id, const Vector2i &p_to_id) {
	return get_id_path(p_from_id, p_to_id, false);
}

Vector<Vector2> AStarGrid2D::_get_point_path_bind_compat_88047(const Vector2i &p_from_id, const Vector2i &p_to_id) {
	return get_point_path(p_from_id, p_to_id, false);
}

void AStarGrid2D::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_region", "region"), &AStarGrid2D::set_region);
	ClassDB::bind_method(D_METHOD("get_region"), &AStarGrid2D::get_region);
	ClassDB::bind_method(D_METHOD("set_size", "size"), &AStarGrid2D::set_size);
	ClassDB::bind_method(D_METHOD("get_size"), &AStarGrid2D::get_size);
	ClassDB::bind_method(D_METHOD("set_offset", "offset"), &AStarGrid2D::set_offset);
	ClassDB::bind_method(D_METHOD("get_offset"), &AStarGrid2D::get_offset);
	ClassDB::bind_method(D_METHOD("set_cell_size", "cell_size"), &AStarGrid2D::set_cell_size);
	ClassDB::bind_method(D_METHOD("get_cell_size"), &AStarGrid2D::get_cell_size);
	ClassDB::bind_method(D_METHOD("set_cell_shape", "cell_shape"), &AStarGrid2D::set_cell_shape);
	ClassDB::bind_method(D_METHOD("get_cell_shape"), &AStarGrid2D::get_cell_shape);
	ClassDB::bind_method(D_METHOD("is_in_bounds", "x", "y"), &AStarGrid2D::is_in_bounds);
	ClassDB::bind_method(D_METHOD("is_in_boundsv", "id"), &AStarGrid2D::is_in_boundsv);
	ClassDB::bind_method(D_METHOD("is_dirty"), &AStarGrid2D::is_dirty);
	ClassDB::bind_method(D_METHOD("update"), &AStarGrid2D::update);
	ClassDB::bind_method(D_METHOD("set_jumping_enabled", "enabled"), &AStarGrid2D::set_jumping_enabled);
	ClassDB::bind_method(D_METHOD("is_jumping_enabled"), &AStarGrid2D::is_jumping_enabled);
	ClassDB::bind_method(D_METHOD("set_diagonal_mode", "mode"), &AStarGrid2D::set_diagonal_mode);
	ClassDB::bind_method(D_METHOD("get_diagonal_mode"), &AStarGrid2D::get_diagonal_mode);
	ClassDB::bind_method(D_METHOD("set_default_compute_heuristic", "heuristic"), &AStarGrid2D::set_default_compute_heuristic);
	ClassDB::bind_method(D_METHOD("get_default_compute_heuristic"), &AStarGrid2D::get_default_compute_heuristic);
	ClassDB::bind_method(D_METHOD("set_default_estimate_heuristic", "heuristic"), &AStarGrid2D::set_default_estimate_heuristic);
	ClassDB::bind_method(D_METHOD("get_default_estimate_heuristic"), &AStarGrid2D::get_default_estimate_heuristic);
	ClassDB::bind_method(D_METHOD("set_point_solid", "id", "solid"), &AStarGrid2D::set_point_solid, true);
	ClassDB::bind_method(D_METHOD("is_point_solid", "id"), &AStarGrid2D::is_point_solid);
	ClassDB::bind_method(D_METHOD("set_point_weight_scale", "id", "weight_scale"), &AStarGrid2D::set_point_weight_scale);
	ClassDB::bind_method(D_METHOD("get_point_weight_scale", "id"), &AStarGrid2D::get_point_weight_scale);
	ClassDB::bind_method(D_METHOD("fill_solid_region", "region", "solid"), &AStarGrid2D::fill_solid_region, true);
	ClassDB::bind_method(D_METHOD("fill_weight_scale_region", "region", "weight_scale"), &AStarGrid2D::fill_weight_scale_region);
	ClassDB::bind_method(D_METHOD("clear"), &AStarGrid2D::clear);

	ClassDB::bind_method(D_METHOD("get_point_position", "id"), &AStarGrid2D::get_point_position);
	ClassDB::bind_method(D_METHOD("get_point_data_in_region", "region"), &AStarGrid2D::get_point_data_in_region);
	ClassDB::bind_method(D_METHOD("get_point_path", "from_id", "to_id", "allow_partial_path"), &AStarGrid2D::get_point_path, false);
	ClassDB::bind_method(D_METHOD("get_id_path", "from_id", "to_id", "allow_partial_path"), &AStarGrid2D::get_id_path, false);

	ADD_PROPERTY(PropertyInfo(Variant::RECT2I, "region"), "set_region", "get_region");
	ADD_PROPERTY(PropertyInfo(Variant::VECTOR2I, "size"), "set_size", "get_size");
	ADD_PROPERTY(PropertyInfo(Variant::VECTOR2, "offset"), "set_offset", "get_offset");
	ADD_PROPERTY(PropertyInfo(Variant::VECTOR2, "cell_size"), "set_cell_size", "get_cell_size");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "cell_shape", PROPERTY_HINT_ENUM, "Square,IsometricRight,IsometricDown"), "set_cell_shape", "get_cell_shape");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "jumping_enabled"), "set_jumping_enabled", "is_jumping_enabled");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "default_compute_heuristic", PROPERTY_HINT_ENUM, "Euclidean,Manhattan,Octile,Chebyshev"), "set_default_compute_heuristic", "get_default_compute_heuristic");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "default_estimate_heuristic", PROPERTY_HINT_ENUM, "Euclidean,Manhattan,Octile,Chebyshev"), "set_default_estimate_heuristic", "get_default_estimate_heuristic");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "diagonal_mode", PROPERTY_HINT_ENUM, "Always,Never,At Least One Walkable,Only If No Obstacles"), "set_diagonal_mode", "get_diagonal_mode");

	BIND_ENUM_CONSTANT(HEURISTIC_EUCLIDEAN);
	BIND_ENUM_CONSTANT(HEURISTIC_MANHATTAN);
	BIND_ENUM_CONSTANT(HEURISTIC_OCTILE);
	BIND_ENUM_CONSTANT(HEURISTIC_CHEBYSHEV);
	BIND_ENUM_CONSTANT(HEURISTIC_MAX);

	BIND_ENUM_CONSTANT(DIAGONAL_MODE_ALWAYS);
	BIND_ENUM_CONSTANT(DIAGONAL_MODE_NEVER);
	BIND_ENUM_CONSTANT(DIAGONAL_MODE_AT_LEAST_ONE_WALKABLE);
	BIND_ENUM_CONSTANT(DIAGONAL_MODE_ONLY_IF_NO_OBSTACLES);
	BIND_ENUM_CONSTANT(DIAGONAL_MODE_MAX);

	BIND_ENUM_CONSTANT(CELL_SHAPE_SQUARE);
	BIND_ENUM_CONSTANT(CELL_SHAPE_ISOMETRIC_RIGHT);
	BIND_ENUM_CONSTANT(CELL_SHAPE_ISOMETRIC_DOWN);
	BIND_ENUM_CONSTANT(CELL_SHAPE_MAX);

	_bind_compatibility_methods();
}

void AStarGrid2D::_bind_compatibility_methods() {
	ClassDB::bind_compatibility_method(D_METHOD("get_id_path", "from_id", "to_id"), &AStarGrid2D::_get_id_path_bind_compat_88047);
	ClassDB::bind_compatibility_method(D_METHOD("get_point_path", "from_id", "to_id"), &AStarGrid2D::_get_point_path_bind_compat_88047);
}
