#include "core/variant/variant.h"

#include "tests/core/variant/variant_op_test_support.h"
#include "tests/report_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

const int64_t INT_MIN64 = std::numeric_limits<int64_t>::min();
const int64_t INT_MAX64 = std::numeric_limits<int64_t>::max();
const double arith_inf = std::numeric_limits<double>::infinity();

struct ArithCase {
	const char *what;
	Variant::Operator op;
	Variant left;
	Variant right;
	Variant expected;
};

// Evaluates every case in all three forms: the checked one must be valid, of the expected type and
// value (NaN matching NaN), and the other two must give the same.
void arith_expect_cases(const ArithCase *p_cases, size_t p_count) {
	for (size_t i = 0; i < p_count; i++) {
		const ArithCase &c = p_cases[i];
		const VariantOpForms forms = variant_op_run_forms(c.op, c.left, c.right);
		EXPECT_TRUE(forms.valid) << c.what;
		EXPECT_EQ(forms.checked.get_type(), c.expected.get_type()) << c.what;
		EXPECT_TRUE(forms.checked.hash_compare(c.expected)) << c.what << ": " << forms.checked.stringify().utf8().get_data();
		EXPECT_TRUE(forms.validated.hash_compare(c.expected)) << c.what << " (validated): " << forms.validated.stringify().utf8().get_data();
		EXPECT_TRUE(forms.pointer.hash_compare(c.expected)) << c.what << " (pointer): " << forms.pointer.stringify().utf8().get_data();
	}
}

Variant arith_checked(Variant::Operator p_op, const Variant &p_left, const Variant &p_right, bool &r_valid) {
	Variant result;
	r_valid = true;
	Variant::evaluate(p_op, p_left, p_right, result, r_valid);
	return result;
}

// 2^60 + 2^36 + 1: straight to a 32-bit float it rounds up to 2^60 + 2^37; through a double it first
// becomes 2^60 + 2^36, a tie that then rounds down to 2^60.
const int64_t DOUBLE_ROUNDING_TRAP = (int64_t(1) << 60) + (int64_t(1) << 36) + 1;
const float DOUBLE_ROUNDING_TRAP_AS_FLOAT = std::ldexp(1.0f + std::ldexp(1.0f, -23), 60);

} // namespace

TEST(VariantOpArith, SumsAndDifferences) {
	const ArithCase cases[] = {
		{ "int sums wrap", Variant::OP_ADD, INT_MAX64, 1, INT_MIN64 },
		{ "int differences wrap", Variant::OP_SUBTRACT, INT_MIN64, 1, INT_MAX64 },
		{ "an int rounds to the nearest double", Variant::OP_ADD, int64_t(9007199254740993), 0.0, 9007199254740992.0 },
		{ "int minus float", Variant::OP_SUBTRACT, 1, 0.5, 0.5 },
		{ "float minus int", Variant::OP_SUBTRACT, 0.5, 1, -0.5 },
		{ "Vector2i components wrap", Variant::OP_ADD, Vector2i(INT32_MAX, 0), Vector2i(1, 0), Vector2i(INT32_MIN, 0) },
		{ "Vector4i components wrap", Variant::OP_SUBTRACT, Vector4i(INT32_MIN, 0, 0, 0), Vector4i(1, 0, 0, 0), Vector4i(INT32_MAX, 0, 0, 0) },
		{ "Vector2 sums in 32 bits", Variant::OP_ADD, Vector2(0.1f, 0), Vector2(0.2f, 0), Vector2(0.1f + 0.2f, 0) },
		{ "colours are not clamped", Variant::OP_ADD, Color(1, 1, 1, 1), Color(1, 1, 1, 1), Color(2, 2, 2, 2) },
		{ "alpha is subtracted too", Variant::OP_SUBTRACT, Color(0, 0, 0, 1), Color(0, 0, 0, 1), Color(0, 0, 0, 0) },
		{ "quaternion sums are not normalised", Variant::OP_ADD, Quaternion(), Quaternion(), Quaternion(0, 0, 0, 2) },
	};
	arith_expect_cases(cases, std::size(cases));
	// The single-precision sum of single-precision operands, not the double sum.
	EXPECT_EQ(double(Vector2(Variant::evaluate(Variant::OP_ADD, Vector2(0.1f, 0), Vector2(0.2f, 0))).x), 0.300000011920928955078125);
}

