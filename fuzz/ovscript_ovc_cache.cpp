// Loads arbitrary bytes as a binary token file (".ovc") through the script cache, as the engine loads
// an exported script, and runs what compiles: the cache must refuse what it cannot read without a
// compiler fault or a sanitizer finding, and forget the file again when asked.

#include "fuzz/fuzz_allocator_refusal.h"
#include "fuzz/ovscript_vm_fuzz_support.h"
#include "modules/ovscript/ovscript_cache.h"

static constexpr size_t FUZZ_OVC_MAX_INPUT = 4096;

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
	ovscript_vm_fuzz_setup();
	ovscript_vm_fuzz_use_files();
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	if (p_size > FUZZ_OVC_MAX_INPUT) {
		return 0;
	}
	const String path = fuzz_io_write("ovc", p_data, p_size);
	{
		Error error = OK;
		const Ref<Script> loaded = OVScriptCache::get_full_script(path, error, String(), true);
		const Ref<OVScript> script = loaded;
		if (error == OK && script.is_valid() && script->is_valid()) {
			ovscript_vm_fuzz_run(script);
		}
	}
	// The next input is another file under the same path.
	OVScriptCache::remove_script(path);
	OVScriptCache::remove_parser(path);
	return 0;
}
