// The global utility functions: the registry and its descriptions, the three call forms, the maths, random
// and general functions, and the inputs that must never trap.

#include "core/variant/variant_utility.h"

#include "core/core_globals.h"
#include "core/object/object.h"
#include "core/object/ref_counted.h"
#include "core/string/print_string.h"
#include "tests/report_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace test_variant_utility {

static std::string u8(const String &p_text) {
	return std::string(p_text.utf8().get_data());
}

struct Result {
	Variant value;
	Callable::CallError error;
};

static Result call(const char *p_name, std::vector<Variant> p_args = {}) {
	std::vector<const Variant *> argptrs;
	for (const Variant &arg : p_args) {
		argptrs.push_back(&arg);
	}
	Result result;
	Variant::call_utility_function(StringName(p_name), &result.value, argptrs.data(), int(argptrs.size()), result.error);
	return result;
}

// Same value and type; NaN equals NaN, and floats may differ in their last bits.
static bool same(const Variant &p_a, const Variant &p_b) {
	if (p_a.get_type() == Variant::FLOAT && p_b.get_type() == Variant::FLOAT) {
		const double a = p_a;
		const double b = p_b;
		return (std::isnan(a) && std::isnan(b)) || a == b || std::fabs(a - b) <= 1e-12 * std::fabs(b);
	}
	return p_a.get_type() == p_b.get_type() && p_a.hash_compare(p_b, 0, true);
}

TEST(VariantUtility, RegistryHoldsEveryFunctionInOrder) {
	const char *names[] = {
		"sin", "cos", "tan", "sinh", "cosh", "tanh", "asin", "acos", "atan", "atan2", "asinh", "acosh", "atanh", "sqrt", "fmod",
		"fposmod", "posmod", "floor", "floorf", "floori", "ceil", "ceilf", "ceili", "round", "roundf", "roundi", "abs", "absf",
		"absi", "sign", "signf", "signi", "snapped", "snappedf", "snappedi", "pow", "log", "exp", "is_nan", "is_inf",
		"is_equal_approx", "is_zero_approx", "is_finite", "ease", "step_decimals", "lerp", "lerpf", "cubic_interpolate",
		"cubic_interpolate_angle", "cubic_interpolate_in_time", "cubic_interpolate_angle_in_time", "bezier_interpolate",
		"bezier_derivative", "angle_difference", "lerp_angle", "inverse_lerp", "remap", "smoothstep", "move_toward",
		"rotate_toward", "deg_to_rad", "rad_to_deg", "linear_to_db", "db_to_linear", "wrap", "wrapi", "wrapf", "max", "maxi",
		"maxf", "min", "mini", "minf", "clamp", "clampi", "clampf", "nearest_po2", "pingpong",
		"randomize", "randi", "randf", "randi_range", "randf_range", "randfn", "seed", "rand_from_seed",
		"weakref", "typeof", "type_convert", "str", "error_string", "type_string", "print", "print_rich", "printerr", "printt",
		"prints", "printraw", "print_verbose", "push_error", "push_warning", "var_to_str", "str_to_var", "var_to_bytes",
		"bytes_to_var", "var_to_bytes_with_objects", "bytes_to_var_with_objects", "hash", "instance_from_id",
		"is_instance_id_valid", "is_instance_valid", "rid_allocate_id", "rid_from_int64", "is_same"
	};
	ASSERT_EQ(std::size(names), 114u);
	ASSERT_EQ(VariantUtilityRegistry::utility_function_name_list.size(), 114u);
	int categories[3] = {};
	for (uint32_t i = 0; i < 114; i++) {
		EXPECT_EQ(VariantUtilityRegistry::utility_function_name_list[i], StringName(names[i]));
		categories[Variant::get_utility_function_type(names[i])]++;
	}
	EXPECT_EQ(categories[UTILITY_CATEGORY_MATH], 78);
	EXPECT_EQ(categories[UTILITY_CATEGORY_RANDOM], 8);
	EXPECT_EQ(categories[UTILITY_CATEGORY_GENERAL], 28);

	EXPECT_TRUE(Variant::has_utility_function("typeof"));
	EXPECT_FALSE(Variant::has_utility_function("_typeof"));
	EXPECT_EQ(Variant::get_utility_function_type("randi"), UTILITY_CATEGORY_RANDOM);
	EXPECT_EQ(Variant::get_utility_function_type("nothing"), UTILITY_CATEGORY_MATH);
	EXPECT_EQ(Variant::get_utility_function_argument_count("max"), 2);
	EXPECT_EQ(Variant::get_utility_function_argument_count("print"), 1);
	EXPECT_EQ(Variant::get_utility_function_argument_count("cubic_interpolate_in_time"), 8);
	EXPECT_EQ(Variant::get_utility_function_argument_type("sin", 0), Variant::FLOAT);
	EXPECT_EQ(Variant::get_utility_function_argument_type("sin", 1), Variant::NIL);
	EXPECT_EQ(Variant::get_utility_function_argument_type("sin", -1), Variant::NIL);
	EXPECT_EQ(Variant::get_utility_function_argument_type("max", 0), Variant::NIL);
	EXPECT_EQ(Variant::get_utility_function_argument_type("type_convert", 1), Variant::INT);
	EXPECT_EQ(Variant::get_utility_function_argument_type("str_to_var", 0), Variant::STRING);
	EXPECT_EQ(Variant::get_utility_function_argument_type("bytes_to_var", 0), Variant::PACKED_BYTE_ARRAY);
	EXPECT_EQ(Variant::get_utility_function_argument_type("lerp", 2), Variant::NIL);
	EXPECT_EQ(Variant::get_utility_function_return_type("rand_from_seed"), Variant::PACKED_INT64_ARRAY);
	EXPECT_EQ(Variant::get_utility_function_return_type("instance_from_id"), Variant::OBJECT);
	EXPECT_EQ(Variant::get_utility_function_return_type("rid_from_int64"), Variant::RID);
	EXPECT_FALSE(Variant::has_utility_function_return_value("print"));
	EXPECT_TRUE(Variant::has_utility_function_return_value("weakref"));
	EXPECT_TRUE(Variant::is_utility_function_vararg("push_warning"));
	EXPECT_EQ(Variant::get_validated_utility_function("nothing"), nullptr);
	EXPECT_EQ(Variant::get_ptr_utility_function("nothing"), nullptr);
}

