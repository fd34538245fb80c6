#include "core/math/basis.h"
#include "core/string/ustring.h"

#include "tests/report_capture.h"

#include <gtest/gtest.h>

#include <cmath>

static const real_t BASIS_TEST_HALF_PI = (real_t)(Math_PI / 2.0);

static void basis_expect_near(const Basis &p_actual, const Basis &p_expected, float p_tolerance, const char *p_what) {
	for (int i = 0; i < 3; i++) {
		for (int j = 0; j < 3; j++) {
			EXPECT_NEAR(p_actual.rows[i][j], p_expected.rows[i][j], p_tolerance) << p_what << " at [" << i << "][" << j << "]";
		}
	}
}

static void basis_expect_vector_near(const Vector3 &p_actual, const Vector3 &p_expected, float p_tolerance, const char *p_what) {
	EXPECT_NEAR(p_actual.x, p_expected.x, p_tolerance) << p_what;
	EXPECT_NEAR(p_actual.y, p_expected.y, p_tolerance) << p_what;
	EXPECT_NEAR(p_actual.z, p_expected.z, p_tolerance) << p_what;
}

static const EulerOrder BASIS_TEST_ORDERS[] = { EULER_ORDER_XYZ, EULER_ORDER_XZY, EULER_ORDER_YXZ, EULER_ORDER_YZX, EULER_ORDER_ZXY, EULER_ORDER_ZYX };

TEST(Basis, DefaultIsIdentityAndColumnsAreAxes) {
	const Basis identity;
	EXPECT_EQ(identity, Basis(1, 0, 0, 0, 1, 0, 0, 0, 1));

	// Elements are given row by row; the vector constructor takes the columns.
	const Basis b(Vector3(1, 2, 3), Vector3(4, 5, 6), Vector3(7, 8, 9));
	EXPECT_EQ(b, Basis(1, 4, 7, 2, 5, 8, 3, 6, 9));
	EXPECT_EQ(b.get_column(1), Vector3(4, 5, 6));
	EXPECT_EQ(b.xform(Vector3(1, 0, 0)), Vector3(1, 2, 3));
	EXPECT_EQ(b.xform_inv(Vector3(1, 0, 0)), Vector3(1, 4, 7));
}

TEST(Basis, SetEulerBuildsTheProductOfEachOrder) {
	const Vector3 e(0.3f, -0.7f, 1.1f);
	Basis rx, ry, rz;
	rx.set_axis_angle(Vector3(1, 0, 0), e.x);
	ry.set_axis_angle(Vector3(0, 1, 0), e.y);
	rz.set_axis_angle(Vector3(0, 0, 1), e.z);
	const struct {
		EulerOrder order;
		Basis expected;
	} cases[] = {
		{ EULER_ORDER_XYZ, rx * ry * rz },
		{ EULER_ORDER_XZY, rx * rz * ry },
		{ EULER_ORDER_YXZ, ry * rx * rz },
		{ EULER_ORDER_YZX, ry * rz * rx },
		{ EULER_ORDER_ZXY, rz * rx * ry },
		{ EULER_ORDER_ZYX, rz * ry * rx },
	};
	for (const auto &c : cases) {
		Basis b;
		b.set_euler(e, c.order);
		basis_expect_near(b, c.expected, 1e-6f, "set_euler");
	}
}

// The component that holds the middle factor of each order: its angle is the one read by asin.
static int basis_test_middle_index(EulerOrder p_order) {
	switch (p_order) {
		case EULER_ORDER_XYZ:
		case EULER_ORDER_ZYX:
			return 1;
		case EULER_ORDER_YXZ:
		case EULER_ORDER_ZXY:
			return 0;
		default:
			return 2;
	}
}

TEST(Basis, EulerRoundTripForEachOrder) {
	// (first, middle, last) with the middle angle inside (-π/2, π/2) and the others in (-π, π].
	const Vector3 angles[] = {
		Vector3(0.1f, 0.2f, 0.3f),
		Vector3(-1.2f, 0.9f, 2.5f),
		Vector3(3.0f, -1.4f, -3.0f),
		Vector3(0.0f, 1.5f, 0.0f),
		Vector3(-2.5f, -1.5f, 1.0f),
	};
	for (EulerOrder order : BASIS_TEST_ORDERS) {
		const int middle = basis_test_middle_index(order);
		for (const Vector3 &a : angles) {
			Vector3 e;
			e[middle] = a.y;
			e[(middle + 1) % 3] = a.x;
			e[(middle + 2) % 3] = a.z;
			Basis b;
			b.set_euler(e, order);
			basis_expect_vector_near(b.get_euler(order), e, 2e-4f, "round trip");
		}
	}
}

