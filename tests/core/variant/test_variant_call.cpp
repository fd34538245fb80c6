#include "core/variant/variant_call.h"

#include "core/templates/hash_set.h"
#include "core/variant/variant_call_binder.h"
#include "core/variant/variant_internal.h"
#include "tests/report_capture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>

namespace {

std::string call_test_text(const String &p_text) {
	return p_text.utf8().get_data();
}

Variant call_test_callp(Variant p_base, const char *p_method, std::initializer_list<Variant> p_args, Callable::CallError &r_error) {
	const Variant *args[4] = {};
	int count = 0;
	for (const Variant &arg : p_args) {
		args[count++] = &arg;
	}
	Variant result = "untouched";
	p_base.callp(p_method, args, count, result, r_error);
	return result;
}

// Operations bound only inside these tests, through the binder templates, without registering them.
void call_test_scale(Vector2 *p_self, real_t p_factor) {
	*p_self *= p_factor;
}

bool call_test_negate(bool p_value) {
	return !p_value;
}

Variant call_test_echo(const Variant &p_value) {
	return p_value;
}

} // namespace

// The converting, validated and pointer forms of one method give the same result, and each reads
// its own argument layout.
TEST(VariantCallForms, ThreeFormsAgree) {
	Variant base = Vector2(3, 4);
	const Variant limit = 2.5;
	const Variant *args[1] = { &limit };
	Callable::CallError ce;

	Variant converted;
	base.callp("limit_length", args, 1, converted, ce);
	ASSERT_EQ(ce.error, Callable::CallError::CALL_OK);

	Variant validated = Vector2();
	Variant::get_validated_builtin_method(Variant::VECTOR2, "limit_length")(&base, args, 1, &validated);

	Vector2 raw_base(3, 4);
	const double raw_limit = 2.5;
	const void *raw_args[1] = { &raw_limit };
	Vector2 raw_result;
	Variant::get_ptr_builtin_method(Variant::VECTOR2, "limit_length")(&raw_base, raw_args, &raw_result, 1);

	EXPECT_EQ(Vector2(converted), Vector2(1.5f, 2.0f));
	EXPECT_EQ(*VariantInternal::get_vector2(&validated), Vector2(converted));
	EXPECT_EQ(raw_result, Vector2(converted));

	// A float result is a 64-bit double in the pointer form, widened from the 32-bit length.
	double raw_length = 0;
	Variant::get_ptr_builtin_method(Variant::VECTOR2, "length")(&raw_base, nullptr, &raw_length, 0);
	EXPECT_EQ(raw_length, double(raw_base.length()));
}

TEST(VariantCallForms, ConvertingFormConvertsWithoutChecks) {
	Callable::CallError ce;
	// A text parameter given the int 5 receives "5".
	EXPECT_EQ(int64_t(call_test_callp(String("ab5c"), "find", { 5 }, ce)), 2);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	// An int parameter given a value without a numeric form receives 0.
	EXPECT_EQ(call_test_text(call_test_callp(String("abc"), "substr", { Vector2(7, 7) }, ce)), "abc");
	// The default is converted like an argument, and an argument beyond the parameters is ignored.
	EXPECT_EQ(call_test_text(call_test_callp(String("abcdef"), "substr", { 2 }, ce)), "cdef");
	EXPECT_EQ(int64_t(call_test_callp(String("abc"), "casecmp_to", { String("abd"), String("ignored") }, ce)), -1);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
}

