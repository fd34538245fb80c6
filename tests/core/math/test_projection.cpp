#include "core/math/projection.h"
#include "core/string/ustring.h"

#include "tests/report_capture.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

static void projection_expect_near(const Projection &p_actual, const Projection &p_expected, float p_tolerance, const char *p_what) {
	for (int c = 0; c < 4; c++) {
		for (int r = 0; r < 4; r++) {
			EXPECT_NEAR(p_actual.columns[c][r], p_expected.columns[c][r], p_tolerance) << p_what << " at column " << c << " row " << r;
		}
	}
}

static void projection_expect_vector_near(const Vector3 &p_actual, const Vector3 &p_expected, float p_tolerance, const char *p_what) {
	EXPECT_NEAR(p_actual.x, p_expected.x, p_tolerance) << p_what;
	EXPECT_NEAR(p_actual.y, p_expected.y, p_tolerance) << p_what;
	EXPECT_NEAR(p_actual.z, p_expected.z, p_tolerance) << p_what;
}

// A matrix from its rows, as the tests write them.
static Projection projection_from_rows(const real_t (&p_rows)[4][4]) {
	Projection p;
	for (int r = 0; r < 4; r++) {
		for (int c = 0; c < 4; c++) {
			p.columns[c][r] = p_rows[r][c];
		}
	}
	return p;
}

TEST(Projection, LayoutAndConversions) {
	EXPECT_EQ(sizeof(Projection), 64u);
	const Projection identity;
	for (int c = 0; c < 4; c++) {
		for (int r = 0; r < 4; r++) {
			EXPECT_EQ(identity.columns[c][r], c == r ? 1.0f : 0.0f);
		}
	}

	const Transform3D t(Vector3(1, 2, 3), Vector3(4, 5, 6), Vector3(7, 8, 9), Vector3(10, 11, 12));
	const Projection p(t);
	EXPECT_EQ(p.columns[0], Vector4(1, 2, 3, 0));
	EXPECT_EQ(p.columns[2], Vector4(7, 8, 9, 0));
	EXPECT_EQ(p.columns[3], Vector4(10, 11, 12, 1));
	EXPECT_EQ(Transform3D(p), t);

	// Column vectors: a vector maps to the sum of columns[k] · v[k].
	EXPECT_EQ(p.xform(Vector4(1, 0, 0, 1)), Vector4(11, 13, 15, 1));
	EXPECT_EQ(p.xform_inv(Vector4(1, 0, 0, 1)), Vector4(1, 4, 7, 11));
	const Plane plane = p.xform4(Plane(1, 0, 0, 1));
	EXPECT_EQ(plane, Plane(11, 13, 15, 1));
}

TEST(Projection, ProductAndDeterminant) {
	const real_t a_rows[4][4] = { { 2, 0, 1, 3 }, { 1, -1, 0, 2 }, { 0, 4, 1, 1 }, { 3, 0, 0, 1 } };
	const real_t b_rows[4][4] = { { 1, 2, 0, 0 }, { 0, 1, 3, 0 }, { 2, 0, 1, 1 }, { 0, 0, 2, 1 } };
	const Projection a = projection_from_rows(a_rows);
	const Projection b = projection_from_rows(b_rows);
	const Projection ab = a * b;
	for (int r = 0; r < 4; r++) {
		for (int c = 0; c < 4; c++) {
			real_t expected = 0;
			for (int k = 0; k < 4; k++) {
				expected += a_rows[r][k] * b_rows[k][c];
			}
			EXPECT_EQ(ab.columns[c][r], expected) << r << ", " << c;
		}
	}
	const Vector4 v(1, -2, 3, 0.5f);
	EXPECT_EQ(ab.xform(v), a.xform(b.xform(v)));

	EXPECT_EQ(a.determinant(), -16.0f);
	EXPECT_EQ(b.determinant(), 11.0f);
	EXPECT_EQ(ab.determinant(), -176.0f);
	EXPECT_EQ(Projection().determinant(), 1.0f);
	EXPECT_EQ(Projection::create_fit_aabb(AABB(Vector3(), Vector3(1, 2, 4))).determinant(), 2.0f * 1.0f * 0.5f);
}