TEST(Basis, EulerGimbalLockRowsKeepTheRotation) {
	// With the middle angle at ±π/2 only the sum or difference of the outer angles is defined; one of them
	// is fixed, the middle reads exactly ±π/2, and the angles rebuild the same matrix.
	for (EulerOrder order : BASIS_TEST_ORDERS) {
		for (real_t middle : { BASIS_TEST_HALF_PI, -BASIS_TEST_HALF_PI }) {
			Vector3 e(0.4f, 0.4f, 0.4f);
			const int middle_index = basis_test_middle_index(order);
			e[middle_index] = middle;
			Basis b;
			b.set_euler(e, order);
			const Vector3 read = b.get_euler(order);
			EXPECT_EQ(Math::abs(read[middle_index]), BASIS_TEST_HALF_PI) << "order " << order;
			Basis rebuilt;
			rebuilt.set_euler(read, order);
			basis_expect_near(rebuilt, b, 1e-5f, "gimbal rebuild");
		}
	}

	// The example of the design notes: YXZ with x = π/2.
	Basis b;
	b.set_euler(Vector3(BASIS_TEST_HALF_PI, 0.3f, 0.2f), EULER_ORDER_YXZ);
	const Vector3 read = b.get_euler(EULER_ORDER_YXZ);
	EXPECT_EQ(read, Vector3(BASIS_TEST_HALF_PI, Math::atan2(b.rows[0][1], b.rows[0][0]), 0));
}

TEST(Basis, EulerThresholdIsExact) {
	// The sine of the middle angle sits in one element; at exactly ±(1 - 2^-22) the gimbal row applies and
	// one float closer to zero the general row does.
	struct Case {
		EulerOrder order;
		int row, col;
		int middle;
		real_t sign_at_positive; // sign of the middle angle when the element is +T
	};
	const Case cases[] = {
		{ EULER_ORDER_XYZ, 0, 2, 1, 1 },
		{ EULER_ORDER_XZY, 0, 1, 2, -1 },
		{ EULER_ORDER_YXZ, 1, 2, 0, -1 },
		{ EULER_ORDER_YZX, 1, 0, 2, 1 },
		{ EULER_ORDER_ZXY, 2, 1, 0, 1 },
		{ EULER_ORDER_ZYX, 2, 0, 1, -1 },
	};
	const real_t T = 0.99999976f;
	ASSERT_EQ(T, 1.0f - std::ldexp(1.0f, -22));
	for (const Case &c : cases) {
		for (real_t side : { 1.0f, -1.0f }) {
			Basis at;
			at.rows[c.row][c.col] = side * T;
			EXPECT_EQ(at.get_euler(c.order)[c.middle], side * c.sign_at_positive * BASIS_TEST_HALF_PI) << "order " << c.order << " at threshold";

			Basis inside;
			inside.rows[c.row][c.col] = side * std::nextafter(T, 0.0f);
			EXPECT_NE(Math::abs(inside.get_euler(c.order)[c.middle]), BASIS_TEST_HALF_PI) << "order " << c.order << " inside";
		}
		// A NaN sine fails every "< T" test and takes the positive gimbal row.
		Basis nan_basis;
		nan_basis.rows[c.row][c.col] = NAN;
		EXPECT_EQ(nan_basis.get_euler(c.order)[c.middle], c.sign_at_positive * BASIS_TEST_HALF_PI) << "order " << c.order << " NaN";
	}
}

TEST(Basis, EulerShortcutsForPureRotations) {
	Basis about_y;
	about_y.set_axis_angle(Vector3(0, 1, 0), 0.4f);
	EXPECT_EQ(about_y.get_euler(EULER_ORDER_XYZ), Vector3(0, 0.4f, 0));

	Basis about_x;
	about_x.set_axis_angle(Vector3(1, 0, 0), -0.7f);
	EXPECT_EQ(about_x.get_euler(EULER_ORDER_YXZ), Vector3(Math::atan2(-about_x.rows[1][2], about_x.rows[1][1]), 0, 0));
}

