#include "core/math/a_star.h"

#include "core/object/class_db.h"

// The point graph: points and links, nearest queries, the search and the two graph classes' script
// interfaces.

// The point of the segment from p_a to p_b nearest to p_point: the first end when the segment has
// no length, else the projection clamped to the two ends.
static Vector3 _a_star_closest_point_to_segment(const Vector3 &p_point, const Vector3 &p_a, const Vector3 &p_b) {
	const Vector3 p = p_point - p_a;
	const Vector3 n = p_b - p_a;
	const real_t l2 = n.length_squared();
	if (l2 < 1e-20f) {
		return p_a;
	}
	const real_t d = n.dot(p) / l2;
	if (d <= 0.0f) {
		return p_a;
	} else if (d >= 1.0f) {
		return p_b;
	}
	return p_a + n * d;
}

int64_t AStar3D::get_available_point_id() const {
	if (points.has(next_id_hint)) {
		int64_t cur_new_id = next_id_hint + 1;
		while (points.has(cur_new_id)) {
			cur_new_id++;
		}
		// Remembered, so the next call starts the walk here.
		const_cast<int64_t &>(next_id_hint) = cur_new_id;
	}
	return next_id_hint;
}

void AStar3D::add_point(int64_t p_id, const Vector3 &p_pos, real_t p_weight_scale) {
	ERR_FAIL_COND_MSG(p_id < 0, vformat("Can't add a point with negative id: %d.", p_id));
	ERR_FAIL_COND_MSG(p_weight_scale < 0.0, vformat("Can't add a point with weight scale less than 0.0: %f.", p_weight_scale));

	Point *found_pt;
	const bool p_exists = points.lookup(p_id, found_pt);
	if (!p_exists) {
		Point *pt = memnew(Point);
		pt->id = p_id;
		pt->position = p_pos;
		pt->weight_scale = p_weight_scale;
		pt->enabled = true;
		points.set(p_id, pt);
	} else {
		found_pt->position = p_pos;
		found_pt->weight_scale = p_weight_scale;
	}
}

Vector3 AStar3D::get_point_position(int64_t p_id) const {
	Point *p;
	const bool p_exists = points.lookup(p_id, p);
	ERR_FAIL_COND_V_MSG(!p_exists, Vector3(), vformat("Can't get point's position. Point with id: %d doesn't exist.", p_id));
	return p->position;
}

void AStar3D::set_point_position(int64_t p_id, const Vector3 &p_pos) {
	Point *p;
	const bool p_exists = points.lookup(p_id, p);
	ERR_FAIL_COND_MSG(!p_exists, vformat("Can't set point's position. Point with id: %d doesn't exist.", p_id));
	p->position = p_pos;
}

real_t AStar3D::get_point_weight_scale(int64_t p_id) const {
	Point *p;
	const bool p_exists = points.lookup(p_id, p);
	ERR_FAIL_COND_V_MSG(!p_exists, 0, vformat("Can't get point's weight scale. Point with id: %d doesn't exist.", p_id));
	return p->weight_scale;
}

void AStar3D::set_point_weight_scale(int64_t p_id, real_t p_weight_scale) {
	Point *p;
	const bool p_exists = points.lookup(p_id, p);
	ERR_FAIL_COND_MSG(!p_exists, vformat("Can't set point's weight scale. Point with id: %d doesn't exist.", p_id));
	ERR_FAIL_COND_MSG(p_weight_scale < 0.0, vformat("Can't set point's weight scale less than 0.0: %f.", p_weight_scale));
	p->weight_scale = p_weight_scale;
}

void AStar3D::remove_point(int64_t p_id) {
	Point *p;
	const bool p_exists = points.lookup(p_id, p);
	ERR_FAIL_COND_MSG(!p_exists, vformat("Can't remove point. Point with id: %d doesn't exist.", p_id));

	for (OAHashMap<int64_t, Point *>::Iterator it = p->neighbours.iter(); it.valid; it = p->neighbours.next_iter(it)) {
		segments.erase(Segment(p_id, (*it.value)->id));
		(*it.value)->neighbours.remove(p->id);
		(*it.value)->one_way_incoming.remove(p->id);
	}
	for (OAHashMap<int64_t, Point *>::Iterator it = p->one_way_incoming.iter(); it.valid; it = p->one_way_incoming.next_iter(it)) {
		segments.erase(Segment(p_id, (*it.value)->id));
		(*it.value)->neighbours.remove(p->id);
		(*it.value)->one_way_incoming.remove(p->id);
	}

	memdelete(p);
	points.remove(p_id);
	next_id_hint = p_id;
}

