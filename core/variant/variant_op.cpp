// The operator table: its storage, the entry points that read it (evaluate and the queries by
// operator and operand types), the operator names, and the catalogue: which family fills each of the
// 769 slots. Every slot not registered here stays empty, so its operator is invalid for that pair.

#include "core/variant/variant_op.h"

#include "core/variant/variant_op_arith.h"
#include "core/variant/variant_op_bitwise.h"
#include "core/variant/variant_op_compare.h"
#include "core/variant/variant_op_concat.h"
#include "core/variant/variant_op_format.h"
#include "core/variant/variant_op_in.h"
#include "core/variant/variant_op_logic.h"
#include "core/variant/variant_op_transform.h"

Variant::Type VariantOperatorTable::return_types[Variant::OP_MAX][Variant::VARIANT_MAX][Variant::VARIANT_MAX];
VariantOperatorTable::Evaluator VariantOperatorTable::evaluators[Variant::OP_MAX][Variant::VARIANT_MAX][Variant::VARIANT_MAX];
Variant::ValidatedOperatorEvaluator VariantOperatorTable::validated_evaluators[Variant::OP_MAX][Variant::VARIANT_MAX][Variant::VARIANT_MAX];
Variant::PTROperatorEvaluator VariantOperatorTable::ptr_evaluators[Variant::OP_MAX][Variant::VARIANT_MAX][Variant::VARIANT_MAX];

/* Comparison. */

// Equality and inequality of two values of one type, for every type but Nil and Object, and of the
// mixed number and text pairs.
template <typename A, typename B>
static void _variant_op_add_equality(Variant::Type p_left, Variant::Type p_right) {
	VariantOperatorTable::add<OperatorEvaluatorEqual<A, B>>(Variant::OP_EQUAL, p_left, p_right);
	VariantOperatorTable::add<OperatorEvaluatorNotEqual<A, B>>(Variant::OP_NOT_EQUAL, p_left, p_right);
}

template <typename T>
static void _variant_op_add_equality(Variant::Type p_type) {
	_variant_op_add_equality<T, T>(p_type, p_type);
}

template <typename A, typename B>
static void _variant_op_add_ordering(Variant::Type p_left, Variant::Type p_right, bool p_with_or_equal = true) {
	VariantOperatorTable::add<OperatorEvaluatorLess<A, B>>(Variant::OP_LESS, p_left, p_right);
	VariantOperatorTable::add<OperatorEvaluatorGreater<A, B>>(Variant::OP_GREATER, p_left, p_right);
	if (p_with_or_equal) {
		VariantOperatorTable::add<OperatorEvaluatorLessEqual<A, B>>(Variant::OP_LESS_EQUAL, p_left, p_right);
		VariantOperatorTable::add<OperatorEvaluatorGreaterEqual<A, B>>(Variant::OP_GREATER_EQUAL, p_left, p_right);
	}
}