TEST(Basis, InvalidEulerOrderIsReported) {
	ReportCapture capture;
	Basis b(2, 0, 0, 0, 3, 0, 0, 0, 4);
	const Basis before = b;
	b.set_euler(Vector3(1, 2, 3), (EulerOrder)6);
	EXPECT_EQ(b, before);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].function, "set_euler");
	EXPECT_EQ(capture.reports[0].error, "Method/function failed.");
	EXPECT_EQ(capture.reports[0].message, "Invalid Euler order parameter.");

	capture.clear();
	EXPECT_EQ(b.get_euler((EulerOrder)6), Vector3());
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].function, "get_euler");
	EXPECT_EQ(capture.reports[0].error, "Method/function failed. Returning: Vector3()");
	EXPECT_EQ(capture.reports[0].message, "Invalid parameter for get_euler(order)");
}

TEST(Basis, FromEulerStartsFromTheIdentity) {
	for (EulerOrder order : BASIS_TEST_ORDERS) {
		Basis expected;
		expected.set_euler(Vector3(0.3f, -1.1f, 2.0f), order);
		EXPECT_EQ(Basis::from_euler(Vector3(0.3f, -1.1f, 2.0f), order), expected) << "order " << order;
	}
	Basis yxz;
	yxz.set_euler(Vector3(0.3f, -1.1f, 2.0f), EULER_ORDER_YXZ);
	EXPECT_EQ(Basis::from_euler(Vector3(0.3f, -1.1f, 2.0f)), yxz);

	ReportCapture capture;
	EXPECT_EQ(Basis::from_euler(Vector3(0.3f, -1.1f, 2.0f), (EulerOrder)-1), Basis());
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].message, "Invalid Euler order parameter.");
}

TEST(Basis, EulerNormalizedRemovesScaleAndReflection) {
	const Basis mirror(-1, 0, 0, 0, 1, 0, 0, 0, 1);
	basis_expect_vector_near(mirror.get_euler_normalized(EULER_ORDER_XYZ), Vector3((real_t)Math_PI, 0, 0), 0, "mirror about X");

	Basis scaled;
	scaled.set_euler(Vector3(0.2f, 0.3f, -0.4f), EULER_ORDER_ZXY);
	scaled.scale_local(Vector3(2, 3, 0.5f));
	basis_expect_vector_near(scaled.get_euler_normalized(EULER_ORDER_ZXY), Vector3(0.2f, 0.3f, -0.4f), 1e-5f, "scaled");

	const Quaternion q = Basis(-1, 0, 0, 0, 1, 0, 0, 0, 1).get_rotation_quaternion();
	EXPECT_EQ(q, Quaternion(1, 0, 0, 0));
}

TEST(Basis, ScaleReadsSignOfDeterminant) {
	const struct {
		Basis b;
		Vector3 scale;
		Vector3 scale_abs;
	} cases[] = {
		{ Basis(-1, 0, 0, 0, 2, 0, 0, 0, 3), Vector3(-1, -2, -3), Vector3(1, 2, 3) },
		{ Basis(2, 0, 0, 0, 2, 0, 0, 0, 2), Vector3(2, 2, 2), Vector3(2, 2, 2) },
		{ Basis(1, 1, 0, 1, 1, 0, 0, 0, 1), Vector3(0, 0, 0), Vector3(Math::sqrt(2.0f), Math::sqrt(2.0f), 1) },
		{ Basis(0, 0, 0, 0, 0, 0, 0, 0, 0), Vector3(0, 0, 0), Vector3(0, 0, 0) },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(c.b.get_scale(), c.scale);
		EXPECT_EQ(c.b.get_scale_abs(), c.scale_abs);
	}
}

TEST(Basis, ScaleGlobalAndLocal) {
	const Basis b(1, 2, 3, 4, 5, 6, 7, 8, 9);
	EXPECT_EQ(b.scaled(Vector3(2, 3, 4)), Basis(2, 4, 6, 12, 15, 18, 28, 32, 36));
	EXPECT_EQ(b.scaled_local(Vector3(2, 3, 4)), Basis(2, 6, 12, 8, 15, 24, 14, 24, 36));
	EXPECT_EQ(Basis::from_scale(Vector3(2, 3, 4)), Basis(2, 0, 0, 0, 3, 0, 0, 0, 4));
	Basis c = b;
	c.scale_local(Vector3(2, 3, 4));
	EXPECT_EQ(c, b.scaled_local(Vector3(2, 3, 4)));
}

