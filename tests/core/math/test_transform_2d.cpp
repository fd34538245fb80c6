#include "core/math/transform_2d.h"
#include "core/string/ustring.h"

#include "tests/report_capture.h"

#include <gtest/gtest.h>

#include <cmath>

static const real_t TRANSFORM_2D_TEST_HALF_PI = (real_t)(Math_PI / 2.0);

static void transform_2d_expect_near(const Transform2D &p_actual, const Transform2D &p_expected, float p_tolerance, const char *p_what) {
	for (int i = 0; i < 3; i++) {
		EXPECT_NEAR(p_actual.columns[i].x, p_expected.columns[i].x, p_tolerance) << p_what << " column " << i;
		EXPECT_NEAR(p_actual.columns[i].y, p_expected.columns[i].y, p_tolerance) << p_what << " column " << i;
	}
}

static void transform_2d_expect_vector_near(const Vector2 &p_actual, const Vector2 &p_expected, float p_tolerance, const char *p_what) {
	EXPECT_NEAR(p_actual.x, p_expected.x, p_tolerance) << p_what;
	EXPECT_NEAR(p_actual.y, p_expected.y, p_tolerance) << p_what;
}

TEST(Transform2D, LayoutAndConstructors) {
	EXPECT_EQ(sizeof(Transform2D), 24u);
	EXPECT_EQ(Transform2D(), Transform2D(1, 0, 0, 1, 0, 0));

	const Transform2D t(1, 2, 3, 4, 5, 6);
	EXPECT_EQ(t.columns[0], Vector2(1, 2));
	EXPECT_EQ(t.columns[1], Vector2(3, 4));
	EXPECT_EQ(t.get_origin(), Vector2(5, 6));
	EXPECT_EQ(t, Transform2D(Vector2(1, 2), Vector2(3, 4), Vector2(5, 6)));
	// A point maps to x · p.x + y · p.y + origin.
	EXPECT_EQ(t.xform(Vector2(1, 1)), Vector2(9, 12));
	EXPECT_EQ(t.basis_xform(Vector2(1, 1)), Vector2(4, 6));
	EXPECT_EQ(t.basis_xform_inv(Vector2(1, 1)), Vector2(3, 7));
	EXPECT_EQ(t.xform_inv(Vector2(6, 7)), Vector2(3, 7));
	EXPECT_EQ(t.determinant(), -2.0f);

	const real_t s = Math::sin(0.5f);
	const real_t c = Math::cos(0.5f);
	EXPECT_EQ(Transform2D(0.5f, Vector2(7, 8)), Transform2D(c, s, -s, c, 7, 8));

	const real_t sk = Math::sin(0.5f + 0.25f);
	const real_t ck = Math::cos(0.5f + 0.25f);
	EXPECT_EQ(Transform2D(0.5f, Size2(2, 3), 0.25f, Vector2(7, 8)), Transform2D(c * 2, s * 2, -sk * 3, ck * 3, 7, 8));
}

TEST(Transform2D, Decomposition) {
	const Transform2D t(0.7f, Size2(2, 3), 0.2f, Vector2(1, 2));
	EXPECT_NEAR(t.get_rotation(), 0.7f, 1e-6f);
	transform_2d_expect_vector_near(t.get_scale(), Vector2(2, 3), 1e-6f, "scale");
	EXPECT_NEAR(t.get_skew(), 0.2f, 1e-6f);

	EXPECT_EQ(Transform2D().get_skew(), 0.0f);
	EXPECT_EQ(Transform2D().get_rotation(), 0.0f);

	// A mirrored transform reports a negative y scale; a singular one a y scale of 0.
	EXPECT_EQ(Transform2D(1, 0, 0, -3, 0, 0).get_scale(), Size2(1, -3));
	EXPECT_EQ(Transform2D(1, 1, 2, 2, 0, 0).get_scale(), Size2(Math::sqrt(2.0f), 0));
}