TEST(VariantOpArith, Products) {
	const ArithCase cases[] = {
		{ "int products wrap", Variant::OP_MULTIPLY, INT_MAX64, 2, -2 },
		{ "an int keeps its low 32 bits against an integer vector", Variant::OP_MULTIPLY, int64_t(4294967297), Vector2i(3, 4), Vector2i(3, 4) },
		{ "integer vector products wrap", Variant::OP_MULTIPLY, Vector2i(65536, 1), 65536, Vector2i(0, 65536) },
		{ "an int becomes a 32-bit float in one rounding", Variant::OP_MULTIPLY, DOUBLE_ROUNDING_TRAP, Vector2(1, 1), Vector2(DOUBLE_ROUNDING_TRAP_AS_FLOAT, DOUBLE_ROUNDING_TRAP_AS_FLOAT) },
		{ "the same on the right of a colour", Variant::OP_MULTIPLY, Color(1, 1, 1, 1), DOUBLE_ROUNDING_TRAP, Color(DOUBLE_ROUNDING_TRAP_AS_FLOAT, DOUBLE_ROUNDING_TRAP_AS_FLOAT, DOUBLE_ROUNDING_TRAP_AS_FLOAT, DOUBLE_ROUNDING_TRAP_AS_FLOAT) },
		{ "an integer vector times a float is a float vector", Variant::OP_MULTIPLY, Vector2i(3, 4), 0.5, Vector2(1.5, 2) },
		{ "a float times an integer vector too", Variant::OP_MULTIPLY, 0.5, Vector3i(3, 4, 5), Vector3(1.5, 2, 2.5) },
		{ "the Hamilton product", Variant::OP_MULTIPLY, Quaternion(0, 0, 1, 0), Quaternion(1, 0, 0, 0), Quaternion(0, 1, 0, 0) },
		{ "a basis scales by an int", Variant::OP_MULTIPLY, Basis(), 2, Basis(2, 0, 0, 0, 2, 0, 0, 0, 2) },
		{ "a transform scales its origin too", Variant::OP_MULTIPLY, Transform2D(0, Vector2(1, 2)), 2.0, Transform2D(Vector2(2, 0), Vector2(0, 2), Vector2(2, 4)) },
	};
	arith_expect_cases(cases, std::size(cases));
}