void AStar3D::connect_points(int64_t p_id, int64_t p_with_id, bool bidirectional) {
	ERR_FAIL_COND_MSG(p_id == p_with_id, vformat("Can't connect point with id: %d to itself.", p_id));

	Point *a;
	const bool from_exists = points.lookup(p_id, a);
	ERR_FAIL_COND_MSG(!from_exists, vformat("Can't connect points. Point with id: %d doesn't exist.", p_id));
	Point *b;
	const bool to_exists = points.lookup(p_with_id, b);
	ERR_FAIL_COND_MSG(!to_exists, vformat("Can't connect points. Point with id: %d doesn't exist.", p_with_id));

	a->neighbours.set(b->id, b);
	if (bidirectional) {
		b->neighbours.set(a->id, a);
	} else {
		b->one_way_incoming.set(a->id, a);
	}

	Segment s(p_id, p_with_id);
	if (bidirectional) {
		s.direction = Segment::LINK_BOTH;
	}
	HashSet<Segment, Segment>::Iterator element = segments.find(s);
	if (element) {
		s.direction |= element->direction;
		if (s.direction == Segment::LINK_BOTH) {
			// Both links exist now: neither end is a one-way source of the other.
			a->one_way_incoming.remove(b->id);
			b->one_way_incoming.remove(a->id);
		}
		segments.erase(s);
	}
	segments.insert(s);
}

void AStar3D::disconnect_points(int64_t p_id, int64_t p_with_id, bool bidirectional) {
	Point *a;
	const bool a_exists = points.lookup(p_id, a);
	ERR_FAIL_COND_MSG(!a_exists, vformat("Can't disconnect points. Point with id: %d doesn't exist.", p_id));
	Point *b;
	const bool b_exists = points.lookup(p_with_id, b);
	ERR_FAIL_COND_MSG(!b_exists, vformat("Can't disconnect points. Point with id: %d doesn't exist.", p_with_id));

	Segment s(p_id, p_with_id);
	const int remove_direction = bidirectional ? (int)Segment::LINK_BOTH : (int)s.direction;

	HashSet<Segment, Segment>::Iterator element = segments.find(s);
	if (!element) {
		return;
	}
	// The direction bits of the remaining links.
	s.direction = element->direction & ~remove_direction;

	a->neighbours.remove(b->id);
	if (bidirectional) {
		b->neighbours.remove(a->id);
		if (element->direction != Segment::LINK_BOTH) {
			a->one_way_incoming.remove(b->id);
			b->one_way_incoming.remove(a->id);
		}
	} else {
		if (s.direction == Segment::LINK_NONE) {
			b->one_way_incoming.remove(a->id);
		} else {
			a->one_way_incoming.set(b->id, b);
		}
	}

	segments.erase(s);
	if (s.direction != Segment::LINK_NONE) {
		segments.insert(s);
	}
}

bool AStar3D::has_point(int64_t p_id) const {
	return points.has(p_id);
}

PackedInt64Array AStar3D::get_point_ids() {
	PackedInt64Array point_list;
	for (OAHashMap<int64_t, Point *>::Iterator it = points.iter(); it.valid; it = points.next_iter(it)) {
		point_list.push_back(*(it.key));
	}
	return point_list;
}

Vector<int64_t> AStar3D::get_point_connections(int64_t p_id) {
	Point *p;
	const bool p_exists = points.lookup(p_id, p);
	ERR_FAIL_COND_V_MSG(!p_exists, Vector<int64_t>(), vformat("Can't get point's connections. Point with id: %d doesn't exist.", p_id));

	Vector<int64_t> point_list;
	for (OAHashMap<int64_t, Point *>::Iterator it = p->neighbours.iter(); it.valid; it = p->neighbours.next_iter(it)) {
		point_list.push_back((*it.key));
	}
	return point_list;
}

