#include "core/math/transform_3d.h"
#include "core/string/ustring.h"

#include "tests/report_capture.h"

#include <gtest/gtest.h>

#include <cmath>

static void transform_3d_expect_vector_near(const Vector3 &p_actual, const Vector3 &p_expected, float p_tolerance, const char *p_what) {
	EXPECT_NEAR(p_actual.x, p_expected.x, p_tolerance) << p_what;
	EXPECT_NEAR(p_actual.y, p_expected.y, p_tolerance) << p_what;
	EXPECT_NEAR(p_actual.z, p_expected.z, p_tolerance) << p_what;
}

static void transform_3d_expect_near(const Transform3D &p_actual, const Transform3D &p_expected, float p_tolerance, const char *p_what) {
	for (int i = 0; i < 3; i++) {
		transform_3d_expect_vector_near(p_actual.basis.rows[i], p_expected.basis.rows[i], p_tolerance, p_what);
	}
	transform_3d_expect_vector_near(p_actual.origin, p_expected.origin, p_tolerance, p_what);
}

TEST(Transform3D, LayoutAndConstructors) {
	EXPECT_EQ(sizeof(Transform3D), 48u);
	EXPECT_EQ(Transform3D(), Transform3D(1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0));

	// Twelve values: the basis row by row, then the origin; the vector form takes the axes.
	const Transform3D t(1, 2, 3, 4, 5, 6, 7, 8, 10, -1, -2, -3);
	EXPECT_EQ(t.basis.rows[1], Vector3(4, 5, 6));
	EXPECT_EQ(t.origin, Vector3(-1, -2, -3));
	EXPECT_EQ(t, Transform3D(Vector3(1, 4, 7), Vector3(2, 5, 8), Vector3(3, 6, 10), Vector3(-1, -2, -3)));
	EXPECT_EQ(t, Transform3D(t.basis, t.origin));
	EXPECT_EQ(t.xform(Vector3(1, 0, 0)), Vector3(0, 2, 4));
	EXPECT_EQ(t.xform_inv(Vector3(0, 1, 0)), Vector3(34, 41, 51)); // the transpose applied to (1, 3, 3)
}

TEST(Transform3D, Inverses) {
	Basis b;
	b.set_euler(Vector3(0.3f, -0.4f, 1.2f), EULER_ORDER_XYZ);
	const Transform3D rigid(b, Vector3(1, 2, 3));
	const Transform3D scaled(b.scaled_local(Vector3(2, 0.5f, 3)), Vector3(1, 2, 3));
	const Vector3 p(0.5f, -1.5f, 2.5f);

	transform_3d_expect_vector_near(rigid.inverse().xform(rigid.xform(p)), p, 1e-5f, "rigid inverse");
	transform_3d_expect_near(rigid.inverse(), rigid.affine_inverse(), 1e-6f, "rigid: both inverses agree");
	transform_3d_expect_vector_near(rigid.xform_inv(rigid.xform(p)), p, 1e-5f, "xform_inv");

	transform_3d_expect_vector_near(scaled.affine_inverse().xform(scaled.xform(p)), p, 1e-5f, "affine inverse");
	EXPECT_GT((scaled.inverse().xform(scaled.xform(p)) - p).length(), 0.1f);

	Transform3D inv = scaled;
	inv.affine_invert();
	EXPECT_EQ(inv, scaled.affine_inverse());
	inv = rigid;
	inv.invert();
	EXPECT_EQ(inv, rigid.inverse());

	// A singular basis is divided by its zero determinant without a report.
	ReportCapture capture;
	EXPECT_FALSE(Transform3D(1, 2, 3, 2, 4, 6, 0, 0, 1, 0, 0, 0).affine_inverse().is_finite());
	EXPECT_EQ(capture.count(), 0u);
}

