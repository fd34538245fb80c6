// Runs the 2D polygon operations on paths the input gives: repeated points, collinear runs,
// self-crossing outlines, NaN and infinities. Convex pieces must have at least three corners and atlas
// positions must keep every rectangle inside the atlas without overlaps.

#include "core/math/geometry_2d.h"
#include "fuzz/fuzz_quiet.h"

#include <cmath>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
	fuzz_quiet_engine();
	return 0;
}

static float fuzz_coordinate(uint8_t p_byte) {
	switch (p_byte) {
		case 0xFF:
			return NAN;
		case 0xFE:
			return INFINITY;
		case 0xFD:
			return -1e30f;
		default:
			return (float)((int8_t)p_byte >> 2) * 0.5f + (p_byte & 3) * 0.001f;
	}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	// A header byte, then pairs of bytes: the first path up to a 0x80 0x80 marker, then the second.
	if (size < 2 || size > 2 + 2 * 64) {
		return 0;
	}
	const uint8_t op = data[0];
	const uint8_t param = data[1];
	Vector<Vector2> paths[2];
	int current = 0;
	for (size_t i = 2; i + 1 < size; i += 2) {
		if (data[i] == 0x80 && data[i + 1] == 0x80) {
			current = 1;
			continue;
		}
		paths[current].push_back(Vector2(fuzz_coordinate(data[i]), fuzz_coordinate(data[i + 1])));
	}

	switch (op & 3) {
		case 0: {
			for (const Vector<Vector2> &piece : Geometry2D::decompose_polygon_in_convex(paths[0])) {
				if (piece.size() < 3) {
					__builtin_trap();
				}
			}
		} break;
		case 1: {
			Geometry2D::_polypaths_do_operation(Geometry2D::PolyBooleanOperation((op >> 2) & 7), paths[0], paths[1], (op >> 5) & 1);
		} break;
		case 2: {
			// Deltas of a few units: a huge delta with round joins only makes arcs of many points.
			const real_t delta = ((int8_t)param) * 0.05f;
			Geometry2D::_polypath_offset(paths[0], delta, Geometry2D::PolyJoinType((op >> 2) & 3), Geometry2D::PolyEndType((op >> 4) & 7));
		} break;
		case 3: {
			Vector<Vector2i> sizes;
			for (const Vector2 &p : paths[0]) {
				// Sizes from -1 to 127, so that a few are refused.
				sizes.push_back(Vector2i(Math::float_to_int32(CLAMP(p.x * 4, -1.0f, 127.0f)), Math::float_to_int32(CLAMP(p.y * 4, -1.0f, 127.0f))));
			}
			Vector<Vector2i> positions;
			Vector2i atlas_size;
			Geometry2D::make_atlas(sizes, positions, atlas_size);
			if (positions.is_empty()) {
				break;
			}
			if (positions.size() != sizes.size()) {
				__builtin_trap();
			}
			for (int i = 0; i < sizes.size(); i++) {
				if (positions[i].x < 0 || positions[i].y < 0 || positions[i].x + sizes[i].x > atlas_size.x || positions[i].y + sizes[i].y > atlas_size.y) {
					__builtin_trap();
				}
				for (int j = 0; j < i; j++) {
					const bool apart = positions[i].x + sizes[i].x <= positions[j].x || positions[j].x + sizes[j].x <= positions[i].x ||
							positions[i].y + sizes[i].y <= positions[j].y || positions[j].y + sizes[j].y <= positions[i].y;
					if (!apart) {
						__builtin_trap();
					}
				}
			}
		} break;
	}
	return 0;
}