TEST(Basis, ShapeTests) {
	const struct {
		Basis b;
		bool orthogonal;
		bool conformal;
		bool diagonal;
	} cases[] = {
		{ Basis(), true, true, true },
		{ Basis(2, 0, 0, 0, 3, 0, 0, 0, 2), true, false, true },
		{ Basis(1.00001f, 0, 0, 0, 1, 0, 0, 0, 1), true, false, true },
		{ Basis(Vector3(0, 0, 1), 0.5f).scaled(Vector3(3, 3, 3)), true, true, false },
		{ Basis(1, 0.5f, 0, 0, 1, 0, 0, 0, 1), false, false, false },
		{ Basis(1, 0.000001f, 0, 0, 1, 0, 0, 0, 1), true, true, true },
	};
	for (size_t i = 0; i < ARRAY_SIZE(cases); i++) {
		EXPECT_EQ(cases[i].b.is_orthogonal(), cases[i].orthogonal) << "case " << i;
		EXPECT_EQ(cases[i].b.is_conformal(), cases[i].conformal) << "case " << i;
		EXPECT_EQ(cases[i].b.is_diagonal(), cases[i].diagonal) << "case " << i;
	}
}

TEST(Basis, InverseIsTheAdjugateOverTheDeterminant) {
	const Basis b(2, 0, 1, 1, 3, 2, 1, 1, 1); // determinant 0
	const Basis m(4, 7, 2, 3, 6, 1, 2, 5, 3);
	EXPECT_EQ(m.determinant(), 4 * (18 - 5) + 7 * (2 - 9) + 2 * (15 - 12));
	const Basis inv = m.inverse();
	basis_expect_near(m * inv, Basis(), 1e-6f, "m · m⁻¹");
	basis_expect_near(inv * m, Basis(), 1e-6f, "m⁻¹ · m");
	EXPECT_EQ(b.determinant(), 0.0f);

	// A singular basis is not reported: the division by zero flows through.
	ReportCapture capture;
	EXPECT_FALSE(b.inverse().is_finite());
	EXPECT_EQ(capture.count(), 0u);

	EXPECT_EQ(m.transposed(), Basis(4, 3, 2, 7, 6, 5, 2, 1, 3));
}

TEST(Basis, OrthonormalizeIsGramSchmidtInAxisOrder) {
	const Basis sheared(Vector3(2, 0, 0), Vector3(1, 3, 0), Vector3(1, 1, 5));
	const Basis ortho = sheared.orthonormalized();
	EXPECT_EQ(ortho, Basis());

	// The X axis keeps its direction; later axes lose their components along earlier ones.
	const Basis b(Vector3(0, 3, 4), Vector3(1, 1, 0), Vector3(0, 0, 2));
	const Basis o = b.orthonormalized();
	basis_expect_vector_near(o.get_column(0), Vector3(0, 0.6f, 0.8f), 1e-6f, "x");
	EXPECT_TRUE(o.is_orthogonal());
	EXPECT_NEAR(o.get_column(1).length(), 1, 1e-6f);
	EXPECT_NEAR(o.get_column(2).length(), 1, 1e-6f);
	EXPECT_EQ(o.determinant(), -1.0f); // the handedness of the input stays

	// A degenerate column becomes zero without a report.
	ReportCapture capture;
	const Basis degenerate(Vector3(1, 0, 0), Vector3(2, 0, 0), Vector3(0, 0, 1));
	EXPECT_EQ(degenerate.orthonormalized().get_column(1), Vector3());
	EXPECT_EQ(capture.count(), 0u);

	// orthogonalize keeps the scale, mirror included.
	Basis s(Vector3(2, 0, 0), Vector3(1, 3, 0), Vector3(0, 0, -4));
	s.orthogonalize();
	basis_expect_near(s, Basis(-2, 0, 0, 0, -3.1622777f, 0, 0, 0, 4), 1e-5f, "orthogonalize");
}

