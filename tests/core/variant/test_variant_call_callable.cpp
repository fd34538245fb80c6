#include "core/variant/variant_call.h"

#include "core/object/message_queue.h"
#include "core/object/object.h"
#include "tests/core/variant/callable_test_support.h"
#include "tests/core/variant/variant_call_table_support.h"
#include "tests/core/variant/variant_call_test_support.h"
#include "tests/report_capture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

// Everything here lives in a namespace of its own: unity builds compile several test files as one.
namespace variant_call_callable_test {

namespace {

constexpr Variant::Type NIL = Variant::NIL;
constexpr Variant::Type B = Variant::BOOL;
constexpr Variant::Type I = Variant::INT;
constexpr Variant::Type SN = Variant::STRING_NAME;
constexpr Variant::Type NP = Variant::NODE_PATH;
constexpr Variant::Type O = Variant::OBJECT;
constexpr Variant::Type C = Variant::CALLABLE;
constexpr Variant::Type A = Variant::ARRAY;
constexpr Variant::Type NONE = BuiltinMethodRow::NO_RESULT;
constexpr BuiltinMethodRow::Kind STATIC = BuiltinMethodRow::STATIC;
constexpr BuiltinMethodRow::Kind MUTATING = BuiltinMethodRow::MUTATING;
constexpr BuiltinMethodRow::Kind VARARG = BuiltinMethodRow::VARARG;

std::string text_of(const String &p_text) {
	return p_text.utf8().get_data();
}

// Calls a method in its three forms, requires the forms to agree and to leave the base as it was,
// and gives the converting form's result.
Variant call_three(const Variant &p_base, const char *p_method, const std::vector<Variant> &p_args = {}) {
	const BuiltinCallForms forms = builtin_call_in_three_forms(p_base, p_method, p_args);
	const std::string what = text_of(Variant::get_type_name(p_base.get_type())) + "." + p_method;
	EXPECT_EQ(forms.error.error, Callable::CallError::CALL_OK) << what;
	EXPECT_TRUE(builtin_call_same_bits(forms.converted, forms.validated)) << what << ": " << text_of(forms.converted.stringify()) << " and " << text_of(forms.validated.stringify());
	EXPECT_TRUE(builtin_call_same_bits(forms.converted, forms.pointer)) << what << ": " << text_of(forms.converted.stringify()) << " and " << text_of(forms.pointer.stringify());
	EXPECT_TRUE(forms.bases_kept) << what << " changed its base";
	return forms.converted;
}

Array array_of(std::initializer_list<Variant> p_values) {
	Array array;
	for (const Variant &value : p_values) {
		array.push_back(value);
	}
	return array;
}

std::vector<int64_t> ints_of(const Array &p_values) {
	std::vector<int64_t> result;
	for (int i = 0; i < p_values.size(); i++) {
		result.push_back(callable_test_int(p_values[i]));
	}
	return result;
}

// "get_object" in its three forms: an object value, or the raw pointer in the pointer form.
void expect_object_result(const Variant &p_base, Object *p_expected) {
	Callable::CallError ce;
	const Variant converted = builtin_call_converting(p_base, "get_object", {}, ce);
	EXPECT_EQ(converted.get_type(), Variant::OBJECT);
	EXPECT_EQ(static_cast<Object *>(converted), p_expected);
	const BuiltinMethodInfo *info = _VariantCall::get_method(p_base.get_type(), "get_object");
	Variant base = p_base;
	Variant validated = static_cast<Object *>(nullptr);
	info->validated_call(&base, nullptr, 0, &validated);
	EXPECT_EQ(static_cast<Object *>(validated), p_expected);
	Object *raw = reinterpret_cast<Object *>(uintptr_t(1));
	info->ptr_call(const_cast<void *>(variant_native_pointer(base, p_base.get_type())), nullptr, &raw, 0);
	EXPECT_EQ(raw, p_expected);
}

// A recording custom callable that also records the remote calls it is asked to make.
class RemoteRecorder : public CallableTestRecorder {
public:
	std::vector<std::pair<int, std::vector<int64_t>>> *sent = nullptr;