void VariantOperatorTable::register_comparison_operators() {
	// Nil against Nil is equal; Nil against any other type but Object is unequal without looking at
	// the other value. Object has families of its own for its pairs with Nil.
	add<OperatorEvaluatorAlwaysTrue>(Variant::OP_EQUAL, Variant::NIL, Variant::NIL);
	add<OperatorEvaluatorAlwaysFalse>(Variant::OP_NOT_EQUAL, Variant::NIL, Variant::NIL);
	for (int i = Variant::BOOL; i < Variant::VARIANT_MAX; i++) {
		const Variant::Type type = Variant::Type(i);
		if (type == Variant::OBJECT) {
			continue;
		}
		add<OperatorEvaluatorAlwaysFalse>(Variant::OP_EQUAL, Variant::NIL, type);
		add<OperatorEvaluatorAlwaysFalse>(Variant::OP_EQUAL, type, Variant::NIL);
		add<OperatorEvaluatorAlwaysTrue>(Variant::OP_NOT_EQUAL, Variant::NIL, type);
		add<OperatorEvaluatorAlwaysTrue>(Variant::OP_NOT_EQUAL, type, Variant::NIL);
	}
	add<OperatorEvaluatorEqualObject>(Variant::OP_EQUAL, Variant::OBJECT, Variant::OBJECT);
	add<OperatorEvaluatorNotEqualObject>(Variant::OP_NOT_EQUAL, Variant::OBJECT, Variant::OBJECT);
	add<OperatorEvaluatorEqualObjectNil>(Variant::OP_EQUAL, Variant::OBJECT, Variant::NIL);
	add<OperatorEvaluatorNotEqualObjectNil>(Variant::OP_NOT_EQUAL, Variant::OBJECT, Variant::NIL);
	add<OperatorEvaluatorEqualNilObject>(Variant::OP_EQUAL, Variant::NIL, Variant::OBJECT);
	add<OperatorEvaluatorNotEqualNilObject>(Variant::OP_NOT_EQUAL, Variant::NIL, Variant::OBJECT);

	_variant_op_add_equality<bool>(Variant::BOOL);
	_variant_op_add_equality<int64_t>(Variant::INT);
	_variant_op_add_equality<int64_t, double>(Variant::INT, Variant::FLOAT);
	_variant_op_add_equality<double, int64_t>(Variant::FLOAT, Variant::INT);
	_variant_op_add_equality<double>(Variant::FLOAT);
	_variant_op_add_equality<String>(Variant::STRING);
	_variant_op_add_equality<String, StringName>(Variant::STRING, Variant::STRING_NAME);
	_variant_op_add_equality<StringName, String>(Variant::STRING_NAME, Variant::STRING);
	_variant_op_add_equality<Vector2>(Variant::VECTOR2);
	_variant_op_add_equality<Vector2i>(Variant::VECTOR2I);
	_variant_op_add_equality<Rect2>(Variant::RECT2);
	_variant_op_add_equality<Rect2i>(Variant::RECT2I);
	_variant_op_add_equality<Vector3>(Variant::VECTOR3);
	_variant_op_add_equality<Vector3i>(Variant::VECTOR3I);
	_variant_op_add_equality<Transform2D>(Variant::TRANSFORM2D);
	_variant_op_add_equality<Vector4>(Variant::VECTOR4);
	_variant_op_add_equality<Vector4i>(Variant::VECTOR4I);
	_variant_op_add_equality<Plane>(Variant::PLANE);
	_variant_op_add_equality<Quaternion>(Variant::QUATERNION);
	_variant_op_add_equality<::AABB>(Variant::AABB);
	_variant_op_add_equality<Basis>(Variant::BASIS);
	_variant_op_add_equality<Transform3D>(Variant::TRANSFORM3D);
	_variant_op_add_equality<Projection>(Variant::PROJECTION);
	_variant_op_add_equality<Color>(Variant::COLOR);
	_variant_op_add_equality<StringName>(Variant::STRING_NAME);
	_variant_op_add_equality<NodePath>(Variant::NODE_PATH);
	_variant_op_add_equality<::RID>(Variant::RID);
	_variant_op_add_equality<Callable>(Variant::CALLABLE);
	_variant_op_add_equality<Signal>(Variant::SIGNAL);
	_variant_op_add_equality<Dictionary>(Variant::DICTIONARY);
	_variant_op_add_equality<Array>(Variant::ARRAY);
	_variant_op_add_equality<PackedByteArray>(Variant::PACKED_BYTE_ARRAY);
	_variant_op_add_equality<PackedInt32Array>(Variant::PACKED_INT32_ARRAY);
	_variant_op_add_equality<PackedInt64Array>(Variant::PACKED_INT64_ARRAY);
	_variant_op_add_equality<PackedFloat32Array>(Variant::PACKED_FLOAT32_ARRAY);
	_variant_op_add_equality<PackedFloat64Array>(Variant::PACKED_FLOAT64_ARRAY);
	_variant_op_add_equality<PackedStringArray>(Variant::PACKED_STRING_ARRAY);
	_variant_op_add_equality<PackedVector2Array>(Variant::PACKED_VECTOR2_ARRAY);
	_variant_op_add_equality<PackedVector3Array>(Variant::PACKED_VECTOR3_ARRAY);
	_variant_op_add_equality<PackedColorArray>(Variant::PACKED_COLOR_ARRAY);
	_variant_op_add_equality<PackedVector4Array>(Variant::PACKED_VECTOR4_ARRAY);

	// Two bools order false before true, but have no "<=" or ">=".
	_variant_op_add_ordering<bool, bool>(Variant::BOOL, Variant::BOOL, false);
	_variant_op_add_ordering<int64_t, int64_t>(Variant::INT, Variant::INT);
	_variant_op_add_ordering<int64_t, double>(Variant::INT, Variant::FLOAT);
	_variant_op_add_ordering<double, int64_t>(Variant::FLOAT, Variant::INT);
	_variant_op_add_ordering<double, double>(Variant::FLOAT, Variant::FLOAT);
	_variant_op_add_ordering<String, String>(Variant::STRING, Variant::STRING);
	_variant_op_add_ordering<Vector2, Vector2>(Variant::VECTOR2, Variant::VECTOR2);
	_variant_op_add_ordering<Vector2i, Vector2i>(Variant::VECTOR2I, Variant::VECTOR2I);
	_variant_op_add_ordering<Vector3, Vector3>(Variant::VECTOR3, Variant::VECTOR3);
	_variant_op_add_ordering<Vector3i, Vector3i>(Variant::VECTOR3I, Variant::VECTOR3I);
	_variant_op_add_ordering<Vector4, Vector4>(Variant::VECTOR4, Variant::VECTOR4);
	_variant_op_add_ordering<Vector4i, Vector4i>(Variant::VECTOR4I, Variant::VECTOR4I);
	_variant_op_add_ordering<StringName, StringName>(Variant::STRING_NAME, Variant::STRING_NAME);
	_variant_op_add_ordering<::RID, ::RID>(Variant::RID, Variant::RID);
	_variant_op_add_ordering<Array, Array>(Variant::ARRAY, Variant::ARRAY);
}

/* Truth and logic. */