TEST(Basis, QuaternionRoundTripThroughEachTraceBranch) {
	const Quaternion cases[] = {
		Quaternion(0, 0, 0, 1),
		Quaternion(1, 0, 0, 0), // half turn about X: trace -1, x leads
		Quaternion(0, 1, 0, 0), // y leads
		Quaternion(0, 0, 1, 0), // z leads
		Quaternion(Vector3(1, 2, 3).normalized(), 2.9f),
		Quaternion(Vector3(-3, 1, 0.5f).normalized(), 0.3f),
	};
	for (const Quaternion &q : cases) {
		const Quaternion back = Basis(q).get_quaternion();
		// q and -q are the same rotation; the trace method picks one sign.
		const real_t sign = back.dot(q) < 0 ? -1.0f : 1.0f;
		EXPECT_NEAR(back.x * sign, q.x, 1e-6f);
		EXPECT_NEAR(back.y * sign, q.y, 1e-6f);
		EXPECT_NEAR(back.z * sign, q.z, 1e-6f);
		EXPECT_NEAR(back.w * sign, q.w, 1e-6f);
	}

	// A non-unit quaternion is divided by its squared length: the same rotation.
	basis_expect_near(Basis(Quaternion(0, 0, 2, 2)), Basis(Vector3(0, 0, 1), BASIS_TEST_HALF_PI), 1e-6f, "non-unit");
}

TEST(Basis, AxisAngle) {
	struct Case {
		Basis b;
		Vector3 axis;
		real_t angle;
	};
	const Case cases[] = {
		{ Basis(), Vector3(0, 1, 0), 0 },
		{ Basis(1, 0, 0, 0, -1, 0, 0, 0, -1), Vector3(1, 0, 0), (real_t)Math_PI },
		{ Basis(-1, 0, 0, 0, 1, 0, 0, 0, -1), Vector3(0, 1, 0), (real_t)Math_PI },
		{ Basis(-1, 0, 0, 0, -1, 0, 0, 0, 1), Vector3(0, 0, 1), (real_t)Math_PI },
		{ Basis(-1, 0, 0, 0, -1, 0, 0, 0, -1), Vector3((real_t)Math_SQRT12, (real_t)Math_SQRT12, 0), (real_t)Math_PI },
	};
	for (const Case &c : cases) {
		Vector3 axis;
		real_t angle;
		c.b.get_axis_angle(axis, angle);
		EXPECT_EQ(axis, c.axis);
		EXPECT_EQ(angle, c.angle);
	}

	const Vector3 axis = Vector3(1, -2, 3).normalized();
	const real_t angles[] = { 0.25f, 1.0f, 2.5f };
	for (real_t angle : angles) {
		Vector3 r_axis;
		real_t r_angle;
		Basis(axis, angle).get_axis_angle(r_axis, r_angle);
		basis_expect_vector_near(r_axis, axis, 1e-5f, "axis");
		EXPECT_NEAR(r_angle, angle, 1e-5f);
	}

	// A half turn about a diagonal axis reads back through the symmetric branch.
	Vector3 r_axis;
	real_t r_angle;
	const Vector3 diagonal = Vector3(1, 1, 0).normalized();
	Basis(diagonal, (real_t)Math_PI).get_axis_angle(r_axis, r_angle);
	basis_expect_vector_near(r_axis, diagonal, 1e-5f, "diagonal half turn");
	EXPECT_EQ(r_angle, (real_t)Math_PI);
}

TEST(Basis, RotationsInParentAndLocalFrames) {
	const Basis start(Vector3(0, 0, 1), 0.5f);
	const Vector3 axis(1, 0, 0);
	basis_expect_near(start.rotated(axis, 0.3f), Basis(axis, 0.3f) * start, 0, "parent");
	basis_expect_near(start.rotated_local(axis, 0.3f), start * Basis(axis, 0.3f), 0, "local");
	Basis b = start;
	b.rotate(axis, 0.3f);
	EXPECT_EQ(b, start.rotated(axis, 0.3f));
	b = start;
	b.rotate_local(axis, 0.3f);
	EXPECT_EQ(b, start.rotated_local(axis, 0.3f));

	Basis euler;
	euler.set_euler(Vector3(0.1f, 0.2f, 0.3f), EULER_ORDER_XZY);
	EXPECT_EQ(start.rotated(Vector3(0.1f, 0.2f, 0.3f), EULER_ORDER_XZY), euler * start);
	const Quaternion q(Vector3(0, 1, 0), 0.8f);
	EXPECT_EQ(start.rotated(q), Basis(q) * start);

	Basis es;
	es.set_euler_scale(Vector3(0.1f, 0.2f, 0.3f), Vector3(1, 2, 3), EULER_ORDER_XZY);
	basis_expect_near(es, euler * Basis::from_scale(Vector3(1, 2, 3)), 1e-6f, "euler scale");
	Basis qs;
	qs.set_quaternion_scale(q, Vector3(1, 2, 3));
	basis_expect_near(qs, Basis(q) * Basis::from_scale(Vector3(1, 2, 3)), 0, "quaternion scale");
}

