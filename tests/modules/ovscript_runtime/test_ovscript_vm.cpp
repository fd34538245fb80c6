// The virtual machine run on function records built through the byte-code generator: entry checks,
// default arguments, the operator cache, typed slots, iteration, calls and their error reports.

#include "ovscript_vm_test_support.h"

#include "core/variant/variant_internal.h"

#include <gtest/gtest.h>

namespace {

using namespace ovscript_vm_test;

class OVScriptVM : public OVScriptVMTest {};

TEST_F(OVScriptVM, FreshRecordIsAStubThatReturnsTheDefaultOfItsType) {
	OVScriptFunction record;
	EXPECT_EQ(record.name, StringName("<anonymous>"));
	EXPECT_EQ(record._code_ptr, nullptr);
	EXPECT_EQ(record.argument_count, 0);
	EXPECT_EQ(record.stack_size, 0);

	record.return_type = typed(Variant::INT);
	Callable::CallError error;
	error.error = Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL;
	const Variant result = record.call(nullptr, nullptr, 0, error);
	EXPECT_EQ(result.get_type(), Variant::INT);
	EXPECT_EQ(int64_t(result), 0);
	// A record without code leaves the call error as the caller set it.
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL);
}

TEST_F(OVScriptVM, OperandWordsEncodeTheirSpace) {
	FunctionBuilder f;
	const Address member(Address::MEMBER, 0);
	f.gen.write_assign(Address(Address::SELF), f.constant(0));
	f.gen.write_assign(member, Address());
	for (int i = 0; i < 5; i++) {
		f.gen.add_or_get_constant(i + 100);
	}
	f.gen.write_assign(Address(Address::TEMPORARY, f.gen.add_temporary()), f.constant(104));
	const OVScriptFunction *record = f.finish();
	const int *code = record->code.ptr();
	// ASSIGN self, constant 0 | ASSIGN member 0, nil | ASSIGN temporary, constant 5.
	EXPECT_EQ(code[1], 0);
	EXPECT_EQ(code[2], 16777216);
	EXPECT_EQ(code[4], 33554432);
	EXPECT_EQ(code[5], 2);
	EXPECT_EQ(code[8], 16777221);
	// The temporary follows the locals: with none, it is slot 3.
	EXPECT_EQ(code[7], 3);
	EXPECT_EQ(record->stack_size, 4);
}

TEST_F(OVScriptVM, EntryChecksRejectCountsAndTypes) {
	struct Case {
		const char *name;
		int parameters;
		int optional;
		std::vector<Variant> arguments;
		Callable::CallError::Error error;
		int argument;
		int expected;
	};
	const std::vector<Case> cases = {
		{ "too many", 2, 0, { 1, 2, 3 }, Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS, 0, 2 },
		{ "too few", 3, 2, {}, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS, 0, 1 },
		{ "omitting optionals", 3, 2, { 1 }, Callable::CallError::CALL_OK, 0, 0 },
		{ "wrong type", 2, 0, { "a", Array() }, Callable::CallError::CALL_ERROR_CANNOT_CONVERT_ARGUMENT, 1, Variant::INT },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		FunctionBuilder f("f", typed(Variant::INT));
		for (int i = 0; i < c.parameters; i++) {
			// The last parameter is typed int, the others untyped.
			f.param(i == 0 ? "a" : (i == 1 ? "b" : "c"), i == c.parameters - 1 ? typed(Variant::INT) : OVScriptDataType(), i >= c.parameters - c.optional);
		}
		if (c.optional > 0) {
			f.gen.start_parameters();
			for (int i = c.parameters - c.optional; i < c.parameters; i++) {
				f.gen.write_assign_default_parameter(Address(Address::FUNCTION_PARAMETER, 3 + i, i == c.parameters - 1 ? typed(Variant::INT) : OVScriptDataType()), f.constant(i), false);
			}
			f.gen.end_parameters();
		}
		f.gen.write_return(f.constant(7));
		OVScriptFunction *record = f.finish();
		std::vector<const Variant *> pointers;
		for (const Variant &argument : c.arguments) {
			pointers.push_back(&argument);
		}
		Callable::CallError error;
		const int depth_before = OVScriptFunction::get_call_depth();
		const Variant result = record->call(nullptr, pointers.data(), int(pointers.size()), error);
		EXPECT_EQ(OVScriptFunction::get_call_depth(), depth_before);
		EXPECT_EQ(error.error, c.error);
		if (c.error == Callable::CallError::CALL_OK) {
			EXPECT_EQ(int64_t(result), 7);
			continue;
		}
		EXPECT_EQ(int64_t(result), 0) << "the default of the int return type";
		if (c.error == Callable::CallError::CALL_ERROR_CANNOT_CONVERT_ARGUMENT) {
			EXPECT_EQ(error.argument, c.argument);
		}
		EXPECT_EQ(error.expected, c.expected);
	}
}