TEST(Transform2D, SettersKeepWhatTheyShould) {
	// set_rotation keeps the scale with its mirror and drops the skew.
	Transform2D mirrored(0.3f, Size2(2, -3), 0.1f, Vector2(4, 5));
	mirrored.set_rotation(1.2f);
	EXPECT_NEAR(mirrored.get_rotation(), 1.2f, 1e-6f);
	transform_2d_expect_vector_near(mirrored.get_scale(), Vector2(2, -3), 1e-5f, "mirror kept");
	EXPECT_NEAR(mirrored.get_skew(), 0.0f, 1e-6f);
	EXPECT_EQ(mirrored.get_origin(), Vector2(4, 5));

	// A zero column stays zero under set_scale.
	Transform2D degenerate(Vector2(0, 0), Vector2(0, 2), Vector2());
	degenerate.set_scale(Size2(5, 4));
	EXPECT_EQ(degenerate.columns[0], Vector2(0, 0));
	EXPECT_EQ(degenerate.columns[1], Vector2(0, 4));

	Transform2D skewed(0.4f, Size2(2, 3), 0, Vector2());
	skewed.set_skew(0.3f);
	EXPECT_NEAR(skewed.get_skew(), 0.3f, 1e-6f);
	EXPECT_NEAR(skewed.columns[1].length(), 3.0f, 1e-6f);
	EXPECT_NEAR(skewed.get_rotation(), 0.4f, 1e-6f);
	Transform2D mirror_skewed(0.4f, Size2(2, -3), 0, Vector2());
	mirror_skewed.set_skew(-0.3f);
	EXPECT_NEAR(mirror_skewed.get_skew(), -0.3f, 1e-6f);
	EXPECT_LT(mirror_skewed.determinant(), 0);
}

TEST(Transform2D, Inverses) {
	const Transform2D t(0.6f, Size2(2, 0.5f), 0.3f, Vector2(3, -4));
	const Vector2 p(1.5f, -2.5f);

	transform_2d_expect_vector_near(t.affine_inverse().xform(t.xform(p)), p, 1e-5f, "affine inverse");
	transform_2d_expect_near(t * t.affine_inverse(), Transform2D(), 1e-6f, "t · t⁻¹");
	// inverse only transposes: it is not the inverse of a scaled basis.
	const Vector2 wrong = t.inverse().xform(t.xform(p));
	EXPECT_GT((wrong - p).length(), 0.1f);

	const Transform2D rotation(0.6f, Vector2(3, -4));
	transform_2d_expect_near(rotation.inverse(), rotation.affine_inverse(), 1e-6f, "rotation");
	transform_2d_expect_vector_near(rotation.xform_inv(rotation.xform(p)), p, 1e-5f, "xform_inv");

	ReportCapture capture;
	EXPECT_FALSE(Transform2D(1, 2, 2, 4, 0, 0).affine_inverse().is_finite());
	EXPECT_EQ(capture.count(), 0u);
}

TEST(Transform2D, CompositionAndRotation) {
	const Transform2D a(0.4f, Size2(1.5f, 2), 0.1f, Vector2(1, 2));
	const Transform2D b(-1.1f, Size2(0.5f, 3), -0.2f, Vector2(-3, 4));
	const Vector2 p(0.7f, -1.3f);
	transform_2d_expect_vector_near((a * b).xform(p), a.xform(b.xform(p)), 1e-5f, "a · b");
	Transform2D c = a;
	c *= b;
	EXPECT_EQ(c, a * b);

	// rotated turns the origin about the parent's origin; rotated_local keeps it.
	const Transform2D t(0, Vector2(1, 0));
	transform_2d_expect_vector_near(t.rotated(TRANSFORM_2D_TEST_HALF_PI).get_origin(), Vector2(0, 1), 1e-6f, "rotated");
	EXPECT_EQ(t.rotated_local(1.0f).get_origin(), Vector2(1, 0));
	Transform2D r = t;
	r.rotate(0.3f);
	EXPECT_EQ(r, t.rotated(0.3f));
}

