#pragma once

// Call targets shared by the callable, bound-callable and message-queue tests: a custom callable that
// records every call it receives, and an object whose dynamic calls and notifications are recorded.

#include "core/object/class_db.h"
#include "core/object/object.h"
#include "core/variant/callable.h"
#include "core/variant/variant.h"
#include "core/variant/variant_internal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The integer in a value, or a marker that cannot be mistaken for one when the value is no integer.
inline int64_t callable_test_int(const Variant &p_value) {
	return p_value.get_type() == Variant::INT ? *VariantInternal::get_int(&p_value) : INT64_MIN;
}

// The integers of a list of values, for comparing argument lists in one expectation.
inline std::vector<int64_t> callable_test_ints(const std::vector<Variant> &p_values) {
	std::vector<int64_t> result;
	for (const Variant &value : p_values) {
		result.push_back(callable_test_int(value));
	}
	return result;
}

inline std::vector<int64_t> callable_test_ints(const Vector<Variant> &p_values) {
	std::vector<int64_t> result;
	for (const Variant &value : p_values) {
		result.push_back(callable_test_int(value));
	}
	return result;
}

// Argument pointers for a list of values.
struct CallableTestArgs {
	std::vector<Variant> values;
	std::vector<const Variant *> pointers;

	explicit CallableTestArgs(const std::vector<int64_t> &p_values) {
		for (int64_t value : p_values) {
			values.push_back(Variant(value));
		}
		for (const Variant &value : values) {
			pointers.push_back(&value);
		}
	}
	const Variant **ptr() { return pointers.empty() ? nullptr : pointers.data(); }
	int size() const { return int(values.size()); }
};

// A custom callable whose identity is its key: records with equal keys are equal and hash alike.
// Each call appends its arguments to a log shared with the test and answers `result`.
class CallableTestRecorder : public CallableCustom {
public:
	struct Log {
		std::vector<std::vector<Variant>> calls;
		int destroyed = 0;
	};

	Log *log = nullptr;
	int key = 0;
	bool valid = true;
	int argument_count = -1; // Negative: the count is unknown.
	ObjectID object;
	Variant result;

	static bool compare_equal(const CallableCustom *p_a, const CallableCustom *p_b) {
		return static_cast<const CallableTestRecorder *>(p_a)->key == static_cast<const CallableTestRecorder *>(p_b)->key;
	}
	static bool compare_less(const CallableCustom *p_a, const CallableCustom *p_b) {
		return static_cast<const CallableTestRecorder *>(p_a)->key < static_cast<const CallableTestRecorder *>(p_b)->key;
	}

	uint32_t hash() const override { return uint32_t(key) * 2654435761u; }
	String get_as_text() const override { return "Recorder" + itos(key); }
	CompareEqualFunc get_compare_equal_func() const override { return &compare_equal; }
	CompareLessFunc get_compare_less_func() const override { return &compare_less; }
	bool is_valid() const override { return valid; }
	StringName get_method() const override { return StringName("recorded"); }
	ObjectID get_object() const override { return object; }
	int get_argument_count(bool &r_is_valid) const override {
		r_is_valid = argument_count >= 0;
		return argument_count >= 0 ? argument_count : 0;
	}
	void call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const override {
		std::vector<Variant> arguments;
		for (int i = 0; i < p_argcount; i++) {
			arguments.push_back(*p_arguments[i]);
		}
		log->calls.push_back(arguments);
		r_call_error.error = Callable::CallError::CALL_OK;
		r_return_value = result;
	}

	CallableTestRecorder(Log *p_log, int p_key) :
	        log(p_log), key(p_key) {}
	~CallableTestRecorder() override { log->destroyed++; }
};

// A callable around a new recorder; the record is reachable through `r_record` when asked for.
inline Callable callable_test_recorder(CallableTestRecorder::Log *p_log, int p_key, CallableTestRecorder **r_record = nullptr) {
	CallableTestRecorder *record = memnew(CallableTestRecorder(p_log, p_key));
	if (r_record) {
		*r_record = record;
	}
	return Callable(record);
}

// An object whose dynamic calls answer `result` with the error kind `answer`, recording the method
// and arguments of each, and which records its notifications.
class CallableTestTarget : public Object {
	OVCLASS(CallableTestTarget, Object);

public:
	struct Call {
		std::string method;
		std::vector<Variant> arguments;
	};

	std::vector<Call> calls;
	std::vector<int> notifications;
	Variant result;
	Callable::CallError::Error answer = Callable::CallError::CALL_OK;
	// Run inside each call, before it returns.
	void (*during_call)(CallableTestTarget *p_self) = nullptr;

	Variant callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) override {
		Call call;
		call.method = String(p_method).utf8().get_data();
		for (int i = 0; i < p_argcount; i++) {
			call.arguments.push_back(*p_args[i]);
		}
		calls.push_back(call);
		if (during_call) {
			during_call(this);
		}
		r_error.error = answer;
		return result;
	}

protected:
	void _notification(int p_what) {
		if (p_what >= 1000) {
			notifications.push_back(p_what);
		}
	}
};
