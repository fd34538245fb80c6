#include "core/math/transform_interpolator.h"

#include <gtest/gtest.h>

static void interpolator_expect_basis_near(const Basis &p_actual, const Basis &p_expected, float p_tolerance, const char *p_what) {
	for (int i = 0; i < 3; i++) {
		for (int j = 0; j < 3; j++) {
			EXPECT_NEAR(p_actual.rows[i][j], p_expected.rows[i][j], p_tolerance) << p_what << " at [" << i << "][" << j << "]";
		}
	}
}

TEST(TransformInterpolator, FindMethodClassifiesBases) {
	const Basis r1(Vector3(0, 1, 0), 0.3f);
	const Basis r2(Vector3(1, 0, 0), 1.2f);
	Basis sheared = r2;
	sheared.rows[0][1] += 0.2f;
	Basis short_axis = r2;
	short_axis.set_column(1, r2.get_column(1) * 0.003f); // squared length 0.000009
	Basis nearly_unit = r2;
	nearly_unit.set_column(0, r2.get_column(0) * Math::sqrt(1.0004f));
	Basis slightly_scaled = r2;
	slightly_scaled.set_column(0, r2.get_column(0) * Math::sqrt(1.0012f));
	// Rotations whose quaternions have |dot| of at least 0.99999.
	const Basis r1_close(Vector3(0, 1, 0), 0.3f + 0.005f);

	const struct {
		Basis a;
		Basis b;
		TransformInterpolator::Method method;
		const char *what;
	} cases[] = {
		{ r1, r1, TransformInterpolator::METHOD_LINEAR, "equal rotations" },
		{ r1, r1_close, TransformInterpolator::METHOD_LINEAR, "nearly equal rotations" },
		{ r1, r2, TransformInterpolator::METHOD_SLERP, "unrelated rotations" },
		{ r1, r2.scaled(Vector3(2, 2, 2)), TransformInterpolator::METHOD_SCALED_SLERP, "second basis scaled" },
		{ r1, r2.scaled_local(Vector3(1, 3, 0.5f)), TransformInterpolator::METHOD_SCALED_SLERP, "non-uniform scale" },
		{ r2.scaled(Vector3(2, 2, 2)), r1, TransformInterpolator::METHOD_SCALED_SLERP, "first basis scaled" },
		{ r1, nearly_unit, TransformInterpolator::METHOD_SLERP, "squared length 1.0004 is unit" },
		{ r1, slightly_scaled, TransformInterpolator::METHOD_SCALED_SLERP, "squared length 1.0012 is scaled" },
		{ r1, r2.scaled_local(Vector3(-1, 1, 1)), TransformInterpolator::METHOD_LINEAR, "mirrored" },
		{ r1, sheared, TransformInterpolator::METHOD_LINEAR, "sheared" },
		{ r1, short_axis, TransformInterpolator::METHOD_LINEAR, "axis too short" },
		{ short_axis, r1, TransformInterpolator::METHOD_LINEAR, "first axis too short" },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(TransformInterpolator::find_method(c.a, c.b), c.method) << c.what;
	}
}

TEST(TransformInterpolator, MethodsBlendBases) {
	const Basis from(Vector3(0, 0, 1), 0.2f);
	const Basis to(Vector3(0, 0, 1), 1.4f);
	Basis result;

	TransformInterpolator::interpolate_basis_via_method(from, to, result, 0.5f, TransformInterpolator::METHOD_SLERP);
	interpolator_expect_basis_near(result, Basis(Vector3(0, 0, 1), 0.8f), 1e-6f, "slerp");

	// Scaled slerp turns the normalized bases and blends each axis length on its own.
	TransformInterpolator::interpolate_basis_via_method(from.scaled_local(Vector3(1, 2, 4)), to.scaled_local(Vector3(3, 2, 2)), result, 0.5f, TransformInterpolator::METHOD_SCALED_SLERP);
	interpolator_expect_basis_near(result, Basis(Vector3(0, 0, 1), 0.8f).scaled_local(Vector3(2, 2, 3)), 1e-5f, "scaled slerp");

	// Any other method is the linear blend.
	Basis linear;
	TransformInterpolator::interpolate_basis_via_method(from, to, result, 0.25f, (TransformInterpolator::Method)7);
	TransformInterpolator::interpolate_basis_linear(from, to, linear, 0.25f);
	EXPECT_EQ(result, linear);
	EXPECT_EQ(linear, from.lerp(to, 0.25f));

	// Collapsed rows get a small diagonal value each.
	const Basis zero(0, 0, 0, 0, 0, 0, 0, 0, 0);
	TransformInterpolator::interpolate_basis_linear(zero, zero, result, 0.5f);
	EXPECT_EQ(result, Basis(0.0001f, 0, 0, 0, 0.0001f, 0, 0, 0, 0.0001f));
	TransformInterpolator::interpolate_basis_linear(Basis(), Basis(-1, 0, 0, 0, 1, 0, 0, 0, 1), result, 0.5f);
	EXPECT_EQ(result, Basis(0.0001f, 0, 0, 0, 1, 0, 0, 0, 1));
}

