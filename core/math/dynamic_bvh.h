#pragma once

// DynamicBVH: a bounding-volume tree of axis-aligned boxes that changes one object at a time.
//
// Every inner node has two children and the union box of both; a leaf has no child 1 and keeps its
// caller's pointer in the child 0 slot. A new leaf goes down towards the child whose centre is nearer
// (ties go to child 1) and ancestors are refit only as far as their boxes change. Instead of rebuilds,
// optimize_incremental rotates nodes along a path picked by the bits of a counter and reinserts the leaf
// it reaches, a little work per call. IDs stay valid until remove, clear or destruction. Nodes come from
// a paged pool. The tree takes no lock: its owner serialises its use.

#include "core/error/error_macros.h"
#include "core/math/aabb.h"
#include "core/math/plane.h"
#include "core/templates/local_vector.h"
#include "core/templates/paged_allocator.h"

class DynamicBVH {
	struct Volume {
		Vector3 min;
		Vector3 max;

		_FORCE_INLINE_ Vector3 get_center() const { return (min + max) / 2; }
		_FORCE_INLINE_ Vector3 get_length() const { return max - min; }

		_FORCE_INLINE_ bool contains(const Volume &p_a) const {
			return min.x <= p_a.min.x && min.y <= p_a.min.y && min.z <= p_a.min.z &&
					p_a.max.x <= max.x && p_a.max.y <= max.y && p_a.max.z <= max.z;
		}
		_FORCE_INLINE_ real_t proximity(const Volume &p_b) const {
			const Vector3 d = (min + max) - (p_b.min + p_b.max);
			return Math::abs(d.x) + Math::abs(d.y) + Math::abs(d.z);
		}
		_FORCE_INLINE_ Volume merge(const Volume &p_b) const {
			Volume r;
			for (int i = 0; i < 3; i++) {
				r.min[i] = MIN(min[i], p_b.min[i]);
				r.max[i] = MAX(max[i], p_b.max[i]);
			}
			return r;
		}
		_FORCE_INLINE_ bool differs(const Volume &p_b) const {
			return min.x != p_b.min.x || min.y != p_b.min.y || min.z != p_b.min.z ||
					max.x != p_b.max.x || max.y != p_b.max.y || max.z != p_b.max.z;
		}
		_FORCE_INLINE_ bool overlaps(const Volume &p_b) const {
			return min.x <= p_b.max.x && max.x >= p_b.min.x &&
					min.y <= p_b.max.y && max.y >= p_b.min.y &&
					min.z <= p_b.max.z && max.z >= p_b.min.z;
		}
		// No plane has the box wholly above it.
		_FORCE_INLINE_ bool is_inside_planes(const Plane *p_planes, int p_plane_count) const {
			const Vector3 center = get_center();
			const Vector3 extent = get_length() / 2;
			for (int i = 0; i < p_plane_count; i++) {
				const Plane &p = p_planes[i];
				const Vector3 point(
						p.normal.x > 0 ? center.x - extent.x : center.x + extent.x,
						p.normal.y > 0 ? center.y - extent.y : center.y + extent.y,
						p.normal.z > 0 ? center.z - extent.z : center.z + extent.z);
				if (p.distance_to(point) > 0) {
					return false;
				}
			}
			return true;
		}
	};

	struct Node {
		Volume volume;
		Node *parent = nullptr;
		Node *children[2] = { nullptr, nullptr };

		_FORCE_INLINE_ bool is_leaf() const { return children[1] == nullptr; }
		_FORCE_INLINE_ bool is_internal() const { return !is_leaf(); }
		_FORCE_INLINE_ void *get_data() const { return static_cast<void *>(children[0]); }
		_FORCE_INLINE_ int get_index_in_parent() const {
			// Only a broken link in the tree gets here without a parent; report it instead of reading through null.
			ERR_FAIL_NULL_V(parent, 0);
			return parent->children[1] == this ? 1 : 0;
		}
	};

public:
	class ID {
		Node *node = nullptr;

	public:
		_FORCE_INLINE_ bool is_valid() const { return node != nullptr; }
		bool operator==(const ID &p_other) const { return node == p_other.node; }

	private:
		friend class DynamicBVH;
	};

private:
	PagedAllocator<Node> node_allocator;
	Node *bvh_root = nullptr;
	int total_leaves = 0;
	uint32_t opath = 0;
	uint32_t index = 0;

	static Volume volume_of(const AABB &p_box);
	Node *create_node(Node *p_parent, void *p_data);
	Node *create_node_with_volume(Node *p_parent, const Volume &p_volume, void *p_data);
	void delete_node(Node *p_node);
	void recurse_delete_node(Node *p_node);
	void insert_leaf(Node *p_root, Node *p_leaf);
	Node *remove_leaf(Node *p_leaf);
	Node *node_sort(Node *p_n, Node *&r_root);

	// The query stack: inline for shallow trees, on the heap beyond that.
	template <typename T>
	class QueryStack {
		static constexpr int INLINE_CAPACITY = 128;
		T inline_entries[INLINE_CAPACITY];
		LocalVector<T> heap_entries;
		T *entries = inline_entries;
		int capacity = INLINE_CAPACITY;
		int depth = 0;

