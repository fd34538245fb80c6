// The operator table: its storage, the entry points that read it (evaluate and the queries by
// operator and operand types), the operator names, and the registration of the comparison, constant
// and logic families.

#include "core/variant/variant_op.h"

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

/* Registration. */

void Variant::_register_variant_operators() {
	memset(VariantOperatorTable::return_types, 0, sizeof(VariantOperatorTable::return_types));
	memset(VariantOperatorTable::evaluators, 0, sizeof(VariantOperatorTable::evaluators));
	memset(VariantOperatorTable::validated_evaluators, 0, sizeof(VariantOperatorTable::validated_evaluators));
	memset(VariantOperatorTable::ptr_evaluators, 0, sizeof(VariantOperatorTable::ptr_evaluators));

	VariantOperatorTable::register_comparison_operators();
	VariantOperatorTable::register_logic_operators();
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