TEST_F(OVScriptVM, TypedParametersConvertOrRefuse) {
	// f(n: int) returns n; f(a: Array[int]) returns a.
	FunctionBuilder int_f;
	const Address n = int_f.param("n", typed(Variant::INT));
	int_f.gen.write_return(n);
	int_f.finish();
	const Variant two = int_f.call({ 2.0 });
	EXPECT_EQ(two.get_type(), Variant::INT);
	EXPECT_EQ(int64_t(two), 2);

	FunctionBuilder array_f;
	const Address a = array_f.param("a", typed_array(Variant::INT));
	array_f.gen.write_return(a);
	array_f.finish();

	Array ints;
	ints.set_typed(Variant::INT, StringName(), Variant());
	ints.push_back(1);
	EXPECT_TRUE(array_f.call({ ints }).operator Array().id() == ints.id()) << "the same typed array is passed through";

	PackedInt32Array packed;
	packed.push_back(4);
	const Array converted = array_f.call({ packed });
	EXPECT_TRUE(converted.is_typed());
	EXPECT_EQ(converted.get_typed_builtin(), Variant::INT);
	EXPECT_EQ(int64_t(converted[0]), 4);

	Array untyped;
	untyped.push_back(1);
	Array floats;
	floats.set_typed(Variant::FLOAT, StringName(), Variant());
	for (const Variant &refused : { Variant(untyped), Variant(floats) }) {
		Callable::CallError error;
		array_f.call({ refused }, &error);
		EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_CANNOT_CONVERT_ARGUMENT);
		EXPECT_EQ(error.argument, 0);
	}
}

TEST_F(OVScriptVM, DefaultArgumentsStartAtTheFirstOmittedOne) {
	// f(a, b = 10, c = 20): return a + b + c.
	FunctionBuilder f;
	const Address a = f.param("a");
	const Address b = f.param("b", OVScriptDataType(), true);
	const Address c = f.param("c", OVScriptDataType(), true);
	f.gen.start_parameters();
	f.gen.write_assign_default_parameter(b, f.constant(10), false);
	f.gen.write_assign_default_parameter(c, f.constant(20), false);
	f.gen.end_parameters();
	const Address sum = f.temp();
	f.gen.write_binary_operator(sum, Variant::OP_ADD, a, b);
	f.gen.write_binary_operator(sum, Variant::OP_ADD, sum, c);
	f.gen.write_return(sum);
	const OVScriptFunction *record = f.finish();

	EXPECT_EQ(record->default_arg_count, 2);
	ASSERT_EQ(record->default_arguments.size(), 3);
	// Entry 0 is the body, 1 the assignment of c, 2 the assignment of b (right after the jump).
	EXPECT_EQ(record->default_arguments[2], 1);
	EXPECT_GT(record->default_arguments[0], record->default_arguments[1]);
	EXPECT_GT(record->default_arguments[1], record->default_arguments[2]);

	EXPECT_EQ(int64_t(f.call({ 1 })), 31);
	EXPECT_EQ(int64_t(f.call({ 1, 2 })), 23);
	EXPECT_EQ(int64_t(f.call({ 1, 2, 3 })), 6);
}

