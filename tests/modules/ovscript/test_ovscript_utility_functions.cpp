#include "modules/ovscript/ovscript_utility_callable.h"
#include "modules/ovscript/ovscript_utility_functions.h"

#include "core/math/color.h"
#include "tests/modules/ovscript/ovscript_analyzer_test_support.h"
#include "tests/report_capture.h"

namespace ovscript_analyzer_test {
namespace {

// Calls a registered body with the given arguments.
Variant call_utility(const char *p_name, std::initializer_list<Variant> p_arguments, Callable::CallError &r_error) {
	std::vector<Variant> values(p_arguments);
	std::vector<const Variant *> pointers;
	for (const Variant &value : values) {
		pointers.push_back(&value);
	}
	Variant result;
	OVScriptUtilityFunctions::get_function(p_name)(&result, pointers.data(), (int)pointers.size(), r_error);
	return result;
}

class UtilityFunctionsTest : public testing::Test {
protected:
	void SetUp() override { register_analyzer_environment(); }
};

TEST_F(UtilityFunctionsTest, RegistryRecords) {
	List<StringName> names;
	OVScriptUtilityFunctions::get_function_list(&names);
	std::vector<std::string> listed;
	for (const StringName &name : names) {
		listed.push_back(utf8_of(name));
	}
	EXPECT_EQ(listed, (std::vector<std::string>{ "convert", "type_exists", "char", "range", "load", "inst_to_dict", "dict_to_inst", "Color8", "print_debug", "print_stack", "get_stack", "len", "is_instance_of" }));

	EXPECT_EQ(OVScriptUtilityFunctions::get_function_argument_count("Color8"), 4);
	EXPECT_EQ(OVScriptUtilityFunctions::get_function_argument_count("range"), 0);
	EXPECT_FALSE(OVScriptUtilityFunctions::is_function_constant("load"));
	EXPECT_TRUE(OVScriptUtilityFunctions::is_function_constant("len"));
	EXPECT_FALSE(OVScriptUtilityFunctions::function_exists("print"));

	const MethodInfo convert = OVScriptUtilityFunctions::get_function_info("convert");
	EXPECT_EQ(utf8_of(convert.name), "convert");
	EXPECT_EQ(convert.return_val.usage, (uint32_t)PROPERTY_USAGE_NIL_IS_VARIANT);
	EXPECT_EQ(convert.arguments.back()->get().usage, (uint32_t)PROPERTY_USAGE_CLASS_IS_ENUM);
	EXPECT_EQ(convert.arguments.back()->get().class_name, StringName("Variant.Type"));
	const MethodInfo load = OVScriptUtilityFunctions::get_function_info("load");
	EXPECT_EQ(load.return_val.hint, PROPERTY_HINT_RESOURCE_TYPE);
	EXPECT_EQ(load.return_val.class_name, StringName("Resource"));
	const MethodInfo print_debug = OVScriptUtilityFunctions::get_function_info("print_debug");
	EXPECT_EQ(print_debug.flags, (uint32_t)(METHOD_FLAG_NORMAL | METHOD_FLAG_VARARG));
	EXPECT_EQ(print_debug.return_val.usage, (uint32_t)PROPERTY_USAGE_DEFAULT);
	ASSERT_EQ(OVScriptUtilityFunctions::get_function_info("Color8").default_arguments.size(), 1);

	// Misuse is reported and changes nothing.
	ReportCapture capture;
	EXPECT_EQ(OVScriptUtilityFunctions::get_function("nope"), nullptr);
	EXPECT_EQ(OVScriptUtilityFunctions::get_function_info("nope").name, "");
	OVScriptUtilityFunctions::register_functions();
	EXPECT_EQ(capture.count(), 2u + 13u);
	names.clear();
	OVScriptUtilityFunctions::get_function_list(&names);
	EXPECT_EQ(names.size(), 13);
}

TEST_F(UtilityFunctionsTest, Bodies) {
	struct Case {
		const char *function;
		std::vector<Variant> arguments;
		Variant result;
		Callable::CallError::Error error;
	};
	const Case cases[] = {
		{ "char", { 65 }, "A", Callable::CallError::CALL_OK },
		{ "char", { 0 }, "", Callable::CallError::CALL_OK },
		{ "char", {}, Variant(), Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS },
		{ "len", { String::utf8("h\u00e9llo") }, 5, Callable::CallError::CALL_OK },
		{ "len", { StringName("abc") }, 3, Callable::CallError::CALL_OK },
		{ "len", { PackedInt32Array({ 1, 2 }) }, 2, Callable::CallError::CALL_OK },
		{ "len", { 7 }, "Value of type 'int' can't provide a length.", Callable::CallError::CALL_ERROR_CANNOT_CONVERT_ARGUMENT },
		{ "Color8", { 255, 0, 0 }, Color(1, 0, 0, 1), Callable::CallError::CALL_OK },
		{ "Color8", { 255, 0, 0, 0 }, Color(1, 0, 0, 0), Callable::CallError::CALL_OK },
		// Components above 255 are not clamped.
		{ "Color8", { 510, 0, 0 }, Color(2, 0, 0, 1), Callable::CallError::CALL_OK },
		{ "Color8", { 1, 2 }, Variant(), Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS },
		{ "convert", { "12", 2 }, 12, Callable::CallError::CALL_OK },
		{ "type_exists", { "AnalyzerTestNative" }, true, Callable::CallError::CALL_OK },
		{ "type_exists", { "Nowhere" }, false, Callable::CallError::CALL_OK },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.function);
		std::vector<const Variant *> pointers;
		for (const Variant &value : c.arguments) {
			pointers.push_back(&value);
		}
		Variant result;
		Callable::CallError error;
		OVScriptUtilityFunctions::get_function(c.function)(&result, pointers.data(), (int)pointers.size(), error);
		EXPECT_EQ(error.error, c.error);
		if (c.error == Callable::CallError::CALL_OK || c.error == Callable::CallError::CALL_ERROR_CANNOT_CONVERT_ARGUMENT) {
			EXPECT_EQ(result, c.result);
		}
	}
	Callable::CallError error;
	call_utility("len", { 7 }, error);
	EXPECT_EQ(error.argument, 0);
	EXPECT_EQ(error.expected, (int)Variant::NIL);
}

TEST_F(UtilityFunctionsTest, UtilityCallables) {
	const Callable len(memnew(OVScriptUtilityCallable("len")));
	const Callable len_again(memnew(OVScriptUtilityCallable("len")));
	EXPECT_TRUE(len == len_again);
	EXPECT_TRUE(len.is_valid());
	EXPECT_EQ(utf8_of(String(len)), "@OVScript::len (Callable)");
	EXPECT_EQ(int64_t(len.call("abc")), 3);

	const Callable print_debug(memnew(OVScriptUtilityCallable("print_debug")));
	bool valid = false;
	EXPECT_EQ(static_cast<const OVScriptUtilityCallable *>(print_debug.get_custom())->get_argument_count(valid), 0);
	EXPECT_TRUE(valid);

	const Callable abs_callable(memnew(OVScriptUtilityCallable("abs")));
	EXPECT_EQ(utf8_of(String(abs_callable)), "@GlobalScope::abs (Callable)");
	EXPECT_EQ(int64_t(abs_callable.call(-4)), 4);

	ReportCapture capture;
	const Callable unknown(memnew(OVScriptUtilityCallable("nope")));
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Unknown utility function \"nope\".");
	EXPECT_FALSE(unknown.is_valid());
	EXPECT_EQ(utf8_of(String(unknown)), "<invalid scope>::nope (Callable)");
	Variant result;
	Callable::CallError error;
	// Asked directly: a callable that is not valid is refused before its record is called.
	static_cast<const OVScriptUtilityCallable *>(unknown.get_custom())->call(nullptr, 0, result, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND);
	EXPECT_EQ(utf8_of(String(result)), "Trying to call invalid utility function \"nope\".");
	valid = true;
	EXPECT_EQ(static_cast<const OVScriptUtilityCallable *>(unknown.get_custom())->get_argument_count(valid), 0);
	EXPECT_FALSE(valid);
}

} // namespace
} // namespace ovscript_analyzer_test
