#include "core/string/core_string_names.h"

// The names refer to the program's constant texts instead of copies; they count as ordinary names,
// so the table's clean-up would list any the set still held.
CoreStringNames::CoreStringNames() :
		free(StaticCString::create("free")),
		changed(StaticCString::create("changed")),
		script(StaticCString::create("script")),
		script_changed(StaticCString::create("script_changed")),
		_iter_init(StaticCString::create("_iter_init")),
		_iter_next(StaticCString::create("_iter_next")),
		_iter_get(StaticCString::create("_iter_get")),
		get_rid(StaticCString::create("get_rid")),
		_to_string(StaticCString::create("_to_string")),
		_custom_features(StaticCString::create("_custom_features")),
		x(StaticCString::create("x")),
		y(StaticCString::create("y")),
		z(StaticCString::create("z")),
		w(StaticCString::create("w")),
		r(StaticCString::create("r")),
		g(StaticCString::create("g")),
		b(StaticCString::create("b")),
		a(StaticCString::create("a")),
		position(StaticCString::create("position")),
		size(StaticCString::create("size")),
		end(StaticCString::create("end")),
		basis(StaticCString::create("basis")),
		origin(StaticCString::create("origin")),
		normal(StaticCString::create("normal")),
		d(StaticCString::create("d")),
		h(StaticCString::create("h")),
		s(StaticCString::create("s")),
		v(StaticCString::create("v")),
		r8(StaticCString::create("r8")),
		g8(StaticCString::create("g8")),
		b8(StaticCString::create("b8")),
		a8(StaticCString::create("a8")),
		call(StaticCString::create("call")),
		call_deferred(StaticCString::create("call_deferred")),
		bind(StaticCString::create("bind")),
		notification(StaticCString::create("notification")),
		property_list_changed(StaticCString::create("property_list_changed")) {
}

// Members are released in reverse order by the compiler; a name made while the table was not set up
// is empty and releases nothing.
CoreStringNames::~CoreStringNames() = default;