TEST(Basis, RotateToAlign) {
	Basis b(Vector3(0, 0, 1), 0.3f);
	const Basis before = b;
	b.rotate_to_align(Vector3(1, 0, 0), Vector3(-1, 0, 0));
	EXPECT_EQ(b, before);
	b.rotate_to_align(Vector3(1, 0, 0), Vector3(2, 0, 0));
	EXPECT_EQ(b, before);

	Basis c;
	c.rotate_to_align(Vector3(1, 0, 0), Vector3(0, 1, 0));
	basis_expect_vector_near(c.xform(Vector3(1, 0, 0)), Vector3(0, 1, 0), 1e-6f, "aligned");
	// The angle comes from the raw dot product: non-unit inputs turn by the wrong angle, clamped.
	Basis d;
	d.rotate_to_align(Vector3(2, 0, 0), Vector3(2, 2, 0));
	basis_expect_vector_near(d.xform(Vector3(1, 0, 0)), Vector3(1, 0, 0), 1e-6f, "clamped dot");
}

TEST(Basis, LerpAndSlerp) {
	const Basis a(1, 2, 3, 4, 5, 6, 7, 8, 9);
	const Basis b(3, 2, 1, 0, 1, 2, 5, 5, 5);
	EXPECT_EQ(a.lerp(b, 0.5f), Basis(2, 2, 2, 2, 3, 4, 6, 6.5f, 7));

	// The quaternion of the scaled target is read without normalizing: the turn is about 0.75, not 0.6,
	// and the rows are scaled by the blended row lengths.
	const Basis from(Vector3(0, 0, 1), 0.2f);
	const Basis to = Basis(Vector3(0, 0, 1), 1.0f) * 2.0f;
	const Basis mid = from.slerp(to, 0.5f);
	Vector3 axis;
	real_t angle;
	(mid / 1.5f).get_axis_angle(axis, angle);
	basis_expect_vector_near(axis, Vector3(0, 0, 1), 1e-5f, "slerp axis");
	EXPECT_NEAR(angle, 0.7514f, 1e-3f);
	for (int i = 0; i < 3; i++) {
		EXPECT_NEAR(mid.rows[i].length(), 1.5f, 1e-5f);
	}

	const Basis r0(Vector3(0, 1, 0), 0.2f);
	const Basis r1(Vector3(0, 1, 0), 1.2f);
	basis_expect_near(r0.slerp(r1, 0.25f), Basis(Vector3(0, 1, 0), 0.45f), 1e-6f, "unit slerp");
}

TEST(Basis, DiagonalizeSymmetricMatrix) {
	Basis tiny(1, 1e-6f, 0, 1e-6f, 2, 0, 0, 0, 3);
	const Basis tiny_before = tiny;
	EXPECT_EQ(tiny.diagonalize(), Basis());
	EXPECT_EQ(tiny, tiny_before);

	// Equal diagonal entries: the first rotation is by π/4 and clears the only pivot.
	Basis equal(1, 0.5f, 0, 0.5f, 1, 0, 0, 0, 2);
	const Basis rot = equal.diagonalize();
	const real_t s = Math::sin((real_t)(Math_PI / 4));
	const real_t c = Math::cos((real_t)(Math_PI / 4));
	EXPECT_EQ(rot, Basis(c, -s, 0, s, c, 0, 0, 0, 1));
	EXPECT_TRUE(equal.is_diagonal());

	const Basis sym(4, 1, -2, 1, 3, 0.5f, -2, 0.5f, 1);
	Basis d = sym;
	const Basis r = d.diagonalize();
	EXPECT_TRUE(d.is_diagonal());
	basis_expect_near(r * sym * r.transposed(), d, 1e-5f, "R · B · Rᵀ");
	// The eigenvalues keep the trace.
	EXPECT_NEAR(d.rows[0][0] + d.rows[1][1] + d.rows[2][2], 8.0f, 1e-5f);
	for (int i = 0; i < 3; i++) {
		basis_expect_vector_near(sym.xform(r.rows[i]), r.rows[i] * d.rows[i][i], 1e-4f, "eigenvector");
	}
}