template <VariantLogic Logic>
static void _variant_op_add_logic(Variant::Operator p_op) {
	// The five logic types and the truth of each; Nil reads as false through the object query.
	typedef VariantTruthNil TN;
	typedef VariantTruth<bool> TB;
	typedef VariantTruth<int64_t> TI;
	typedef VariantTruth<double> TF;
	typedef VariantTruthObject TO;

	// Nil with Nil has no slot for "and" and "xor"; "or" fills it with a constant below.
	VariantOperatorTable::add<OperatorEvaluatorLogic<Logic, TN, TB>>(p_op, Variant::NIL, Variant::BOOL);
	VariantOperatorTable::add<OperatorEvaluatorLogic<Logic, TN, TI>>(p_op, Variant::NIL, Variant::INT);
	VariantOperatorTable::add<OperatorEvaluatorLogic<Logic, TN, TF>>(p_op, Variant::NIL, Variant::FLOAT);
	VariantOperatorTable::add<OperatorEvaluatorLogic<Logic, TN, TO>>(p_op, Variant::NIL, Variant::OBJECT);

	VariantOperatorTable::add<OperatorEvaluatorLogic<Logic, TB, TN>>(p_op, Variant::BOOL, Variant::NIL);
	VariantOperatorTable::add<OperatorEvaluatorLogic<Logic, TB, TB>>(p_op, Variant::BOOL, Variant::BOOL);
	VariantOperatorTable::add<OperatorEvaluatorLogic<Logic, TB, TI>>(p_op, Variant::BOOL, Variant::INT);
	VariantOperatorTable::add<OperatorEvaluatorLogic<Logic, TB, TF>>(p_op, Variant::BOOL, Variant::FLOAT);
	VariantOperatorTable::add<OperatorEvaluatorLogic<Logic, TB, TO>>(p_op, Variant::BOOL, Variant::OBJECT);

	VariantOperatorTable::add<OperatorEvaluatorLogic<Logic, TI, TN>>(p_op, Variant::INT, Variant::NIL);
	VariantOperatorTable::add<OperatorEvaluatorLogic<Logic, TI, TB>>(p_op, Variant::INT, Variant::BOOL);
	VariantOperatorTable::add<OperatorEvaluatorLogic<Logic, TI, TI>>(p_op, Variant::INT, Variant::INT);
	VariantOperatorTable::add<OperatorEvaluatorLogic<Logic, TI, TF>>(p_op, Variant::INT, Variant::FLOAT);
	VariantOperatorTable::add<OperatorEvaluatorLogic<Logic, TI, TO>>(p_op, Variant::INT, Variant::OBJECT);

	VariantOperatorTable::add<OperatorEvaluatorLogic<Logic, TF, TN>>(p_op, Variant::FLOAT, Variant::NIL);
	VariantOperatorTable::add<OperatorEvaluatorLogic<Logic, TF, TB>>(p_op, Variant::FLOAT, Variant::BOOL);
	VariantOperatorTable::add<OperatorEvaluatorLogic<Logic, TF, TI>>(p_op, Variant::FLOAT, Variant::INT);
	VariantOperatorTable::add<OperatorEvaluatorLogic<Logic, TF, TF>>(p_op, Variant::FLOAT, Variant::FLOAT);
	VariantOperatorTable::add<OperatorEvaluatorLogic<Logic, TF, TO>>(p_op, Variant::FLOAT, Variant::OBJECT);

	VariantOperatorTable::add<OperatorEvaluatorLogic<Logic, TO, TN>>(p_op, Variant::OBJECT, Variant::NIL);
	VariantOperatorTable::add<OperatorEvaluatorLogic<Logic, TO, TB>>(p_op, Variant::OBJECT, Variant::BOOL);
	VariantOperatorTable::add<OperatorEvaluatorLogic<Logic, TO, TI>>(p_op, Variant::OBJECT, Variant::INT);
	VariantOperatorTable::add<OperatorEvaluatorLogic<Logic, TO, TF>>(p_op, Variant::OBJECT, Variant::FLOAT);
	VariantOperatorTable::add<OperatorEvaluatorLogic<Logic, TO, TO>>(p_op, Variant::OBJECT, Variant::OBJECT);
}