TEST_F(OVScriptVM, GenericOperatorCachesItsFirstEvaluatorAndFallsBackOnOtherTypes) {
	FunctionBuilder f;
	const Address a = f.param("a");
	const Address b = f.param("b");
	const Address result = f.temp();
	f.gen.write_binary_operator(result, Variant::OP_ADD, a, b);
	f.gen.write_return(result);
	OVScriptFunction *record = f.finish();
	ASSERT_EQ(record->code[0], OVScriptFunction::OPCODE_OPERATOR);

	ScriptErrorRecorder recorder;
	EXPECT_EQ(int64_t(f.call({ 2, 3 })), 5);
	EXPECT_EQ(record->code[5], (Variant::INT << 8) | Variant::INT);
	EXPECT_EQ(record->code[6], Variant::INT);
	const Variant mixed = f.call({ 2.0, 3 });
	EXPECT_EQ(mixed.get_type(), Variant::FLOAT);
	EXPECT_EQ(double(mixed), 5.0);
	// An undefined combination after the first run goes on with Nil, and is reported.
	EXPECT_EQ(f.call({ "a", 1 }).get_type(), Variant::NIL);
	EXPECT_EQ(recorder.script_errors().size(), 1u);
	EXPECT_EQ(record->code[5], (Variant::INT << 8) | Variant::INT) << "the cache keeps its first signature";
}

TEST_F(OVScriptVM, GenericOperatorWithoutEvaluatorOnFirstRunEndsTheFunction) {
	FunctionBuilder f;
	const Address a = f.param("a");
	const Address b = f.param("b");
	const Address result = f.temp();
	f.gen.write_binary_operator(result, Variant::OP_ADD, a, b);
	f.gen.write_return(f.constant(99));
	f.finish();
	ScriptErrorRecorder recorder;
	Callable::CallError error;
	EXPECT_EQ(f.call({ "a", 1 }, &error).get_type(), Variant::NIL);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	ASSERT_EQ(recorder.script_errors().size(), 1u);
	EXPECT_EQ(recorder.script_errors()[0].function, "f");
}

TEST_F(OVScriptVM, NilOperandsNeverFillTheCache) {
	FunctionBuilder f;
	const Address result = f.temp();
	f.gen.write_binary_operator(result, Variant::OP_EQUAL, f.param("a"), f.param("b"));
	f.gen.write_return(result);
	OVScriptFunction *record = f.finish();
	EXPECT_TRUE(bool(f.call({ Variant(), Variant() })));
	EXPECT_EQ(record->code[5], 0);
}

// The opcode words of one small operation, typed and untyped.
std::vector<int> opcodes_of(const OVScriptFunction *p_record) {
	std::vector<int> opcodes;
	for (int i = 0; i < p_record->code.size(); i++) {
		opcodes.push_back(p_record->code[i]);
	}
	return opcodes;
}