TEST(Basis, RotateSphericalHarmonics) {
	const real_t original[9] = { 0.5f, -0.25f, 0.75f, 0.1f, 0.3f, -0.6f, 0.9f, 0.2f, -0.4f };

	// The identity keeps bands 0 and 1 exactly and band 2 to float rounding.
	real_t same[9];
	memcpy(same, original, sizeof(same));
	Basis().rotate_sh(same);
	for (int i = 0; i < 4; i++) {
		EXPECT_EQ(same[i], original[i]) << i;
	}
	for (int i = 4; i < 9; i++) {
		EXPECT_NEAR(same[i], original[i], 2e-6f) << i;
	}

	// A rotation and its transpose undo each other and keep each band's energy.
	Basis rotation;
	rotation.set_euler(Vector3(0.7f, -1.3f, 2.2f), EULER_ORDER_YXZ);
	real_t values[9];
	memcpy(values, original, sizeof(values));
	rotation.rotate_sh(values);
	real_t band1 = 0, band1_rotated = 0, band2 = 0, band2_rotated = 0;
	for (int i = 1; i < 4; i++) {
		band1 += original[i] * original[i];
		band1_rotated += values[i] * values[i];
	}
	for (int i = 4; i < 9; i++) {
		band2 += original[i] * original[i];
		band2_rotated += values[i] * values[i];
	}
	EXPECT_NEAR(band1_rotated, band1, 1e-5f);
	EXPECT_NEAR(band2_rotated, band2, 1e-5f);
	EXPECT_EQ(values[0], original[0]);

	Basis back = rotation.transposed();
	back.rotate_sh(values);
	for (int i = 0; i < 9; i++) {
		EXPECT_NEAR(values[i], original[i], 1e-5f) << i;
	}
}

TEST(Basis, LookingAt) {
	ReportCapture capture;
	const Basis b = Basis::looking_at(Vector3(0, 0, -5), Vector3(0, 1, 0), false);
	EXPECT_EQ(b, Basis());
	const Basis front = Basis::looking_at(Vector3(0, 0, -5), Vector3(0, 1, 0), true);
	EXPECT_EQ(front.get_column(2), Vector3(0, 0, -1));
	EXPECT_EQ(front.get_column(0), Vector3(-1, 0, 0));
	EXPECT_EQ(capture.count(), 0u);

	// Colinear target and up: a warning, then any perpendicular of up.
	const Basis colinear = Basis::looking_at(Vector3(0, 2, 0), Vector3(0, 1, 0), false);
	EXPECT_EQ(colinear, Basis(Vector3(0, 0, -1), Vector3(1, 0, 0), Vector3(0, -1, 0)));
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].function, "looking_at");
	EXPECT_EQ(capture.reports[0].error, "Target and up vectors are colinear. This is not advised as it may cause unwanted rotation around local Z axis.");
}

TEST(Basis, EqualityIsExactAndNaNNeverEquals) {
	const Basis a(1, 2, 3, 4, 5, 6, 7, 8, 9);
	Basis b = a;
	EXPECT_TRUE(a == b);
	b.rows[2][2] = 9.00001f;
	EXPECT_TRUE(a != b);
	EXPECT_TRUE(a.is_equal_approx(b));

	Basis n = a;
	n.rows[1][1] = NAN;
	EXPECT_FALSE(n == n);
	EXPECT_TRUE(n != n);
	EXPECT_FALSE(n.is_equal_approx(n));
	EXPECT_FALSE(n.is_finite());
	EXPECT_TRUE(a.is_finite());
}

TEST(Basis, TextFormListsTheColumns) {
	const auto text = [](const String &p_str) { return std::string(p_str.utf8().get_data()); };
	EXPECT_EQ(text(Basis()), "[X: (1.0, 0.0, 0.0), Y: (0.0, 1.0, 0.0), Z: (0.0, 0.0, 1.0)]");
	EXPECT_EQ(text(Basis(1, 2, 3, 4, 5, 6, 7, 8, 9.5f)), "[X: (1.0, 4.0, 7.0), Y: (2.0, 5.0, 8.0), Z: (3.0, 6.0, 9.5)]");
}
