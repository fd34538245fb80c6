// Calls the script-facing wrappers' methods through the class registry, as a script would: a wrapper
// and one of its methods chosen by the input, then up to six arguments of types the input chooses
// (numbers, NaN and infinities, texts, vectors, planes, arrays, dictionaries, null objects). The
// binders convert whatever they are given. Methods that end the process, block, run programs,
// touch files or the environment, or grow process-wide registries on every call are left out.
//
// Input layout: byte 0 the wrapper, byte 1 the method, byte 2 the argument count; the rest feeds
// the values. Numbers are kept small, so that no argument asks for gigabytes.

#include "core/core_bind.h"
#include "core/config/engine.h"
#include "core/object/method_bind.h"
#include "fuzz/fuzz_support.h"

#include <cmath>
#include <limits>
#include <vector>

namespace {

const char *const SKIPPED[] = {
	// Ends the process, blocks, or runs and stops programs.
	"crash", "alert", "kill", "execute", "execute_with_pipe", "create_process", "create_instance", "delay_usec", "delay_msec",
	"read_string_from_stdin", "read_buffer_from_stdin", "debug",
	// Hands things to the desktop, the file system or the environment.
	"shell_open", "shell_show_in_file_manager", "move_to_trash", "set_environment", "unset_environment", "get_system_ca_certificates",
	// The switches that keep the run quiet.
	"set_print_error_messages", "set_print_to_stdout",
	// Registries that would grow on every run, and objects that nothing frees.
	"register_singleton", "unregister_singleton", "register_message_capture", "register_profiler", "instantiate", "class_call_static",
};

struct Wrapper {
	const char *name;
	Object *object = nullptr;
	std::vector<StringName> methods;
};

std::vector<Wrapper> wrappers;

bool skipped(const String &p_name) {
	for (const char *name : SKIPPED) {
		if (p_name == name) {
			return true;
		}
	}
	return false;
}

struct ArgumentReader : FuzzByteReader {
	real_t real() {
		static const real_t extremes[] = { 0, -0.0f, 0.5f, -2.5f, 1, NAN, INFINITY, -INFINITY, 3.4e38f, 1e-40f };
		const uint8_t choice = byte();
		if (choice < 40) {
			return extremes[choice % (sizeof(extremes) / sizeof(extremes[0]))];
		}
		return real_t(int8_t(byte())) * 0.25f;
	}
	String text() {
		static const char *const words[] = { "", "a", "OS", "Object", "Engine", "ClassDB", "Geometry2D", "RefCounted", "low_processor_usage_mode", "free", "STD_HANDLE_PIPE", "SystemDir", "macos", "res://x.res", "AAAAAA==", "aGk=" };
		const uint8_t choice = byte();
		if (choice < 160) {
			return words[choice % (sizeof(words) / sizeof(words[0]))];
		}
		String text;
		const int length = byte() % 12;
		for (int i = 0; i < length; i++) {
			text += char32_t(32 + byte() % 95);
		}
		return text;
	}
	Vector2 vector2() { return Vector2(real(), real()); }
	Vector3 vector3() { return Vector3(real(), real(), real()); }

	Variant value(int p_depth = 0) {
		switch (byte() % 16) {
			case 0:
				return Variant();
			case 1:
				return bool(byte() & 1);
			case 2:
				return int64_t(int8_t(byte()));
			case 3:
				return real();
			case 4:
				return text();
			case 5:
				return StringName(text());
			case 6:
				return vector2();
			case 7:
				return Vector2i(int8_t(byte()), int8_t(byte()));
			case 8:
				return vector3();
			case 9:
				return Plane(vector3(), real());
			case 10: {
				PackedVector2Array points;
				const int count = byte() % 12;
				for (int i = 0; i < count; i++) {
					points.push_back(vector2());
				}
				return points;
			}
			case 11: {
				PackedVector3Array points;
				const int count = byte() % 12;
				for (int i = 0; i < count; i++) {
					points.push_back(vector3());
				}
				return points;
			}
			case 12: {
				PackedByteArray bytes;
				const int count = byte() % 16;
				for (int i = 0; i < count; i++) {
					bytes.push_back(byte());
				}
				return bytes;
			}
			case 13: {
				Array array;
				const int count = p_depth < 2 ? byte() % 6 : 0;
				for (int i = 0; i < count; i++) {
					array.push_back(value(p_depth + 1));
				}
				return array;
			}
			case 14: {
				Dictionary dictionary;
				const int count = p_depth < 2 ? byte() % 4 : 0;
				for (int i = 0; i < count; i++) {
					dictionary[text()] = value(p_depth + 1);
				}
				return dictionary;
			}
			default: {
				PackedStringArray strings;
				const int count = byte() % 4;
				for (int i = 0; i < count; i++) {
					strings.push_back(text());
				}
				return strings;
			}
		}
	}
};

template <typename T>
void add_wrapper(const char *p_name) {
	ClassDB::register_class<T>();
	Wrapper wrapper;
	wrapper.name = p_name;
	wrapper.object = memnew(T);
	List<MethodInfo> methods;
	ClassDB::get_method_list(p_name, &methods, true);
	for (const MethodInfo &method : methods) {
		if (!skipped(method.name)) {
			wrapper.methods.push_back(method.name);
		}
	}
	wrappers.push_back(wrapper);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
	StringName::setup();
	static FuzzQuietOS os;
	static ::Engine engine;
	Variant::register_types();
	add_wrapper<core_bind::OS>("OS");
	add_wrapper<core_bind::Engine>("Engine");
	add_wrapper<core_bind::special::ClassDB>("ClassDB");
	add_wrapper<core_bind::Marshalls>("Marshalls");
	add_wrapper<core_bind::Geometry2D>("Geometry2D");
	add_wrapper<core_bind::Geometry3D>("Geometry3D");
	add_wrapper<core_bind::EngineDebugger>("EngineDebugger");
	atexit([]() {
		for (Wrapper &wrapper : wrappers) {
			memdelete(wrapper.object);
		}
		wrappers.clear();
		ClassDB::cleanup_defaults();
		ObjectDB::cleanup();
		ClassDB::cleanup();
		Variant::unregister_types();
		StringName::cleanup();
	});
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	if (size < 3 || size > 4096) {
		return 0;
	}
	ArgumentReader reader;
	reader.data = data;
	reader.size = size;
	Wrapper &wrapper = wrappers[reader.byte() % wrappers.size()];
	const StringName &method = wrapper.methods[reader.byte() % wrapper.methods.size()];
	const int count = reader.byte() % 7;

	Variant args[6];
	const Variant *argptrs[6];
	for (int i = 0; i < count; i++) {
		args[i] = reader.value();
		argptrs[i] = &args[i];
	}
	Callable::CallError error;
	wrapper.object->callp(method, argptrs, count, error);
	return 0;
}