TEST(Projection, InvertWithPivoting) {
	// A zero in the first pivot position needs a row swap.
	const real_t rows[4][4] = { { 0, 2, 0, 1 }, { 3, 0, 1, 0 }, { 0, 1, 4, 0 }, { 1, 0, 0, 5 } };
	const Projection m = projection_from_rows(rows);
	const Projection inv = m.inverse();
	projection_expect_near(m * inv, Projection(), 1e-6f, "m · m⁻¹");
	projection_expect_near(inv * m, Projection(), 1e-6f, "m⁻¹ · m");

	// A permutation's inverse is its transpose, exactly.
	const real_t perm_rows[4][4] = { { 0, 0, 1, 0 }, { 1, 0, 0, 0 }, { 0, 0, 0, 1 }, { 0, 1, 0, 0 } };
	const Projection perm = projection_from_rows(perm_rows);
	const Projection perm_inv = perm.inverse();
	for (int r = 0; r < 4; r++) {
		for (int c = 0; c < 4; c++) {
			EXPECT_EQ(perm_inv.columns[c][r], perm_rows[c][r]);
		}
	}

	const Projection persp = Projection::create_perspective(70, 1.5f, 0.1f, 500);
	projection_expect_near(persp * persp.inverse(), Projection(), 1e-4f, "perspective");
	Projection in_place = persp;
	in_place.invert();
	EXPECT_EQ(in_place, persp.inverse());
}

TEST(Projection, InvertOfSingularMatricesReportsAndKeepsTheMatrix) {
	struct Case {
		real_t rows[4][4];
		const char *error;
	};
	const Case cases[] = {
		{ { { 0, 1, 2, 3 }, { 0, 4, 5, 6 }, { 0, 7, 8, 9 }, { 0, 1, 1, 1 } }, "Condition \"0.0 == r0[0]\" is true." },
		{ { { 1, 2, 0, 0 }, { 0, 0, 1, 0 }, { 0, 0, 0, 1 }, { 0, 0, 0, 0 } }, "Condition \"0.0 == r1[1]\" is true." },
		{ { { 1, 0, 0, 0 }, { 0, 1, 0, 0 }, { 0, 0, 0, 1 }, { 0, 0, 0, 0 } }, "Condition \"0.0 == r2[2]\" is true." },
		{ { { 1, 0, 0, 0 }, { 0, 1, 0, 0 }, { 0, 0, 1, 0 }, { 0, 0, 0, 0 } }, "Condition \"0.0 == r3[3]\" is true." },
		// Two equal rows: the first pivots pass and the last one fails.
		{ { { 1, 2, 3, 4 }, { 1, 2, 3, 4 }, { 0, 1, 0, 0 }, { 0, 0, 1, 0 } }, "Condition \"0.0 == r3[3]\" is true." },
	};
	for (const Case &c : cases) {
		ReportCapture capture;
		Projection m = projection_from_rows(c.rows);
		const Projection before = m;
		m.invert();
		EXPECT_EQ(m, before) << c.error;
		ASSERT_EQ(capture.count(), 1u) << c.error;
		EXPECT_EQ(capture.reports[0].error, c.error);
		EXPECT_EQ(capture.reports[0].function, "invert");

		capture.clear();
		EXPECT_EQ(before.inverse(), before) << c.error;
		EXPECT_EQ(capture.count(), 1u);
	}
}

