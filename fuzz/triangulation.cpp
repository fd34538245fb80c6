// Triangulates polygons and builds triangle meshes from points the input gives, NaNs, infinities and
// repeated points included: every index the results hold is in range, and the tree's children come
// before their parent.

#include "core/core_globals.h"
#include "core/object/class_db.h"
#include "core/object/object.h"
#include "core/math/triangle_mesh.h"
#include "core/math/triangulate.h"
#include "fuzz/fuzz_quiet.h"
#include "fuzz/fuzz_support.h"

#include <cmath>
#include <cstring>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
	StringName::setup();
	static FuzzQuietOS os;
	fuzz_quiet_engine();
	// The class record is made here, not during the first input, where it would count as a leak,
	// and goes with the registry when the process ends.
	TriangleMesh::initialize_class();
	atexit([]() {
		ObjectDB::cleanup();
		ClassDB::cleanup();
		StringName::cleanup();
	});
	return 0;
}

// Small integers repeat points often; a marker byte gives NaN and infinities.
static float fuzz_coordinate(const uint8_t *p_data) {
	switch (p_data[0]) {
		case 0xFF:
			return NAN;
		case 0xFE:
			return INFINITY;
		case 0xFD:
			return -INFINITY;
		default:
			return (float)(int8_t)p_data[1] * 0.25f + (p_data[0] & 3) * 1e-5f;
	}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	const size_t count = size / 4;
	if (count > 600) {
		return 0;
	}

	Vector<Vector2> contour;
	Vector<Vector3> corners;
	for (size_t i = 0; i < count; i++) {
		const float x = fuzz_coordinate(data + i * 4);
		const float y = fuzz_coordinate(data + i * 4 + 2);
		contour.push_back(Vector2(x, y));
		corners.push_back(Vector3(x, y, x - y));
	}

	Vector<int> indices;
	Triangulate::get_area(contour);
	Triangulate::triangulate(contour, indices);
	if (indices.size() % 3 != 0) {
		__builtin_trap();
	}
	for (int index : indices) {
		if (index < 0 || index >= contour.size()) {
			__builtin_trap();
		}
	}

	corners.resize(corners.size() / 3 * 3);
	Ref<TriangleMesh> mesh;
	mesh.instantiate();
	mesh->create(corners);
	if (mesh->is_valid()) {
		const Vector<TriangleMesh::BVH> &bvh = mesh->get_nodes();
		const int leaves = mesh->get_triangles().size();
		if (bvh.size() != (leaves > 0 ? 2 * leaves - 1 : 0)) {
			__builtin_trap();
		}
		for (int i = leaves; i < bvh.size(); i++) {
			if (bvh[i].left_child < 0 || bvh[i].left_child >= i || bvh[i].right_child < 0 || bvh[i].right_child >= i) {
				__builtin_trap();
			}
		}
		for (const TriangleMesh::Triangle &t : mesh->get_triangles()) {
			for (int j = 0; j < 3; j++) {
				if (t.vertex_index[j] < 0 || t.vertex_index[j] >= mesh->get_vertices().size()) {
					__builtin_trap();
				}
			}
		}
		mesh->get_faces();
	}
	return 0;
}
