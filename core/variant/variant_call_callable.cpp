// The built-in methods of RID, NodePath, Callable and Signal, each type's in the order its method list
// shows. Every method with fixed arguments binds the operation of the same name on the value. The six
// methods that take any number of arguments ("call", "call_deferred", "rpc", "rpc_id" and "bind" of
// Callable, "emit" of Signal) have forms of their own here: they pass the caller's arguments on as
// they are, without copying, converting or checking them, except the peer id of "rpc_id".

#include "core/object/object.h"
#include "core/templates/local_vector.h"
#include "core/variant/callable_argument_list.h"
#include "core/variant/variant_call_binder.h"

#include <cstdint>
#include <type_traits>

// The count of arguments the callable still takes, without asking whether that count is known.
static int func_Callable_get_argument_count(const Callable *p_self) {
	return p_self->get_argument_count();
}

/* The methods with any number of arguments. */

// One such method: its base type S (Callable or Signal), its result type R (void for none), and its
// operation, which receives the caller's arguments unchanged, the result and a call-error record.
template <typename S, typename R>
struct BuiltinVarargOperation {
	using Self = S;
	using Result = R;
	static constexpr Variant::Type FIXED_ARGUMENT_TYPE = Variant::NIL;
	static constexpr int FIXED_ARGUMENT_COUNT = 0;
};

struct BuiltinVarargCallableCall : BuiltinVarargOperation<Callable, Variant> {
	static void run(const Callable &p_self, const Variant **p_args, int p_argcount, Variant &r_ret, Callable::CallError &r_error) {
		p_self.callp(p_args, p_argcount, r_ret, r_error);
	}
};

struct BuiltinVarargCallableCallDeferred : BuiltinVarargOperation<Callable, void> {
	static void run(const Callable &p_self, const Variant **p_args, int p_argcount, Variant &, Callable::CallError &) {
		p_self.call_deferredp(p_args, p_argcount);
	}
};

// Peer id 0 addresses every peer.
struct BuiltinVarargCallableRpc : BuiltinVarargOperation<Callable, void> {
	static void run(const Callable &p_self, const Variant **p_args, int p_argcount, Variant &, Callable::CallError &r_error) {
		p_self.rpcp(0, p_args, p_argcount, r_error);
	}
};

struct BuiltinVarargCallableRpcId : BuiltinVarargOperation<Callable, void> {
	static constexpr Variant::Type FIXED_ARGUMENT_TYPE = Variant::INT;
	static constexpr int FIXED_ARGUMENT_COUNT = 1;

	static void run(const Callable &p_self, const Variant **p_args, int p_argcount, Variant &, Callable::CallError &r_error) {
		if (p_argcount < 1) {
			r_error.error = Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
			r_error.expected = 1;
			return;
		}
		// The peer id must be an int: a float or a text is refused rather than converted. Peer ids are
		// 32 bits wide, so an int beyond that range is refused too instead of reaching another peer
		// once cut down.
		const Variant &peer = *p_args[0];
		if (peer.get_type() != Variant::INT || *VariantInternal::get_int(&peer) != int64_t(int32_t(*VariantInternal::get_int(&peer)))) {
			r_error.error = Callable::CallError::CALL_ERROR_CANNOT_CONVERT_ARGUMENT;
			r_error.argument = 0;
			r_error.expected = Variant::INT;
			return;
		}
		p_self.rpcp(int32_t(*VariantInternal::get_int(&peer)), p_args + 1, p_argcount - 1, r_error);
	}
};

// Always a new bound callable, also for no arguments.
struct BuiltinVarargCallableBind : BuiltinVarargOperation<Callable, Callable> {
	static void run(const Callable &p_self, const Variant **p_args, int p_argcount, Variant &r_ret, Callable::CallError &) {
		r_ret = p_self.bindp(p_args, p_argcount);
	}
};

struct BuiltinVarargSignalEmit : BuiltinVarargOperation<Signal, void> {
	static void run(const Signal &p_self, const Variant **p_args, int p_argcount, Variant &, Callable::CallError &r_error) {
		// A signal whose object is gone (or that never had one) emits nothing; the caller learns it
		// as it does for a call on such an object, instead of taking the emission for done.
		Object *object = p_self.get_object();
		if (object == nullptr) {
			r_error.error = Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL;
			r_error.argument = 0;
			r_error.expected = 0;
			return;
		}
		object->emit_signalp(p_self.get_name(), p_args, p_argcount);
	}
};

// The four forms of a method with any number of arguments, a const method that is not static. The
// converting form hands the caller's call-error record to the operation; the validated and pointer
// forms give it one of their own and drop it, so their refusals are silent and a failed "call"
// yields Nil. None reads the defaults.
template <typename Op>
struct BuiltinVarargBinder {
	using Self = typename Op::Self;
	using Result = typename Op::Result;
	static constexpr Variant::Type BASE_TYPE = VariantGetInternalPtr<Self>::type;
	static constexpr int ARG_COUNT = Op::FIXED_ARGUMENT_COUNT;
	static constexpr bool IS_CONST = true;
	static constexpr bool IS_STATIC = false;
	static constexpr bool IS_VARARG = true;
	static constexpr bool HAS_RETURN_TYPE = !std::is_void_v<Result>;

	static Variant::Type get_return_type() {
		if constexpr (HAS_RETURN_TYPE) {
			return variant_type_of<Result>;
		} else {
			return Variant::NIL;
		}
	}

	// Every index, past the fixed arguments too, answers the fixed arguments' type.
	static Variant::Type get_argument_type(int) {
		return Op::FIXED_ARGUMENT_TYPE;
	}