TEST(Projection, PerspectiveCameraValues) {
	const Projection p = Projection::create_perspective(90, 1, 1, 100, false);
	EXPECT_EQ(p.columns[2][3], -1.0f);
	EXPECT_EQ(p.columns[3][3], 0.0f);
	EXPECT_NEAR(p.get_z_near(), 1, 1e-5f);
	EXPECT_NEAR(p.get_z_far(), 100, 1e-3f);
	EXPECT_NEAR(p.get_fov(), 90, 1e-4f);
	EXPECT_NEAR(p.get_aspect(), 1, 1e-6f);
	EXPECT_NEAR(p.get_lod_multiplier(), 2, 1e-5f);
	EXPECT_FALSE(p.is_orthogonal());
	EXPECT_EQ(p.get_pixels_per_meter(1920), 1920);
	// A point that does not project (w' = 0) gives a defined value, not an undefined conversion.
	Projection flat;
	flat.set_zero();
	EXPECT_EQ(flat.get_pixels_per_meter(1920), INT32_MIN);

	const Vector2 near_half = p.get_viewport_half_extents();
	EXPECT_NEAR(near_half.x, 1, 1e-5f);
	EXPECT_NEAR(near_half.y, 1, 1e-5f);
	const Vector2 far_half = p.get_far_plane_half_extents();
	EXPECT_NEAR(far_half.x, 100, 1e-2f);
	EXPECT_NEAR(far_half.y, 100, 1e-2f);

	const Vector3 expected[8] = {
		Vector3(-100, 100, -100), Vector3(-100, -100, -100), Vector3(100, 100, -100), Vector3(100, -100, -100),
		Vector3(-1, 1, -1), Vector3(-1, -1, -1), Vector3(1, 1, -1), Vector3(1, -1, -1)
	};
	Vector3 points[8];
	ASSERT_TRUE(p.get_endpoints(Transform3D(), points));
	for (int i = 0; i < 8; i++) {
		projection_expect_vector_near(points[i], expected[i], 2e-2f, "endpoint");
	}
	// The points are moved by the transform.
	const Transform3D moved(Basis(), Vector3(5, 0, 0));
	ASSERT_TRUE(p.get_endpoints(moved, points));
	projection_expect_vector_near(points[4], Vector3(4, 1, -1), 1e-4f, "moved endpoint");

	// A wider aspect: the horizontal angle grows, the vertical one stays.
	const Projection wide = Projection::create_perspective(60, 2, 0.5f, 50);
	EXPECT_NEAR(wide.get_aspect(), 2, 1e-5f);
	EXPECT_NEAR(Projection::get_fovy(wide.get_fov(), 0.5f), 60, 1e-3f);
	// flip_fov takes the given angle as the horizontal one.
	EXPECT_NEAR(Projection::create_perspective(90, 2, 0.5f, 50, true).get_fov(), 90, 1e-3f);
	EXPECT_NEAR(Projection::get_fovy(90, 1), 90, 1e-5f);

	const Projection adjusted = p.perspective_znear_adjusted(2);
	EXPECT_NEAR(adjusted.get_z_near(), 2, 1e-4f);
	EXPECT_NEAR(adjusted.get_z_far(), 100, 1e-2f);
}

TEST(Projection, RefusedInputLeavesTheIdentity) {
	ReportCapture capture;
	EXPECT_EQ(Projection::create_perspective(70, 1, 5, 5), Projection());
	EXPECT_EQ(Projection::create_perspective(70, 0, 1, 5), Projection());
	EXPECT_EQ(Projection::create_perspective(0, 1, 1, 5), Projection());
	EXPECT_EQ(Projection::create_for_hmd(0, 1, 0.064f, 0.14f, 0.04f, 1.5f, 0.1f, 100), Projection());
	EXPECT_EQ(capture.count(), 0u);

	struct Case {
		real_t left, right, bottom, top, near, far;
		const char *error;
	};
	const Case cases[] = {
		{ 1, 1, 0, 1, 1, 2, "Condition \"p_right <= p_left\" is true." },
		{ 1, 0, 1, 0, 2, 1, "Condition \"p_right <= p_left\" is true." }, // the first failing check only
		{ -1, 1, 1, -1, 1, 2, "Condition \"p_top <= p_bottom\" is true." },
		{ -1, 1, -1, 1, 2, 2, "Condition \"p_far <= p_near\" is true." },
	};
	for (const Case &c : cases) {
		capture.clear();
		EXPECT_EQ(Projection::create_frustum(c.left, c.right, c.bottom, c.top, c.near, c.far), Projection());
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].error, c.error);
		EXPECT_EQ(capture.reports[0].function, "set_frustum");
	}
}