bool AStar3D::are_points_connected(int64_t p_id, int64_t p_with_id, bool bidirectional) const {
	Segment s(p_id, p_with_id);
	const HashSet<Segment, Segment>::Iterator element = segments.find(s);
	return element && (bidirectional || (element->direction & s.direction) == s.direction);
}

void AStar3D::clear() {
	next_id_hint = 0;
	for (OAHashMap<int64_t, Point *>::Iterator it = points.iter(); it.valid; it = points.next_iter(it)) {
		memdelete(*(it.value));
	}
	segments.clear();
	points.clear();
}

int64_t AStar3D::get_point_count() const {
	return points.get_num_elements();
}

int64_t AStar3D::get_point_capacity() const {
	return points.get_capacity();
}

void AStar3D::reserve_space(int64_t p_num_nodes) {
	ERR_FAIL_COND_MSG(p_num_nodes <= 0, vformat("New capacity must be greater than 0, new was: %d.", p_num_nodes));
	ERR_FAIL_COND_MSG((uint32_t)p_num_nodes < points.get_capacity(), vformat("New capacity must be greater than current capacity: %d, new was: %d.", points.get_capacity(), p_num_nodes));
	points.reserve(p_num_nodes);
}

int64_t AStar3D::get_closest_point(const Vector3 &p_point, bool p_include_disabled) const {
	int64_t closest_id = -1;
	real_t closest_dist = 1e20;

	for (OAHashMap<int64_t, Point *>::Iterator it = points.iter(); it.valid; it = points.next_iter(it)) {
		if (!p_include_disabled && !(*it.value)->enabled) {
			continue;
		}
		const real_t d = p_point.distance_squared_to((*it.value)->position);
		const int64_t id = *(it.key);
		// Equal distances go to the smaller id, whatever the slot order.
		if (d <= closest_dist) {
			if (d == closest_dist && id > closest_id) {
				continue;
			}
			closest_dist = d;
			closest_id = id;
		}
	}
	return closest_id;
}

Vector3 AStar3D::get_closest_position_in_segment(const Vector3 &p_point) const {
	real_t closest_dist = 1e20;
	Vector3 closest_point;

	for (const Segment &E : segments) {
		Point *from_point = nullptr, *to_point = nullptr;
		points.lookup(E.low_id, from_point);
		points.lookup(E.high_id, to_point);
		if (!(from_point->enabled && to_point->enabled)) {
			continue;
		}
		const Vector3 p = _a_star_closest_point_to_segment(p_point, from_point->position, to_point->position);
		const real_t d = p_point.distance_squared_to(p);
		if (d < closest_dist) {
			closest_point = p;
			closest_dist = d;
		}
	}
	return closest_point;
}

template <typename Estimate, typename Compute>
bool AStar3D::_solve(Point *p_begin_point, Point *p_end_point, bool p_allow_partial_path, Estimate p_estimate, Compute p_compute) {
	closest_reached = nullptr;
	search_counter++;

	if (!p_end_point->enabled && !p_allow_partial_path) {
		return false;
	}

	bool found_route = false;

	LocalVector<Point *> open_list;
	p_begin_point->g_score = 0;
	p_begin_point->f_score = p_estimate(p_begin_point->id, p_end_point->id);
	p_begin_point->remaining_estimate = p_begin_point->f_score;
	open_list.push_back(p_begin_point);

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

		for (OAHashMap<int64_t, Point *>::Iterator it = p->neighbours.iter(); it.valid; it = p->neighbours.next_iter(it)) {
			Point *e = *(it.value);
			if (!e->enabled || e->closed_mark == search_counter) {
				continue;
			}

			const real_t tentative_g_score = p_compute(p->id, e->id) * e->weight_scale + p->g_score;

			AStarHeap<Point>::relax(open_list, search_counter, e, p, tentative_g_score, [&](Point *p_point) { return p_estimate(p_point->id, p_end_point->id); });
		}
	}
	return found_route;
}