TEST(Transform3D, CompositionAndRotation) {
	Basis ba;
	ba.set_euler(Vector3(0.1f, 0.2f, 0.3f), EULER_ORDER_YXZ);
	const Transform3D a(ba.scaled_local(Vector3(1, 2, 3)), Vector3(1, -1, 2));
	const Transform3D b(Basis(Vector3(0, 1, 0), 0.7f), Vector3(-2, 0, 1));
	const Vector3 p(0.3f, 0.6f, -0.9f);
	transform_3d_expect_vector_near((a * b).xform(p), a.xform(b.xform(p)), 1e-5f, "a · b");
	Transform3D c = a;
	c *= b;
	EXPECT_EQ(c, a * b);

	// rotated turns the origin about the parent's origin; rotated_local keeps it.
	const Transform3D t(Basis(), Vector3(1, 0, 0));
	const Vector3 axis(0, 0, 1);
	transform_3d_expect_vector_near(t.rotated(axis, (real_t)(Math_PI / 2)).origin, Vector3(0, 1, 0), 1e-6f, "rotated");
	EXPECT_EQ(t.rotated_local(axis, 1.0f).origin, Vector3(1, 0, 0));
	EXPECT_EQ(a.rotated_local(axis, 0.4f).basis, a.basis * Basis(axis, 0.4f));
	transform_3d_expect_near(a.rotated(axis, 0.4f), Transform3D(Basis(axis, 0.4f), Vector3()) * a, 0, "rotated");
}

TEST(Transform3D, ScalingAndTranslation) {
	const Transform3D t(1, 2, 3, 4, 5, 6, 7, 8, 9, 1, 1, 1);
	EXPECT_EQ(t.scaled(Vector3(2, 3, 4)), Transform3D(2, 4, 6, 12, 15, 18, 28, 32, 36, 2, 3, 4));
	Transform3D s = t;
	s.scale(Vector3(2, 3, 4));
	EXPECT_EQ(s, t.scaled(Vector3(2, 3, 4)));
	EXPECT_EQ(t.scaled_local(Vector3(2, 3, 4)), Transform3D(2, 6, 12, 8, 15, 24, 14, 24, 36, 1, 1, 1));

	EXPECT_EQ(t.translated(Vector3(1, 2, 3)).origin, Vector3(2, 3, 4));
	EXPECT_EQ(t.translated_local(Vector3(1, 0, 0)).origin, Vector3(2, 5, 8));
	Transform3D tl = t;
	tl.translate_local(1, 0, 0);
	EXPECT_EQ(tl, t.translated_local(Vector3(1, 0, 0)));
	tl = t;
	tl.translate_local(Vector3(0, 1, -1));
	EXPECT_EQ(tl.origin, Vector3(1 + 2 - 3, 1 + 5 - 6, 1 + 8 - 9));

	EXPECT_EQ(t * 2.0f, Transform3D(2, 4, 6, 8, 10, 12, 14, 16, 18, 2, 2, 2));
	EXPECT_EQ(t / 2.0f, Transform3D(0.5f, 1, 1.5f, 2, 2.5f, 3, 3.5f, 4, 4.5f, 0.5f, 0.5f, 0.5f));
	Transform3D m = t;
	m *= 2.0f;
	m /= 2.0f;
	EXPECT_EQ(m, t);
}

TEST(Transform3D, OrthonormalizeAndOrthogonalize) {
	const Transform3D sheared(Vector3(2, 0, 0), Vector3(1, 3, 0), Vector3(0, 0, 4), Vector3(5, 6, 7));
	EXPECT_EQ(sheared.orthonormalized(), Transform3D(Basis(), Vector3(5, 6, 7)));
	Transform3D o = sheared;
	o.orthogonalize();
	transform_3d_expect_near(o, Transform3D(Basis::from_scale(Vector3(2, Math::sqrt(10.0f), 4)), Vector3(5, 6, 7)), 1e-5f, "orthogonalize");
}