TEST(Projection, FrustumAndStereo) {
	const Projection f = Projection::create_frustum(-1, 3, -2, 2, 1, 10);
	EXPECT_EQ(f.columns[0], Vector4(0.5f, 0, 0, 0));
	EXPECT_EQ(f.columns[1], Vector4(0, 0.5f, 0, 0));
	EXPECT_EQ(f.columns[2], Vector4(0.5f, 0, -11.0f / 9.0f, -1));
	EXPECT_EQ(f.columns[3], Vector4(0, 0, -20.0f / 9.0f, 0));
	// An off-centre frustum adds its two half angles: atan(1) + atan(3).
	EXPECT_NEAR(f.get_fov(), 45.0f + 71.56505f, 1e-3f);

	const Projection aspect = Projection::create_frustum_aspect(2, 1.5f, Vector2(0.5f, -0.25f), 1, 10);
	projection_expect_near(aspect, Projection::create_frustum(-1.5f + 0.5f, 1.5f + 0.5f, -1 - 0.25f, 1 - 0.25f, 1, 10), 1e-6f, "frustum aspect");

	// The stereo form with no eye is the plain perspective.
	const Projection mono = Projection::create_perspective_hmd(70, 1.25f, 0.1f, 100, false, 0, 0.064f, 2);
	projection_expect_near(mono, Projection::create_perspective(70, 1.25f, 0.1f, 100), 1e-5f, "mono");

	// The eyes shift the frustum one way and translate the other.
	const real_t ymax = 0.1f * Math::tan(Math::deg_to_rad(35.0f));
	const real_t xmax = ymax * 1.25f;
	const real_t shift = 0.032f * 0.1f / 2;
	for (int eye : { 1, 2 }) {
		const real_t sign = eye == 1 ? 1.0f : -1.0f;
		Projection expected = Projection::create_frustum(-xmax + sign * shift, xmax + sign * shift, -ymax, ymax, 0.1f, 100);
		Projection translation;
		translation.columns[3][0] = sign * 0.032f;
		expected = expected * translation;
		projection_expect_near(Projection::create_perspective_hmd(70, 1.25f, 0.1f, 100, false, eye, 0.064f, 2), expected, 1e-6f, "eye");
	}

	const Projection left = Projection::create_for_hmd(1, 1.2f, 0.064f, 0.14f, 0.04f, 1.5f, 0.1f, 100);
	const Projection right = Projection::create_for_hmd(2, 1.2f, 0.064f, 0.14f, 0.04f, 1.5f, 0.1f, 100);
	// The two eyes mirror each other.
	EXPECT_EQ(left.columns[2][0], -right.columns[2][0]);
	EXPECT_EQ(left.columns[0], right.columns[0]);
	EXPECT_NE(left.columns[2][0], 0.0f);
}

TEST(Projection, OrthogonalCameraValues) {
	const Projection o = Projection::create_orthogonal(-2, 3, -1, 4, 0.5f, 20);
	EXPECT_TRUE(o.is_orthogonal());
	EXPECT_EQ(o.get_fov(), 0.0f);
	const Vector2 half = o.get_viewport_half_extents();
	EXPECT_NEAR(half.x, 3, 1e-5f);
	EXPECT_NEAR(half.y, 4, 1e-5f);
	EXPECT_EQ(o.get_lod_multiplier(), half.x);
	EXPECT_NEAR(o.get_z_near(), 0.5f, 1e-5f);
	EXPECT_NEAR(o.get_z_far(), 20, 1e-4f);

	projection_expect_near(Projection::create_orthogonal_aspect(4, 2, 1, 10), Projection::create_orthogonal(-4, 4, -2, 2, 1, 10), 0, "size is the height");
	projection_expect_near(Projection::create_orthogonal_aspect(4, 2, 1, 10, true), Projection::create_orthogonal(-2, 2, -1, 1, 1, 10), 0, "size is the width");
}

TEST(Projection, FrustumPlanesPointOutwards) {
	const Projection p = Projection::create_perspective(75, 1.5f, 0.5f, 50);
	const Vector3 inside(0.2f, -0.3f, -10);
	const Vector3 outside[] = { Vector3(0, 0, -0.1f), Vector3(0, 0, -60), Vector3(-20, 0, -10), Vector3(0, 20, -10), Vector3(20, 0, -10), Vector3(0, -20, -10) };
	for (int i = Projection::PLANE_NEAR; i <= Projection::PLANE_BOTTOM; i++) {
		const Plane plane = p.get_projection_plane(Projection::Planes(i));
		EXPECT_NEAR(plane.normal.length(), 1, 1e-6f);
		EXPECT_FALSE(plane.is_point_over(inside)) << "plane " << i;
		EXPECT_TRUE(plane.is_point_over(outside[i])) << "plane " << i;
	}
	EXPECT_EQ(p.get_projection_plane(Projection::Planes(6)), Plane(0, 0, 0, 0));
	EXPECT_NEAR(p.get_projection_plane(Projection::PLANE_NEAR).d, -0.5f, 1e-5f);

	const Transform3D camera(Basis(Vector3(0, 1, 0), 0.5f), Vector3(1, 2, 3));
	const Vector<Plane> planes = p.get_projection_planes(camera);
	ASSERT_EQ(planes.size(), 6);
	for (int i = 0; i < 6; i++) {
		EXPECT_TRUE(planes[i].is_equal_approx(camera.xform(p.get_projection_plane(Projection::Planes(i))))) << i;
		EXPECT_FALSE(planes[i].is_point_over(camera.xform(inside))) << i;
	}

	// A zero matrix has no corners: the first intersection fails and is reported.
	ReportCapture capture;
	Projection zero;
	zero.set_zero();
	Vector3 points[8];
	EXPECT_FALSE(zero.get_endpoints(Transform3D(), points));
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"!res\" is true. Returning: false");
}