TEST(Transform2D, ScalingAndTranslation) {
	const Transform2D t(1, 2, 3, 4, 5, 6);
	// Parent-space scale multiplies the rows, origin included; scale_basis leaves the origin.
	EXPECT_EQ(t.scaled(Size2(2, 3)), Transform2D(2, 6, 6, 12, 10, 18));
	Transform2D sb = t;
	sb.scale_basis(Size2(2, 3));
	EXPECT_EQ(sb, Transform2D(2, 6, 6, 12, 5, 6));
	Transform2D s = t;
	s.scale(Size2(2, 3));
	EXPECT_EQ(s, t.scaled(Size2(2, 3)));
	// Local scale multiplies the axes.
	EXPECT_EQ(t.scaled_local(Size2(2, 3)), Transform2D(2, 4, 9, 12, 5, 6));

	EXPECT_EQ(t.translated(Vector2(1, 1)), Transform2D(1, 2, 3, 4, 6, 7));
	EXPECT_EQ(t.translated_local(Vector2(1, 1)), Transform2D(1, 2, 3, 4, 9, 12));
	Transform2D tl = t;
	tl.translate_local(1, 1);
	EXPECT_EQ(tl, t.translated_local(Vector2(1, 1)));
	tl = t;
	tl.translate_local(Vector2(2, -1));
	EXPECT_EQ(tl.get_origin(), Vector2(5 + 2 - 3, 6 + 4 - 4));
	EXPECT_EQ(t.untranslated(), Transform2D(1, 2, 3, 4, 0, 0));

	EXPECT_EQ(t * 2.0f, Transform2D(2, 4, 6, 8, 10, 12));
	EXPECT_EQ(t / 2.0f, Transform2D(0.5f, 1, 1.5f, 2, 2.5f, 3));
}

TEST(Transform2D, Orthonormalize) {
	const Transform2D t(Vector2(3, 4), Vector2(1, 1), Vector2(7, 8));
	const Transform2D o = t.orthonormalized();
	transform_2d_expect_vector_near(o.columns[0], Vector2(0.6f, 0.8f), 1e-6f, "x keeps its direction");
	EXPECT_NEAR(o.columns[0].dot(o.columns[1]), 0, 1e-6f);
	EXPECT_NEAR(o.columns[1].length(), 1, 1e-6f);
	EXPECT_EQ(o.get_origin(), Vector2(7, 8));
}

TEST(Transform2D, Conformal) {
	const struct {
		Transform2D t;
		bool conformal;
	} cases[] = {
		{ Transform2D(), true },
		{ Transform2D(0.8f, Size2(3, 3), 0, Vector2(1, 1)), true },
		{ Transform2D(0.8f, Size2(3, -3), 0, Vector2()), true }, // a reflection times a uniform scale
		{ Transform2D(0.8f, Size2(3, 2), 0, Vector2()), false },
		{ Transform2D(0.8f, Size2(3, 3), 0.01f, Vector2()), false },
		{ Transform2D(0, 0, 0, 0, 5, 5), true }, // a zero basis passes all four comparisons
	};
	for (size_t i = 0; i < ARRAY_SIZE(cases); i++) {
		EXPECT_EQ(cases[i].t.is_conformal(), cases[i].conformal) << "case " << i;
	}
}

TEST(Transform2D, EqualityIsExactAndNaNNeverEquals) {
	const Transform2D a(1, 2, 3, 4, 5, 6);
	EXPECT_TRUE(a == Transform2D(1, 2, 3, 4, 5, 6));
	EXPECT_TRUE(a != Transform2D(1, 2, 3, 4, 5, 6.00001f));
	EXPECT_TRUE(a.is_equal_approx(Transform2D(1, 2, 3, 4, 5, 6.00001f)));
	const Transform2D n(1, 2, NAN, 4, 5, 6);
	EXPECT_FALSE(n == n);
	EXPECT_TRUE(n != n);
	EXPECT_FALSE(n.is_equal_approx(n));
	EXPECT_FALSE(n.is_finite());
	EXPECT_TRUE(a.is_finite());
}

