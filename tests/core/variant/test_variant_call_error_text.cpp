// The texts that describe failed calls: each kind, the class and method named, and what a callable with
// bound and unbound arguments really passed.

#include "core/object/object.h"
#include "core/variant/callable.h"
#include "core/variant/variant.h"

#include <gtest/gtest.h>

namespace {

TEST(VariantCallErrorText, ByKind) {
	const Variant arguments[] = { Variant("text"), Variant(2) };
	const Variant *argptrs[] = { &arguments[0], &arguments[1] };
	const StringName method("do_it");
	struct Case {
		const char *name;
		Callable::CallError::Error error;
		int argument;
		int expected;
		bool with_arguments;
		const char *text;
	};
	const Case cases[] = {
		{ "ok", Callable::CallError::CALL_OK, 0, 0, true, "Call OK" },
		{ "not found", Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND, 0, 0, true, "'do_it': Method not found" },
		{ "argument index counts from one", Callable::CallError::CALL_ERROR_CANNOT_CONVERT_ARGUMENT, 0, Variant::INT, true, "'do_it': Cannot convert argument 1 from String to int" },
		{ "second argument", Callable::CallError::CALL_ERROR_CANNOT_CONVERT_ARGUMENT, 1, Variant::VECTOR2, true, "'do_it': Cannot convert argument 2 from int to Vector2" },
		{ "no argument list", Callable::CallError::CALL_ERROR_CANNOT_CONVERT_ARGUMENT, 0, Variant::FLOAT, false,
		        "'do_it': Cannot convert argument 1 from [missing argptr, type unknown] "
		        "to float" },
		{ "index past the arguments", Callable::CallError::CALL_ERROR_CANNOT_CONVERT_ARGUMENT, 5, Variant::FLOAT, true,
		        "'do_it': Cannot convert argument 6 from [missing argptr, type unknown] "
		        "to float" },
		{ "too many", Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS, 0, 1, true, "'do_it': Method expected 1 arguments, but called with 2" },
		{ "too few", Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS, 0, 3, true, "'do_it': Method expected 3 arguments, but called with 2" },
		{ "null instance", Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL, 0, 0, true, "'do_it': Instance is null" },
		{ "not const", Callable::CallError::CALL_ERROR_METHOD_NOT_CONST, 0, 0, true, "'do_it': Method not const in const instance" },
		{ "unknown kind", Callable::CallError::Error(7), 0, 0, true, "'do_it': " },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Callable::CallError ce;
		ce.error = c.error;
		ce.argument = c.argument;
		ce.expected = c.expected;
		EXPECT_EQ(Variant::get_call_error_text(method, c.with_arguments ? argptrs : nullptr, 2, ce), String(c.text));
	}
}

TEST(VariantCallErrorText, NamesTheClass) {
	Object *object = memnew(Object);
	Callable::CallError ce;
	ce.error = Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND;
	EXPECT_EQ(Variant::get_call_error_text(object, StringName("missing"), nullptr, 0, ce), "'Object::missing': Method not found");
	memdelete(object);
}

TEST(VariantCallErrorText, CallablesDescribeWhatTheyPass) {
	Object *object = memnew(Object);
	const Callable callable(object, StringName("take"));

	// Called with fewer arguments than it drops.
	Callable::CallError ce;
	ce.error = Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
	const Variant one(1);
	const Variant *one_argument[] = { &one };
	EXPECT_EQ(Variant::get_callable_error_text(callable.unbind(2), one_argument, 1, ce), "Callable unbinds 2 arguments, but called with 1");

	// The caller's arguments less the unbound ones, then the bound ones: argument 2 is the bound int.
	const Variant text("a");
	const Variant dropped { Vector2() };
	const Variant *arguments[] = { &text, &dropped };
	ce.error = Callable::CallError::CALL_ERROR_CANNOT_CONVERT_ARGUMENT;
	ce.argument = 1;
	ce.expected = Variant::STRING;
	EXPECT_EQ(Variant::get_callable_error_text(callable.bind(5).unbind(1), arguments, 2, ce), "'Object::take': Cannot convert argument 2 from int to String");

	ce.error = Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS;
	ce.expected = 1;
	EXPECT_EQ(Variant::get_callable_error_text(callable.bind(5), arguments, 2, ce), "'Object::take': Method expected 1 arguments, but called with 3");
	memdelete(object);
}

} // namespace
