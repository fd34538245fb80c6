// Analyzes a few scripts that extend and preload one another in the ways the input chooses,
// cycles included, and checks that no analyzer makes an engine report of its own, that every
// phase returns OK exactly when its parser recorded no error, and that the sanitizers find nothing:
// every script is reached through its shared parse state, raised as far as the others need it.

#include "fuzz/ovscript_analyzer_fuzz_support.h"

#include <string>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
	ovscript_analyzer_fuzz_setup();
	return 0;
}

static constexpr int FUZZ_SCRIPT_COUNT = 4;

static std::string fuzz_script_path(int p_index) {
	return "res://s" + std::to_string(p_index) + ".ov";
}

// One script of the set: its base, then members that reach the other scripts.
static std::string fuzz_write_script(FuzzScriptWriter &p_writer) {
	std::string text;
	switch (p_writer.choose(4)) {
		case 0:
			break;
		case 1:
			text += "extends RefCounted\n";
			break;
		default:
			text += "extends \"" + fuzz_script_path(p_writer.choose(FUZZ_SCRIPT_COUNT)) + "\"\n";
			break;
	}
	const int members = 1 + p_writer.choose(5);
	for (int i = 0; i < members; i++) {
		const std::string other = fuzz_script_path(p_writer.choose(FUZZ_SCRIPT_COUNT));
		const std::string name = "m" + std::to_string(i);
		switch (p_writer.choose(8)) {
			case 0:
				text += "const " + name + " = preload(\"" + other + "\")\n";
				break;
			case 1:
				text += "const " + name + " = " + std::to_string(p_writer.choose(100)) + "\n";
				break;
			case 2:
				text += "class " + name + " extends \"" + other + "\":\n\tvar inner = 1\n";
				break;
			case 3:
				text += "var " + name + ": int = m" + std::to_string(p_writer.choose(members)) + "\n";
				break;
			case 4:
				text += "func " + name + "() -> int:\n\treturn preload(\"" + other + "\").m" + std::to_string(p_writer.choose(members)) + "\n";
				break;
			case 5:
				text += "var " + name + " = preload(\"" + other + "\").new()\n";
				break;
			case 6:
				text += "enum " + name + " { A, B = A + " + std::to_string(p_writer.choose(3)) + " }\n";
				break;
			default:
				text += "func " + name + "(x: int) -> int:\n\treturn x + m" + std::to_string(p_writer.choose(members)) + "\n";
				break;
		}
	}
	return text;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	if (p_size > 128) {
		return 0;
	}
	FuzzScriptWriter writer(p_data, p_size, false);
	OVScriptMemoryCache cache;
	std::string sources[FUZZ_SCRIPT_COUNT];
	for (int i = 0; i < FUZZ_SCRIPT_COUNT; i++) {
		sources[i] = fuzz_write_script(writer);
		cache.sources[String(fuzz_script_path(i).c_str())] = String::utf8(sources[i].c_str());
	}
	if (getenv("OVSCRIPT_FUZZ_PRINT") != nullptr) {
		for (int i = 0; i < FUZZ_SCRIPT_COUNT; i++) {
			fprintf(stderr, "== %s\n%s", fuzz_script_path(i).c_str(), sources[i].c_str());
		}
	}
	OVScriptCache::set_backend(&cache);
	// The first script on its own, as a script's reload analyzes it; the others through the cache.
	{
		OVScriptParser parser;
		parser.parse(cache.sources["res://s0.ov"], "res://s0.ov", false);
		OVScriptAnalyzer analyzer(&parser);
		const Error err = analyzer.analyze();
		ovscript_fuzz_check((err == OK) == parser.get_errors().is_empty());
	}
	for (int i = 0; i < FUZZ_SCRIPT_COUNT; i++) {
		Error err = OK;
		const Ref<OVScriptParserRef> state = cache.get_parser(String(fuzz_script_path(i).c_str()), OVScriptParserRef::BODY_RESOLVED, err, String());
		ovscript_fuzz_check(state.is_valid());
		ovscript_fuzz_check(err != OK || state->get_parser()->get_errors().is_empty());
	}
	cache.clear();
	OVScriptCache::set_backend(nullptr);
	return 0;
}
