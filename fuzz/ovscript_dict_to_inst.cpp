// Makes instances from dictionaries decoded from arbitrary bytes, as a game restores saved objects
// with dict_to_inst: typed members must keep values of their type (or their initial value) whatever the
// dictionary holds, unknown inner classes and unloadable paths are refused, and the instance's
// methods then run on what was restored.

#include "core/io/marshalls.h"
#include "fuzz/ovscript_vm_fuzz_support.h"
#include "modules/ovscript/ovscript_utility_functions.h"

static String fuzz_script_path;

// The script the dictionaries restore: typed and untyped members and an inner class.
static const char *const fuzz_script_source = "var count: int = 3\n"
											  "var ratio: float = 0.5\n"
											  "var name: String = \"n\"\n"
											  "var items: Array[int] = [1]\n"
											  "var table: Dictionary = {}\n"
											  "var other\n"
											  "var point: Vector2\n"
											  "class Inner:\n"
											  "\tvar depth: int = 1\n"
											  "\tvar node: RefCounted\n"
											  "\tfunc run():\n"
											  "\t\treturn depth * 2\n"
											  "func run():\n"
											  "\treturn [count + items.size(), ratio * 2.0, name.length(), table.size(), other, point.x]\n";

static const char *const fuzz_member_names[] = { "count", "ratio", "name", "items", "table", "other", "point", "depth", "node", "missing" };

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
	ovscript_vm_fuzz_setup();
	ovscript_vm_fuzz_use_files();
	fuzz_script_path = fuzz_io_write("ov", reinterpret_cast<const uint8_t *>(fuzz_script_source), strlen(fuzz_script_source));
	return 0;
}

// The first byte chooses the script entries (bit 0: "@path" of the fuzz script, bit 1: "@subpath" of
// its inner class, bit 2: the member the second byte names gets the decoded value when it is not a
// dictionary); the rest is one encoded value, whose entries go in when it is a dictionary.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	if (p_size < 2 || p_size > 4096) {
		return 0;
	}
	Variant decoded;
	int length = 0;
	if (decode_variant(decoded, p_data + 2, int(p_size - 2), &length, false) != OK) {
		return 0;
	}
	Dictionary dictionary;
	if (decoded.get_type() == Variant::DICTIONARY) {
		dictionary = Dictionary(decoded).duplicate();
	} else if (p_data[0] & 4) {
		dictionary[fuzz_member_names[p_data[1] % std::size(fuzz_member_names)]] = decoded;
	}
	if (p_data[0] & 1) {
		dictionary["@path"] = fuzz_script_path;
	}
	if (p_data[0] & 2) {
		dictionary["@subpath"] = NodePath("Inner");
	}

	static const OVScriptUtilityFunctions::FunctionPtr dict_to_inst = OVScriptUtilityFunctions::get_function("dict_to_inst");
	const Variant argument = dictionary;
	const Variant *arguments[1] = { &argument };
	Variant restored;
	Callable::CallError error;
	OVScriptFunction::set_instruction_budget(OVSCRIPT_FUZZ_INSTRUCTION_BUDGET);
	dict_to_inst(&restored, arguments, 1, error);
	Object *object = restored.get_validated_object();
	if (error.error == Callable::CallError::CALL_OK && object != nullptr) {
		static const StringName run_name("run");
		Callable::CallError run_error;
		object->callp(run_name, nullptr, 0, run_error);
	}
	OVScriptFunction::set_instruction_budget(-1);
	return 0;
}