void VariantOperatorTable::register_logic_operators() {
	_variant_op_add_logic<VARIANT_LOGIC_AND>(Variant::OP_AND);
	_variant_op_add_logic<VARIANT_LOGIC_OR>(Variant::OP_OR);
	_variant_op_add_logic<VARIANT_LOGIC_XOR>(Variant::OP_XOR);
	add<OperatorEvaluatorAlwaysFalse>(Variant::OP_OR, Variant::NIL, Variant::NIL);

	add<OperatorEvaluatorAlwaysTrue>(Variant::OP_NOT, Variant::NIL, Variant::NIL);
	add<OperatorEvaluatorNotBool>(Variant::OP_NOT, Variant::BOOL, Variant::NIL);
	add<OperatorEvaluatorNotInt>(Variant::OP_NOT, Variant::INT, Variant::NIL);
	add<OperatorEvaluatorNotFloat>(Variant::OP_NOT, Variant::FLOAT, Variant::NIL);
	add<OperatorEvaluatorNotObject>(Variant::OP_NOT, Variant::OBJECT, Variant::NIL);
	add<OperatorEvaluatorNot<String>>(Variant::OP_NOT, Variant::STRING, Variant::NIL);
	add<OperatorEvaluatorNot<Vector2>>(Variant::OP_NOT, Variant::VECTOR2, Variant::NIL);
	add<OperatorEvaluatorNot<Vector2i>>(Variant::OP_NOT, Variant::VECTOR2I, Variant::NIL);
	add<OperatorEvaluatorNot<Rect2>>(Variant::OP_NOT, Variant::RECT2, Variant::NIL);
	add<OperatorEvaluatorNot<Rect2i>>(Variant::OP_NOT, Variant::RECT2I, Variant::NIL);
	add<OperatorEvaluatorNot<Vector3>>(Variant::OP_NOT, Variant::VECTOR3, Variant::NIL);
	add<OperatorEvaluatorNot<Vector3i>>(Variant::OP_NOT, Variant::VECTOR3I, Variant::NIL);
	add<OperatorEvaluatorNot<Transform2D>>(Variant::OP_NOT, Variant::TRANSFORM2D, Variant::NIL);
	add<OperatorEvaluatorNot<Vector4>>(Variant::OP_NOT, Variant::VECTOR4, Variant::NIL);
	add<OperatorEvaluatorNot<Vector4i>>(Variant::OP_NOT, Variant::VECTOR4I, Variant::NIL);
	add<OperatorEvaluatorNot<Plane>>(Variant::OP_NOT, Variant::PLANE, Variant::NIL);
	add<OperatorEvaluatorNot<Quaternion>>(Variant::OP_NOT, Variant::QUATERNION, Variant::NIL);
	add<OperatorEvaluatorNot<::AABB>>(Variant::OP_NOT, Variant::AABB, Variant::NIL);
	add<OperatorEvaluatorNot<Basis>>(Variant::OP_NOT, Variant::BASIS, Variant::NIL);
	add<OperatorEvaluatorNot<Transform3D>>(Variant::OP_NOT, Variant::TRANSFORM3D, Variant::NIL);
	add<OperatorEvaluatorNot<Projection>>(Variant::OP_NOT, Variant::PROJECTION, Variant::NIL);
	add<OperatorEvaluatorNot<Color>>(Variant::OP_NOT, Variant::COLOR, Variant::NIL);
	add<OperatorEvaluatorNot<StringName>>(Variant::OP_NOT, Variant::STRING_NAME, Variant::NIL);
	add<OperatorEvaluatorNot<NodePath>>(Variant::OP_NOT, Variant::NODE_PATH, Variant::NIL);
	add<OperatorEvaluatorNot<::RID>>(Variant::OP_NOT, Variant::RID, Variant::NIL);
	add<OperatorEvaluatorNot<Callable>>(Variant::OP_NOT, Variant::CALLABLE, Variant::NIL);
	add<OperatorEvaluatorNot<Signal>>(Variant::OP_NOT, Variant::SIGNAL, Variant::NIL);
	add<OperatorEvaluatorNot<Dictionary>>(Variant::OP_NOT, Variant::DICTIONARY, Variant::NIL);
	add<OperatorEvaluatorNot<Array>>(Variant::OP_NOT, Variant::ARRAY, Variant::NIL);
	add<OperatorEvaluatorNot<PackedByteArray>>(Variant::OP_NOT, Variant::PACKED_BYTE_ARRAY, Variant::NIL);
	add<OperatorEvaluatorNot<PackedInt32Array>>(Variant::OP_NOT, Variant::PACKED_INT32_ARRAY, Variant::NIL);
	add<OperatorEvaluatorNot<PackedInt64Array>>(Variant::OP_NOT, Variant::PACKED_INT64_ARRAY, Variant::NIL);
	add<OperatorEvaluatorNot<PackedFloat32Array>>(Variant::OP_NOT, Variant::PACKED_FLOAT32_ARRAY, Variant::NIL);
	add<OperatorEvaluatorNot<PackedFloat64Array>>(Variant::OP_NOT, Variant::PACKED_FLOAT64_ARRAY, Variant::NIL);
	add<OperatorEvaluatorNot<PackedStringArray>>(Variant::OP_NOT, Variant::PACKED_STRING_ARRAY, Variant::NIL);
	add<OperatorEvaluatorNot<PackedVector2Array>>(Variant::OP_NOT, Variant::PACKED_VECTOR2_ARRAY, Variant::NIL);
	add<OperatorEvaluatorNot<PackedVector3Array>>(Variant::OP_NOT, Variant::PACKED_VECTOR3_ARRAY, Variant::NIL);
	add<OperatorEvaluatorNot<PackedColorArray>>(Variant::OP_NOT, Variant::PACKED_COLOR_ARRAY, Variant::NIL);
	add<OperatorEvaluatorNot<PackedVector4Array>>(Variant::OP_NOT, Variant::PACKED_VECTOR4_ARRAY, Variant::NIL);
}

/* Arithmetic. */

// The pairs of int and float, both ways and each with itself: int with int gives R_INT, every pair
// with a float gives a float.
template <template <typename, typename, typename> class Family, typename R_INT>
static void _variant_op_add_numbers(Variant::Operator p_op) {
	VariantOperatorTable::add<Family<R_INT, int64_t, int64_t>>(p_op, Variant::INT, Variant::INT);
	VariantOperatorTable::add<Family<double, int64_t, double>>(p_op, Variant::INT, Variant::FLOAT);
	VariantOperatorTable::add<Family<double, double, int64_t>>(p_op, Variant::FLOAT, Variant::INT);
	VariantOperatorTable::add<Family<double, double, double>>(p_op, Variant::FLOAT, Variant::FLOAT);
}

// A type with itself, giving the type.
template <template <typename, typename, typename> class Family, typename... T>
static void _variant_op_add_same(Variant::Operator p_op) {
	(VariantOperatorTable::add<Family<T, T, T>>(p_op, VariantGetInternalPtr<T>::type, VariantGetInternalPtr<T>::type), ...);
}

// A type with an int and with a float on the right, giving the type.
template <template <typename, typename, typename> class Family, typename... T>
static void _variant_op_add_by_scalar(Variant::Operator p_op) {
	(VariantOperatorTable::add<Family<T, T, int64_t>>(p_op, VariantGetInternalPtr<T>::type, Variant::INT), ...);
	(VariantOperatorTable::add<Family<T, T, double>>(p_op, VariantGetInternalPtr<T>::type, Variant::FLOAT), ...);
}

template <template <typename, typename> class Family, typename... T>
static void _variant_op_add_unary(Variant::Operator p_op) {
	(VariantOperatorTable::add<Family<T, T>>(p_op, VariantGetInternalPtr<T>::type, Variant::NIL), ...);
}