// Too few arguments are refused before anything runs, in every shape of family, with the parameter
// count as the expected count.
TEST(VariantCallForms, TooFewArgumentsAreRefused) {
	struct Case {
		Variant base;
		const char *method;
		int expected;
	};
	const Case cases[] = {
		{ String("abc"), "find", 2 }, // One default, no argument.
		{ String("abc"), "substr", 2 },
		{ StringName("abc"), "find", 2 },
		{ Vector2(1, 2), "dot", 1 },
		{ Vector2(1, 2), "from_angle", 1 },
	};
	for (const Case &c : cases) {
		Callable::CallError ce;
		const Variant result = call_test_callp(c.base, c.method, {}, ce);
		EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS) << c.method;
		EXPECT_EQ(ce.expected, c.expected) << c.method;
		EXPECT_EQ(call_test_text(result), "untouched") << c.method;
	}
	Callable::CallError ce;
	Variant result;
	Variant::call_static(Variant::STRING, "num", nullptr, 0, result, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
	EXPECT_EQ(ce.expected, 2);
}

TEST(VariantCallForms, StringNameRunsTheStringMethodOnItsText) {
	Callable::CallError ce;
	const StringName name = "abc";
	Variant base = name;
	EXPECT_EQ(int64_t(call_test_callp(base, "casecmp_to", { String("ABC") }, ce)), int64_t(String("abc").casecmp_to("ABC")));
	EXPECT_EQ(int64_t(call_test_callp(base, "length", {}, ce)), 3);

	Variant validated = int64_t(-7);
	const Variant needle = String("c");
	const Variant from = 0;
	const Variant *args[2] = { &needle, &from };
	Variant::get_validated_builtin_method(Variant::STRING_NAME, "find")(&base, args, 2, &validated);
	EXPECT_EQ(*VariantInternal::get_int(&validated), 2);

	const String raw_needle = "b";
	const int64_t raw_from = 0;
	const void *raw_args[2] = { &raw_needle, &raw_from };
	int64_t raw_result = -7;
	Variant::get_ptr_builtin_method(Variant::STRING_NAME, "find")(const_cast<StringName *>(&name), raw_args, &raw_result, 2);
	EXPECT_EQ(raw_result, 1);

	EXPECT_EQ(base.get_type(), Variant::STRING_NAME);
	EXPECT_EQ(StringName(base), name);
	EXPECT_FALSE(Variant::has_builtin_method(Variant::STRING_NAME, "num")) << "static methods stay with String";
}