TEST(VariantUtility, SignatureHashesAndDescriptions) {
	EXPECT_EQ(Variant::get_utility_function_hash("sin"), 2140049587u);
	EXPECT_EQ(Variant::get_utility_function_hash("print"), 2648703342u);
	EXPECT_EQ(Variant::get_utility_function_hash("max"), 3896050336u);
	EXPECT_EQ(Variant::get_utility_function_hash("randomize"), 1691721052u);
	{
		ReportCapture reports;
		EXPECT_EQ(Variant::get_utility_function_hash("nothing"), 0u);
		EXPECT_TRUE(reports.has_error("Parameter \"bfi\" is null."));
	}

	struct Case {
		const char *name;
		uint32_t flags;
		Variant::Type return_type;
		uint32_t return_usage;
		const char *arguments;
	};
	const Case cases[] = {
		{ "sin", 1, Variant::FLOAT, 6, "float angle_rad/6" },
		{ "max", 17, Variant::NIL, 131078, "" },
		{ "print", 17, Variant::NIL, 6, "" },
		{ "weakref", 1, Variant::NIL, 131078, "Nil obj/6" },
		{ "lerp", 1, Variant::NIL, 131078, "Nil from/6 Nil to/6 Nil weight/6" },
		{ "type_convert", 1, Variant::NIL, 131078, "Nil variant/6 int type/6" },
		{ "is_nan", 1, Variant::BOOL, 6, "float x/6" },
		{ "nothing", 1, Variant::NIL, 6, "" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		const MethodInfo info = Variant::get_utility_function_info(c.name);
		EXPECT_EQ(u8(info.name), std::string(c.name) == "nothing" ? "" : c.name);
		EXPECT_EQ(info.flags, c.flags);
		EXPECT_EQ(info.return_val.type, c.return_type);
		EXPECT_EQ(info.return_val.usage, c.return_usage);
		std::string arguments;
		for (const PropertyInfo &argument : info.arguments) {
			arguments += (arguments.empty() ? "" : " ") + u8(Variant::get_type_name(argument.type)) + " " + u8(argument.name) + "/" + std::to_string(argument.usage);
		}
		EXPECT_EQ(arguments, c.arguments);
	}
}

TEST(VariantUtility, RegistrationRefusesDuplicatesAndMiscountedNames) {
	UtilityFunctionRecord record = *VariantUtilityRegistry::get("cos");
	{
		ReportCapture reports;
		VariantUtilityRegistry::register_utility_function("sin", record);
		ASSERT_EQ(reports.count(), 1u);
		EXPECT_EQ(reports.reports[0].error, "Condition \"utility_function_table.has(sname)\" is true.");
		EXPECT_EQ(reports.reports[0].function, "register_utility_function");
	}
	EXPECT_EQ(double(call("sin", { 0.5 }).value), std::sin(0.5)) << "the first record stays";

	record.argnames.push_back("extra");
	{
		ReportCapture reports;
		VariantUtilityRegistry::register_utility_function("cos_twice", record);
		ASSERT_EQ(reports.count(), 1u);
		EXPECT_EQ(reports.reports[0].error, "Condition \"argnames.size() != bfi.argcount\" is true.");
		EXPECT_EQ(reports.reports[0].message, "Wrong number of arguments binding utility function: 'cos_twice'.");
	}
	EXPECT_FALSE(Variant::has_utility_function("cos_twice"));
	EXPECT_EQ(VariantUtilityRegistry::utility_function_name_list.size(), 114u);
}

TEST(VariantUtility, CallsByName) {
	const Result by_int = call("sin", { 1 });
	EXPECT_EQ(by_int.error.error, Callable::CallError::CALL_OK);
	EXPECT_TRUE(same(by_int.value, std::sin(1.0)));
	EXPECT_TRUE(same(call("sin", { "abc" }).value, 0.0)) << "arguments convert; nothing is refused";

	const Result unknown = call("nothing", { 1 });
	EXPECT_EQ(unknown.error.error, Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND);
	const Result too_few = call("atan2", { 1 });
	EXPECT_EQ(too_few.error.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
	EXPECT_EQ(too_few.error.expected, 2);
	const Result too_many = call("sin", { 1, 2 });
	EXPECT_EQ(too_many.error.error, Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS);
	EXPECT_EQ(too_many.error.expected, 1);

	// A function without a result leaves the slot alone.
	Variant slot = 5;
	Callable::CallError error;
	CoreGlobals::print_line_enabled = false;
	Variant::call_utility_function("print", &slot, nullptr, 0, error);
	CoreGlobals::print_line_enabled = true;
	EXPECT_EQ(slot, Variant(5));
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
}

// The validated and pointer forms compute what the argument-converting form computes, for every typed
// function over a grid of arguments.
TEST(VariantUtility, ThreeFormsAgree) {
	const double samples[] = { 0.0, -0.0, 1.0, -2.5, 0.5, 7.6, 1e300, -1e-300, INFINITY, -INFINITY, NAN, 3.0 };
	const int64_t int_samples[] = { 0, 1, -1, 7, INT64_MIN, INT64_MAX, 3, 4294967296LL };
	int checked = 0;
	for (const StringName &name : VariantUtilityRegistry::utility_function_name_list) {
		const UtilityFunctionRecord &f = *VariantUtilityRegistry::get(name);
		if (f.vararg || f.category == UTILITY_CATEGORY_RANDOM || f.argcount == 0) {
			continue;
		}
		bool typed = true;
		for (int i = 0; i < f.argcount; i++) {
			typed = typed && (f.arg_type_of(i) == Variant::FLOAT || f.arg_type_of(i) == Variant::INT);
		}
		if (!typed || (f.return_type != Variant::FLOAT && f.return_type != Variant::INT && f.return_type != Variant::BOOL)) {
			continue;
		}
		for (int round = 0; round < 12; round++) {
			Variant args[8];
			double doubles[8];
			int64_t ints[8];
			const Variant *argptrs[8];
			const void *nativeptrs[8];
			for (int i = 0; i < f.argcount; i++) {
				if (f.arg_type_of(i) == Variant::FLOAT) {
					doubles[i] = samples[(round + i * 5) % std::size(samples)];
					args[i] = doubles[i];
					nativeptrs[i] = &doubles[i];
				} else {
					ints[i] = int_samples[(round + i * 3) % std::size(int_samples)];
					args[i] = ints[i];
					nativeptrs[i] = &ints[i];
				}
				argptrs[i] = &args[i];
			}
			ReportCapture quiet;
			Variant converted;
			Callable::CallError error;
			f.call(&converted, argptrs, f.argcount, error);
			Variant validated = "a slot of another type";
			f.validated_call(&validated, argptrs, f.argcount);

			Variant from_pointer;
			alignas(8) uint8_t native[8];
			memset(native, 0xAA, sizeof(native));
			f.ptr_call(native, nativeptrs, f.argcount);
			if (f.return_type == Variant::FLOAT) {
				double d;
				memcpy(&d, native, 8);
				from_pointer = d;
			} else if (f.return_type == Variant::INT) {
				int64_t i;
				memcpy(&i, native, 8);
				from_pointer = i;
			} else {
				from_pointer = native[0] != 0;
				EXPECT_EQ(native[1], 0xAA) << u8(name) << ": a bool result is one byte";
			}
			EXPECT_TRUE(same(converted, validated)) << u8(name) << " round " << round;
			EXPECT_TRUE(same(converted, from_pointer)) << u8(name) << " round " << round;
			checked++;
		}
	}
	EXPECT_GT(checked, 60 * 12);
}

TEST(VariantUtility, PointerFormsOfValuesAndVarargs) {
	// Any-value arguments and results travel as Variants, objects as pointers, texts in place.
	Variant a = 3;
	Variant b = 2.5;
	const void *args[] = { &a, &b };
	Variant max_result;
	Variant::get_ptr_utility_function("max")(&max_result, args, 2);
	EXPECT_TRUE(same(max_result, 3));

	String text = "old";
	Variant::get_ptr_utility_function("str")(&text, args, 2);
	EXPECT_EQ(u8(text), "32.5");

	Object *object = memnew(Object);
	int64_t id = int64_t(uint64_t(object->get_instance_id()));
	Object *found = nullptr;
	const void *id_arg[] = { &id };
	Variant::get_ptr_utility_function("instance_from_id")(&found, id_arg, 1);
	EXPECT_EQ(found, object);
	memdelete(object);

	// The weight of lerp is any value, read as a float.
	Variant from = 1.0, to = 3.0, weight = "0.5";
	const void *lerp_args[] = { &from, &to, &weight };
	Variant lerped;
	Variant::get_ptr_utility_function("lerp")(&lerped, lerp_args, 3);
	EXPECT_TRUE(same(lerped, 2.0));
}

TEST(VariantUtility, Maths) {
	struct Case {
		const char *name;
		std::vector<Variant> args;
		Variant result;
	};
	const double PI = 3.141592653589793;
	const Case cases[] = {
		{ "floor", { -2.5 }, -3.0 },
		{ "ceil", { -2.5 }, -2.0 },
		{ "round", { -2.5 }, -3.0 },
		{ "round", { 2.5 }, 3.0 },
		{ "round", { 0.49999999999999994 }, 0.0 },
		{ "floor", { 7 }, 7 },
		{ "floor", { Vector2i(1, 2) }, Vector2i(1, 2) },
		{ "floor", { Vector3(1.5f, -1.5f, 0) }, Vector3(1, -2, 0) },
		{ "round", { Vector3(0.5f, -0.5f, 0.49999997f) }, Vector3(1, -1, 0) },
		{ "ceil", { Vector4(0.1f, -0.1f, 1, 2) }, Vector4(1, -0.0f, 1, 2) },
		{ "floorf", { "1.5" }, 1.0 },
		{ "sign", { -0.0 }, 0.0 },
		{ "sign", { NAN }, 0.0 },
		{ "sign", { Vector3i(-5, 0, 5) }, Vector3i(-1, 0, 1) },
		{ "signi", { -7 }, -1 },
		{ "abs", { int64_t(INT64_MIN) }, int64_t(INT64_MIN) },
		{ "abs", { Vector2i(INT32_MIN, -3) }, Vector2i(INT32_MIN, 3) },
		{ "absf", { -0.0 }, 0.0 },
		{ "asin", { 2 }, PI / 2 },
		{ "acos", { -2 }, PI },
		{ "acosh", { 0.5 }, 0.0 },
		{ "atanh", { 1 }, INFINITY },
		{ "sqrt", { -1 }, NAN },
		{ "posmod", { -7, 3 }, 2 },
		{ "posmod", { 7, -3 }, -2 },
		{ "posmod", { int64_t(INT64_MIN), -1 }, 0 },
		{ "fposmod", { -1.5, 1.0 }, 0.5 },
		{ "fposmod", { -1.0, 1.0 }, 0.0 },
		{ "fposmod", { 1, 0 }, NAN },
		{ "fmod", { -1.5, 1.0 }, -0.5 },
		{ "wrapi", { 7, 7, 7 }, 7 },
		{ "wrapi", { -1, 0, 3 }, 2 },
		{ "wrapi", { 5, 0, 3 }, 2 },
		{ "wrapi", { 1, 3, 0 }, 1 },
		{ "wrapi", { 0, int64_t(INT64_MIN), int64_t(INT64_MAX) }, 0 },
		{ "wrapi", { int64_t(INT64_MAX), int64_t(INT64_MIN), int64_t(INT64_MAX) }, int64_t(INT64_MIN) },
		{ "wrapi", { int64_t(INT64_MIN), int64_t(INT64_MAX), int64_t(INT64_MIN) }, int64_t(INT64_MAX) },
		{ "wrapf", { 1, 1, 1 }, 1.0 },
		{ "wrapf", { 2.0, 0, 2 }, 0.0 },
		{ "wrapf", { 5.5, 0, 2 }, 1.5 },
		{ "wrapf", { -0.5, 0, 2 }, 1.5 },
		{ "wrap", { 1, 0, int64_t(4294967296LL) }, 0 },
		{ "wrapi", { 1, 0, int64_t(4294967296LL) }, 1 },
		{ "wrap", { 1.5, 0, 1 }, 0.5 },
		{ "wrap", { 5, 0, 3 }, 2 },
		{ "pingpong", { 3, 2 }, 1.0 },
		{ "pingpong", { 4, 2 }, 0.0 },
		{ "pingpong", { 5, 0 }, 0.0 },
		{ "nearest_po2", { 0 }, 0 },
		{ "nearest_po2", { -5 }, 0 },
		{ "nearest_po2", { 1 }, 1 },
		{ "nearest_po2", { 1025 }, 2048 },
		{ "nearest_po2", { (int64_t(1) << 62) + 1 }, int64_t(INT64_MIN) },
		{ "is_equal_approx", { 100000, 100000.5 }, true },
		{ "is_equal_approx", { 0, 0.00001 }, false },
		{ "is_equal_approx", { INFINITY, INFINITY }, true },
		{ "is_equal_approx", { NAN, NAN }, false },
		{ "is_zero_approx", { 0.0000099 }, true },
		{ "ease", { 0.5, 0 }, 0.0 },
		{ "ease", { -3, 2 }, 0.0 },
		{ "ease", { 2, 2 }, 1.0 },
		{ "ease", { 0.5, -2 }, 0.5 },
		{ "step_decimals", { 0.001 }, 3 },
		{ "step_decimals", { 5 }, 0 },
		{ "step_decimals", { 0.0000000001 }, 0 },
		{ "snapped", { 7.6, 5 }, 10 },
		{ "snapped", { 7, 2.5 }, 7.5 },
		{ "snapped", { Vector2i(7, 8), Vector2i(5, 5) }, Vector2i(5, 10) },
		{ "snappedi", { 7.6, 5 }, 10 },
		{ "snappedi", { 7.4, 0 }, 7 },
		{ "lerp", { 1, 3, 0.5 }, 2.0 },
		{ "lerp", { Vector2(0, 2), Vector2(2, 4), 0.5 }, Vector2(1, 3) },
		{ "lerp", { Color(0, 0, 0, 0), Color(1, 1, 1, 1), 0.25 }, Color(0.25f, 0.25f, 0.25f, 0.25f) },
		{ "max", { 1, 2.5, 2 }, 2.5 },
		{ "max", { 1, 1.0 }, 1 },
		{ "min", { 2, 2.0 }, 2 },
		{ "max", { NAN, 1 }, NAN },
		{ "clamp", { 5, 10, 0 }, 0 },
		{ "clampi", { 5, 10, 0 }, 10 },
		{ "clampf", { 5, 10, 0 }, 10.0 },
		{ "clamp", { 5, 1.5, 3 }, 3 },
		{ "clamp", { 0, 1.5, 3 }, 1.5 },
		{ "clamp", { "b", "a", "c" }, "b" },
		{ "angle_difference", { 0, PI }, -PI },
		{ "lerp_angle", { 0, 3 * PI / 2, 0.5 }, -PI / 4 },
		{ "rotate_toward", { 0, 1, 2 }, 1.0 },
		{ "rotate_toward", { 0, 1, -10 }, 1 - PI },
		{ "move_toward", { 0, 10, 3 }, 3.0 },
		{ "move_toward", { 0, 10, 20 }, 10.0 },
		{ "move_toward", { 5, 5, 1 }, 5.0 },
		{ "smoothstep", { 0, 1, 0.5 }, 0.5 },
		{ "smoothstep", { 1, 1, 1 }, 0.0 },
		{ "smoothstep", { 1, 1, 1.5 }, 1.0 },
		{ "smoothstep", { 1, 0, 0.25 }, 0.84375 },
		{ "cubic_interpolate_in_time", { 1, 2, 3, 5, 0.7, 0, 0, 0 }, 4.0 },
		{ "cubic_interpolate", { 1, 2, 0, 3, 0 }, 1.0 },
		{ "cubic_interpolate", { 1, 2, 0, 3, 1 }, 2.0 },
		{ "bezier_interpolate", { 0, 1, 2, 3, 0.5 }, 1.5 },
		{ "bezier_derivative", { 0, 1, 2, 3, 0.5 }, 3.0 },
		{ "linear_to_db", { 1 }, 0.0 },
		{ "linear_to_db", { 0 }, -INFINITY },
		{ "db_to_linear", { 0 }, 1.0 },
		{ "remap", { 5, 0, 10, 100, 200 }, 150.0 },
		{ "inverse_lerp", { 10, 20, 15 }, 0.5 },
		{ "deg_to_rad", { 180 }, PI },
		// Values no integer can hold become the minimum, without trapping.
		{ "floori", { NAN }, int64_t(INT64_MIN) },
		{ "roundi", { NAN }, int64_t(INT64_MIN) },
		{ "ceili", { INFINITY }, int64_t(INT64_MIN) },
		{ "snappedi", { 1e300, 1 }, int64_t(INT64_MIN) },
		{ "snapped", { 1e300, 1 }, int64_t(INT64_MIN) },
		{ "roundi", { -2.5 }, -3 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		const Result r = call(c.name, c.args);
		EXPECT_EQ(r.error.error, Callable::CallError::CALL_OK) << c.name;
		EXPECT_TRUE(same(r.value, c.result)) << c.name << " gave " << u8(r.value.stringify()) << " (" << u8(Variant::get_type_name(r.value.get_type())) << ")";
	}

	ReportCapture reports;
	EXPECT_TRUE(same(call("posmod", { 5, 0 }).value, 0));
	ASSERT_EQ(reports.count(), 1u);
	EXPECT_EQ(reports.reports[0].error, "Condition \"p_y == 0\" is true. Returning: 0");
	EXPECT_EQ(reports.reports[0].message, "Division by zero in posmod is undefined. Returning 0 as fallback.");
}

TEST(VariantUtility, MathsRefusals) {
	const std::string message_x = "Argument \"x\" must be \"int\", \"float\", \"Vector2\", \"Vector2i\", \"Vector3\", \"Vector3i\", \"Vector4\", or \"Vector4i\".";
	struct Case {
		const char *name;
		std::vector<Variant> args;
		Callable::CallError::Error error;
		int argument;
		int expected;
		std::string message;
	};
	const Case cases[] = {
		{ "floor", { "1.5" }, Callable::CallError::CALL_ERROR_CANNOT_CONVERT_ARGUMENT, 0, Variant::NIL, message_x },
		{ "abs", { Color() }, Callable::CallError::CALL_ERROR_CANNOT_CONVERT_ARGUMENT, 0, Variant::NIL, message_x },
		{ "snapped", { 7.6, "5" }, Callable::CallError::CALL_ERROR_CANNOT_CONVERT_ARGUMENT, 1, Variant::NIL, "Argument \"step\" must be \"int\" or \"float\"." },
		{ "snapped", { Vector2(1, 1), 1.0 }, Callable::CallError::CALL_ERROR_CANNOT_CONVERT_ARGUMENT, 1, Variant::VECTOR2, "" },
		{ "lerp", { 1, 3.0, 0.5 }, Callable::CallError::CALL_ERROR_CANNOT_CONVERT_ARGUMENT, 1, Variant::INT, "" },
		{ "lerp", { Vector2i(1, 1), Vector2i(2, 2), 0.5 }, Callable::CallError::CALL_ERROR_CANNOT_CONVERT_ARGUMENT, 0, Variant::NIL, "Argument \"from\" must be \"int\", \"float\", \"Vector2\", \"Vector3\", \"Vector4\", \"Color\", \"Quaternion\", \"Basis\", \"Transform2D\", or \"Transform3D\"." },
		{ "max", { 3 }, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS, -1, 2, "" },
		{ "max", {}, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS, -1, 2, "" },
		{ "max", { 1, "a" }, Callable::CallError::CALL_ERROR_CANNOT_CONVERT_ARGUMENT, 1, Variant::FLOAT, "" },
		{ "min", { "a", 1 }, Callable::CallError::CALL_ERROR_CANNOT_CONVERT_ARGUMENT, 0, Variant::FLOAT, "" },
		{ "clamp", { 5, 1, "x" }, Callable::CallError::CALL_ERROR_CANNOT_CONVERT_ARGUMENT, 2, Variant::INT, "" },
		{ "clamp", { Vector2(), 1, 2 }, Callable::CallError::CALL_ERROR_CANNOT_CONVERT_ARGUMENT, 1, Variant::VECTOR2, "" },
		{ "wrap", { "a", 0, 1 }, Callable::CallError::CALL_ERROR_CANNOT_CONVERT_ARGUMENT, 0, Variant::FLOAT, "" },
		{ "wrap", { 1, 0, "b" }, Callable::CallError::CALL_ERROR_CANNOT_CONVERT_ARGUMENT, 2, Variant::INT, "" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		const Result r = call(c.name, c.args);
		EXPECT_EQ(r.error.error, c.error);
		if (c.argument >= 0) {
			EXPECT_EQ(r.error.argument, c.argument);
		}
		EXPECT_EQ(r.error.expected, c.expected);
		if (c.message.empty()) {
			EXPECT_EQ(r.value.get_type(), Variant::NIL);
		} else {
			EXPECT_EQ(u8(r.value), c.message);
		}
	}
}

// The PCG32 reference generator, written out independently of the engine's copy.
struct ReferencePcg32 {
	uint64_t state = 0;
	uint64_t inc = 0;

	ReferencePcg32(uint64_t p_seed, uint64_t p_stream) {
		inc = (p_stream << 1u) | 1u;
		next();
		state += p_seed;
		next();
	}
	uint32_t next() {
		const uint64_t old = state;
		state = old * 6364136223846793005ULL + inc;
		const uint32_t xorshifted = uint32_t(((old >> 18u) ^ old) >> 27u);
		const uint32_t rot = uint32_t(old >> 59u);
		return (xorshifted >> rot) | (xorshifted << ((0u - rot) & 31u));
	}
	uint32_t bounded(uint32_t p_bound) {
		const uint32_t threshold = (0u - p_bound) % p_bound;
		while (true) {
			const uint32_t r = next();
			if (r >= threshold) {
				return r % p_bound;
			}
		}
	}
};

static constexpr uint64_t STREAM = 0x14057B7EF767814FULL;

TEST(VariantUtility, RandomSequencesAreThoseOfPcg32) {
	call("seed", { 42 });
	ReferencePcg32 reference(42, STREAM);
	for (int i = 0; i < 100; i++) {
		ASSERT_TRUE(same(call("randi").value, int64_t(reference.next()))) << i;
	}

	// Bounded draws in either order, with the equal-bounds case drawing nothing.
	for (int i = 0; i < 200; i++) {
		const int64_t from = i % 2 ? 10 : 1;
		const int64_t to = i % 2 ? 1 : 10;
		ASSERT_TRUE(same(call("randi_range", { from, to }).value, int64_t(1 + reference.bounded(10)))) << i;
	}
	EXPECT_TRUE(same(call("randi_range", { 5, 5 }).value, 5));
	EXPECT_TRUE(same(call("randi_range", { -3, -1 }).value, int64_t(-3 + int64_t(reference.bounded(3)))));
	// Bounds are cut to 32 bits: 4294967299 is 3.
	EXPECT_TRUE(same(call("randi_range", { 0, int64_t(4294967299LL) }).value, int64_t(reference.bounded(4))));
	// The whole 32-bit range takes one output as it is.
	EXPECT_TRUE(same(call("randi_range", { int64_t(INT32_MAX), int64_t(INT32_MIN) }).value, int64_t(int32_t(uint32_t(INT32_MIN) + reference.next()))));

	// randf: one output scaled in float precision.
	const uint32_t raw = reference.next();
	EXPECT_TRUE(same(call("randf").value, double(float(raw) * 2.3283064365386963e-10f)));

	// The same seed gives the same mixed sequence again; seed(-1) is the unsigned seed 2^64 - 1.
	const auto sequence = [](int64_t p_seed) {
		call("seed", { p_seed });
		std::vector<double> values;
		for (int i = 0; i < 20; i++) {
			values.push_back(double(call("randf_range", { 2, 1 }).value));
			values.push_back(double(call("randfn", { 0, 1 }).value));
			values.push_back(double(call("randi").value));
		}
		return values;
	};
	const std::vector<double> first = sequence(7);
	EXPECT_EQ(sequence(7), first);
	// The same draws from the reference: a unit double takes its exponent from one output and its
	// significand from the next two; a normal draw takes two unit doubles, radius first.
	ReferencePcg32 draws(7, STREAM);
	const auto unit_double = [&draws]() {
		const uint32_t exponent_source = draws.next();
		if (exponent_source == 0) {
			return 0.0;
		}
		uint64_t significand = uint64_t(draws.next()) << 32;
		significand |= draws.next();
		significand |= 0x8000000000000001ULL;
		return std::ldexp(double(significand), -64 - __builtin_clz(exponent_source));
	};
	std::vector<double> expected_sequence;
	for (int i = 0; i < 20; i++) {
		expected_sequence.push_back((1.0 - 2.0) * unit_double() + 2.0);
		double u = unit_double();
		const double v = unit_double() * 6.283185307179586;
		u = u < 1e-5 ? u + 1e-5 : u;
		expected_sequence.push_back(0.0 + std::sqrt(-2.0 * std::log(u)) * std::cos(v) * 1.0);
		expected_sequence.push_back(double(draws.next()));
	}
	EXPECT_EQ(first, expected_sequence);
	call("seed", { -1 });
	EXPECT_TRUE(same(call("randi").value, int64_t(ReferencePcg32(UINT64_MAX, STREAM).next())));
	EXPECT_TRUE(same(call("randfn", { 7, 0 }).value, 7.0));

	// rand_from_seed uses a generator of its own.
	call("seed", { 3 });
	const Variant drawn = call("rand_from_seed", { 7 }).value;
	PackedInt64Array expected;
	expected.push_back(int64_t(ReferencePcg32(7, STREAM).next()));
	expected.push_back(7);
	EXPECT_TRUE(same(drawn, expected));
	EXPECT_TRUE(same(call("randi").value, int64_t(ReferencePcg32(3, STREAM).next()))) << "the program-wide sequence is not disturbed";
}

struct PrintedLines {
	std::vector<std::string> lines;
	std::vector<bool> errors;
	std::vector<bool> rich;
	PrintHandlerList handler;

	static void record(void *p_self, const String &p_text, bool p_error, bool p_rich) {
		PrintedLines *self = static_cast<PrintedLines *>(p_self);
		self->lines.push_back(u8(p_text));
		self->errors.push_back(p_error);
		self->rich.push_back(p_rich);
	}
	PrintedLines() {
		handler.printfunc = &record;
		handler.userdata = this;
		add_print_handler(&handler);
	}
	~PrintedLines() { remove_print_handler(&handler); }
};

TEST(VariantUtility, PrintingAndReports) {
	{
		PrintedLines printed;
		call("print", { "a", 1 });
		call("printt", { "a", 1 });
		call("prints", { "a", 1 });
		call("print");
		call("printerr", { "e" });
		call("print_rich", { "[b]x[/b]" });
		call("print_verbose", { "never" });
		const Result raw = call("printraw", { "x" });
		EXPECT_EQ(raw.error.error, Callable::CallError::CALL_OK);
		const std::vector<std::string> expected = { "a1", "a\t1", "a 1", "", "e", "[b]x[/b]" };
		EXPECT_EQ(printed.lines, expected);
		EXPECT_EQ(printed.errors, std::vector<bool>({ false, false, false, false, true, false }));
		EXPECT_EQ(printed.rich, std::vector<bool>({ false, false, false, false, false, true }));
	}

	ReportCapture reports;
	const Result warning = call("push_warning", { "a", 2 });
	EXPECT_EQ(warning.error.error, Callable::CallError::CALL_OK);
	const Result empty_error = call("push_error");
	EXPECT_EQ(empty_error.error.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
	EXPECT_EQ(empty_error.error.expected, 1);
	ASSERT_EQ(reports.count(), 2u);
	EXPECT_EQ(reports.reports[0].error, "a2");
	EXPECT_EQ(reports.reports[0].function, "push_warning");
	EXPECT_EQ(reports.reports[0].type, ERR_HANDLER_WARNING);
	EXPECT_EQ(reports.reports[1].function, "push_error");
	EXPECT_EQ(reports.reports[1].type, ERR_HANDLER_ERROR);

	const Result no_str = call("str");
	EXPECT_EQ(no_str.error.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
	EXPECT_EQ(no_str.error.expected, 1);
	EXPECT_TRUE(same(call("str", { 1, "a" }).value, "1a"));
}

TEST(VariantUtility, TypesErrorsAndIds) {
	ReportCapture reports;
	EXPECT_TRUE(same(call("typeof", { Vector2() }).value, int64_t(Variant::VECTOR2)));
	EXPECT_TRUE(same(call("type_convert", { "12", int64_t(Variant::INT) }).value, 12));
	EXPECT_TRUE(same(call("type_convert", { 5, 0 }).value, Variant()));
	EXPECT_TRUE(same(call("type_convert", { 5, int64_t(Variant::VECTOR2) }).value, Vector2()));
	EXPECT_TRUE(same(call("type_convert", { 5, 40 }).value, 5));
	EXPECT_TRUE(same(call("type_convert", { 5, -1 }).value, 5));
	EXPECT_EQ(reports.count(), 0u);
	EXPECT_TRUE(same(call("type_convert", { 5, 39 }).value, 5));
	EXPECT_EQ(reports.count(), 1u);

	EXPECT_TRUE(same(call("type_string", { 38 }).value, "PackedVector4Array"));
	EXPECT_TRUE(same(call("type_string", { 39 }).value, "<invalid type>"));
	EXPECT_TRUE(same(call("type_string", { -1 }).value, "<invalid type>"));
	EXPECT_EQ(reports.count(), 3u);

	EXPECT_TRUE(same(call("error_string", { 0 }).value, "OK"));
	EXPECT_TRUE(same(call("error_string", { 47 }).value, "Bug"));
	EXPECT_TRUE(same(call("error_string", { 43 }).value, "Parse error"));
	EXPECT_TRUE(same(call("error_string", { 49 }).value, "(invalid error code)"));
	EXPECT_TRUE(same(call("error_string", { -1 }).value, "(invalid error code)"));

	EXPECT_TRUE(same(call("is_same", { 1, 1.0 }).value, false));
	Array shared;
	EXPECT_TRUE(same(call("is_same", { shared, shared }).value, true));
	EXPECT_TRUE(same(call("is_same", { Array(), Array() }).value, false));
	// djb2 of the text, computed apart from the engine.
	EXPECT_TRUE(same(call("hash", { "anything" }).value, int64_t(920203623)));

	// Weak references.
	Ref<WeakRef> empty = call("weakref", { Variant() }).value;
	ASSERT_TRUE(empty.is_valid());
	EXPECT_EQ(empty->get_ref(), Variant());
	const Result refused = call("weakref", { 5 });
	EXPECT_EQ(refused.error.error, Callable::CallError::CALL_ERROR_CANNOT_CONVERT_ARGUMENT);
	EXPECT_EQ(refused.error.expected, Variant::OBJECT);
	Object *object = memnew(Object);
	const Variant object_value = object;
	const int64_t id = int64_t(uint64_t(object->get_instance_id()));
	Ref<WeakRef> weak = call("weakref", { object_value }).value;
	EXPECT_EQ(weak->get_ref().get_validated_object(), object);
	EXPECT_TRUE(same(call("is_instance_id_valid", { id }).value, true));
	EXPECT_TRUE(same(call("is_instance_valid", { object_value }).value, true));
	memdelete(object);
	EXPECT_EQ(weak->get_ref(), Variant());
	EXPECT_TRUE(same(call("is_instance_id_valid", { id }).value, false));
	EXPECT_TRUE(same(call("is_instance_valid", { object_value }).value, false));
	EXPECT_EQ(call("instance_from_id", { id }).value.get_validated_object(), nullptr);
	Ref<WeakRef> of_freed = call("weakref", { object_value }).value;
	EXPECT_EQ(of_freed->get_ref(), Variant());

	const int64_t first_id = call("rid_allocate_id").value;
	EXPECT_TRUE(same(call("rid_allocate_id").value, first_id + 1));
	EXPECT_TRUE(same(call("rid_from_int64", { -1 }).value, RID::from_uint64(UINT64_MAX)));
}

TEST(VariantUtility, TextNotation) {
	Dictionary value;
	value["ints"] = 1;
	value["texts"] = "x\ny";
	Array list;
	list.push_back(2);
	list.push_back("z");
	value["list"] = list;
	const Variant text = call("var_to_str", { value }).value;
	EXPECT_EQ(u8(text), "{\n\"ints\": 1,\n\"list\": [2, \"z\"],\n\"texts\": \"x\ny\"\n}");
	EXPECT_TRUE(same(call("str_to_var", { text }).value, value));

	// Text from a player or a file creates no objects.
	ReportCapture reports;
	EXPECT_EQ(call("str_to_var", { "Object(Object,)" }).value, Variant());
	EXPECT_EQ(call("str_to_var", { "Resource(\"res://x.ores\")" }).value, Variant());
	EXPECT_EQ(call("str_to_var", { "[1," }).value, Variant());
	EXPECT_EQ(reports.count(), 0u);
}

} // namespace test_variant_utility