TEST(Transform2D, LookingAt) {
	const Transform2D t(0.5f, Size2(2, 3), 0.2f, Vector2(1, 1));
	// The target at the origin has angle 0: the rotation stays, with unit scale.
	const Transform2D same = t.looking_at(Vector2(1, 1));
	EXPECT_NEAR(same.get_rotation(), 0.5f, 1e-6f);
	transform_2d_expect_vector_near(same.get_scale(), Vector2(1, 1), 1e-6f, "unit scale");
	EXPECT_EQ(same.get_origin(), Vector2(1, 1));

	// The x axis turns towards the target.
	const Transform2D plain(0.3f, Vector2(1, 1));
	const Transform2D looking = plain.looking_at(Vector2(1, 5));
	transform_2d_expect_vector_near(looking.columns[0], Vector2(0, 1), 1e-6f, "towards the target");
	EXPECT_EQ(looking.get_origin(), Vector2(1, 1));
}

TEST(Transform2D, InterpolateTheShortestWay) {
	const real_t deg = (real_t)(Math_PI / 180.0);
	const Transform2D from(170 * deg, Vector2(0, 0));
	const Transform2D to(-170 * deg, Vector2(10, 0));
	const Transform2D mid = from.interpolate_with(to, 0.5f);
	// 20 degrees through 180, not 340 through 0.
	EXPECT_NEAR(Math::abs(mid.get_rotation()), (real_t)Math_PI, 1e-5f);
	transform_2d_expect_vector_near(mid.get_origin(), Vector2(5, 0), 1e-6f, "origin");

	// Scale (mirror included) and skew blend too.
	const Transform2D a(0.2f, Size2(1, 2), 0.1f, Vector2());
	const Transform2D b(0.6f, Size2(3, 4), 0.3f, Vector2());
	const Transform2D half = a.interpolate_with(b, 0.5f);
	EXPECT_NEAR(half.get_rotation(), 0.4f, 1e-6f);
	transform_2d_expect_vector_near(half.get_scale(), Vector2(2, 3), 1e-5f, "scale");
	EXPECT_NEAR(half.get_skew(), 0.2f, 1e-5f);
	transform_2d_expect_near(a.interpolate_with(b, 0), a, 1e-6f, "weight 0");
}

TEST(Transform2D, RectanglesAndArrays) {
	const Transform2D quarter(TRANSFORM_2D_TEST_HALF_PI, Vector2(10, 0));
	const Rect2 r = quarter.xform(Rect2(1, 2, 3, 4));
	// The corners (1, 2) to (4, 6) turn to x in [-6, -2], y in [1, 4], then move by (10, 0).
	EXPECT_NEAR(r.position.x, 4, 1e-5f);
	EXPECT_NEAR(r.position.y, 1, 1e-5f);
	EXPECT_NEAR(r.size.x, 4, 1e-5f);
	EXPECT_NEAR(r.size.y, 3, 1e-5f);
	const Rect2 back = quarter.xform_inv(r);
	EXPECT_NEAR(back.position.x, 1, 1e-5f);
	EXPECT_NEAR(back.position.y, 2, 1e-5f);
	EXPECT_NEAR(back.size.x, 3, 1e-5f);
	EXPECT_NEAR(back.size.y, 4, 1e-5f);

	const Transform2D t(1, 2, 3, 4, 5, 6);
	Vector<Vector2> points;
	points.push_back(Vector2(1, 1));
	points.push_back(Vector2(0, 0));
	const Vector<Vector2> mapped = t.xform(points);
	ASSERT_EQ(mapped.size(), 2);
	EXPECT_EQ(mapped[0], Vector2(9, 12));
	EXPECT_EQ(mapped[1], Vector2(5, 6));
	const Vector<Vector2> unmapped = t.xform_inv(mapped);
	EXPECT_EQ(unmapped[0], t.xform_inv(Vector2(9, 12)));
	EXPECT_EQ(points[0], Vector2(1, 1));
	EXPECT_EQ(t.xform(Vector<Vector2>()).size(), 0);
}

TEST(Transform2D, TextForm) {
	const auto text = [](const String &p_str) { return std::string(p_str.utf8().get_data()); };
	EXPECT_EQ(text(Transform2D()), "[X: (1.0, 0.0), Y: (0.0, 1.0), O: (0.0, 0.0)]");
	EXPECT_EQ(text(Transform2D(1, 2, 3, 4, 5.5f, -6)), "[X: (1.0, 2.0), Y: (3.0, 4.0), O: (5.5, -6.0)]");
}