// A method without a result leaves Nil in the converting form, after running on the base in place.
TEST(VariantCallForms, MethodWithoutResult) {
	using Scale = BuiltinMethodBinderOf<&call_test_scale>;
	static_assert(!Scale::IS_CONST && !Scale::IS_STATIC && !Scale::HAS_RETURN_TYPE);
	EXPECT_EQ(Scale::get_return_type(), Variant::NIL);

	Variant base = Vector2(1, 2);
	const Variant factor = 3; // An int, converted to the float parameter.
	const Variant *args[1] = { &factor };
	Variant result = "held";
	Callable::CallError ce;
	Scale::call(&base, args, 1, result, Vector<Variant>(), ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(result.get_type(), Variant::NIL);
	EXPECT_EQ(Vector2(base), Vector2(3, 6));

	const Variant float_factor = 3.0;
	const Variant *float_args[1] = { &float_factor };
	Scale::validated_call(&base, float_args, 1, nullptr);
	EXPECT_EQ(Vector2(base), Vector2(9, 18));

	Vector2 raw(1, 1);
	const double raw_factor = 0.5;
	const void *raw_args[1] = { &raw_factor };
	Scale::ptr_call(&raw, raw_args, nullptr, 1);
	EXPECT_EQ(raw, Vector2(0.5f, 0.5f));
}

// A bool travels as one byte in the pointer form: any non-zero byte is true, and the result writes
// one byte.
TEST(VariantCallForms, PointerFormBoolIsOneByte) {
	using Negate = BuiltinStaticMethodBinderOf<&call_test_negate>;
	static_assert(Negate::IS_STATIC && !Negate::IS_CONST);
	const uint8_t argument = 2;
	const void *args[1] = { &argument };
	uint8_t result[2] = { 0xAA, 0xAA };
	Negate::ptr_call(nullptr, args, result, 1);
	EXPECT_EQ(result[0], 0);
	EXPECT_EQ(result[1], 0xAA) << "only one byte is written";

	// A result of any type is a whole value in every form.
	using Echo = BuiltinStaticMethodBinderOf<&call_test_echo>;
	EXPECT_EQ(Echo::get_return_type(), Variant::NIL);
	EXPECT_EQ(Echo::get_argument_type(0), Variant::NIL);
	const Variant text = "text";
	const Variant *echo_args[1] = { &text };
	Variant echoed = 1;
	Echo::validated_call(nullptr, echo_args, 1, &echoed);
	EXPECT_EQ(echoed, text);
}

// A result that aliases the base is written only after the method has read the base.
TEST(VariantCallForms, ResultMayAliasTheBase) {
	Variant value = Vector2(0, 5);
	const Variant limit = 1.0;
	const Variant *args[1] = { &limit };
	Callable::CallError ce;
	value.callp("limit_length", args, 1, value, ce);
	EXPECT_EQ(Vector2(value), Vector2(0, 1));
	Variant::get_validated_builtin_method(Variant::VECTOR2, "limit_length")(&value, args, 1, &value);
	EXPECT_EQ(Vector2(value), Vector2(0, 1));
}

TEST(VariantCallRegistry, SignatureHashes) {
	// Worked out by hand: seed 0x7F07C65, murmur steps over const, static, vararg, has-return, the
	// result type, the argument count and the argument types, then the finalizer.
	struct Case {
		Variant::Type type;
		const char *method;
		uint32_t hash;
	};
	const Case cases[] = {
		{ Variant::VECTOR2, "dot", 0xe3a26364 },        // 1, 0, 0, 1, FLOAT, 1, VECTOR2
		{ Variant::VECTOR2, "length", 0x1bccc9cd },     // 1, 0, 0, 1, FLOAT, 0
		{ Variant::VECTOR2, "from_angle", 0x3501140f }, // 0, 1, 0, 1, VECTOR2, 1, FLOAT
		{ Variant::STRING, "find", 0x68f15124 },        // 1, 0, 0, 1, INT, 2, STRING, INT
		{ Variant::STRING_NAME, "find", 0x68f15124 },
		{ Variant::STRING, "num", 0x5cbd2a5e }, // 0, 1, 0, 1, STRING, 2, FLOAT, INT
	};
	for (const Case &c : cases) {
		EXPECT_EQ(Variant::get_builtin_method_hash(c.type, c.method), c.hash) << c.method;
	}
}

TEST(VariantCallRegistry, MethodDescriptions) {
	const MethodInfo find = Variant::get_builtin_method_info(Variant::STRING, "find");
	EXPECT_EQ(call_test_text(find.name), "find");
	EXPECT_EQ(find.flags, uint32_t(METHOD_FLAG_NORMAL | METHOD_FLAG_CONST));
	EXPECT_EQ(find.return_val.type, Variant::INT);
	EXPECT_EQ(find.return_val.usage, uint32_t(PROPERTY_USAGE_DEFAULT));
	ASSERT_EQ(find.arguments.size(), 2);
	EXPECT_EQ(call_test_text(find.arguments.front()->get().name), "arg1");
	EXPECT_EQ(find.arguments.front()->get().type, Variant::STRING);
	EXPECT_EQ(call_test_text(find.arguments.back()->get().name), "arg2");
	EXPECT_EQ(find.arguments.back()->get().type, Variant::INT);
	ASSERT_EQ(find.default_arguments.size(), 1);
	EXPECT_EQ(find.default_arguments[0], Variant(0));

	EXPECT_EQ(Variant::get_builtin_method_info(Variant::VECTOR2, "from_angle").flags, uint32_t(METHOD_FLAG_NORMAL | METHOD_FLAG_STATIC));

	// The list follows registration order and goes behind what the list holds.
	List<MethodInfo> methods;
	methods.push_back(MethodInfo("already there"));
	Variant(Rect2i()).get_method_list(&methods);
	std::string names;
	for (const MethodInfo &method : methods) {
		names += call_test_text(method.name) + " ";
	}
	EXPECT_EQ(names, "already there get_center get_area has_area has_point intersects encloses intersection merge expand grow grow_side grow_individual abs ");

	List<MethodInfo> none;
	Variant().get_method_list(&none);
	EXPECT_TRUE(none.is_empty());
}

TEST(VariantCallRegistry, ConstCalls) {
	Callable::CallError ce;
	Variant result;
	const Variant text = String("abc");
	text.call_const("length", nullptr, 0, result, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(int64_t(result), 3);

	const Variant vector = Vector2(1, 0);
	const Variant angle = 0.0;
	const Variant *args[1] = { &angle };
	result = "untouched";
	vector.call_const("from_angle", args, 1, result, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_METHOD_NOT_CONST) << "static methods are not const";
	EXPECT_EQ(call_test_text(result), "untouched");
	vector.call_const("no_such_method", nullptr, 0, result, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND);

	const Variant no_object = (Object *)nullptr;
	no_object.call_const("anything", nullptr, 0, result, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL);

	EXPECT_TRUE(text.has_method("length"));
	EXPECT_FALSE(text.has_method("Length"));
	EXPECT_FALSE(no_object.has_method("length"));
}

// A second method of the same name on one type is refused: the first record stays and the name is
// listed once.
TEST(VariantCallRegistry, DuplicateRegistrationIsRefused) {
	const uint32_t before = Variant::get_builtin_method_hash(Variant::VECTOR2, "dot");
	const int listed = _VariantCall::builtin_method_names[Variant::VECTOR2].size();
	ReportCapture capture;
	register_builtin_binder<BuiltinStaticMethodBinderOf<&call_test_negate>>(Variant::VECTOR2, "dot", Vector<Variant>());
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].function, "register_builtin_method");
	EXPECT_EQ(capture.reports[0].error, "Condition \"builtin_method_info[T::get_base_type()].has(name)\" is true.");
	EXPECT_EQ(Variant::get_builtin_method_hash(Variant::VECTOR2, "dot"), before);
	EXPECT_EQ(_VariantCall::builtin_method_names[Variant::VECTOR2].size(), listed);
	EXPECT_EQ(int(_VariantCall::builtin_method_info[Variant::VECTOR2].size()), listed);
}