TEST(Transform3D, LookAt) {
	ReportCapture capture;
	const Transform3D t(Basis::from_scale(Vector3(2, 2, 2)), Vector3(1, 2, 3));
	const Transform3D looking = t.looking_at(Vector3(1, 2, -7), Vector3(0, 1, 0), false);
	EXPECT_EQ(looking.basis, Basis());
	EXPECT_EQ(looking.origin, Vector3(1, 2, 3));
	const Transform3D front = t.looking_at(Vector3(11, 2, 3), Vector3(0, 1, 0), true);
	transform_3d_expect_vector_near(front.basis.get_column(2), Vector3(1, 0, 0), 1e-6f, "model front");
	EXPECT_EQ(capture.count(), 0u);

	Transform3D eye;
	eye.set_look_at(Vector3(0, 0, 5), Vector3(5, 0, 5), Vector3(0, 1, 0), false);
	EXPECT_EQ(eye.origin, Vector3(0, 0, 5));
	transform_3d_expect_vector_near(eye.basis.get_column(2), Vector3(-1, 0, 0), 1e-6f, "-Z at the target");

	// A target at the origin is a zero direction: the basis is degenerate and the colinear warning shows.
	const Transform3D degenerate = t.looking_at(Vector3(1, 2, 3), Vector3(0, 1, 0), false);
	EXPECT_EQ(degenerate.basis.get_column(2), Vector3());
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].function, "looking_at");
}

TEST(Transform3D, InterpolateDecomposesAndRecomposes) {
	Basis rotation;
	rotation.set_euler(Vector3(0.2f, 0.5f, -0.3f), EULER_ORDER_YXZ);
	const Transform3D a(rotation.scaled_local(Vector3(1, 2, 3)), Vector3(1, 2, 3));
	transform_3d_expect_near(a.interpolate_with(a, 0.0f), a, 1e-5f, "non-uniform scale, no shear");

	const Transform3D b(Basis(Vector3(0, 1, 0), 1.0f).scaled_local(Vector3(3, 2, 1)), Vector3(-1, 0, 5));
	const Transform3D from(Basis(Vector3(0, 1, 0), 0.2f), Vector3());
	const Transform3D mid = from.interpolate_with(b, 0.5f);
	transform_3d_expect_vector_near(mid.basis.get_scale(), Vector3(2, 1.5f, 1), 1e-5f, "scale");
	transform_3d_expect_vector_near(mid.origin, Vector3(-0.5f, 0, 2.5f), 1e-6f, "origin");
	Vector3 axis;
	real_t angle;
	mid.basis.orthonormalized().get_axis_angle(axis, angle);
	EXPECT_NEAR(angle, 0.6f, 1e-5f);

	// Shear is lost: the result is a rotation times a scale.
	const Transform3D sheared(Vector3(1, 0, 0), Vector3(1, 1, 0), Vector3(0, 0, 1), Vector3());
	const Transform3D same = sheared.interpolate_with(sheared, 0.0f);
	EXPECT_TRUE(same.basis.is_orthogonal());
	EXPECT_FALSE(sheared.basis.is_orthogonal());

	// A mirrored basis keeps its mirror through the negative scale.
	const Transform3D mirrored(Basis::from_scale(Vector3(-1, 1, 1)), Vector3());
	transform_3d_expect_near(mirrored.interpolate_with(mirrored, 0.5f), mirrored, 1e-6f, "mirror");
}

TEST(Transform3D, EqualityIsExactAndNaNNeverEquals) {
	const Transform3D a(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12);
	Transform3D b = a;
	b.origin.z = 12.0001f;
	EXPECT_TRUE(a != b);
	EXPECT_FALSE(a == b);
	EXPECT_TRUE(a.is_equal_approx(b));
	b.origin.z = 12.001f;
	EXPECT_FALSE(a.is_equal_approx(b));

	Transform3D n = a;
	n.origin.y = NAN;
	EXPECT_FALSE(n == n);
	EXPECT_TRUE(n != n);
	EXPECT_FALSE(n.is_equal_approx(n));
	EXPECT_FALSE(n.is_finite());
	n = a;
	n.basis.rows[2][0] = NAN;
	EXPECT_FALSE(n == n);
	EXPECT_TRUE(n != n);
	EXPECT_TRUE(a.is_finite());
}