template <typename Estimate, typename Compute>
LocalVector<AStar3D::Point *> AStar3D::_find_path(Point *p_begin, Point *p_end, bool p_allow_partial_path, Estimate p_estimate, Compute p_compute) {
	LocalVector<Point *> path;
	if (p_begin == p_end) {
		// No search, whatever the point's state.
		path.push_back(p_begin);
		return path;
	}
	Point *end = p_end;
	if (!_solve(p_begin, p_end, p_allow_partial_path, p_estimate, p_compute)) {
		if (!p_allow_partial_path || closest_reached == nullptr) {
			return path;
		}
		end = closest_reached;
	}

	uint32_t pc = 1;
	for (Point *p = end; p != p_begin; p = p->previous) {
		pc++;
	}
	path.resize(pc);
	Point *p = end;
	for (uint32_t idx = pc - 1; idx > 0; idx--) {
		path[idx] = p;
		p = p->previous;
	}
	path[0] = p_begin;
	return path;
}

// One entry per point of a path.
template <typename T, typename Get>
static Vector<T> _a_star_path_of(const LocalVector<AStar3D::Point *> &p_points, Get p_get) {
	Vector<T> path;
	path.resize(p_points.size());
	T *w = path.ptrw();
	for (uint32_t i = 0; i < p_points.size(); i++) {
		w[i] = p_get(p_points[i]);
	}
	return path;
}

MethodInfo AStar3D::_describe_estimate_cost() {
	MethodInfo info(PropertyInfo(Variant::FLOAT, ""), "_estimate_cost", PropertyInfo(Variant::INT, "from_id"), PropertyInfo(Variant::INT, "end_id"));
	info.flags = METHOD_FLAG_VIRTUAL | METHOD_FLAG_CONST;
	return info;
}

MethodInfo AStar3D::_describe_compute_cost() {
	MethodInfo info(PropertyInfo(Variant::FLOAT, ""), "_compute_cost", PropertyInfo(Variant::INT, "from_id"), PropertyInfo(Variant::INT, "to_id"));
	info.flags = METHOD_FLAG_VIRTUAL | METHOD_FLAG_CONST;
	return info;
}

real_t AStar3D::_default_estimate_cost(int64_t p_from_id, int64_t p_end_id) const {
	Point *from_point;
	const bool from_exists = points.lookup(p_from_id, from_point);
	ERR_FAIL_COND_V_MSG(!from_exists, 0, vformat("Can't estimate cost. Point with id: %d doesn't exist.", p_from_id));
	Point *end_point;
	const bool end_exists = points.lookup(p_end_id, end_point);
	ERR_FAIL_COND_V_MSG(!end_exists, 0, vformat("Can't estimate cost. Point with id: %d doesn't exist.", p_end_id));
	return from_point->position.distance_to(end_point->position);
}

real_t AStar3D::_default_compute_cost(int64_t p_from_id, int64_t p_to_id) const {
	Point *from_point;
	const bool from_exists = points.lookup(p_from_id, from_point);
	ERR_FAIL_COND_V_MSG(!from_exists, 0, vformat("Can't compute cost. Point with id: %d doesn't exist.", p_from_id));
	Point *to_point;
	const bool to_exists = points.lookup(p_to_id, to_point);
	ERR_FAIL_COND_V_MSG(!to_exists, 0, vformat("Can't compute cost. Point with id: %d doesn't exist.", p_to_id));
	return from_point->position.distance_to(to_point->position);
}

real_t AStar3D::_estimate_cost(int64_t p_from_id, int64_t p_end_id) {
	real_t scost;
	if (estimate_cost_override.call(this, &get_class_static, &_describe_estimate_cost, scost, p_from_id, p_end_id)) {
		return scost;
	}
	return _default_estimate_cost(p_from_id, p_end_id);
}

real_t AStar3D::_compute_cost(int64_t p_from_id, int64_t p_to_id) {
	real_t scost;
	if (compute_cost_override.call(this, &get_class_static, &_describe_compute_cost, scost, p_from_id, p_to_id)) {
		return scost;
	}
	return _default_compute_cost(p_from_id, p_to_id);
}