// Every type's name list and method map hold the same names, each once, so that the method list
// shows exactly the methods a call can find.
TEST(VariantCallRegistry, NameListsMatchTheMaps) {
	for (int type = 0; type < Variant::VARIANT_MAX; type++) {
		const List<StringName> &names = _VariantCall::builtin_method_names[type];
		EXPECT_EQ(int(_VariantCall::builtin_method_info[type].size()), names.size()) << type;
		HashSet<StringName> seen;
		for (const StringName &name : names) {
			EXPECT_NE(_VariantCall::get_method(Variant::Type(type), name), nullptr) << type;
			EXPECT_FALSE(seen.has(name)) << type << " lists a name twice";
			seen.insert(name);
		}
	}
}

TEST(VariantCallRegistry, QueriesReportBadTypesAndNames) {
	const Variant::Type bad_types[] = { Variant::VARIANT_MAX, Variant::Type(63) };
	for (Variant::Type bad : bad_types) {
		ReportCapture capture;
		EXPECT_EQ(Variant::get_validated_builtin_method(bad, "dot"), nullptr);
		EXPECT_EQ(Variant::get_ptr_builtin_method(bad, "dot"), nullptr);
		EXPECT_TRUE(call_test_text(Variant::get_builtin_method_info(bad, "dot").name).empty());
		EXPECT_EQ(Variant::get_builtin_method_argument_type(bad, "dot", 0), Variant::NIL);
		EXPECT_EQ(Variant::get_builtin_method_return_type(bad, "dot"), Variant::NIL);
		EXPECT_FALSE(Variant::is_builtin_method_vararg(bad, "dot"));
		EXPECT_FALSE(Variant::has_constant(bad, "ZERO"));
		EXPECT_FALSE(Variant::has_enum(bad, "Axis"));
		bool valid = true;
		EXPECT_EQ(Variant::get_enum_value(bad, "Axis", "AXIS_X", &valid), -1);
		EXPECT_FALSE(valid);
		List<StringName> enumerations;
		Variant::get_enumerations_for_enum(bad, "Axis", &enumerations);
		EXPECT_TRUE(enumerations.is_empty());
		EXPECT_EQ(Variant::get_enum_for_enumeration(bad, "AXIS_X"), StringName());
		ASSERT_EQ(capture.count(), 11u);
		for (const ReportCapture::Report &report : capture.reports) {
			EXPECT_NE(report.error.find("p_type"), std::string::npos) << report.function;
			EXPECT_NE(report.error.find("Variant::VARIANT_MAX"), std::string::npos) << report.function;
		}
		EXPECT_EQ(capture.reports[0].function, "get_validated_builtin_method");
		EXPECT_EQ(capture.reports[10].function, "get_enum_for_enumeration");
	}

	{
		// The neighbouring queries by type: the same report, each with its own default.
		ReportCapture capture;
		EXPECT_FALSE(Variant::has_builtin_method(Variant::VARIANT_MAX, "dot"));
		EXPECT_EQ(Variant::get_builtin_method_argument_count(Variant::VARIANT_MAX, "dot"), 0);
		EXPECT_EQ(Variant::get_builtin_method_hash(Variant::VARIANT_MAX, "dot"), 0u);
		bool valid = true;
		const Variant constant = Variant::get_constant_value(Variant::VARIANT_MAX, "ZERO", &valid);
		EXPECT_TRUE(constant.get_type() == Variant::INT && int64_t(constant) == 0);
		EXPECT_FALSE(valid);
		EXPECT_EQ(capture.count(), 4u);
		capture.clear();
		const Variant missing = Variant::get_constant_value(Variant::VECTOR2, "NOPE", &valid);
		EXPECT_TRUE(missing.get_type() == Variant::INT && int64_t(missing) == -1);
		EXPECT_FALSE(Variant::has_builtin_method(Variant::VECTOR2, "nope"));
		EXPECT_EQ(capture.count(), 0u) << "a name the type lacks is no fault here";
	}

	ReportCapture capture;
	EXPECT_EQ(Variant::get_validated_builtin_method(Variant::VECTOR2, "nope"), nullptr);
	EXPECT_EQ(Variant::get_ptr_builtin_method(Variant::VECTOR2, "nope"), nullptr);
	EXPECT_EQ(Variant::get_builtin_method_return_type(Variant::VECTOR2, "nope"), Variant::NIL);
	EXPECT_FALSE(Variant::is_builtin_method_vararg(Variant::VECTOR2, "nope"));
	const MethodInfo empty = Variant::get_builtin_method_info(Variant::VECTOR2, "nope");
	EXPECT_EQ(empty.flags, uint32_t(METHOD_FLAG_NORMAL));
	EXPECT_TRUE(empty.arguments.is_empty());
	ASSERT_EQ(capture.count(), 5u);
	for (const ReportCapture::Report &report : capture.reports) {
		EXPECT_EQ(report.error, "Parameter \"method\" is null.") << report.function;
	}

	capture.clear();
	EXPECT_EQ(Variant::get_builtin_method_argument_type(Variant::STRING, "find", 1), Variant::INT);
	EXPECT_EQ(Variant::get_builtin_method_argument_type(Variant::STRING, "find", 2), Variant::NIL);
	EXPECT_EQ(Variant::get_builtin_method_argument_type(Variant::STRING, "find", -1), Variant::NIL);
	EXPECT_EQ(Variant::get_builtin_method_argument_type(Variant::VECTOR2, "length", 0), Variant::NIL);
	ASSERT_EQ(capture.count(), 3u);
	for (const ReportCapture::Report &report : capture.reports) {
		EXPECT_NE(report.error.find("p_argument"), std::string::npos);
		EXPECT_NE(report.error.find("method->argument_count"), std::string::npos);
	}
}