TEST(VariantOpArith, QuotientsAndRemainders) {
	const ArithCase cases[] = {
		{ "int quotients truncate", Variant::OP_DIVIDE, 7, -2, -3 },
		{ "remainders take the dividend's sign", Variant::OP_MODULE, -7, 2, -1 },
		{ "remainders by a negative divisor", Variant::OP_MODULE, 7, -2, 1 },
		{ "the smallest int by -1 wraps", Variant::OP_DIVIDE, INT_MIN64, -1, INT_MIN64 },
		{ "the smallest int modulo -1", Variant::OP_MODULE, INT_MIN64, -1, 0 },
		{ "the smallest component by -1 wraps", Variant::OP_DIVIDE, Vector2i(INT32_MIN, 1), -1, Vector2i(INT32_MIN, -1) },
		{ "the smallest component modulo -1", Variant::OP_MODULE, Vector3i(INT32_MIN, 5, 4), Vector3i(-1, 3, 4), Vector3i(0, 2, 0) },
		{ "only the low 32 bits divide an integer vector", Variant::OP_DIVIDE, Vector2i(10, 10), int64_t(4294967298), Vector2i(5, 5) },
		{ "componentwise remainders", Variant::OP_MODULE, Vector3i(7, -7, 0), 2, Vector3i(1, -1, 0) },
		{ "an integer vector by a float", Variant::OP_DIVIDE, Vector2i(3, 4), 2.0, Vector2(1.5, 2) },
		{ "a divisor too small for a float", Variant::OP_DIVIDE, Vector2i(3, -4), 1e-50, Vector2(INFINITY, -INFINITY) },
		{ "float division by zero", Variant::OP_DIVIDE, 1.0, 0.0, arith_inf },
		{ "int by a float zero", Variant::OP_DIVIDE, 1, 0.0, arith_inf },
		{ "Vector3 divides each component", Variant::OP_DIVIDE, Vector3(5, 5, 5), 3, Vector3(5.0f / 3.0f, 5.0f / 3.0f, 5.0f / 3.0f) },
		{ "Vector4 multiplies by one reciprocal", Variant::OP_DIVIDE, Vector4(5, 5, 5, 5), 3, Vector4(5 * (1.0f / 3), 5 * (1.0f / 3), 5 * (1.0f / 3), 5 * (1.0f / 3)) },
		{ "so does Quaternion", Variant::OP_DIVIDE, Quaternion(5, 5, 5, 5), 3.0, Quaternion(5 * (1.0f / 3), 5 * (1.0f / 3), 5 * (1.0f / 3), 5 * (1.0f / 3)) },
		{ "and Vector4i by a float", Variant::OP_DIVIDE, Vector4i(5, 5, 5, 5), 3.0, Vector4(5 * (1.0f / 3), 5 * (1.0f / 3), 5 * (1.0f / 3), 5 * (1.0f / 3)) },
		{ "an int divisor becomes a 32-bit float in one rounding", Variant::OP_DIVIDE, Vector3(1, 1, 1), DOUBLE_ROUNDING_TRAP, Vector3(1.0f / DOUBLE_ROUNDING_TRAP_AS_FLOAT, 1.0f / DOUBLE_ROUNDING_TRAP_AS_FLOAT, 1.0f / DOUBLE_ROUNDING_TRAP_AS_FLOAT) },
		{ "colours divide alpha too", Variant::OP_DIVIDE, Color(1, 1, 1, 1), 2, Color(0.5, 0.5, 0.5, 0.5) },
	};
	arith_expect_cases(cases, std::size(cases));
	// The two reciprocal forms differ from a true quotient in the last bit.
	EXPECT_EQ(double(Vector4(Variant::evaluate(Variant::OP_DIVIDE, Vector4(5, 5, 5, 5), 3)).x), 1.6666667461395264);
	EXPECT_EQ(double(Vector3(Variant::evaluate(Variant::OP_DIVIDE, Vector3(5, 5, 5), 3)).x), 1.6666666269302368);
}

// The checked integer division and remainder refuse a zero divisor before dividing anything.
TEST(VariantOpArith, CheckedFormRefusesZeroDivisors) {
	struct Case {
		Variant::Operator op;
		Variant left;
		Variant right;
		const char *message;
	};
	const Case cases[] = {
		{ Variant::OP_DIVIDE, 5, 0, "Division by zero error" },
		{ Variant::OP_MODULE, 5, 0, "Modulo by zero error" },
		{ Variant::OP_DIVIDE, Vector2i(6, 8), Vector2i(3, 0), "Division by zero error" },
		{ Variant::OP_MODULE, Vector4i(1, 2, 3, 4), Vector4i(1, 1, 1, 0), "Modulo by zero error" },
		{ Variant::OP_DIVIDE, Vector2i(10, 10), int64_t(4294967296), "Division by zero error" },
		{ Variant::OP_MODULE, Vector3i(10, 10, 10), 0, "Modulo by zero error" },
		{ Variant::OP_DIVIDE, Vector2i(3, 4), 0.0, "Division by zero error" },
		{ Variant::OP_DIVIDE, Vector4i(3, 4, 5, 6), -0.0, "Division by zero error" },
	};
	ReportCapture capture;
	for (const Case &c : cases) {
		bool valid = true;
		const Variant result = arith_checked(c.op, c.left, c.right, valid);
		EXPECT_FALSE(valid) << c.message;
		EXPECT_EQ(result, Variant(String(c.message)));
	}
	EXPECT_EQ(capture.count(), 0u);
}