void VariantOperatorTable::register_arithmetic_operators() {
	_variant_op_add_numbers<OperatorEvaluatorAdd, int64_t>(Variant::OP_ADD);
	_variant_op_add_same<OperatorEvaluatorAdd, Vector2, Vector2i, Vector3, Vector3i, Vector4, Vector4i, Quaternion, Color>(Variant::OP_ADD);

	_variant_op_add_numbers<OperatorEvaluatorSub, int64_t>(Variant::OP_SUBTRACT);
	_variant_op_add_same<OperatorEvaluatorSub, Vector2, Vector2i, Vector3, Vector3i, Vector4, Vector4i, Quaternion, Color>(Variant::OP_SUBTRACT);

	// Scalars multiply vectors, quaternions and colours from either side, bases and transforms only
	// from the right. An integer vector with a float gives the float vector.
	_variant_op_add_numbers<OperatorEvaluatorMul, int64_t>(Variant::OP_MULTIPLY);
	_variant_op_add_same<OperatorEvaluatorMul, Vector2, Vector2i, Vector3, Vector3i, Vector4, Vector4i, Quaternion, Color, Transform2D, Basis, Transform3D, Projection>(Variant::OP_MULTIPLY);
	_variant_op_add_by_scalar<OperatorEvaluatorMul, Vector2, Vector3, Vector4, Quaternion, Color, Transform2D, Basis, Transform3D>(Variant::OP_MULTIPLY);
	add<OperatorEvaluatorMul<Vector2, int64_t, Vector2>>(Variant::OP_MULTIPLY, Variant::INT, Variant::VECTOR2);
	add<OperatorEvaluatorMul<Vector3, int64_t, Vector3>>(Variant::OP_MULTIPLY, Variant::INT, Variant::VECTOR3);
	add<OperatorEvaluatorMul<Vector4, int64_t, Vector4>>(Variant::OP_MULTIPLY, Variant::INT, Variant::VECTOR4);
	add<OperatorEvaluatorMul<Quaternion, int64_t, Quaternion>>(Variant::OP_MULTIPLY, Variant::INT, Variant::QUATERNION);
	add<OperatorEvaluatorMul<Color, int64_t, Color>>(Variant::OP_MULTIPLY, Variant::INT, Variant::COLOR);
	add<OperatorEvaluatorMul<Vector2, double, Vector2>>(Variant::OP_MULTIPLY, Variant::FLOAT, Variant::VECTOR2);
	add<OperatorEvaluatorMul<Vector3, double, Vector3>>(Variant::OP_MULTIPLY, Variant::FLOAT, Variant::VECTOR3);
	add<OperatorEvaluatorMul<Vector4, double, Vector4>>(Variant::OP_MULTIPLY, Variant::FLOAT, Variant::VECTOR4);
	add<OperatorEvaluatorMul<Quaternion, double, Quaternion>>(Variant::OP_MULTIPLY, Variant::FLOAT, Variant::QUATERNION);
	add<OperatorEvaluatorMul<Color, double, Color>>(Variant::OP_MULTIPLY, Variant::FLOAT, Variant::COLOR);
	add<OperatorEvaluatorMul<Vector2i, int64_t, Vector2i>>(Variant::OP_MULTIPLY, Variant::INT, Variant::VECTOR2I);
	add<OperatorEvaluatorMul<Vector3i, int64_t, Vector3i>>(Variant::OP_MULTIPLY, Variant::INT, Variant::VECTOR3I);
	add<OperatorEvaluatorMul<Vector4i, int64_t, Vector4i>>(Variant::OP_MULTIPLY, Variant::INT, Variant::VECTOR4I);
	add<OperatorEvaluatorMul<Vector2i, Vector2i, int64_t>>(Variant::OP_MULTIPLY, Variant::VECTOR2I, Variant::INT);
	add<OperatorEvaluatorMul<Vector3i, Vector3i, int64_t>>(Variant::OP_MULTIPLY, Variant::VECTOR3I, Variant::INT);
	add<OperatorEvaluatorMul<Vector4i, Vector4i, int64_t>>(Variant::OP_MULTIPLY, Variant::VECTOR4I, Variant::INT);
	add<OperatorEvaluatorMul<Vector2, double, Vector2i>>(Variant::OP_MULTIPLY, Variant::FLOAT, Variant::VECTOR2I);
	add<OperatorEvaluatorMul<Vector3, double, Vector3i>>(Variant::OP_MULTIPLY, Variant::FLOAT, Variant::VECTOR3I);
	add<OperatorEvaluatorMul<Vector4, double, Vector4i>>(Variant::OP_MULTIPLY, Variant::FLOAT, Variant::VECTOR4I);
	add<OperatorEvaluatorMul<Vector2, Vector2i, double>>(Variant::OP_MULTIPLY, Variant::VECTOR2I, Variant::FLOAT);
	add<OperatorEvaluatorMul<Vector3, Vector3i, double>>(Variant::OP_MULTIPLY, Variant::VECTOR3I, Variant::FLOAT);
	add<OperatorEvaluatorMul<Vector4, Vector4i, double>>(Variant::OP_MULTIPLY, Variant::VECTOR4I, Variant::FLOAT);

	// Integer quotients and remainders refuse a zero divisor in the checked form.
	add<OperatorEvaluatorDivNZ<int64_t, int64_t, int64_t>>(Variant::OP_DIVIDE, Variant::INT, Variant::INT);
	add<OperatorEvaluatorDiv<double, int64_t, double>>(Variant::OP_DIVIDE, Variant::INT, Variant::FLOAT);
	add<OperatorEvaluatorDiv<double, double, int64_t>>(Variant::OP_DIVIDE, Variant::FLOAT, Variant::INT);
	add<OperatorEvaluatorDiv<double, double, double>>(Variant::OP_DIVIDE, Variant::FLOAT, Variant::FLOAT);
	_variant_op_add_same<OperatorEvaluatorDiv, Vector2, Vector3, Vector4, Color>(Variant::OP_DIVIDE);
	_variant_op_add_by_scalar<OperatorEvaluatorDiv, Vector2, Vector3, Vector4, Color, Quaternion, Transform2D, Basis, Transform3D>(Variant::OP_DIVIDE);
	_variant_op_add_same<OperatorEvaluatorDivNZ, Vector2i, Vector3i, Vector4i>(Variant::OP_DIVIDE);
	add<OperatorEvaluatorDivNZ<Vector2i, Vector2i, int64_t>>(Variant::OP_DIVIDE, Variant::VECTOR2I, Variant::INT);
	add<OperatorEvaluatorDivNZ<Vector3i, Vector3i, int64_t>>(Variant::OP_DIVIDE, Variant::VECTOR3I, Variant::INT);
	add<OperatorEvaluatorDivNZ<Vector4i, Vector4i, int64_t>>(Variant::OP_DIVIDE, Variant::VECTOR4I, Variant::INT);
	add<OperatorEvaluatorDivNZ<Vector2, Vector2i, double>>(Variant::OP_DIVIDE, Variant::VECTOR2I, Variant::FLOAT);
	add<OperatorEvaluatorDivNZ<Vector3, Vector3i, double>>(Variant::OP_DIVIDE, Variant::VECTOR3I, Variant::FLOAT);
	add<OperatorEvaluatorDivNZ<Vector4, Vector4i, double>>(Variant::OP_DIVIDE, Variant::VECTOR4I, Variant::FLOAT);

	add<OperatorEvaluatorModNZ<int64_t, int64_t, int64_t>>(Variant::OP_MODULE, Variant::INT, Variant::INT);
	_variant_op_add_same<OperatorEvaluatorModNZ, Vector2i, Vector3i, Vector4i>(Variant::OP_MODULE);
	add<OperatorEvaluatorModNZ<Vector2i, Vector2i, int64_t>>(Variant::OP_MODULE, Variant::VECTOR2I, Variant::INT);
	add<OperatorEvaluatorModNZ<Vector3i, Vector3i, int64_t>>(Variant::OP_MODULE, Variant::VECTOR3I, Variant::INT);
	add<OperatorEvaluatorModNZ<Vector4i, Vector4i, int64_t>>(Variant::OP_MODULE, Variant::VECTOR4I, Variant::INT);

	_variant_op_add_numbers<OperatorEvaluatorPow, int64_t>(Variant::OP_POWER);

	_variant_op_add_unary<OperatorEvaluatorNeg, int64_t, double, Vector2, Vector2i, Vector3, Vector3i, Vector4, Vector4i, Plane, Quaternion, Color>(Variant::OP_NEGATE);
	_variant_op_add_unary<OperatorEvaluatorPos, int64_t, double, Vector2, Vector2i, Vector3, Vector3i, Vector4, Vector4i, Plane, Quaternion, Color>(Variant::OP_POSITIVE);
}

