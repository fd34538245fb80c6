// The binder base: what every binder owns and releases.

#include "core/object/method_bind.h"

MethodBind::MethodBind() {
	// Binders are made during class registration, one thread at a time.
	static int last_id = 0;
	method_id = last_id++;
}

MethodBind::~MethodBind() {
	// The argument-type array is made with memnew_arr when the argument types are generated.
	if (argument_types) {
		memdelete_arr(argument_types);
	}
}