	public:
		_FORCE_INLINE_ bool is_empty() const { return depth == 0; }
		_FORCE_INLINE_ T pop() { return entries[--depth]; }
		_FORCE_INLINE_ void push(T p_value) {
			if (depth > capacity - 2) {
				grow();
			}
			entries[depth++] = p_value;
		}
		void grow() {
			if (entries == inline_entries) {
				heap_entries.resize(INLINE_CAPACITY * 2);
				for (int i = 0; i < depth; i++) {
					heap_entries[i] = inline_entries[i];
				}
			} else {
				heap_entries.resize(heap_entries.size() * 2);
			}
			entries = heap_entries.ptr();
			capacity = heap_entries.size();
		}
	};

	template <typename QueryResult, typename Test>
	void walk(QueryResult &r_result, const Test &p_test) const {
		if (!bvh_root) {
			return;
		}
		QueryStack<const Node *> stack;
		stack.push(bvh_root);
		while (!stack.is_empty()) {
			const Node *n = stack.pop();
			if (!p_test(n->volume)) {
				continue;
			}
			if (n->is_internal()) {
				stack.push(n->children[0]);
				stack.push(n->children[1]);
			} else if (r_result(n->get_data())) {
				return;
			}
		}
	}

public:
	ID insert(const AABB &p_box, void *p_userdata);
	// False when the box is unchanged within the approximate tolerance, or the ID is invalid.
	bool update(const ID &p_id, const AABB &p_box);
	void remove(const ID &p_id);
	// Each pass rotates along one path and reinserts one leaf; a negative count means one pass per leaf.
	void optimize_incremental(int p_passes);
	void clear();
	bool is_empty() const { return bvh_root == nullptr; }
	int get_leaf_count() const { return total_leaves; }
	// An owner's tag, settable only while the tree is empty.
	void set_index(uint32_t p_index);
	uint32_t get_index() const { return index; }

	// The result functors take a leaf's user pointer and return true to stop the query.
	template <typename QueryResult>
	void query_aabb(const AABB &p_box, QueryResult &r_result) const;
	template <typename QueryResult>
	void query_convex(const Plane *p_planes, int p_plane_count, const Vector3 *p_points, int p_point_count, QueryResult &r_result) const;
	template <typename QueryResult>
	void query_ray(const Vector3 &p_from, const Vector3 &p_to, QueryResult &r_result) const;

	DynamicBVH();
	~DynamicBVH();
};

template <typename QueryResult>
void DynamicBVH::query_aabb(const AABB &p_box, QueryResult &r_result) const {
	const Volume box = volume_of(p_box);
	walk(r_result, [&box](const Volume &p_volume) { return p_volume.overlaps(box); });
}

template <typename QueryResult>
void DynamicBVH::query_convex(const Plane *p_planes, int p_plane_count, const Vector3 *p_points, int p_point_count, QueryResult &r_result) const {
	if (!bvh_root) {
		return;
	}
	Volume bounds;
	for (int i = 0; i < p_point_count; i++) {
		if (i == 0) {
			bounds.min = p_points[0];
			bounds.max = p_points[0];
		} else {
			bounds.min = bounds.min.min(p_points[i]);
			bounds.max = bounds.max.max(p_points[i]);
		}
	}
	walk(r_result, [&](const Volume &p_volume) {
		if (!p_volume.overlaps(bounds) || !p_volume.is_inside_planes(p_planes, p_plane_count)) {
			return false;
		}
		// A separating axis among the box's own: every point beyond the same face.
		for (int k = 0; k < 3; k++) {
			bool all_over = true;
			bool all_under = true;
			for (int i = 0; i < p_point_count; i++) {
				all_over = all_over && p_points[i][k] > p_volume.max[k];
				all_under = all_under && p_points[i][k] < p_volume.min[k];
			}
			if (all_over || all_under) {
				return false;
			}
		}
		return true;
	});
}

template <typename QueryResult>
void DynamicBVH::query_ray(const Vector3 &p_from, const Vector3 &p_to, QueryResult &r_result) const {
	if (!bvh_root) {
		return;
	}
	Vector3 ray_dir = p_to - p_from;
	ray_dir.normalize();
	// A zero direction component would divide by zero; a huge inverse keeps the slab test working.
	Vector3 inv_dir;
	unsigned int signs[3];
	for (int k = 0; k < 3; k++) {
		inv_dir[k] = ray_dir[k] == 0.0f ? real_t(1e20) : 1.0f / ray_dir[k];
		signs[k] = inv_dir[k] < 0.0f;
	}
	const real_t lambda_max = ray_dir.dot(p_to - p_from);
	walk(r_result, [&](const Volume &p_volume) {
		const Vector3 bounds[2] = { p_volume.min, p_volume.max };
		real_t tmin = (bounds[signs[0]].x - p_from.x) * inv_dir.x;
		real_t tmax = (bounds[1 - signs[0]].x - p_from.x) * inv_dir.x;
		const real_t tymin = (bounds[signs[1]].y - p_from.y) * inv_dir.y;
		const real_t tymax = (bounds[1 - signs[1]].y - p_from.y) * inv_dir.y;
		if (tmin > tymax || tymin > tmax) {
			return false;
		}
		tmin = MAX(tmin, tymin);
		tmax = MIN(tmax, tymax);
		const real_t tzmin = (bounds[signs[2]].z - p_from.z) * inv_dir.z;
		const real_t tzmax = (bounds[1 - signs[2]].z - p_from.z) * inv_dir.z;
		if (tmin > tzmax || tzmin > tmax) {
			return false;
		}
		tmin = MAX(tmin, tzmin);
		tmax = MIN(tmax, tzmax);
		return tmin < lambda_max && tmax > 0;
	});
}