void VariantOperatorTable::register_bitwise_operators() {
	add<OperatorEvaluatorShiftLeft<int64_t, int64_t, int64_t>>(Variant::OP_SHIFT_LEFT, Variant::INT, Variant::INT);
	add<OperatorEvaluatorShiftRight<int64_t, int64_t, int64_t>>(Variant::OP_SHIFT_RIGHT, Variant::INT, Variant::INT);
	add<OperatorEvaluatorBitAnd<int64_t, int64_t, int64_t>>(Variant::OP_BIT_AND, Variant::INT, Variant::INT);
	add<OperatorEvaluatorBitOr<int64_t, int64_t, int64_t>>(Variant::OP_BIT_OR, Variant::INT, Variant::INT);
	add<OperatorEvaluatorBitXor<int64_t, int64_t, int64_t>>(Variant::OP_BIT_XOR, Variant::INT, Variant::INT);
	add<OperatorEvaluatorBitNeg<int64_t, int64_t>>(Variant::OP_BIT_NEGATE, Variant::INT, Variant::NIL);
}

/* Transforms. */

// The forward product, the transform on the left, and the inverse-direction one, on the right.
template <typename T, typename V>
static void _variant_op_add_transform(Variant::Type p_transform, Variant::Type p_value) {
	VariantOperatorTable::add<OperatorEvaluatorXForm<V, T, V>>(Variant::OP_MULTIPLY, p_transform, p_value);
	VariantOperatorTable::add<OperatorEvaluatorXFormInv<V, V, T>>(Variant::OP_MULTIPLY, p_value, p_transform);
}

void VariantOperatorTable::register_transform_operators() {
	_variant_op_add_transform<Transform2D, Vector2>(Variant::TRANSFORM2D, Variant::VECTOR2);
	_variant_op_add_transform<Transform2D, Rect2>(Variant::TRANSFORM2D, Variant::RECT2);
	_variant_op_add_transform<Transform2D, PackedVector2Array>(Variant::TRANSFORM2D, Variant::PACKED_VECTOR2_ARRAY);
	_variant_op_add_transform<Transform3D, Vector3>(Variant::TRANSFORM3D, Variant::VECTOR3);
	_variant_op_add_transform<Transform3D, Plane>(Variant::TRANSFORM3D, Variant::PLANE);
	_variant_op_add_transform<Transform3D, ::AABB>(Variant::TRANSFORM3D, Variant::AABB);
	_variant_op_add_transform<Transform3D, PackedVector3Array>(Variant::TRANSFORM3D, Variant::PACKED_VECTOR3_ARRAY);
	_variant_op_add_transform<Basis, Vector3>(Variant::BASIS, Variant::VECTOR3);
	_variant_op_add_transform<Quaternion, Vector3>(Variant::QUATERNION, Variant::VECTOR3);
	_variant_op_add_transform<Projection, Vector4>(Variant::PROJECTION, Variant::VECTOR4);
}