// The validated and pointer forms do not test their divisor, but no divisor traps in them either.
TEST(VariantOpArith, UncheckedFormsNeverTrap) {
	struct Case {
		Variant::Operator op;
		Variant left;
		Variant right;
		Variant expected;
	};
	const Case cases[] = {
		{ Variant::OP_DIVIDE, 5, 0, 0 },
		{ Variant::OP_MODULE, 5, 0, 0 },
		{ Variant::OP_DIVIDE, INT_MIN64, -1, INT_MIN64 },
		{ Variant::OP_MODULE, INT_MIN64, -1, 0 },
		{ Variant::OP_DIVIDE, Vector3i(1, 2, INT32_MIN), Vector3i(0, 1, -1), Vector3i(0, 2, INT32_MIN) },
		{ Variant::OP_MODULE, Vector2i(7, INT32_MIN), Vector2i(0, -1), Vector2i(0, 0) },
		{ Variant::OP_DIVIDE, Vector4i(1, 2, 3, 4), int64_t(4294967296), Vector4i() },
		{ Variant::OP_MODULE, Vector2i(1, 2), 0, Vector2i() },
	};
	for (const Case &c : cases) {
		const Variant::Type result_type = Variant::get_operator_return_type(c.op, c.left.get_type(), c.right.get_type());
		Variant validated = variant_op_default(result_type);
		Variant::get_validated_operator_evaluator(c.op, c.left.get_type(), c.right.get_type())(&c.left, &c.right, &validated);
		EXPECT_EQ(validated, c.expected) << validated.stringify().utf8().get_data();

		VariantOpRawResult raw(result_type);
		Variant::get_ptr_operator_evaluator(c.op, c.left.get_type(), c.right.get_type())(variant_op_raw(c.left), variant_op_raw(c.right), raw.storage);
		EXPECT_EQ(raw.take(), c.expected);
	}
}

// Typed script code takes the validated form for an integer vector divided by a float; it refuses a
// zero divisor as the checked form does, with a report and a zero vector.
TEST(VariantOpArith, ValidatedIntegerVectorByZeroFloatAgreesWithChecked) {
	ReportCapture capture;
	const Variant left = Vector2i(3, 4);
	const Variant zero = 0.0;
	Variant validated = Vector2(9, 9);
	Variant::get_validated_operator_evaluator(Variant::OP_DIVIDE, Variant::VECTOR2I, Variant::FLOAT)(&left, &zero, &validated);
	EXPECT_EQ(validated, Variant(Vector2()));
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].message, "Division by zero error");
	EXPECT_EQ(capture.reports[0].function, "validated_evaluate");

	const Variant tiny = 1e-50;
	Variant::get_validated_operator_evaluator(Variant::OP_DIVIDE, Variant::VECTOR2I, Variant::FLOAT)(&left, &tiny, &validated);
	EXPECT_EQ(validated, Variant(Vector2(INFINITY, INFINITY)));
	EXPECT_EQ(capture.count(), 1u);
}

// The componentwise quotient of two integer vectors sets its result type itself.
TEST(VariantOpArith, ValidatedIntegerVectorQuotientSetsItsType) {
	const Variant left = Vector3i(6, 8, 9);
	const Variant right = Vector3i(3, 2, 2);
	Variant result = String("held");
	Variant::get_validated_operator_evaluator(Variant::OP_DIVIDE, Variant::VECTOR3I, Variant::VECTOR3I)(&left, &right, &result);
	EXPECT_EQ(result, Variant(Vector3i(2, 4, 4)));
	Variant::get_validated_operator_evaluator(Variant::OP_MODULE, Variant::VECTOR3I, Variant::VECTOR3I)(&left, &right, &result);
	EXPECT_EQ(result, Variant(Vector3i(0, 0, 1)));
}