Vector<Vector3> AStar3D::get_point_path(int64_t p_from_id, int64_t p_to_id, bool p_allow_partial_path) {
	Point *a;
	const bool from_exists = points.lookup(p_from_id, a);
	ERR_FAIL_COND_V_MSG(!from_exists, Vector<Vector3>(), vformat("Can't get point path. Point with id: %d doesn't exist.", p_from_id));
	Point *b;
	const bool to_exists = points.lookup(p_to_id, b);
	ERR_FAIL_COND_V_MSG(!to_exists, Vector<Vector3>(), vformat("Can't get point path. Point with id: %d doesn't exist.", p_to_id));

	const LocalVector<AStar3D::Point *> points_on_path = _find_path(
	        a, b, p_allow_partial_path, [this](int64_t p_a, int64_t p_b) { return _estimate_cost(p_a, p_b); }, [this](int64_t p_a, int64_t p_b) { return _compute_cost(p_a, p_b); });
	return _a_star_path_of<Vector3>(points_on_path, [](AStar3D::Point *p_point) { return p_point->position; });
}

Vector<int64_t> AStar3D::get_id_path(int64_t p_from_id, int64_t p_to_id, bool p_allow_partial_path) {
	Point *a;
	const bool from_exists = points.lookup(p_from_id, a);
	ERR_FAIL_COND_V_MSG(!from_exists, Vector<int64_t>(), vformat("Can't get id path. Point with id: %d doesn't exist.", p_from_id));
	Point *b;
	const bool to_exists = points.lookup(p_to_id, b);
	ERR_FAIL_COND_V_MSG(!to_exists, Vector<int64_t>(), vformat("Can't get id path. Point with id: %d doesn't exist.", p_to_id));

	const LocalVector<AStar3D::Point *> points_on_path = _find_path(
	        a, b, p_allow_partial_path, [this](int64_t p_a, int64_t p_b) { return _estimate_cost(p_a, p_b); }, [this](int64_t p_a, int64_t p_b) { return _compute_cost(p_a, p_b); });
	return _a_star_path_of<int64_t>(points_on_path, [](AStar3D::Point *p_point) { return p_point->id; });
}

void AStar3D::set_point_disabled(int64_t p_id, bool p_disabled) {
	Point *p;
	const bool p_exists = points.lookup(p_id, p);
	ERR_FAIL_COND_MSG(!p_exists, vformat("Can't set if point is disabled. Point with id: %d doesn't exist.", p_id));
	p->enabled = !p_disabled;
}

bool AStar3D::is_point_disabled(int64_t p_id) const {
	Point *p;
	const bool p_exists = points.lookup(p_id, p);
	ERR_FAIL_COND_V_MSG(!p_exists, false, vformat("Can't get if point is disabled. Point with id: %d doesn't exist.", p_id));
	return !p->enabled;
}

Vector<int64_t> AStar3D::_get_id_path_bind_compat_88047(int64_t p_from_id, int64_t p_to_id) {
	return get_id_path(p_from_id, p_to_id, false);
}

Vector<Vector3> AStar3D::_get_point_path_bind_compat_88047(int64_t p_from_id, int64_t p_to_id) {
	return get_point_path(p_from_id, p_to_id, false);
}

