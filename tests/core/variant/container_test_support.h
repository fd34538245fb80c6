#pragma once

// Shared by the Array, Dictionary and typed-container tests: a callable made from a C++ function
// that counts its calls, a small class chain for object-typed containers, and short builders.

#include "core/object/class_db.h"
#include "core/object/object.h"
#include "core/object/ref_counted.h"
#include "core/templates/hashfuncs.h"
#include "core/variant/array.h"
#include "core/variant/callable.h"
#include "core/variant/container_type_validate.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"
#include "tests/report_capture.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>

namespace container_test {

// A custom callable that runs a C++ function and counts how often it ran.
class FunctionCallable : public CallableCustom {
public:
	using Function = std::function<void(const Variant **p_args, int p_argcount, Variant &r_ret, Callable::CallError &r_error)>;

	Function function;
	int *calls = nullptr;

	static bool compare_equal(const CallableCustom *p_a, const CallableCustom *p_b) { return p_a == p_b; }
	static bool compare_less(const CallableCustom *p_a, const CallableCustom *p_b) { return p_a < p_b; }

	uint32_t hash() const override { return hash_one_uint64(uint64_t(uintptr_t(this))); }
	String get_as_text() const override { return "FunctionCallable"; }
	CompareEqualFunc get_compare_equal_func() const override { return &compare_equal; }
	CompareLessFunc get_compare_less_func() const override { return &compare_less; }
	ObjectID get_object() const override { return ObjectID(); }
	// Call-error texts name the method; the default answer of a custom record reports.
	StringName get_method() const override { return "function"; }
	bool is_valid() const override { return true; }
	void call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const override {
		if (calls) {
			(*calls)++;
		}
		r_call_error.error = Callable::CallError::CALL_OK;
		function(p_arguments, p_argcount, r_return_value, r_call_error);
	}
};

inline Callable make_callable(FunctionCallable::Function p_function, int *r_calls = nullptr) {
	FunctionCallable *custom = memnew(FunctionCallable);
	custom->function = std::move(p_function);
	custom->calls = r_calls;
	return Callable(custom);
}

// A one-argument callable returning what p_test gives for the argument.
inline Callable make_unary(std::function<Variant(const Variant &)> p_test, int *r_calls = nullptr) {
	return make_callable([p_test](const Variant **p_args, int p_argcount, Variant &r_ret, Callable::CallError &r_error) {
		r_ret = p_test(*p_args[0]);
	},
	        r_calls);
}

// A two-argument callable returning what p_test gives for the arguments.
inline Callable make_binary(std::function<Variant(const Variant &, const Variant &)> p_test, int *r_calls = nullptr) {
	return make_callable([p_test](const Variant **p_args, int p_argcount, Variant &r_ret, Callable::CallError &r_error) {
		r_ret = p_test(*p_args[0], *p_args[1]);
	},
	        r_calls);
}

// A callable whose every call fails as a call to a method that does not exist.
inline Callable make_failing() {
	return make_callable([](const Variant **p_args, int p_argcount, Variant &r_ret, Callable::CallError &r_error) {
		r_error.error = Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND;
	});
}

// The class chain of the object-typed tests: a node, a node subclass, and an unrelated resource.
class ContainerTestNode : public Object {
	OVCLASS(ContainerTestNode, Object);
};

class ContainerTestNode2D : public ContainerTestNode {
	OVCLASS(ContainerTestNode2D, ContainerTestNode);
};

class ContainerTestResource : public RefCounted {
	OVCLASS(ContainerTestResource, RefCounted);
};

inline Array make_array(std::initializer_list<Variant> p_values) {
	Array array;
	for (const Variant &value : p_values) {
		array.push_back(value);
	}
	return array;
}

inline Array make_typed_array(Variant::Type p_type, std::initializer_list<Variant> p_values) {
	Array array;
	array.set_typed(p_type, StringName(), Variant());
	for (const Variant &value : p_values) {
		array.push_back(value);
	}
	return array;
}

// One row of a reference table: whether `holder` can take over what `source` accepts unchecked.
struct ReferenceCase {
	const char *name;
	ContainerTypeValidate holder;
	ContainerTypeValidate source;
	bool expected;
};

inline void expect_reference_table(std::initializer_list<ReferenceCase> p_cases) {
	for (const ReferenceCase &c : p_cases) {
		EXPECT_EQ(c.holder.can_reference(c.source), c.expected) << c.name;
	}
}

inline std::string text(const Variant &p_value) {
	return std::string(String(p_value).utf8().get_data());
}

// The reports a typed refusal makes: the validator's and then, unless p_container_function is
// empty, the container operation's own.
inline ::testing::AssertionResult has_typed_refusal(const ReportCapture &p_capture, const std::string &p_validator_message, const std::string &p_container_function, const std::string &p_container_error) {
	const size_t expected = p_container_function.empty() ? 1 : 2;
	if (p_capture.count() != expected) {
		return ::testing::AssertionFailure() << p_capture.count() << " reports, expected " << expected;
	}
	const ReportCapture::Report &first = p_capture.reports[0];
	if (first.message != p_validator_message || first.file.find("core/variant/container_type_validate") != 0) {
		return ::testing::AssertionFailure() << "validator report: \"" << first.message << "\" from " << first.file;
	}
	if (expected == 2) {
		const ReportCapture::Report &second = p_capture.reports[1];
		if (second.function != p_container_function || second.error != p_container_error) {
			return ::testing::AssertionFailure() << "container report: " << second.function << ": " << second.error;
		}
	}
	return ::testing::AssertionSuccess();
}

} // namespace container_test