TEST(VariantCallConstants, TellingValuesOfTheirOwnTypes) {
	const real_t inf = std::numeric_limits<real_t>::infinity();
	const int32_t int_min = std::numeric_limits<int32_t>::min();
	const int32_t int_max = std::numeric_limits<int32_t>::max();
	struct Case {
		Variant::Type type;
		const char *name;
		Variant value;
	};
	const Case cases[] = {
		{ Variant::VECTOR2, "UP", Vector2(0, -1) },
		{ Variant::VECTOR2, "INF", Vector2(inf, inf) },
		{ Variant::VECTOR2I, "DOWN", Vector2i(0, 1) },
		{ Variant::VECTOR2I, "MIN", Vector2i(int_min, int_min) },
		{ Variant::VECTOR3, "UP", Vector3(0, 1, 0) },
		{ Variant::VECTOR3, "LEFT", Vector3(-1, 0, 0) },
		{ Variant::VECTOR3, "MODEL_LEFT", Vector3(1, 0, 0) },
		{ Variant::VECTOR3, "MODEL_FRONT", Vector3(0, 0, 1) },
		{ Variant::VECTOR3I, "MAX", Vector3i(int_max, int_max, int_max) },
		{ Variant::VECTOR3I, "FORWARD", Vector3i(0, 0, -1) },
		{ Variant::VECTOR4, "ONE", Vector4(1, 1, 1, 1) },
		{ Variant::VECTOR4I, "MIN", Vector4i(int_min, int_min, int_min, int_min) },
		{ Variant::COLOR, "TRANSPARENT", Color(1, 1, 1, 0) },
		{ Variant::COLOR, "BLACK", Color(0, 0, 0, 1) },
		{ Variant::TRANSFORM2D, "FLIP_Y", Transform2D(Vector2(1, 0), Vector2(0, -1), Vector2()) },
		{ Variant::BASIS, "FLIP_Z", Basis(Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, -1)) },
		{ Variant::TRANSFORM3D, "FLIP_X", Transform3D(Basis(Vector3(-1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1)), Vector3()) },
		{ Variant::PLANE, "PLANE_XZ", Plane(Vector3(0, 1, 0), 0) },
		{ Variant::QUATERNION, "IDENTITY", Quaternion(0, 0, 0, 1) },
		{ Variant::PROJECTION, "IDENTITY", Projection() },
		{ Variant::PROJECTION, "ZERO", Projection(Vector4(), Vector4(), Vector4(), Vector4()) },
	};
	for (const Case &c : cases) {
		bool valid = false;
		const Variant value = Variant::get_constant_value(c.type, c.name, &valid);
		EXPECT_TRUE(valid) << c.name;
		EXPECT_TRUE(Variant::has_constant(c.type, c.name)) << c.name;
		EXPECT_EQ(value.get_type(), c.type) << c.name;
		EXPECT_TRUE(value == c.value) << c.name << " of " << call_test_text(Variant::get_type_name(c.type));
	}
}