void AStar3D::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_available_point_id"), &AStar3D::get_available_point_id);
	ClassDB::bind_method(D_METHOD("add_point", "id", "position", "weight_scale"), &AStar3D::add_point, 1.0);
	ClassDB::bind_method(D_METHOD("get_point_position", "id"), &AStar3D::get_point_position);
	ClassDB::bind_method(D_METHOD("set_point_position", "id", "position"), &AStar3D::set_point_position);
	ClassDB::bind_method(D_METHOD("get_point_weight_scale", "id"), &AStar3D::get_point_weight_scale);
	ClassDB::bind_method(D_METHOD("set_point_weight_scale", "id", "weight_scale"), &AStar3D::set_point_weight_scale);
	ClassDB::bind_method(D_METHOD("remove_point", "id"), &AStar3D::remove_point);
	ClassDB::bind_method(D_METHOD("has_point", "id"), &AStar3D::has_point);
	ClassDB::bind_method(D_METHOD("get_point_connections", "id"), &AStar3D::get_point_connections);
	ClassDB::bind_method(D_METHOD("get_point_ids"), &AStar3D::get_point_ids);

	ClassDB::bind_method(D_METHOD("set_point_disabled", "id", "disabled"), &AStar3D::set_point_disabled, true);
	ClassDB::bind_method(D_METHOD("is_point_disabled", "id"), &AStar3D::is_point_disabled);

	ClassDB::bind_method(D_METHOD("connect_points", "id", "to_id", "bidirectional"), &AStar3D::connect_points, true);
	ClassDB::bind_method(D_METHOD("disconnect_points", "id", "to_id", "bidirectional"), &AStar3D::disconnect_points, true);
	ClassDB::bind_method(D_METHOD("are_points_connected", "id", "to_id", "bidirectional"), &AStar3D::are_points_connected, true);

	ClassDB::bind_method(D_METHOD("get_point_count"), &AStar3D::get_point_count);
	ClassDB::bind_method(D_METHOD("get_point_capacity"), &AStar3D::get_point_capacity);
	ClassDB::bind_method(D_METHOD("reserve_space", "num_nodes"), &AStar3D::reserve_space);
	ClassDB::bind_method(D_METHOD("clear"), &AStar3D::clear);

	ClassDB::bind_method(D_METHOD("get_closest_point", "to_position", "include_disabled"), &AStar3D::get_closest_point, false);
	ClassDB::bind_method(D_METHOD("get_closest_position_in_segment", "to_position"), &AStar3D::get_closest_position_in_segment);

	ClassDB::bind_method(D_METHOD("get_point_path", "from_id", "to_id", "allow_partial_path"), &AStar3D::get_point_path, false);
	ClassDB::bind_method(D_METHOD("get_id_path", "from_id", "to_id", "allow_partial_path"), &AStar3D::get_id_path, false);

	_bind_compatibility_methods();
}

void AStar3D::_bind_compatibility_methods() {
	ClassDB::bind_compatibility_method(D_METHOD("get_id_path", "from_id", "to_id"), &AStar3D::_get_id_path_bind_compat_88047);
	ClassDB::bind_compatibility_method(D_METHOD("get_point_path", "from_id", "to_id"), &AStar3D::_get_point_path_bind_compat_88047);
}

AStar3D::~AStar3D() {
	clear();
}

/////////////////////////////////////////////////////////////

int64_t AStar2D::get_available_point_id() const {
	return graph.get_available_point_id();
}

void AStar2D::add_point(int64_t p_id, const Vector2 &p_pos, real_t p_weight_scale) {
	graph.add_point(p_id, Vector3(p_pos.x, p_pos.y, 0), p_weight_scale);
}

Vector2 AStar2D::get_point_position(int64_t p_id) const {
	const Vector3 p = graph.get_point_position(p_id);
	return Vector2(p.x, p.y);
}

void AStar2D::set_point_position(int64_t p_id, const Vector2 &p_pos) {
	graph.set_point_position(p_id, Vector3(p_pos.x, p_pos.y, 0));
}

real_t AStar2D::get_point_weight_scale(int64_t p_id) const {
	return graph.get_point_weight_scale(p_id);
}

void AStar2D::set_point_weight_scale(int64_t p_id, real_t p_weight_scale) {
	graph.set_point_weight_scale(p_id, p_weight_scale);
}

void AStar2D::remove_point(int64_t p_id) {
	graph.remove_point(p_id);
}

bool AStar2D::has_point(int64_t p_id) const {
	return graph.points.has(p_id);
}

Vector<int64_t> AStar2D::get_point_connections(int64_t p_id) {
	return graph.get_point_connections(p_id);
}

PackedInt64Array AStar2D::get_point_ids() {
	return graph.get_point_ids();
}

void AStar2D::set_point_disabled(int64_t p_id, bool p_disabled) {
	graph.set_point_disabled(p_id, p_disabled);
}

bool AStar2D::is_point_disabled(int64_t p_id) const {
	return graph.is_point_disabled(p_id);
}

void AStar2D::connect_points(int64_t p_id, int64_t p_with_id, bool p_bidirectional) {
	graph.connect_points(p_id, p_with_id, p_bidirectional);
}

void AStar2D::disconnect_points(int64_t p_id, int64_t p_with_id, bool p_bidirectional) {
	graph.disconnect_points(p_id, p_with_id, p_bidirectional);
}

bool AStar2D::are_points_connected(int64_t p_id, int64_t p_with_id, bool p_bidirectional) const {
	return graph.are_points_connected(p_id, p_with_id, p_bidirectional);
}