TEST_F(OVScriptVM, TypedOperandsGetValidatedOperators) {
	struct Case {
		const char *name;
		Variant::Type left;
		Variant::Operator op;
		Variant::Type right;
		bool validated;
	};
	const Case cases[] = {
		{ "int + int", Variant::INT, Variant::OP_ADD, Variant::INT, true },
		{ "int / int reports zero divisors", Variant::INT, Variant::OP_DIVIDE, Variant::INT, false },
		{ "int % int reports zero divisors", Variant::INT, Variant::OP_MODULE, Variant::INT, false },
		{ "int / float", Variant::INT, Variant::OP_DIVIDE, Variant::FLOAT, true },
		{ "Vector2i % Vector2i", Variant::VECTOR2I, Variant::OP_MODULE, Variant::VECTOR2I, false },
		{ "Vector2i / int", Variant::VECTOR2I, Variant::OP_DIVIDE, Variant::INT, false },
		{ "Vector2i / float", Variant::VECTOR2I, Variant::OP_DIVIDE, Variant::FLOAT, true },
		{ "untyped + int", Variant::NIL, Variant::OP_ADD, Variant::INT, false },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		FunctionBuilder f;
		const Address left = f.param("a", c.left == Variant::NIL ? OVScriptDataType() : typed(c.left));
		const Address right = f.param("b", typed(c.right));
		f.gen.write_binary_operator(f.temp(), c.op, left, right);
		const std::vector<int> code = opcodes_of(f.finish());
		// A validated result first gets its type in the untyped temporary.
		const int first = code[0] >= OVScriptFunction::OPCODE_TYPE_ADJUST_BOOL && code[0] <= OVScriptFunction::OPCODE_TYPE_ADJUST_PACKED_VECTOR4_ARRAY ? 2 : 0;
		EXPECT_EQ(code[first], c.validated ? OVScriptFunction::OPCODE_OPERATOR_VALIDATED : OVScriptFunction::OPCODE_OPERATOR);
	}

	// A validated result into a temporary of another type is preceded by the adjustment to its type.
	FunctionBuilder adjusted;
	const Address x = adjusted.param("x", typed(Variant::INT));
	const Address y = adjusted.param("y", typed(Variant::FLOAT));
	adjusted.gen.write_binary_operator(adjusted.temp(typed(Variant::INT)), Variant::OP_ADD, x, y);
	const std::vector<int> code = opcodes_of(adjusted.finish());
	EXPECT_EQ(code[0], OVScriptFunction::OPCODE_TYPE_ADJUST_FLOAT);
	EXPECT_EQ(code[2], OVScriptFunction::OPCODE_OPERATOR_VALIDATED);
}

TEST_F(OVScriptVM, TypedTemporariesStartAsTheirEmptyValue) {
	struct Case {
		Variant::Type type;
		Variant expected;
	};
	const Case cases[] = {
		{ Variant::TRANSFORM2D, Transform2D() },
		{ Variant::FLOAT, 0.0 },
		{ Variant::QUATERNION, Quaternion(0, 0, 0, 0) },
		{ Variant::COLOR, Color(0, 0, 0, 0) },
		{ Variant::TRANSFORM3D, Transform3D() },
		{ Variant::STRING_NAME, StringName() },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(Variant::get_type_name(c.type).utf8().get_data());
		FunctionBuilder f;
		const Address temporary = f.temp(typed(c.type));
		f.gen.write_return(temporary);
		f.finish();
		const Variant value = f.call({});
		EXPECT_EQ(value.get_type(), c.type);
		EXPECT_TRUE(value == c.expected);
	}
}

TEST_F(OVScriptVM, TypedAssignmentsConvertOrKeepTheirType) {
	ScriptErrorRecorder recorder;
	// local x: int := source (converting), then return x.
	FunctionBuilder f;
	const Address source = f.param("s");
	const Address x = f.local("x", typed(Variant::INT));
	f.gen.write_assign_with_conversion(x, source);
	f.gen.write_return(x);
	f.finish();
	EXPECT_EQ(int64_t(f.call({ 3.0 })), 3);
	// A value that no int constructor takes leaves the slot its type's default, with a report.
	const Variant refused = f.call({ Array() });
	EXPECT_EQ(refused.get_type(), Variant::INT);
	EXPECT_EQ(int64_t(refused), 0);
	EXPECT_EQ(recorder.script_errors().size(), 1u);

	// A typed array slot refuses an untyped array: the function stops.
	FunctionBuilder g;
	const Address any = g.param("s");
	const Address ints = g.local("ints", typed_array(Variant::INT));
	g.gen.write_assign(ints, any);
	g.gen.write_return(g.constant(1));
	g.finish();
	Array untyped;
	EXPECT_EQ(g.call({ untyped }).get_type(), Variant::NIL);
	Array typed_ints;
	typed_ints.set_typed(Variant::INT, StringName(), Variant());
	EXPECT_EQ(int64_t(g.call({ typed_ints })), 1);
}

TEST_F(OVScriptVM, ConstructedDictionaryKeepsTheFirstPositionAndTheLastValue) {
	FunctionBuilder f;
	const Address result = f.temp();
	Vector<Address> elements;
	elements.push_back(f.constant(1));
	elements.push_back(f.constant("a"));
	elements.push_back(f.constant(1));
	elements.push_back(f.constant("b"));
	f.gen.write_construct_dictionary(result, elements);
	f.gen.write_return(result);
	f.finish();
	const Dictionary d = f.call({});
	ASSERT_EQ(d.size(), 1);
	EXPECT_EQ(String(d[1]), "b");
}

