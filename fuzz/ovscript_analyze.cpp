// Parses and analyzes arbitrary bytes, or scripts the structure-aware writer makes (typed members,
// inner classes extending one another, enums, lambdas), and checks:
// - the analyzer never makes an engine report of its own (those are its internal faults), whatever
//   tree the parser left, complete or not; the sanitizers check that it never overflows, leaks or
//   reads outside its data;
// - a phase returns OK exactly when no error was recorded;
// - once a tree analyzed cleanly, running its phases again adds nothing (each runs once).
// The first byte chooses raw text, a well-formed script, or a mutated one. Two other scripts are
// served by path, so that preloads and extends by path reach a second analyzer.

#include "fuzz/ovscript_analyzer_fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
	ovscript_analyzer_fuzz_setup();
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	if (p_size == 0 || p_size > OVSCRIPT_FUZZ_MAX_INPUT) {
		return 0;
	}
	const int mode = p_data[0] % 3;
	String source;
	if (mode == 0) {
		source = String::utf8((const char *)p_data + 1, (int64_t)p_size - 1);
	} else {
		if (p_size > FUZZ_SCRIPT_MAX_CHOICES + 1) {
			return 0;
		}
		FuzzScriptWriter writer(p_data + 1, p_size - 1, mode == 2, true);
		writer.script();
		source = String::utf8(writer.text.c_str(), (int64_t)writer.text.size());
	}

	OVScriptMemoryCache cache;
	cache.sources["res://a.ov"] = "extends RefCounted\nconst K = 3\nclass Inner:\n\tvar v: int = 1\nfunc f(x: int) -> int:\n\treturn x + K\n";
	cache.sources["res://b.ov"] = "extends \"res://a.ov\"\nconst A = preload(\"res://a.ov\")\nvar back = preload(\"res://fuzz.ov\")\n";
	cache.sources["res://fuzz.ov"] = source;
	OVScriptCache::set_backend(&cache);
	{
		OVScriptParser parser;
		parser.parse(source, "res://fuzz.ov", false);
		// To see what a failing input was: OVSCRIPT_FUZZ_PRINT=1 fuzz_ovscript_analyze <input>.
		if (getenv("OVSCRIPT_FUZZ_PRINT") != nullptr) {
			fprintf(stderr, "%s\n", source.utf8().get_data());
		}
		OVScriptAnalyzer analyzer(&parser);
		const Error err = analyzer.analyze();
		if (getenv("OVSCRIPT_FUZZ_PRINT") != nullptr) {
			for (const OVScriptParser::ErrorRecord &error : parser.get_errors()) {
				fprintf(stderr, "%d:%d: %s\n", error.line, error.column, error.message.utf8().get_data());
			}
		}
		ovscript_fuzz_check((err == OK) == parser.get_errors().is_empty());
		if (err == OK) {
			analyzer.resolve_interface();
			analyzer.resolve_body();
			ovscript_fuzz_check(parser.get_errors().is_empty());
		}
	}
	cache.clear();
	OVScriptCache::set_backend(nullptr);
	return 0;
}