TEST(VariantOpArith, PowersAndSigns) {
	const ArithCase cases[] = {
		{ "int powers", Variant::OP_POWER, 2, 10, 1024 },
		{ "negative exponents truncate", Variant::OP_POWER, 2, -1, 0 },
		{ "one to any power", Variant::OP_POWER, 1, -5, 1 },
		{ "minus one to a negative power", Variant::OP_POWER, -1, -1, -1 },
		{ "2^63 does not fit", Variant::OP_POWER, 2, 63, INT_MIN64 },
		{ "2^64 does not fit", Variant::OP_POWER, 2, 64, INT_MIN64 },
		{ "zero to a negative power is infinite", Variant::OP_POWER, 0, -1, INT_MIN64 },
		{ "-2^63 fits", Variant::OP_POWER, -2, 63, INT_MIN64 },
		{ "huge powers do not trap", Variant::OP_POWER, INT_MAX64, INT_MAX64, INT_MIN64 },
		{ "int powers go through doubles", Variant::OP_POWER, int64_t(9007199254740993), 1, int64_t(9007199254740992) },
		{ "an int with a float exponent", Variant::OP_POWER, 2, 0.5, std::sqrt(2.0) },
		{ "a float base stays float", Variant::OP_POWER, 2.0, 1, 2.0 },
		{ "no real root", Variant::OP_POWER, -8.0, 1.0 / 3.0, std::numeric_limits<double>::quiet_NaN() },
		{ "int negation wraps", Variant::OP_NEGATE, INT_MIN64, Variant(), INT_MIN64 },
		{ "integer vector negation wraps", Variant::OP_NEGATE, Vector2i(INT32_MIN, 1), Variant(), Vector2i(INT32_MIN, -1) },
		{ "a colour negates to its complement", Variant::OP_NEGATE, Color(0.25, 0.5, 1, 1), Variant(), Color(0.75, 0.5, 0, 0) },
		{ "a plane faces the other way", Variant::OP_NEGATE, Plane(Vector3(0, 1, 0), 2), Variant(), Plane(Vector3(0, -1, 0), -2) },
		{ "the positive sign copies", Variant::OP_POSITIVE, Vector4i(1, -2, 3, -4), Variant(), Vector4i(1, -2, 3, -4) },
	};
	arith_expect_cases(cases, std::size(cases));
	// The 64-bit result of 3^39 comes from the double nearest to it.
	EXPECT_EQ(int64_t(Variant::evaluate(Variant::OP_POWER, 3, 39)), int64_t(std::pow(3.0, 39.0)));
	EXPECT_TRUE(std::signbit(double(Variant::evaluate(Variant::OP_NEGATE, 0.0, Variant()))));
	EXPECT_TRUE(std::signbit(double(Variant::evaluate(Variant::OP_POSITIVE, -0.0, Variant()))));
	EXPECT_FALSE(std::signbit(double(Variant::evaluate(Variant::OP_NEGATE, -0.0, Variant()))));
}

TEST(VariantOpArith, ShiftsAndBits) {
	const ArithCase cases[] = {
		{ "a count of 64 shifts by 0", Variant::OP_SHIFT_LEFT, 1, 64, 1 },
		{ "a count of -1 shifts by 63", Variant::OP_SHIFT_LEFT, 1, -1, INT_MIN64 },
		{ "into the sign bit", Variant::OP_SHIFT_LEFT, 1, 63, INT_MIN64 },
		{ "bits leave at the top", Variant::OP_SHIFT_LEFT, INT_MIN64, 1, 0 },
		{ "a count of 65 shifts by 1", Variant::OP_SHIFT_RIGHT, 5, 65, 2 },
		{ "right shifts copy the sign", Variant::OP_SHIFT_RIGHT, -8, 1, -4 },
		{ "minus one stays", Variant::OP_SHIFT_RIGHT, -1, 100, -1 },
		{ "the smallest count", Variant::OP_SHIFT_RIGHT, INT_MIN64, INT_MIN64, INT_MIN64 },
		{ "complement of zero", Variant::OP_BIT_NEGATE, 0, Variant(), -1 },
		{ "complement", Variant::OP_BIT_NEGATE, 5, Variant(), -6 },
		{ "and", Variant::OP_BIT_AND, 6, 3, 2 },
		{ "or", Variant::OP_BIT_OR, 6, 3, 7 },
		{ "xor", Variant::OP_BIT_XOR, 6, 3, 5 },
	};
	arith_expect_cases(cases, std::size(cases));
}
