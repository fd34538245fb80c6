#include "core/variant/variant.h"

#include "tests/core/variant/variant_op_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

const float transform_nan = std::numeric_limits<float>::quiet_NaN();

struct TransformCase {
	const char *what;
	Variant left;
	Variant right;
	Variant expected;
};

} // namespace

// Each product in the three forms; NaN components match NaN.
TEST(VariantOpTransform, Products) {
	const Transform2D scale2(Vector2(2, 0), Vector2(0, 2), Vector2());
	const Basis shear(1, 2, 0, 0, 1, 0, 0, 0, 1);
	const Transform3D moved(shear, Vector3(1, 0, 0));
	const Transform3D flipped(Basis(-1, 0, 0, 0, 1, 0, 0, 0, 1), Vector3());
	const Transform3D zero_basis(Basis(0, 0, 0, 0, 0, 0, 0, 0, 0), Vector3());
	const Projection projection(Vector4(1, 0, 0, 0), Vector4(2, 1, 0, 0), Vector4(0, 0, 1, 0), Vector4(0, 0, 3, 1));
	const TransformCase cases[] = {
		{ "the inverse direction uses the transposed axes", Vector2(1, 1), scale2, Vector2(2, 2) },
		{ "forward", scale2, Vector2(1, -1), Vector2(2, -2) },
		{ "a quaternion of any length rotates and scales", Quaternion(1, 0, 0, 1), Vector3(0, 1, 0), Vector3(0, -1, 2) },
		{ "and its conjugate the other way", Vector3(0, 1, 0), Quaternion(1, 0, 0, 1), Vector3(0, -1, -2) },
		{ "a basis applies its rows", shear, Vector3(1, 1, 1), Vector3(3, 1, 1) },
		{ "and on the right its columns", Vector3(1, 1, 1), shear, Vector3(1, 3, 1) },
		{ "a transform adds its origin", moved, Vector3(1, 1, 1), Vector3(4, 1, 1) },
		{ "the inverse direction subtracts it first", Vector3(2, 1, 1), moved, Vector3(1, 3, 1) },
		{ "a projection applies its columns", projection, Vector4(1, 1, 1, 1), Vector4(3, 1, 4, 1) },
		{ "and on the right dots them", Vector4(1, 1, 1, 1), projection, Vector4(1, 3, 1, 4) },
		{ "an empty rectangle stays empty", scale2, Rect2(1, 2, 0, 0), Rect2(2, 4, 0, 0) },
		{ "a negative size comes back non-negative", Rect2(1, 1, -2, -3), Transform2D(), Rect2(-1, -2, 2, 3) },
		{ "rectangles the inverse way", Rect2(0, 0, 1, 1), scale2, Rect2(0, 0, 2, 2) },
		{ "boxes per axis", flipped, ::AABB(Vector3(1, 2, 3), Vector3(1, 1, 1)), ::AABB(Vector3(-2, 2, 3), Vector3(1, 1, 1)) },
		{ "boxes the inverse way", ::AABB(Vector3(1, 1, 1), Vector3(1, 1, 1)), moved, ::AABB(Vector3(0, 1, 1), Vector3(1, 3, 1)) },
		{ "a negative box comes back non-negative", ::AABB(Vector3(), Vector3(-1, 2, -3)), Transform3D(), ::AABB(Vector3(-1, 0, -3), Vector3(1, 2, 3)) },
		{ "a plane of zero normal", moved, Plane(), Plane() },
		{ "a plane through a singular basis", zero_basis, Plane(Vector3(0, 1, 0), 1), Plane(transform_nan, transform_nan, transform_nan, transform_nan) },
		{ "the inverse way keeps a zero normal", Plane(Vector3(0, 1, 0), 1), zero_basis, Plane(Vector3(), transform_nan) },
		{ "a plane moves with the transform", Transform3D(Basis(), Vector3(0, 5, 0)), Plane(Vector3(0, 1, 0), 1), Plane(Vector3(0, 1, 0), 6) },
		{ "and back", Plane(Vector3(0, 1, 0), 6), Transform3D(Basis(), Vector3(0, 5, 0)), Plane(Vector3(0, 1, 0), 1) },
		{ "each point of a packed array", scale2, PackedVector2Array({ Vector2(1, 2), Vector2(-1, 0) }), PackedVector2Array({ Vector2(2, 4), Vector2(-2, 0) }) },
		{ "packed points the inverse way", PackedVector3Array({ Vector3(2, 1, 1) }), moved, PackedVector3Array({ Vector3(1, 3, 1) }) },
		{ "an empty packed array", scale2, PackedVector2Array(), PackedVector2Array() },
		{ "an empty packed array the inverse way", PackedVector3Array(), moved, PackedVector3Array() },
	};
	for (const TransformCase &c : cases) {
		const VariantOpForms forms = variant_op_run_forms(Variant::OP_MULTIPLY, c.left, c.right);
		EXPECT_TRUE(forms.valid) << c.what;
		EXPECT_EQ(forms.checked.get_type(), c.expected.get_type()) << c.what;
		EXPECT_TRUE(forms.checked.hash_compare(c.expected)) << c.what << ": " << forms.checked.stringify().utf8().get_data();
		EXPECT_TRUE(forms.validated.hash_compare(c.expected)) << c.what << " (validated)";
		EXPECT_TRUE(forms.pointer.hash_compare(c.expected)) << c.what << " (pointer)";
	}
}