// A function that appends every value of a for loop over its parameter to an array and returns it.
Variant collect_loop(const OVScriptDataType &p_container_type, const Variant &p_container) {
	FunctionBuilder f;
	const Address container = f.param("c", p_container_type);
	const Address collected = f.local("out", typed(Variant::ARRAY));
	f.gen.write_construct_array(collected, Vector<Address>());
	f.gen.start_block();
	const Address item = f.local("item");
	f.gen.start_for(OVScriptDataType(), p_container_type);
	f.gen.write_for_assignment(container);
	f.gen.write_for(item, false);
	Vector<Address> args;
	args.push_back(item);
	f.gen.write_call(Address(), collected, "push_back", args);
	f.gen.write_endfor();
	f.gen.end_block();
	f.gen.write_return(collected);
	f.finish();
	return f.call({ p_container });
}

TEST_F(OVScriptVM, LoopsVisitEveryContainerKind) {
	Dictionary keys;
	keys["x"] = 1;
	keys["y"] = 2;
	PackedByteArray bytes;
	bytes.push_back(200);
	PackedInt32Array int32s;
	int32s.push_back(-5);
	Array values;
	values.push_back("a");
	values.push_back(2);
	struct Case {
		const char *name;
		Variant::Type type;
		Variant container;
		const char *expected;
	};
	const Case cases[] = {
		{ "int 3", Variant::INT, 3, "[0, 1, 2]" },
		{ "int 0", Variant::INT, 0, "[]" },
		{ "int -2", Variant::INT, -2, "[]" },
		{ "float 2.5", Variant::FLOAT, 2.5, "[0.0, 1.0, 2.0]" },
		{ "Vector3i 5 to 1 by -2", Variant::VECTOR3I, Vector3i(5, 1, -2), "[5, 3]" },
		{ "Vector3i step 0", Variant::VECTOR3I, Vector3i(1, 5, 0), "[]" },
		{ "Vector3i empty", Variant::VECTOR3I, Vector3i(5, 5, 1), "[]" },
		{ "Vector3i wrong sign", Variant::VECTOR3I, Vector3i(1, 5, -1), "[]" },
		{ "Vector2i -2 to 1", Variant::VECTOR2I, Vector2i(-2, 1), "[-2, -1, 0]" },
		{ "Vector2i empty", Variant::VECTOR2I, Vector2i(2, 2), "[]" },
		{ "String", Variant::STRING, "ab", "[\"a\", \"b\"]" },
		{ "empty String", Variant::STRING, "", "[]" },
		{ "Dictionary keys", Variant::DICTIONARY, keys, "[\"x\", \"y\"]" },
		{ "Array", Variant::ARRAY, values, "[\"a\", 2]" },
		{ "PackedByteArray unsigned", Variant::PACKED_BYTE_ARRAY, bytes, "[200]" },
		{ "PackedInt32Array signed", Variant::PACKED_INT32_ARRAY, int32s, "[-5]" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		// The typed forms, then the generic protocol on the untyped container, agree.
		EXPECT_EQ(text_of(collect_loop(typed(c.type), c.container)), c.expected);
		EXPECT_EQ(text_of(collect_loop(OVScriptDataType(), c.container)), c.expected);
	}
}

TEST_F(OVScriptVM, TypeAdjustmentKeepsOrReplacesAsItsTypeSays) {
	struct Case {
		Variant::Type type;
		Variant before;
		bool kept;
	};
	PackedInt32Array packed;
	packed.push_back(1);
	const Case cases[] = {
		{ Variant::INT, 41, true },
		{ Variant::PACKED_INT32_ARRAY, packed, false },
		{ Variant::STRING, "text", true },
		{ Variant::ARRAY, Array(), true },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(Variant::get_type_name(c.type).utf8().get_data());
		FunctionBuilder f;
		const Address value = f.param("v");
		f.gen.write_type_adjust(value, c.type);
		f.gen.write_return(value);
		f.finish();
		const Variant after = f.call({ c.before });
		EXPECT_EQ(after.get_type(), c.type);
		EXPECT_EQ(after == c.before, c.kept);
	}
	// An object slot always becomes a null object.
	Ref<RefCounted> object;
	object.instantiate();
	FunctionBuilder f;
	const Address value = f.param("v");
	f.gen.write_type_adjust(value, Variant::OBJECT);
	f.gen.write_return(value);
	f.finish();
	const Variant after = f.call({ object });
	EXPECT_EQ(after.get_type(), Variant::OBJECT);
	EXPECT_EQ(after.get_validated_object(), nullptr);
}

TEST_F(OVScriptVM, FailedCallsAreReportedAtTheirLineWithACallerBacktrace) {
	Ref<OVScript> script = OVScriptTestAccess::make_script();
	script->set_path("res://caller.ov");

	// inner(x): line 7 calls x.missing(), then returns 5.
	FunctionBuilder inner("inner", OVScriptDataType(), script.ptr());
	const Address x = inner.param("x");
	inner.gen.set_initial_line(6);
	inner.gen.note_source_line(7);
	inner.gen.write_call(Address(), x, "missing", Vector<Address>());
	inner.gen.note_source_line(8);
	inner.gen.write_return(inner.constant(5));
	inner.finish();
	OVScriptTestAccess::add_function(script, inner.release());

	// outer(): line 3 calls self.inner(1) and returns its result.
	FunctionBuilder outer("outer", OVScriptDataType(), script.ptr());
	outer.gen.set_initial_line(2);
	outer.gen.note_source_line(3);
	const Address result = outer.temp();
	Vector<Address> args;
	args.push_back(outer.constant(1));
	outer.gen.write_call_self(result, "inner", args);
	outer.gen.write_return(result);
	outer.finish();
	OVScriptTestAccess::add_function(script, outer.release());

	Ref<RefCounted> owner;
	owner.instantiate();
	owner->set_script(script);
	ASSERT_NE(owner->get_script_instance(), nullptr);

	ScriptErrorRecorder recorder;
	Callable::CallError error;
	const Variant value = owner->callp("outer", nullptr, 0, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(int64_t(value), 5) << "a failed call goes on with the next instruction";
	const std::vector<ScriptErrorRecorder::Report> errors = recorder.script_errors();
	ASSERT_EQ(errors.size(), 1u);
	EXPECT_EQ(errors[0].function, "inner");
	EXPECT_EQ(errors[0].file, "res://caller.ov");
	EXPECT_EQ(errors[0].line, 7);
	EXPECT_NE(errors[0].message.find("missing"), std::string::npos);
	EXPECT_NE(errors[0].message.find("Called from:\n      outer (res://caller.ov:3)"), std::string::npos) << errors[0].message;
	owner->set_script(Variant());
}

TEST_F(OVScriptVM, MemberOperandWithoutInstanceEndsTheFunction) {
	FunctionBuilder f;
	f.gen.write_assign(Address(Address::MEMBER, 0), f.constant(1));
	f.gen.write_return(f.constant(2));
	f.finish();
	ScriptErrorRecorder recorder;
	EXPECT_EQ(f.call({}).get_type(), Variant::NIL);
	EXPECT_EQ(recorder.script_errors().size(), 1u);
}

TEST_F(OVScriptVM, FrameLargerThanTheStackLeftIsRefused) {
	FunctionBuilder f("huge", typed(Variant::INT));
	// About 24 MB of value slots: more than any thread stack here.
	for (int i = 0; i < 1000000; i++) {
		f.gen.add_local(StringName(), OVScriptDataType());
	}
	f.gen.write_return(f.constant(1));
	f.finish();
	ScriptErrorRecorder recorder;
	const Variant result = f.call({});
	EXPECT_EQ(result.get_type(), Variant::INT);
	EXPECT_EQ(int64_t(result), 0);
	EXPECT_EQ(recorder.script_errors().size(), 1u);
}

} // namespace