int64_t AStar2D::get_point_count() const {
	return graph.points.get_num_elements();
}

int64_t AStar2D::get_point_capacity() const {
	return graph.points.get_capacity();
}

void AStar2D::clear() {
	graph.clear();
}

void AStar2D::reserve_space(int64_t p_num_nodes) {
	graph.reserve_space(p_num_nodes);
}

int64_t AStar2D::get_closest_point(const Vector2 &p_point, bool p_include_disabled) const {
	return graph.get_closest_point(Vector3(p_point.x, p_point.y, 0), p_include_disabled);
}

Vector2 AStar2D::get_closest_position_in_segment(const Vector2 &p_point) const {
	const Vector3 p = graph.get_closest_position_in_segment(Vector3(p_point.x, p_point.y, 0));
	return Vector2(p.x, p.y);
}

real_t AStar2D::_default_estimate_cost(int64_t p_from_id, int64_t p_end_id) const {
	AStar3D::Point *from_point;
	const bool from_exists = graph.points.lookup(p_from_id, from_point);
	ERR_FAIL_COND_V_MSG(!from_exists, 0, vformat("Can't estimate cost. Point with id: %d doesn't exist.", p_from_id));
	AStar3D::Point *end_point;
	const bool to_exists = graph.points.lookup(p_end_id, end_point);
	ERR_FAIL_COND_V_MSG(!to_exists, 0, vformat("Can't estimate cost. Point with id: %d doesn't exist.", p_end_id));
	return from_point->position.distance_to(end_point->position);
}

real_t AStar2D::_default_compute_cost(int64_t p_from_id, int64_t p_to_id) const {
	return graph._default_compute_cost(p_from_id, p_to_id);
}

real_t AStar2D::_estimate_cost(int64_t p_from_id, int64_t p_end_id) {
	real_t scost;
	if (estimate_cost_override.call(this, &get_class_static, &AStar3D::_describe_estimate_cost, scost, p_from_id, p_end_id)) {
		return scost;
	}
	return _default_estimate_cost(p_from_id, p_end_id);
}

real_t AStar2D::_compute_cost(int64_t p_from_id, int64_t p_to_id) {
	real_t scost;
	if (compute_cost_override.call(this, &get_class_static, &AStar3D::_describe_compute_cost, scost, p_from_id, p_to_id)) {
		return scost;
	}
	return _default_compute_cost(p_from_id, p_to_id);
}

Vector<Vector2> AStar2D::get_point_path(int64_t p_from_id, int64_t p_to_id, bool p_allow_partial_path) {
	AStar3D::Point *a;
	const bool from_exists = graph.points.lookup(p_from_id, a);
	ERR_FAIL_COND_V_MSG(!from_exists, Vector<Vector2>(), vformat("Can't get point path. Point with id: %d doesn't exist.", p_from_id));
	AStar3D::Point *b;
	const bool to_exists = graph.points.lookup(p_to_id, b);
	ERR_FAIL_COND_V_MSG(!to_exists, Vector<Vector2>(), vformat("Can't get point path. Point with id: %d doesn't exist.", p_to_id));

	const LocalVector<AStar3D::Point *> points_on_path = graph._find_path(
	        a, b, p_allow_partial_path, [this](int64_t p_a, int64_t p_b) { return _estimate_cost(p_a, p_b); }, [this](int64_t p_a, int64_t p_b) { return _compute_cost(p_a, p_b); });
	return _a_star_path_of<Vector2>(points_on_path, [](AStar3D::Point *p_point) { return Vector2(p_point->position.x, p_point->position.y); });
}

Vector<int64_t> AStar2D::get_id_path(int64_t p_from_id, int64_t p_to_id, bool p_allow_partial_path) {
	AStar3D::Point *a;
	const bool from_exists = graph.points.lookup(p_from_id, a);
	ERR_FAIL_COND_V_MSG(!from_exists, Vector<int64_t>(), vformat("Can't get id path. Point with id: %d doesn't exist.", p_from_id));
	AStar3D::Point *b;
	const bool to_exists = graph.points.lookup(p_to_id, b);
	ERR_FAIL_COND_V_MSG(!to_exists, Vector<int64_t>(), vformat("Can't get id path. Point with id: %d doesn't exist.", p_to_id));

	const LocalVector<AStar3D::Point *> points_on_path = graph._find_path(
	        a, b, p_allow_partial_path, [this](int64_t p_a, int64_t p_b) { return _estimate_cost(p_a, p_b); }, [this](int64_t p_a, int64_t p_b) { return _compute_cost(p_a, p_b); });
	return _a_star_path_of<int64_t>(points_on_path, [](AStar3D::Point *p_point) { return p_point->id; });
}