TEST(TransformInterpolator, ScaledStartKeepsItsScale) {
	// From a scaled basis to an unscaled one: the first frame shows the scaled basis, not a unit one.
	const Basis prev = Basis(Vector3(0, 1, 0), 0.3f).scaled(Vector3(2, 2, 2));
	const Basis curr(Vector3(0, 1, 0), 1.1f);
	const Transform3D a(prev, Vector3(0, 0, 0));
	const Transform3D b(curr, Vector3(4, 0, 0));
	Transform3D result;
	TransformInterpolator::interpolate_transform_3d(a, b, result, 0.0f);
	interpolator_expect_basis_near(result.basis, prev, 1e-5f, "fraction 0");
	TransformInterpolator::interpolate_transform_3d(a, b, result, 0.5f);
	interpolator_expect_basis_near(result.basis, Basis(Vector3(0, 1, 0), 0.7f).scaled(Vector3(1.5f, 1.5f, 1.5f)), 1e-5f, "fraction 0.5");
	EXPECT_EQ(result.origin, Vector3(2, 0, 0));
}

TEST(TransformInterpolator, Transforms3D) {
	const Transform3D a(Basis(Vector3(1, 0, 0), 0.1f), Vector3(1, 2, 3));
	const Transform3D b(Basis(Vector3(1, 0, 0), 0.9f), Vector3(3, 2, -1));
	Transform3D result;
	TransformInterpolator::interpolate_transform_3d(a, b, result, 0.25f);
	interpolator_expect_basis_near(result.basis, Basis(Vector3(1, 0, 0), 0.3f), 1e-6f, "basis");
	EXPECT_EQ(result.origin, Vector3(1.5f, 2, 2));

	Transform3D via;
	TransformInterpolator::interpolate_transform_3d_via_method(a, b, via, 0.25f, TransformInterpolator::METHOD_LINEAR);
	EXPECT_EQ(via.basis, a.basis.lerp(b.basis, 0.25f));
	EXPECT_EQ(via.origin, result.origin);

	EXPECT_EQ(TransformInterpolator::checksum_transform_3d(Transform3D()), -1.0f);
	EXPECT_EQ(TransformInterpolator::checksum_transform_3d(Transform3D(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 20, 30)), 60.0f - 6.0f + 15.0f - 24.0f);
}

TEST(TransformInterpolator, Transforms2D) {
	const Transform2D a(0.2f, Size2(1, 1), 0, Vector2(0, 0));
	const Transform2D b(0.6f, Size2(2, 2), 0, Vector2(4, 8));
	Transform2D result;
	TransformInterpolator::interpolate_transform_2d(a, b, result, 0.5f);
	EXPECT_EQ(result, a.interpolate_with(b, 0.5f));

	// Into a mirror image: the basis snaps to the current one and only the origin moves.
	const Transform2D mirrored(Vector2(1, 0), Vector2(0, -1), Vector2(10, 0));
	TransformInterpolator::interpolate_transform_2d(a, mirrored, result, 0.25f);
	EXPECT_EQ(result.columns[0], mirrored.columns[0]);
	EXPECT_EQ(result.columns[1], mirrored.columns[1]);
	EXPECT_EQ(result.get_origin(), Vector2(2.5f, 0));

	// A NaN determinant counts as negative.
	const Transform2D broken(Vector2(NAN, 0), Vector2(0, 1), Vector2());
	TransformInterpolator::interpolate_transform_2d(a, broken, result, 0.5f);
	EXPECT_EQ(result.columns[1], broken.columns[1]);
}