/* Concatenation and formatting. */

template <typename... E>
static void _variant_op_add_append_array() {
	(VariantOperatorTable::add<OperatorEvaluatorAppendArray<E>>(Variant::OP_ADD, VariantGetInternalPtr<Vector<E>>::type, VariantGetInternalPtr<Vector<E>>::type), ...);
}

void VariantOperatorTable::register_concatenation_operators() {
	add<OperatorEvaluatorStringConcat<String, String>>(Variant::OP_ADD, Variant::STRING, Variant::STRING);
	add<OperatorEvaluatorStringConcat<String, StringName>>(Variant::OP_ADD, Variant::STRING, Variant::STRING_NAME);
	add<OperatorEvaluatorStringConcat<StringName, String>>(Variant::OP_ADD, Variant::STRING_NAME, Variant::STRING);
	add<OperatorEvaluatorStringConcat<StringName, StringName>>(Variant::OP_ADD, Variant::STRING_NAME, Variant::STRING_NAME);
	add<OperatorEvaluatorAddArray>(Variant::OP_ADD, Variant::ARRAY, Variant::ARRAY);
	_variant_op_add_append_array<uint8_t, int32_t, int64_t, float, double, String, Vector2, Vector3, Color, Vector4>();
}

// Every value type but Nil, Object and the one named, by native type. Nil and Object take their own
// shapes of each family.
template <typename... T>
struct VariantOpTypeList {};

using VariantOpValueTypes = VariantOpTypeList<bool, int64_t, double, String, Vector2, Vector2i, Rect2, Rect2i, Vector3, Vector3i, Transform2D, Vector4, Vector4i, Plane, Quaternion, ::AABB, Basis, Transform3D, Projection, Color, StringName, NodePath, ::RID, Callable, Signal, Dictionary, Array, PackedByteArray, PackedInt32Array, PackedInt64Array, PackedFloat32Array, PackedFloat64Array, PackedStringArray, PackedVector2Array, PackedVector3Array, PackedColorArray, PackedVector4Array>;

template <typename F, typename... T>
static void _variant_op_for_each(VariantOpTypeList<T...>, F p_function) {
	(p_function.template operator()<T>(), ...);
}

template <typename A>
static void _variant_op_add_string_format(Variant::Type p_left) {
	VariantOperatorTable::add<OperatorEvaluatorStringFormat<A, void>>(Variant::OP_MODULE, p_left, Variant::NIL);
	VariantOperatorTable::add<OperatorEvaluatorStringFormat<A, Object>>(Variant::OP_MODULE, p_left, Variant::OBJECT);
	// An RID has no text form worth formatting and keeps no slot.
	_variant_op_for_each(VariantOpValueTypes(), [p_left]<typename B>() {
		if constexpr (!std::is_same_v<B, ::RID>) {
			VariantOperatorTable::add<OperatorEvaluatorStringFormat<A, B>>(Variant::OP_MODULE, p_left, VariantGetInternalPtr<B>::type);
		}
	});
}

void VariantOperatorTable::register_format_operators() {
	_variant_op_add_string_format<String>(Variant::STRING);
	_variant_op_add_string_format<StringName>(Variant::STRING_NAME);
}

/* Containment. */

void VariantOperatorTable::register_containment_operators() {
	add<OperatorEvaluatorInStringFind<String, String>>(Variant::OP_IN, Variant::STRING, Variant::STRING);
	add<OperatorEvaluatorInStringFind<String, StringName>>(Variant::OP_IN, Variant::STRING, Variant::STRING_NAME);
	add<OperatorEvaluatorInStringFind<StringName, String>>(Variant::OP_IN, Variant::STRING_NAME, Variant::STRING);
	add<OperatorEvaluatorInStringFind<StringName, StringName>>(Variant::OP_IN, Variant::STRING_NAME, Variant::STRING_NAME);

	add<OperatorEvaluatorInDictionaryHasNil>(Variant::OP_IN, Variant::NIL, Variant::DICTIONARY);
	add<OperatorEvaluatorInDictionaryHasObject>(Variant::OP_IN, Variant::OBJECT, Variant::DICTIONARY);
	add<OperatorEvaluatorInArrayFindNil>(Variant::OP_IN, Variant::NIL, Variant::ARRAY);
	add<OperatorEvaluatorInArrayFindObject>(Variant::OP_IN, Variant::OBJECT, Variant::ARRAY);
	_variant_op_for_each(VariantOpValueTypes(), []<typename A>() {
		add<OperatorEvaluatorInDictionaryHas<A>>(Variant::OP_IN, VariantGetInternalPtr<A>::type, Variant::DICTIONARY);
		add<OperatorEvaluatorInArrayFind<A, Array>>(Variant::OP_IN, VariantGetInternalPtr<A>::type, Variant::ARRAY);
	});

	add<OperatorEvaluatorObjectHasPropertyString>(Variant::OP_IN, Variant::STRING, Variant::OBJECT);
	add<OperatorEvaluatorObjectHasPropertyStringName>(Variant::OP_IN, Variant::STRING_NAME, Variant::OBJECT);

	// Numbers in the number arrays; texts, vectors and colours only in the packed array of their own
	// type.
	_variant_op_for_each(VariantOpTypeList<PackedByteArray, PackedInt32Array, PackedInt64Array, PackedFloat32Array, PackedFloat64Array>(), []<typename C>() {
		add<OperatorEvaluatorInArrayFind<int64_t, C>>(Variant::OP_IN, Variant::INT, VariantGetInternalPtr<C>::type);
		add<OperatorEvaluatorInArrayFind<double, C>>(Variant::OP_IN, Variant::FLOAT, VariantGetInternalPtr<C>::type);
	});
	add<OperatorEvaluatorInArrayFind<String, PackedStringArray>>(Variant::OP_IN, Variant::STRING, Variant::PACKED_STRING_ARRAY);
	add<OperatorEvaluatorInArrayFind<StringName, PackedStringArray>>(Variant::OP_IN, Variant::STRING_NAME, Variant::PACKED_STRING_ARRAY);
	add<OperatorEvaluatorInArrayFind<Vector2, PackedVector2Array>>(Variant::OP_IN, Variant::VECTOR2, Variant::PACKED_VECTOR2_ARRAY);
	add<OperatorEvaluatorInArrayFind<Vector3, PackedVector3Array>>(Variant::OP_IN, Variant::VECTOR3, Variant::PACKED_VECTOR3_ARRAY);
	add<OperatorEvaluatorInArrayFind<Color, PackedColorArray>>(Variant::OP_IN, Variant::COLOR, Variant::PACKED_COLOR_ARRAY);
	add<OperatorEvaluatorInArrayFind<Vector4, PackedVector4Array>>(Variant::OP_IN, Variant::VECTOR4, Variant::PACKED_VECTOR4_ARRAY);
}