	Error rpc(int p_peer_id, const Variant **p_arguments, int p_argcount, Callable::CallError &r_call_error) const override {
		std::vector<int64_t> arguments;
		for (int i = 0; i < p_argcount; i++) {
			arguments.push_back(callable_test_int(*p_arguments[i]));
		}
		sent->push_back({ p_peer_id, arguments });
		r_call_error.error = Callable::CallError::CALL_OK;
		return OK;
	}

	RemoteRecorder(Log *p_log, std::vector<std::pair<int, std::vector<int64_t>>> *p_sent) :
	        CallableTestRecorder(p_log, 7), sent(p_sent) {}
};

} // namespace

TEST(VariantCallCallable, TablesAndOrder) {
	expect_builtin_method_table(Variant::RID, {
	                                                  { "is_valid", {}, B },
	                                                  { "get_id", {}, I },
	                                          });
	expect_builtin_method_table(NP, {
	                                        { "is_absolute", {}, B },
	                                        { "get_name_count", {}, I },
	                                        { "get_name", { I }, SN },
	                                        { "get_subname_count", {}, I },
	                                        { "hash", {}, I },
	                                        { "get_subname", { I }, SN },
	                                        { "get_concatenated_names", {}, SN },
	                                        { "get_concatenated_subnames", {}, SN },
	                                        { "slice", { I, I }, NP, { 2147483647 } },
	                                        { "get_as_property_path", {}, NP },
	                                        { "is_empty", {}, B },
	                                });
	expect_builtin_method_table(C, {
	                                       { "create", { NIL, SN }, C, {}, STATIC },
	                                       { "callv", { A }, NIL },
	                                       { "is_null", {}, B },
	                                       { "is_custom", {}, B },
	                                       { "is_standard", {}, B },
	                                       { "is_valid", {}, B },
	                                       { "get_object", {}, O },
	                                       { "get_object_id", {}, I },
	                                       { "get_method", {}, SN },
	                                       { "get_argument_count", {}, I },
	                                       { "get_bound_arguments_count", {}, I },
	                                       { "get_bound_arguments", {}, A },
	                                       { "get_unbound_arguments_count", {}, I },
	                                       { "hash", {}, I },
	                                       { "bindv", { A }, C, {}, MUTATING },
	                                       { "unbind", { I }, C },
	                                       { "call", {}, NIL, {}, VARARG },
	                                       { "call_deferred", {}, NONE, {}, VARARG },
	                                       { "rpc", {}, NONE, {}, VARARG },
	                                       { "rpc_id", { I }, NONE, {}, VARARG, I },
	                                       { "bind", {}, C, {}, VARARG },
	                               });
	expect_builtin_method_table(Variant::SIGNAL, {
	                                                     { "is_null", {}, B },
	                                                     { "get_object", {}, O },
	                                                     { "get_object_id", {}, I },
	                                                     { "get_name", {}, SN },
	                                                     { "connect", { C, I }, I, { 0 }, MUTATING },
	                                                     { "disconnect", { C }, NONE, {}, MUTATING },
	                                                     { "is_connected", { C }, B },
	                                                     { "get_connections", {}, A },
	                                                     { "has_connections", {}, B },
	                                                     { "emit", {}, NONE, {}, VARARG },
	                                             });

	// Only "rpc_id" keeps an argument name; descriptions name arguments by position all the same.
	for (const char *method : { "call", "call_deferred", "rpc", "bind", "hash", "unbind" }) {
		EXPECT_TRUE(_VariantCall::get_method(C, method)->argument_names.is_empty()) << method;
	}
	const BuiltinMethodInfo *rpc_id = _VariantCall::get_method(C, "rpc_id");
	ASSERT_EQ(rpc_id->argument_names.size(), 1);
	EXPECT_EQ(text_of(rpc_id->argument_names[0]), "peer_id");
	const MethodInfo described = Variant::get_builtin_method_info(C, "rpc_id");
	EXPECT_EQ(described.flags, uint32_t(METHOD_FLAG_NORMAL | METHOD_FLAG_CONST | METHOD_FLAG_VARARG));
	ASSERT_EQ(described.arguments.size(), 1);
	EXPECT_EQ(text_of(described.arguments.front()->get().name), "arg1");
	EXPECT_EQ(described.arguments.front()->get().type, I);
	EXPECT_EQ(Variant::get_builtin_method_info(C, "call").return_val.usage, uint32_t(PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_NIL_IS_VARIANT));

	// The same name on two types is two records.
	EXPECT_NE(_VariantCall::get_method(Variant::RID, "is_valid"), _VariantCall::get_method(C, "is_valid"));
}

TEST(VariantCallCallable, SignatureHashes) {
	// Worked out by hand, as the registry's own hash test explains.
	struct Case {
		Variant::Type type;
		const char *method;
		uint32_t hash;
	};
	const Case cases[] = {
		{ C, "rpc_id", 0x874e2dbf },                // 1, 0, 1, 0, 1, INT
		{ C, "call", 0xd92c60b8 },                  // 1, 0, 1, 1, NIL, 0
		{ C, "create", 0x65e315fa },                // 0, 1, 0, 1, CALLABLE, 2, NIL, STRING_NAME
		{ Variant::SIGNAL, "connect", 0x3a651278 }, // 0, 0, 0, 1, INT, 2, CALLABLE, INT
	};
	for (const Case &c : cases) {
		EXPECT_EQ(Variant::get_builtin_method_hash(c.type, c.method), c.hash) << c.method;
	}
}

TEST(VariantCallCallable, RidIdsBitForBit) {
	EXPECT_FALSE(bool(call_three(::RID(), "is_valid")));
	EXPECT_EQ(int64_t(call_three(::RID(), "get_id")), 0);
	const ::RID high = ::RID::from_uint64(0x8000000000000005ull);
	EXPECT_TRUE(bool(call_three(high, "is_valid")));
	EXPECT_EQ(int64_t(call_three(high, "get_id")), INT64_MIN + 5);
}

TEST(VariantCallCallable, NodePathMethods) {
	const NodePath empty;
	EXPECT_TRUE(bool(call_three(empty, "is_empty")));
	EXPECT_FALSE(bool(call_three(empty, "is_absolute")));
	EXPECT_EQ(int64_t(call_three(empty, "get_name_count")), 0);
	EXPECT_EQ(int64_t(call_three(empty, "hash")), 0);
	EXPECT_TRUE(NodePath(call_three(empty, "get_as_property_path")).is_empty());

	// Hashes are unsigned 32-bit values, the absolute mark their lowest bit.
	const int64_t absolute = int64_t(call_three(NodePath("/a"), "hash"));
	const int64_t relative = int64_t(call_three(NodePath("a"), "hash"));
	EXPECT_EQ(absolute ^ relative, 1);
	EXPECT_GE(absolute, 0);
	EXPECT_LE(absolute, int64_t(UINT32_MAX));
	EXPECT_EQ(int64_t(call_three(NodePath("a/b"), "hash")), int64_t(call_three(NodePath("b/a"), "hash")));

	EXPECT_EQ(text_of(String(call_three(NodePath("a/b/c:d"), "slice", { 1 }))), "b/c:d");
	EXPECT_EQ(text_of(String(call_three(NodePath("/a/b/c"), "slice", { 0, 2 }))), "/a/b");
	EXPECT_EQ(text_of(String(call_three(NodePath("/a/b:c"), "get_concatenated_names"))), "a/b");
	EXPECT_EQ(text_of(String(call_three(NodePath("a:b:c"), "get_concatenated_subnames"))), "b:c");
	EXPECT_EQ(text_of(String(call_three(NodePath("a/b:c"), "get_subname", { 0 }))), "c");
	// Only the low 32 bits of an index reach the path.
	EXPECT_EQ(text_of(String(call_three(NodePath("a/b"), "get_name", { int64_t(1) + (int64_t(1) << 32) }))), "b");

	ReportCapture capture;
	Callable::CallError ce;
	EXPECT_EQ(text_of(String(builtin_call_converting(NodePath("a"), "get_name", { -1 }, ce))), "");
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(capture.count(), 1u) << "an index counted from the end is reported, not taken";
}

TEST(VariantCallCallable, CallableQueriesAndBuilders) {
	CallableTestTarget *target = memnew(CallableTestTarget);
	const Callable standard(target, "poke");
	CallableTestRecorder::Log log;
	const Callable custom = callable_test_recorder(&log, 3);

	struct Form {
		Callable value;
		bool null, is_custom, standard;
		// Computed apart from the engine (djb2 of the method name, then murmur3 of the id's two halves and
		// the finalizer); -1 where the hash depends on an object's id.
		int64_t hash;
	};
	const Form forms[] = {
		{ Callable(), true, false, false, 2661229415 },
		{ standard, false, false, true, -1 },
		{ custom, false, true, false, -1 },
		{ Callable(ObjectID(), "m"), false, false, true, 680204416 },
	};
	for (const Form &f : forms) {
		EXPECT_EQ(bool(call_three(f.value, "is_null")), f.null);
		EXPECT_EQ(bool(call_three(f.value, "is_custom")), f.is_custom);
		EXPECT_EQ(bool(call_three(f.value, "is_standard")), f.standard);
		const int64_t hash = call_three(f.value, "hash");
		if (f.hash >= 0) {
			EXPECT_EQ(hash, f.hash);
		}
		EXPECT_EQ(hash, int64_t(f.value.hash())) << "the script method gives the callable's own hash, unsigned";
	}
	EXPECT_EQ(int64_t(call_three(Callable(target, "poke"), "hash")), int64_t(call_three(standard, "hash")));
	EXPECT_NE(int64_t(call_three(Callable(target, "prod"), "hash")), int64_t(call_three(standard, "hash")));
	EXPECT_EQ(int64_t(call_three(standard, "get_object_id")), int64_t(uint64_t(target->get_instance_id())));
	EXPECT_EQ(text_of(String(call_three(standard, "get_method"))), "poke");
	expect_object_result(standard, target);

	// Static: a standard callable on id 0 from null, a custom one around any other value.
	Callable::CallError ce;
	Variant result;
	const Variant null_value;
	const Variant five = 5;
	const Variant abs_name = StringName("abs");
	const Variant *null_args[2] = { &null_value, &abs_name };
	Variant::call_static(C, "create", null_args, 2, result, ce);
	ASSERT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_TRUE(Callable(result).is_standard());
	EXPECT_FALSE(Callable(result).is_valid());
	const Variant *five_args[2] = { &five, &abs_name };
	Variant::call_static(C, "create", five_args, 2, result, ce);
	EXPECT_TRUE(Callable(result).is_custom());
	{
		ReportCapture capture;
		const Variant object = target;
		const Variant empty_name = String();
		const Variant *object_args[2] = { &object, &empty_name };
		Variant::call_static(C, "create", object_args, 2, result, ce);
		EXPECT_TRUE(Callable(result).is_null());
		EXPECT_EQ(capture.count(), 1u);
	}

	// Bound and unbound callables.
	EXPECT_TRUE(builtin_call_same_bits(call_three(standard, "bindv", { Array() }), standard));
	const Callable bound = call_three(custom, "bindv", { array_of({ 1, 2 }) });
	EXPECT_EQ(int64_t(call_three(bound, "get_bound_arguments_count")), 2);
	EXPECT_EQ(ints_of(call_three(bound, "get_bound_arguments")), (std::vector<int64_t> { 1, 2 }));
	{
		ReportCapture capture;
		EXPECT_TRUE(builtin_call_same_bits(builtin_call_converting(standard, "unbind", { 0 }, ce), standard));
		EXPECT_EQ(capture.count(), 1u);
	}
	EXPECT_EQ(int64_t(call_three(Callable(call_three(custom, "unbind", { 2 })), "get_unbound_arguments_count")), 2);

	// Argument counts: 0 for a null callable and a freed object, the custom record's own otherwise.
	CallableTestRecorder *record = nullptr;
	const Callable counted = callable_test_recorder(&log, 4, &record);
	record->argument_count = 3;
	EXPECT_EQ(int64_t(call_three(counted, "get_argument_count")), 3);
	EXPECT_EQ(int64_t(call_three(Callable(), "get_argument_count")), 0);
	EXPECT_EQ(int64_t(call_three(call_three(counted, "bindv", { array_of({ 9 }) }), "get_argument_count")), 2);

	log.calls.clear();
	record->result = 42;
	EXPECT_EQ(int64_t(call_three(counted, "callv", { array_of({ 1, 2 }) })), 42);
	EXPECT_EQ(log.calls.size(), 3u);

	memdelete(target);
	expect_object_result(standard, nullptr);
	EXPECT_FALSE(bool(call_three(standard, "is_valid")));
	EXPECT_EQ(int64_t(call_three(standard, "get_argument_count")), 0);
}

// "call" runs the callable now: the converting form passes the callable's error on, the validated
// and pointer forms drop it and give Nil.
TEST(VariantCallCallable, CallInEveryForm) {
	CallableTestRecorder::Log log;
	CallableTestRecorder *record = nullptr;
	const Callable custom = callable_test_recorder(&log, 1, &record);
	record->result = String("done");

	const BuiltinCallForms forms = builtin_call_in_three_forms(custom, "call", { 1, 2 });
	EXPECT_EQ(forms.error.error, Callable::CallError::CALL_OK);
	for (const Variant *result : { &forms.converted, &forms.validated, &forms.pointer }) {
		EXPECT_EQ(text_of(String(*result)), "done");
	}
	ASSERT_EQ(log.calls.size(), 3u);
	for (const std::vector<Variant> &arguments : log.calls) {
		EXPECT_EQ(callable_test_ints(arguments), (std::vector<int64_t> { 1, 2 }));
	}

	log.calls.clear();
	const BuiltinCallForms empty = builtin_call_in_three_forms(custom, "call", {});
	EXPECT_EQ(log.calls.size(), 3u);
	EXPECT_TRUE(log.calls[2].empty());
	EXPECT_EQ(text_of(String(empty.pointer)), "done");

	const BuiltinCallForms null_call = builtin_call_in_three_forms(Callable(), "call", { 1 });
	EXPECT_EQ(null_call.error.error, Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL);
	EXPECT_EQ(null_call.converted.get_type(), Variant::NIL);
	EXPECT_EQ(null_call.validated.get_type(), Variant::NIL);
	EXPECT_EQ(null_call.pointer.get_type(), Variant::NIL);
}

// "bind" always makes a new bound callable holding copies of its arguments.
TEST(VariantCallCallable, BindInEveryForm) {
	CallableTestRecorder::Log log;
	const Callable custom = callable_test_recorder(&log, 6);
	const BuiltinCallForms forms = builtin_call_in_three_forms(custom, "bind", { 5, 6 });
	EXPECT_EQ(forms.error.error, Callable::CallError::CALL_OK);
	for (const Variant *result : { &forms.converted, &forms.validated, &forms.pointer }) {
		ASSERT_EQ(result->get_type(), Variant::CALLABLE);
		const Callable bound = *result;
		EXPECT_TRUE(bound.is_custom());
		EXPECT_EQ(ints_of(bound.get_bound_arguments()), (std::vector<int64_t> { 5, 6 }));
	}
	CallableTestTarget *target = memnew(CallableTestTarget);
	EXPECT_TRUE(Callable(builtin_call_in_three_forms(Callable(target, "poke"), "bind", {}).converted).is_custom()) << "even for no arguments";
	memdelete(target);

	Callable(forms.pointer).call(1);
	ASSERT_EQ(log.calls.size(), 1u);
	EXPECT_EQ(callable_test_ints(log.calls[0]), (std::vector<int64_t> { 1, 5, 6 }));
}

// "rpc" sends to every peer (id 0); "rpc_id" sends to the peer its first argument names, which must be
// an int within the 32 bits of a peer id.
TEST(VariantCallCallable, RemoteCallsCheckTheirPeerId) {
	CallableTestRecorder::Log log;
	std::vector<std::pair<int, std::vector<int64_t>>> sent;
	const Callable remote(memnew(RemoteRecorder(&log, &sent)));

	const BuiltinCallForms all = builtin_call_in_three_forms(remote, "rpc", { 4 });
	EXPECT_EQ(all.error.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(text_of(String(all.converted)), "untouched") << "no result is written";
	ASSERT_EQ(sent.size(), 3u);
	for (const auto &message : sent) {
		EXPECT_EQ(message.first, 0);
		EXPECT_EQ(message.second, (std::vector<int64_t> { 4 }));
	}

	struct Accepted {
		int64_t peer;
		std::vector<Variant> rest;
	};
	const Accepted accepted[] = {
		{ 3, { 9 } },
		{ 1, {} },
		{ INT32_MIN, { 1, 2 } },
		{ INT32_MAX, {} },
	};
	for (const Accepted &a : accepted) {
		sent.clear();
		std::vector<Variant> args = { a.peer };
		args.insert(args.end(), a.rest.begin(), a.rest.end());
		const BuiltinCallForms forms = builtin_call_in_three_forms(remote, "rpc_id", args);
		EXPECT_EQ(forms.error.error, Callable::CallError::CALL_OK) << a.peer;
		ASSERT_EQ(sent.size(), 3u) << a.peer;
		for (const auto &message : sent) {
			EXPECT_EQ(message.first, a.peer);
			EXPECT_EQ(message.second, callable_test_ints(a.rest));
		}
	}

	// Refused before anything is sent, in every form; only the converting form tells the caller.
	sent.clear();
	Callable::CallError ce;
	ce.argument = 77;
	builtin_call_converting(remote, "rpc_id", {}, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
	EXPECT_EQ(ce.expected, 1);
	EXPECT_EQ(ce.argument, 77) << "the argument index is left alone";
	EXPECT_TRUE(builtin_call_in_three_forms(remote, "rpc_id", {}).converted == Variant("untouched"));

	const Variant refused[] = { 1.0, String("1"), Variant(), int64_t(INT32_MAX) + 1, int64_t(INT32_MIN) - 1, int64_t(1) << 32 };
	for (const Variant &peer : refused) {
		const BuiltinCallForms forms = builtin_call_in_three_forms(remote, "rpc_id", { peer, 5 });
		EXPECT_EQ(forms.error.error, Callable::CallError::CALL_ERROR_CANNOT_CONVERT_ARGUMENT) << text_of(peer.stringify());
		EXPECT_EQ(forms.error.argument, 0);
		EXPECT_EQ(forms.error.expected, Variant::INT);
	}
	EXPECT_TRUE(sent.empty()) << "a refused peer id sends nothing";
}

TEST(VariantCallCallable, CallDeferredQueuesTheCall) {
	CallQueue queue;
	MessageQueue::set_thread_singleton_override(&queue);
	CallableTestRecorder::Log log;
	const Callable custom = callable_test_recorder(&log, 2);
	const BuiltinCallForms forms = builtin_call_in_three_forms(custom, "call_deferred", { 8 });
	MessageQueue::set_thread_singleton_override(nullptr);
	EXPECT_EQ(forms.error.error, Callable::CallError::CALL_OK);
	EXPECT_TRUE(log.calls.empty());
	EXPECT_EQ(queue.flush(), OK);
	ASSERT_EQ(log.calls.size(), 3u);
	EXPECT_EQ(callable_test_ints(log.calls[2]), (std::vector<int64_t> { 8 }));
}

TEST(VariantCallCallable, SignalMethods) {
	Object *source = memnew(Object);
	source->add_user_signal(MethodInfo("fired"));
	const Signal fired(source, "fired");
	CallableTestRecorder::Log log;
	const Callable listener = callable_test_recorder(&log, 5);

	EXPECT_FALSE(bool(call_three(fired, "is_null")));
	EXPECT_TRUE(bool(call_three(Signal(), "is_null")));
	expect_object_result(fired, source);
	EXPECT_EQ(int64_t(call_three(fired, "get_object_id")), int64_t(uint64_t(source->get_instance_id())));
	EXPECT_EQ(text_of(String(call_three(fired, "get_name"))), "fired");

	Callable::CallError ce;
	EXPECT_EQ(int64_t(builtin_call_converting(fired, "connect", { listener }, ce)), int64_t(OK));
	EXPECT_TRUE(bool(call_three(fired, "is_connected", { listener })));
	EXPECT_TRUE(bool(call_three(fired, "has_connections")));
	EXPECT_EQ(Array(call_three(fired, "get_connections")).size(), 1);

	const BuiltinCallForms emitted = builtin_call_in_three_forms(fired, "emit", { 1, 2 });
	EXPECT_EQ(emitted.error.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(text_of(String(emitted.converted)), "untouched") << "no result is written";
	ASSERT_EQ(log.calls.size(), 3u);
	EXPECT_EQ(callable_test_ints(log.calls[1]), (std::vector<int64_t> { 1, 2 }));

	EXPECT_EQ(builtin_call_converting(fired, "disconnect", { listener }, ce).get_type(), Variant::NIL);
	EXPECT_FALSE(bool(call_three(fired, "is_connected", { listener })));

	memdelete(source);
	log.calls.clear();
	{
		ReportCapture capture;
		EXPECT_EQ(int64_t(builtin_call_converting(fired, "connect", { listener }, ce)), int64_t(ERR_UNCONFIGURED));
		EXPECT_EQ(capture.count(), 1u);
	}
	EXPECT_EQ(Array(call_three(fired, "get_connections")).size(), 0);
	expect_object_result(fired, nullptr);

	// A signal whose object is gone emits nothing, and the converting form says so.
	for (const Signal &gone : { fired, Signal() }) {
		const BuiltinCallForms forms = builtin_call_in_three_forms(gone, "emit", { 3 });
		EXPECT_EQ(forms.error.error, Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL);
	}
	EXPECT_TRUE(log.calls.empty());
}

// The method registration steps: each group of types registers its records in its own step.
TEST(VariantCallCallable, RecordCountsOfTheRegistrationSteps) {
	auto count = [](std::initializer_list<Variant::Type> p_types) {
		int total = 0;
		for (Variant::Type type : p_types) {
			total += int(_VariantCall::builtin_method_info[type].size());
		}
		return total;
	};
	using V = Variant;
	EXPECT_EQ(count({ V::STRING }), 109);
	EXPECT_EQ(count({ V::STRING_NAME }), 103);
	EXPECT_EQ(count({ V::VECTOR2, V::VECTOR2I, V::RECT2, V::RECT2I, V::VECTOR3, V::VECTOR3I, V::VECTOR4, V::VECTOR4I, V::PLANE, V::QUATERNION, V::COLOR }), 262);
	EXPECT_EQ(count({ V::RID, V::NODE_PATH, V::CALLABLE, V::SIGNAL }), 44);
	EXPECT_EQ(count({ V::RID, V::NODE_PATH, V::CALLABLE, V::SIGNAL, V::TRANSFORM2D, V::BASIS, V::AABB, V::TRANSFORM3D, V::PROJECTION, V::DICTIONARY }), 181);
	EXPECT_EQ(count({ V::ARRAY }), 50);
	for (Variant::Type packed : { V::PACKED_INT32_ARRAY, V::PACKED_INT64_ARRAY, V::PACKED_FLOAT32_ARRAY, V::PACKED_FLOAT64_ARRAY, V::PACKED_STRING_ARRAY, V::PACKED_VECTOR2_ARRAY, V::PACKED_VECTOR3_ARRAY, V::PACKED_COLOR_ARRAY, V::PACKED_VECTOR4_ARRAY }) {
		EXPECT_EQ(count({ packed }), 22) << packed;
	}
	EXPECT_EQ(count({ V::PACKED_BYTE_ARRAY }), 60);
	EXPECT_EQ(count({ V::ARRAY, V::PACKED_BYTE_ARRAY, V::PACKED_INT32_ARRAY, V::PACKED_INT64_ARRAY, V::PACKED_FLOAT32_ARRAY, V::PACKED_FLOAT64_ARRAY, V::PACKED_STRING_ARRAY, V::PACKED_VECTOR2_ARRAY, V::PACKED_VECTOR3_ARRAY, V::PACKED_COLOR_ARRAY, V::PACKED_VECTOR4_ARRAY }), 308);
	int all = 0;
	for (int type = 0; type < Variant::VARIANT_MAX; type++) {
		all += count({ Variant::Type(type) });
	}
	EXPECT_EQ(all, 963);

	int vararg = 0;
	for (int type = 0; type < Variant::VARIANT_MAX; type++) {
		for (const StringName &name : _VariantCall::builtin_method_names[type]) {
			vararg += _VariantCall::get_method(Variant::Type(type), name)->is_vararg ? 1 : 0;
		}
	}
	EXPECT_EQ(vararg, 6) << "the five of Callable and the one of Signal";
	EXPECT_EQ(text_of(String(_VariantCall::builtin_method_names[V::STRING_NAME].back()->get())), "hash");
}

// A type number outside the table is refused by the static call with "method not found" and a report.
TEST(VariantCallCallable, StaticCallChecksTheTypeNumber) {
	for (int type : { -1, int(Variant::VARIANT_MAX), 1000 }) {
		ReportCapture capture;
		Callable::CallError ce;
		Variant result = "untouched";
		Variant::call_static(Variant::Type(type), "create", nullptr, 0, result, ce);
		EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND) << type;
		EXPECT_EQ(capture.count(), 1u) << type;
		EXPECT_EQ(text_of(String(result)), "untouched");
	}
}

} // namespace variant_call_callable_test