TEST(Transform3D, Arrays) {
	const Transform3D t(Basis(Vector3(0, 0, 1), 0.5f), Vector3(1, 2, 3));
	Vector<Vector3> points;
	points.push_back(Vector3(1, 0, 0));
	points.push_back(Vector3(-2, 5, 1));
	const Vector<Vector3> mapped = t.xform(points);
	ASSERT_EQ(mapped.size(), 2);
	EXPECT_EQ(mapped[0], t.xform(points[0]));
	EXPECT_EQ(mapped[1], t.xform(points[1]));
	const Vector<Vector3> back = t.xform_inv(mapped);
	ASSERT_EQ(back.size(), 2);
	EXPECT_EQ(back[1], t.xform_inv(mapped[1]));
	transform_3d_expect_vector_near(back[1], points[1], 1e-5f, "round trip");
}

TEST(Transform3D, PlanesAndBoxes) {
	Basis b;
	b.set_euler(Vector3(0.4f, -0.2f, 0.9f), EULER_ORDER_XYZ);
	const Transform3D t(b.scaled_local(Vector3(2, 0.5f, 3)), Vector3(1, -2, 3));
	const Plane plane(Vector3(1, 2, -1).normalized(), 1.5f);

	// Points on the plane stay on the moved plane, whose normal has unit length.
	const Plane moved = t.xform(plane);
	EXPECT_NEAR(moved.normal.length(), 1, 1e-6f);
	const Vector3 on_plane[] = { plane.get_center(), plane.get_center() + plane.get_any_perpendicular_normal() * 3 };
	for (const Vector3 &p : on_plane) {
		EXPECT_NEAR(moved.distance_to(t.xform(p)), 0, 1e-5f);
	}
	// The side of a point is kept.
	EXPECT_GT(moved.distance_to(t.xform(plane.get_center() + plane.normal)), 0);

	const Plane back = t.xform_inv(moved);
	EXPECT_NEAR(back.normal.x, plane.normal.x, 1e-5f);
	EXPECT_NEAR(back.normal.y, plane.normal.y, 1e-5f);
	EXPECT_NEAR(back.normal.z, plane.normal.z, 1e-5f);
	EXPECT_NEAR(back.d, plane.d, 1e-5f);

	// The box holds the eight moved corners and touches each side.
	const AABB box(Vector3(-1, 0, 2), Vector3(2, 3, 1));
	const AABB moved_box = t.xform(box);
	Vector3 lo = t.xform(box.get_endpoint(0));
	Vector3 hi = lo;
	for (int i = 1; i < 8; i++) {
		lo = lo.min(t.xform(box.get_endpoint(i)));
		hi = hi.max(t.xform(box.get_endpoint(i)));
	}
	transform_3d_expect_vector_near(moved_box.position, lo, 1e-5f, "box minimum");
	transform_3d_expect_vector_near(moved_box.position + moved_box.size, hi, 1e-5f, "box maximum");
	EXPECT_EQ(Transform3D(Basis(), Vector3(1, 2, 3)).xform(box), AABB(Vector3(0, 2, 5), Vector3(2, 3, 1)));

	const Transform3D rigid(b, Vector3(1, -2, 3));
	const AABB inv_box = rigid.xform_inv(box);
	for (int i = 0; i < 8; i++) {
		const Vector3 corner = rigid.xform_inv(box.get_endpoint(i));
		EXPECT_TRUE(inv_box.grow(1e-5f).has_point(corner)) << "corner " << i;
	}
	EXPECT_EQ(Transform3D(Basis(), Vector3(1, 2, 3)).xform_inv(box), AABB(Vector3(-2, -2, -1), Vector3(2, 3, 1)));
}

TEST(Transform3D, TextFormListsTheAxesThenTheOrigin) {
	const auto text = [](const String &p_str) { return std::string(p_str.utf8().get_data()); };
	EXPECT_EQ(text(Transform3D()), "[X: (1.0, 0.0, 0.0), Y: (0.0, 1.0, 0.0), Z: (0.0, 0.0, 1.0), O: (0.0, 0.0, 0.0)]");
	EXPECT_EQ(text(Transform3D(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12.5f)), "[X: (1.0, 4.0, 7.0), Y: (2.0, 5.0, 8.0), Z: (3.0, 6.0, 9.0), O: (10.0, 11.0, 12.5)]");
}