Vector<int64_t> AStar2D::_get_id_path_bind_compat_88047(int64_t p_from_id, int64_t p_to_id) {
	return get_id_path(p_from_id, p_to_id, false);
}

Vector<Vector2> AStar2D::_get_point_path_bind_compat_88047(int64_t p_from_id, int64_t p_to_id) {
	return get_point_path(p_from_id, p_to_id, false);
}

void AStar2D::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_available_point_id"), &AStar2D::get_available_point_id);
	ClassDB::bind_method(D_METHOD("add_point", "id", "position", "weight_scale"), &AStar2D::add_point, 1.0);
	ClassDB::bind_method(D_METHOD("get_point_position", "id"), &AStar2D::get_point_position);
	ClassDB::bind_method(D_METHOD("set_point_position", "id", "position"), &AStar2D::set_point_position);
	ClassDB::bind_method(D_METHOD("get_point_weight_scale", "id"), &AStar2D::get_point_weight_scale);
	ClassDB::bind_method(D_METHOD("set_point_weight_scale", "id", "weight_scale"), &AStar2D::set_point_weight_scale);
	ClassDB::bind_method(D_METHOD("remove_point", "id"), &AStar2D::remove_point);
	ClassDB::bind_method(D_METHOD("has_point", "id"), &AStar2D::has_point);
	ClassDB::bind_method(D_METHOD("get_point_connections", "id"), &AStar2D::get_point_connections);
	ClassDB::bind_method(D_METHOD("get_point_ids"), &AStar2D::get_point_ids);

	ClassDB::bind_method(D_METHOD("set_point_disabled", "id", "disabled"), &AStar2D::set_point_disabled, true);
	ClassDB::bind_method(D_METHOD("is_point_disabled", "id"), &AStar2D::is_point_disabled);

	ClassDB::bind_method(D_METHOD("connect_points", "id", "to_id", "bidirectional"), &AStar2D::connect_points, true);
	ClassDB::bind_method(D_METHOD("disconnect_points", "id", "to_id", "bidirectional"), &AStar2D::disconnect_points, true);
	ClassDB::bind_method(D_METHOD("are_points_connected", "id", "to_id", "bidirectional"), &AStar2D::are_points_connected, true);

	ClassDB::bind_method(D_METHOD("get_point_count"), &AStar2D::get_point_count);
	ClassDB::bind_method(D_METHOD("get_point_capacity"), &AStar2D::get_point_capacity);
	ClassDB::bind_method(D_METHOD("reserve_space", "num_nodes"), &AStar2D::reserve_space);
	ClassDB::bind_method(D_METHOD("clear"), &AStar2D::clear);

	ClassDB::bind_method(D_METHOD("get_closest_point", "to_position", "include_disabled"), &AStar2D::get_closest_point, false);
	ClassDB::bind_method(D_METHOD("get_closest_position_in_segment", "to_position"), &AStar2D::get_closest_position_in_segment);

	ClassDB::bind_method(D_METHOD("get_point_path", "from_id", "to_id", "allow_partial_path"), &AStar2D::get_point_path, false);
	ClassDB::bind_method(D_METHOD("get_id_path", "from_id", "to_id", "allow_partial_path"), &AStar2D::get_id_path, false);

	_bind_compatibility_methods();
}

void AStar2D::_bind_compatibility_methods() {
	ClassDB::bind_compatibility_method(D_METHOD("get_id_path", "from_id", "to_id"), &AStar2D::_get_id_path_bind_compat_88047);
	ClassDB::bind_compatibility_method(D_METHOD("get_point_path", "from_id", "to_id"), &AStar2D::_get_point_path_bind_compat_88047);
}