// 146 colours and 64 other constants, all values; INF only on float vectors, MIN and MAX only on
// integer ones.
TEST(VariantCallConstants, CompleteSet) {
	int constants = 0;
	for (int type = 0; type < Variant::VARIANT_MAX; type++) {
		EXPECT_EQ(_VariantCall::constant_data[type].int_constants.size(), 0u) << type;
		constants += int(_VariantCall::constant_data[type].variant_constants.size());
	}
	EXPECT_EQ(constants, 210);
	EXPECT_EQ(_VariantCall::constant_data[Variant::COLOR].variant_constants.size(), 146u);
	EXPECT_EQ(call_test_text(_VariantCall::constant_data[Variant::COLOR].variant_constants.begin()->key), "ALICE_BLUE");

	const Variant::Type float_vectors[] = { Variant::VECTOR2, Variant::VECTOR3, Variant::VECTOR4 };
	const Variant::Type int_vectors[] = { Variant::VECTOR2I, Variant::VECTOR3I, Variant::VECTOR4I };
	for (int i = 0; i < 3; i++) {
		EXPECT_TRUE(Variant::has_constant(float_vectors[i], "INF"));
		EXPECT_FALSE(Variant::has_constant(float_vectors[i], "MIN"));
		EXPECT_FALSE(Variant::has_constant(float_vectors[i], "MAX"));
		EXPECT_FALSE(Variant::has_constant(int_vectors[i], "INF"));
		EXPECT_TRUE(Variant::has_constant(int_vectors[i], "MIN"));
		EXPECT_TRUE(Variant::has_constant(int_vectors[i], "MAX"));
	}
	EXPECT_FALSE(Variant::has_constant(Variant::VECTOR3I, "MODEL_LEFT"));
	EXPECT_FALSE(Variant::has_constant(Variant::RECT2, "ZERO"));
}

