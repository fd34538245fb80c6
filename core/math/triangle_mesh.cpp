#include "core/math/triangle_mesh.h"

#include "core/templates/hash_map.h"
#include "core/templates/sort_array.h"

struct TriangleMesh::BVHCmpX {
	bool operator()(const BVH *p_left, const BVH *p_right) const {
		return p_left->center.x < p_right->center.x;
	}
};

struct TriangleMesh::BVHCmpY {
	bool operator()(const BVH *p_left, const BVH *p_right) const {
		return p_left->center.y < p_right->center.y;
	}
};

struct TriangleMesh::BVHCmpZ {
	bool operator()(const BVH *p_left, const BVH *p_right) const {
		return p_left->center.z < p_right->center.z;
	}
};

int TriangleMesh::_create_bvh(BVH *p_bvh, BVH **p_bb, int p_from, int p_size, int p_depth, int &r_max_depth, int &r_max_alloc) {
	if (p_depth > r_max_depth) {
		r_max_depth = p_depth;
	}

	if (p_size == 0) {
		return -1;
	}
	if (p_size == 1) {
		return p_bb[p_from] - p_bvh;
	}

	AABB aabb;
	aabb = p_bb[p_from]->bounds;
	for (int i = 1; i < p_size; i++) {
		aabb.merge_with(p_bb[p_from + i]->bounds);
	}

	const int li = aabb.get_longest_axis_index();
	switch (li) {
		case Vector3::AXIS_X: {
			SortArray<BVH *, BVHCmpX> sort_x;
			sort_x.nth_element(0, p_size, p_size / 2, &p_bb[p_from]);
		} break;
		case Vector3::AXIS_Y: {
			SortArray<BVH *, BVHCmpY> sort_y;
			sort_y.nth_element(0, p_size, p_size / 2, &p_bb[p_from]);
		} break;
		case Vector3::AXIS_Z: {
			SortArray<BVH *, BVHCmpZ> sort_z;
			sort_z.nth_element(0, p_size, p_size / 2, &p_bb[p_from]);
		} break;
	}

	const int left = _create_bvh(p_bvh, p_bb, p_from, p_size / 2, p_depth + 1, r_max_depth, r_max_alloc);
	const int right = _create_bvh(p_bvh, p_bb, p_from + p_size / 2, p_size - p_size / 2, p_depth + 1, r_max_depth, r_max_alloc);

	const int index = r_max_alloc++;
	BVH *_new = &p_bvh[index];
	_new->bounds = aabb;
	_new->center = aabb.get_center();
	_new->triangle = -1;
	_new->left_child = left;
	_new->right_child = right;
	return index;
}

void TriangleMesh::create(const Vector<Vector3> &p_faces, const Vector<int32_t> &p_surface_indices) {
	is_built = false;

	ERR_FAIL_COND(p_surface_indices.size() && p_surface_indices.size() != p_faces.size());
	const int fc = p_faces.size();
	ERR_FAIL_COND(!fc || ((fc % 3) != 0));
	const int n = fc / 3;
	triangles.resize(n);
	nodes.resize(n * 3); // Leaves and inner nodes.

	// Vertices that snap to one point of the grid become one vertex.
	{
		const Vector3 *r = p_faces.ptr();
		const int32_t *si = p_surface_indices.ptr();
		Triangle *w = triangles.ptrw();
		HashMap<Vector3, int> db;

		for (int i = 0; i < n; i++) {
			Triangle &f = w[i];
			const Vector3 *v = &r[i * 3];

			for (int j = 0; j < 3; j++) {
				int vidx = -1;
				const Vector3 vs = v[j].snappedf(0.0001);
				HashMap<Vector3, int>::Iterator E = db.find(vs);
				if (E) {
					vidx = E->value;
				} else {
					vidx = db.size();
					db[vs] = vidx;
				}

				f.vertex_index[j] = vidx;
				if (j == 0) {
					nodes.write[i].bounds = AABB(vs, Vector3());
				} else {
					nodes.write[i].bounds.expand_to(vs);
				}
			}

			f.normal = Face3(r[i * 3 + 0], r[i * 3 + 1], r[i * 3 + 2]).get_plane().get_normal();
			f.surface = si ? si[i] : 0;

			nodes.write[i].left_child = -1;
			nodes.write[i].right_child = -1;
			nodes.write[i].triangle = i;
			nodes.write[i].center = nodes[i].bounds.get_center();
		}

		vertices.resize(db.size());
		Vector3 *vw = vertices.ptrw();
		for (const KeyValue<Vector3, int> &E : db) {
			vw[E.value] = E.key;
		}
	}

	Vector<BVH *> bwptrs;
	bwptrs.resize(n);
	BVH **bwp = bwptrs.ptrw();
	for (int i = 0; i < n; i++) {
		bwp[i] = &nodes.write[i];
	}

	tree_depth = 0;
	int max_alloc = n;
	_create_bvh(nodes.ptrw(), bwp, 0, n, 1, tree_depth, max_alloc);

	nodes.resize(max_alloc); // Trim.
	is_built = true;
}

Vector<Face3> TriangleMesh::get_faces() const {
	if (!is_built) {
		return Vector<Face3>();
	}

	Vector<Face3> faces;
	const int ts = triangles.size();
	faces.resize(ts);

	Face3 *w = faces.ptrw();
	const Triangle *r = triangles.ptr();
	const Vector3 *rv = vertices.ptr();
	for (int i = 0; i < ts; i++) {
		for (int j = 0; j < 3; j++) {
			w[i].vertex[j] = rv[r[i].vertex_index[j]];
		}
	}
	return faces;
}