	static void call(Variant *p_base, const Variant **p_args, int p_argcount, Variant &r_ret, const Vector<Variant> &, Callable::CallError &r_error) {
		Op::run(*VariantGetInternalPtr<Self>::get_ptr(p_base), p_args, p_argcount, r_ret, r_error);
	}

	static void validated_call(Variant *p_base, const Variant **p_args, int p_argcount, Variant *r_ret) {
		Callable::CallError dropped;
		Variant result;
		Op::run(*VariantGetInternalPtr<Self>::get_ptr(p_base), p_args, p_argcount, result, dropped);
		if constexpr (HAS_RETURN_TYPE) {
			*r_ret = result;
		}
	}

	// Every argument is a value behind its pointer. The operation runs on copies of the arguments and
	// of the base, so that nothing it calls can change or free them under it.
	static void ptr_call(void *p_base, const void **p_args, void *r_ret, int p_argcount) {
		LocalVector<Variant> copies;
		copies.resize(p_argcount);
		CallableArgumentList pointers(p_argcount);
		for (int i = 0; i < p_argcount; i++) {
			copies[i] = *static_cast<const Variant *>(p_args[i]);
			pointers[i] = &copies[i];
		}
		const Self base = *static_cast<const Self *>(p_base);
		Callable::CallError dropped;
		Variant result;
		Op::run(base, pointers.ptr(), p_argcount, result, dropped);
		if constexpr (HAS_RETURN_TYPE) {
			PtrToArg<Result>::encode(VariantCaster<Result>::cast(result), r_ret);
		}
	}
};

template <typename Op>
static void bind_builtin_vararg_method(const char *p_name, const Vector<String> &p_argument_names = Vector<String>()) {
	using B = BuiltinVarargBinder<Op>;
	register_builtin_binder<B>(B::BASE_TYPE, StringName(p_name), Vector<Variant>(), p_argument_names);
}

/* The tables. */

static void register_rid_methods() {
	bind_builtin_method<&::RID::is_valid>("is_valid");
	bind_builtin_method<&::RID::get_id>("get_id");
}

static void register_node_path_methods() {
	bind_builtin_method<&NodePath::is_absolute>("is_absolute");
	bind_builtin_method<&NodePath::get_name_count>("get_name_count");
	bind_builtin_method<&NodePath::get_name>("get_name");
	bind_builtin_method<&NodePath::get_subname_count>("get_subname_count");
	bind_builtin_method<&NodePath::hash>("hash");
	bind_builtin_method<&NodePath::get_subname>("get_subname");
	bind_builtin_method<&NodePath::get_concatenated_names>("get_concatenated_names");
	bind_builtin_method<&NodePath::get_concatenated_subnames>("get_concatenated_subnames");
	bind_builtin_method<&NodePath::slice>("slice", { INT32_MAX });
	bind_builtin_method<&NodePath::get_as_property_path>("get_as_property_path");
	bind_builtin_method<&NodePath::is_empty>("is_empty");
}

static void register_callable_type_methods() {
	bind_builtin_static_method<&Callable::create>(Variant::CALLABLE, "create");
	bind_builtin_method<&Callable::callv>("callv");
	bind_builtin_method<&Callable::is_null>("is_null");
	bind_builtin_method<&Callable::is_custom>("is_custom");
	bind_builtin_method<&Callable::is_standard>("is_standard");
	bind_builtin_method<&Callable::is_valid>("is_valid");
	bind_builtin_method<&Callable::get_object>("get_object");
	bind_builtin_method<&Callable::get_object_id>("get_object_id");
	bind_builtin_method<&Callable::get_method>("get_method");
	bind_builtin_method<&func_Callable_get_argument_count>("get_argument_count");
	bind_builtin_method<&Callable::get_bound_arguments_count>("get_bound_arguments_count");
	bind_builtin_method<&Callable::get_bound_arguments>("get_bound_arguments");
	bind_builtin_method<&Callable::get_unbound_arguments_count>("get_unbound_arguments_count");
	bind_builtin_method<&Callable::hash>("hash");
	bind_builtin_method<&Callable::bindv>("bindv");
	bind_builtin_method<&Callable::unbind>("unbind");
	bind_builtin_vararg_method<BuiltinVarargCallableCall>("call");
	bind_builtin_vararg_method<BuiltinVarargCallableCallDeferred>("call_deferred");
	bind_builtin_vararg_method<BuiltinVarargCallableRpc>("rpc");
	bind_builtin_vararg_method<BuiltinVarargCallableRpcId>("rpc_id", { String("peer_id") });
	bind_builtin_vararg_method<BuiltinVarargCallableBind>("bind");
}

static void register_signal_methods() {
	bind_builtin_method<&Signal::is_null>("is_null");
	bind_builtin_method<&Signal::get_object>("get_object");
	bind_builtin_method<&Signal::get_object_id>("get_object_id");
	bind_builtin_method<&Signal::get_name>("get_name");
	bind_builtin_method<&Signal::connect>("connect", { 0 });
	bind_builtin_method<&Signal::disconnect>("disconnect");
	bind_builtin_method<&Signal::is_connected>("is_connected");
	bind_builtin_method<&Signal::get_connections>("get_connections");
	bind_builtin_method<&Signal::has_connections>("has_connections");
	bind_builtin_vararg_method<BuiltinVarargSignalEmit>("emit");
}

void _VariantCall::register_callable_methods() {
	register_rid_methods();
	register_node_path_methods();
	register_callable_type_methods();
	register_signal_methods();
}