TEST(Projection, FixedMatrices) {
	const struct {
		Projection p;
		real_t rows[4][4];
	} cases[] = {
		{ Projection::create_depth_correction(true), { { 1, 0, 0, 0 }, { 0, -1, 0, 0 }, { 0, 0, -0.5f, 0.5f }, { 0, 0, 0, 1 } } },
		{ Projection::create_depth_correction(false), { { 1, 0, 0, 0 }, { 0, 1, 0, 0 }, { 0, 0, -0.5f, 0.5f }, { 0, 0, 0, 1 } } },
		{ Projection::create_light_atlas_rect(Rect2(0.25f, 0.5f, 0.125f, 0.375f)), { { 0.125f, 0, 0, 0.25f }, { 0, 0.375f, 0, 0.5f }, { 0, 0, 1, 0 }, { 0, 0, 0, 1 } } },
		{ Projection::create_fit_aabb(AABB(Vector3(-1, 0, 2), Vector3(2, 4, 8))), { { 1, 0, 0, 0 }, { 0, 0.5f, 0, -1 }, { 0, 0, 0.25f, -1.5f }, { 0, 0, 0, 1 } } },
		{ Projection::create_orthogonal(-1, 1, -1, 1, 0, 2), { { 1, 0, 0, 0 }, { 0, 1, 0, 0 }, { 0, 0, -1, -1 }, { 0, 0, 0, 1 } } },
	};
	for (size_t i = 0; i < ARRAY_SIZE(cases); i++) {
		EXPECT_EQ(cases[i].p, projection_from_rows(cases[i].rows)) << "case " << i;
	}

	Projection bias;
	bias.set_light_bias();
	const real_t bias_rows[4][4] = { { 0.5f, 0, 0, 0.5f }, { 0, 0.5f, 0, 0.5f }, { 0, 0, 0.5f, 0.5f }, { 0, 0, 0, 1 } };
	EXPECT_EQ(bias, projection_from_rows(bias_rows));

	Projection correction;
	correction.set_depth_correction(false, false, false);
	EXPECT_EQ(correction, Projection());

	const Projection p = Projection::create_perspective(60, 1, 1, 10);
	const Projection flipped = p.flipped_y();
	EXPECT_EQ(flipped.columns[1], -p.columns[1]);
	EXPECT_EQ(flipped.columns[0], p.columns[0]);
	const Projection jittered = p.jitter_offseted(Vector2(0.25f, -0.5f));
	EXPECT_EQ(jittered.columns[3], p.columns[3] + Vector4(0.25f, -0.5f, 0, 0));
	Projection added = p;
	added.add_jitter_offset(Vector2(0.25f, -0.5f));
	EXPECT_EQ(added, jittered);
	EXPECT_NE(added, p);
}

TEST(Projection, TextFormListsTheColumns) {
	const auto text = [](const String &p_str) { return std::string(p_str.utf8().get_data()); };
	EXPECT_EQ(text(Projection()), "[X: (1.0, 0.0, 0.0, 0.0), Y: (0.0, 1.0, 0.0, 0.0), Z: (0.0, 0.0, 1.0, 0.0), W: (0.0, 0.0, 0.0, 1.0)]");
	EXPECT_EQ(text(Projection::create_depth_correction(true)), "[X: (1.0, 0.0, 0.0, 0.0), Y: (0.0, -1.0, 0.0, 0.0), Z: (0.0, 0.0, -0.5, 0.0), W: (0.0, 0.0, 0.5, 1.0)]");
}