TEST(VariantCallConstants, Enumerations) {
	int values = 0;
	for (int type = 0; type < Variant::VARIANT_MAX; type++) {
		values += int(_VariantCall::enum_data[type].enum_of_value.size());
	}
	EXPECT_EQ(values, 24);

	struct Case {
		Variant::Type type;
		const char *enum_name;
		const char *value_name;
		int value;
	};
	const Case cases[] = {
		{ Variant::VECTOR2, "Axis", "AXIS_Y", 1 },
		{ Variant::VECTOR2I, "Axis", "AXIS_Z", -1 },
		{ Variant::VECTOR3I, "Axis", "AXIS_Z", 2 },
		{ Variant::VECTOR4, "Axis", "AXIS_W", 3 },
		{ Variant::VECTOR3, "Axis", "AXIS_W", -1 },
		{ Variant::PROJECTION, "Planes", "PLANE_TOP", 3 },
		{ Variant::PROJECTION, "Planes", "PLANE_RIGHT", 4 },
		{ Variant::PROJECTION, "Axis", "AXIS_X", -1 },
	};
	for (const Case &c : cases) {
		bool valid = c.value == -1;
		EXPECT_EQ(Variant::get_enum_value(c.type, c.enum_name, c.value_name, &valid), c.value) << c.value_name;
		EXPECT_EQ(valid, c.value != -1) << c.value_name;
		EXPECT_EQ(Variant::get_enum_for_enumeration(c.type, c.value_name), c.value == -1 ? StringName() : StringName(c.enum_name)) << c.value_name;
	}
	EXPECT_EQ(Variant::get_enum_value(Variant::VECTOR4I, "Axis", "AXIS_W"), 3) << "the validity flag may be left out";
	EXPECT_TRUE(Variant::has_enum(Variant::VECTOR3, "Axis"));
	EXPECT_FALSE(Variant::has_enum(Variant::COLOR, "Axis"));

	List<StringName> enumerations;
	enumerations.push_back("kept");
	Variant::get_enumerations_for_enum(Variant::PROJECTION, "Planes", &enumerations);
	Variant::get_enumerations_for_enum(Variant::PROJECTION, "Axis", &enumerations);
	std::string names;
	for (const StringName &name : enumerations) {
		names += call_test_text(name) + " ";
	}
	EXPECT_EQ(names, "kept PLANE_NEAR PLANE_FAR PLANE_LEFT PLANE_TOP PLANE_RIGHT PLANE_BOTTOM ");
}