/* Registration. */

// The tables start zeroed (static storage) and every registration writes the same entries, so they
// are not cleared first: clearing 1.2 MB touched every page of them at each start-up.
void Variant::_register_variant_operators() {
	VariantOperatorTable::register_comparison_operators();
	VariantOperatorTable::register_logic_operators();
	VariantOperatorTable::register_arithmetic_operators();
	VariantOperatorTable::register_bitwise_operators();
	VariantOperatorTable::register_transform_operators();
	VariantOperatorTable::register_concatenation_operators();
	VariantOperatorTable::register_format_operators();
	VariantOperatorTable::register_containment_operators();
}

// The table stays filled: values are still compared during shut-down.
void Variant::_unregister_variant_operators() {
}

/* Entry points. */

void Variant::evaluate(const Operator &p_op, const Variant &p_a, const Variant &p_b, Variant &r_ret, bool &r_valid) {
	ERR_FAIL_INDEX(p_op, Variant::OP_MAX);
	const Variant::Type type_a = p_a.get_type();
	const Variant::Type type_b = p_b.get_type();
	ERR_FAIL_INDEX(type_a, Variant::VARIANT_MAX);
	ERR_FAIL_INDEX(type_b, Variant::VARIANT_MAX);

	VariantOperatorTable::Evaluator evaluator = VariantOperatorTable::evaluators[p_op][type_a][type_b];
	if (!evaluator) {
		r_valid = false;
		r_ret = Variant();
		return;
	}
	evaluator(p_a, p_b, &r_ret, r_valid);
}

Variant::Type Variant::get_operator_return_type(Operator p_operator, Type p_type_a, Type p_type_b) {
	ERR_FAIL_INDEX_V(p_operator, Variant::OP_MAX, Variant::NIL);
	ERR_FAIL_INDEX_V(p_type_a, Variant::VARIANT_MAX, Variant::NIL);
	ERR_FAIL_INDEX_V(p_type_b, Variant::VARIANT_MAX, Variant::NIL);
	return VariantOperatorTable::return_types[p_operator][p_type_a][p_type_b];
}

Variant::ValidatedOperatorEvaluator Variant::get_validated_operator_evaluator(Operator p_operator, Type p_type_a, Type p_type_b) {
	ERR_FAIL_INDEX_V(p_operator, Variant::OP_MAX, nullptr);
	ERR_FAIL_INDEX_V(p_type_a, Variant::VARIANT_MAX, nullptr);
	ERR_FAIL_INDEX_V(p_type_b, Variant::VARIANT_MAX, nullptr);
	return VariantOperatorTable::validated_evaluators[p_operator][p_type_a][p_type_b];
}

Variant::PTROperatorEvaluator Variant::get_ptr_operator_evaluator(Operator p_operator, Type p_type_a, Type p_type_b) {
	ERR_FAIL_INDEX_V(p_operator, Variant::OP_MAX, nullptr);
	ERR_FAIL_INDEX_V(p_type_a, Variant::VARIANT_MAX, nullptr);
	ERR_FAIL_INDEX_V(p_type_b, Variant::VARIANT_MAX, nullptr);
	return VariantOperatorTable::ptr_evaluators[p_operator][p_type_a][p_type_b];
}

static const char *const _variant_operator_names[Variant::OP_MAX] = {
	"==",
	"!=",
	"<",
	"<=",
	">",
	">=",
	"+",
	"-",
	"*",
	"/",
	"unary-",
	"unary+",
	"%",
	"**",
	"<<",
	">>",
	"&",
	"|",
	"^",
	"~",
	"and",
	"or",
	"xor",
	"not",
	"in",
};

String Variant::get_operator_name(Operator p_op) {
	ERR_FAIL_INDEX_V(p_op, OP_MAX, "");
	return _variant_operator_names[p_op];
}
