// Loading a script's source, moving it to another path, and reloading it: parse, analyze, compile
// and run its static initialization, with the reports of each failing step.

#include "modules/ovscript/ovscript.h"

#include "core/io/file_access.h"
#include "core/io/resource_loader.h"
#include "core/os/os.h"
#include "modules/ovscript/ovscript_analyzer.h"
#include "modules/ovscript/ovscript_cache_store.h"
#include "modules/ovscript/ovscript_compiler.h"
#include "modules/ovscript/ovscript_parser.h"

namespace {

// The first error a failed step recorded. A binary token buffer that the tokenizer refuses as a whole
// leaves no record, so one is made from the step's error code.
OVScriptParser::ErrorRecord first_error_of(const OVScriptParser &p_parser, Error p_error) {
	if (!p_parser.get_errors().is_empty()) {
		return p_parser.get_errors().front()->get();
	}
	OVScriptParser::ErrorRecord record;
	record.line = 0;
	record.column = 0;
	const String name = (p_error >= 0 && p_error < ERR_MAX) ? String(error_names[p_error]) : String("(invalid error code)");
	record.message = "The script's binary tokens cannot be read (" + name + ").";
	return record;
}

} // namespace

Error OVScript::load_source_code(const String &p_path) {
	if (p_path.is_empty() || p_path.begins_with("ovscript://") || ResourceLoader::get_resource_type(p_path.get_slice("::", 0)) == "PackedScene") {
		return OK;
	}
	Error error = OK;
	Ref<FileAccess> file = FileAccess::open(p_path, FileAccess::READ, &error);
	if (file.is_null()) {
		const String name = (error >= 0 && error < ERR_MAX) ? String(error_names[error]) : String("(invalid error code)");
		ERR_FAIL_COND_V_MSG(error != OK, error, "Attempt to open script '" + p_path + "' resulted in error '" + name + "'.");
		return ERR_CANT_OPEN;
	}
	const uint64_t length = file->get_length();
	Vector<uint8_t> buffer;
	buffer.resize(length + 1);
	uint8_t *w = buffer.ptrw();
	const uint64_t read = file->get_buffer(w, length);
	ERR_FAIL_COND_V(read != length, ERR_CANT_OPEN);
	w[length] = 0;
	String text;
	ERR_FAIL_COND_V_MSG(text.parse_utf8(reinterpret_cast<const char *>(w), int64_t(length)) != OK, ERR_INVALID_DATA, "Script '" + p_path + "' contains invalid unicode (UTF-8), so it was not loaded. Please ensure that scripts are saved in valid UTF-8 unicode.");
	source = text;
	path = p_path;
	path_valid = true;
	return OK;
}

void OVScript::set_path(const String &p_path, bool p_take_over) {
	if (outer == nullptr) {
		Script::set_path(p_path, p_take_over);
	}
	const String old_path = path;
	path = p_path;
	path_valid = true;
	OVScriptCache::move_script(old_path, p_path);
	for (KeyValue<StringName, Ref<OVScript>> &subclass : subclasses) {
		subclass.value->set_path(p_path, p_take_over);
	}
}

namespace {

// The djb2 hash of token bytes, as the parse states hash them.
uint32_t token_hash(const Vector<uint8_t> &p_tokens) {
	uint32_t hash = 5381;
	for (int64_t i = 0; i < p_tokens.size(); i++) {
		hash = (hash * 33) ^ p_tokens[i];
	}
	return hash;
}

void report_script_error(const String &p_path, int p_line, const String &p_text) {
	const CharString file = (p_path.is_empty() ? String("built-in") : p_path).utf8();
	_err_print_error("OVScript::reload", file.get_data(), p_line, p_text, false, ERR_HANDLER_SCRIPT);
}

// Clears the re-entry guard of a reload on every way out.
struct ReloadGuard {
	std::atomic<bool> &reloading;
	std::atomic<Thread::ID> &thread;
	~ReloadGuard() {
		thread = Thread::UNASSIGNED_ID;
		reloading = false;
	}
};

} // namespace

Error OVScript::reload(bool p_keep_state) {
	if (reloading) {
		if (reloading_thread == Thread::get_caller_id()) {
			return OK;
		}
		// Another thread is compiling this script: its result is waited for, unless this thread holds
		// the cache lock, which that reload may need.
		if (OVScriptCacheStore::is_locked_by_this_thread()) {
			return ERR_BUSY;
		}
		while (reloading) {
			OS::get_singleton() != nullptr ? OS::get_singleton()->delay_usec(500) : void();
		}
		return valid ? OK : ERR_COMPILATION_FAILED;
	}
	// A script made in code keeps the unique name it got at construction, which no file can name: it
	// is in the cache only while it compiles (its inner classes find each other through it), and leaves
	// it afterwards, since the cache's reference would otherwise keep it alive for good. The script is
	// held until then, so that leaving the cache cannot destroy it mid-call.
	Ref<OVScript> self_hold;
	struct BuiltInCacheExit {
		String path;
		~BuiltInCacheExit() {
			if (!path.is_empty()) {
				OVScriptCache::remove_script(path);
			}
		}
	} cache_exit;
	if (path.begins_with("ovscript://")) {
		self_hold = Ref<OVScript>(this);
		cache_exit.path = path;
	}
	reloading = true;
	reloading_thread = Thread::get_caller_id();
	ReloadGuard guard{ reloading, reloading_thread };

	bool has_instances;
	{
		OVScriptLanguage *language = OVScriptLanguage::get_singleton();
		MutexLock lock(language->mutex);
		has_instances = !instances.is_empty();
	}
	ERR_FAIL_COND_V(!p_keep_state && has_instances, ERR_ALREADY_IN_USE);

	const String source_path = path.is_empty() ? get_path() : path;
	if (!source_path.is_empty()) {
		OVScriptCacheStore *store = OVScriptCacheStore::get_singleton();
		if (store != nullptr && OVScriptCache::get_cached_script(source_path).is_null()) {
			store->add_shallow_script_if_absent(source_path, Ref<OVScript>(this));
		}
		if (OVScriptCache::has_parser(source_path)) {
			Error error = OK;
			Ref<OVScriptParserRef> parser_ref = OVScriptCache::get_parser(source_path, OVScriptParserRef::EMPTY, error);
			if (parser_ref.is_valid()) {
				const uint32_t current_hash = binary_tokens.is_empty() ? source.hash() : token_hash(binary_tokens);
				if (parser_ref->get_source_hash() != current_hash) {
					OVScriptCache::remove_parser(source_path);
				}
			}
		}
	}

	valid = false;
	OVScriptFunction::_function_tables_changed();
	OVScriptParser parser;
	const Error parse_error = binary_tokens.is_empty() ? parser.parse(source, path, false, true) : parser.parse_binary(binary_tokens, path);
	OVScriptLanguage *language = OVScriptLanguage::get_singleton();
	if (parse_error != OK) {
		const OVScriptParser::ErrorRecord first = first_error_of(parser, parse_error);
		language->debug_break_parse(_get_debug_path(), first.line, "Parser Error: " + first.message);
		report_script_error(path, first.line, "Parse Error: " + first.message);
		return ERR_PARSE_ERROR;
	}

	OVScriptAnalyzer analyzer(&parser);
	const Error analysis_error = analyzer.analyze();
	if (analysis_error != OK) {
		const OVScriptParser::ErrorRecord first = first_error_of(parser, analysis_error);
		language->debug_break_parse(_get_debug_path(), first.line, "Parser Error: " + first.message);
		if (parser.get_errors().is_empty()) {
			report_script_error(path, first.line, "Parse Error: " + first.message);
		}
		for (const OVScriptParser::ErrorRecord &error : parser.get_errors()) {
			report_script_error(path, error.line, "Parse Error: " + error.message);
		}
		return ERR_PARSE_ERROR;
	}

	const bool can_run = language->is_scripting_enabled() || parser.is_tool();

	OVScriptCompiler compiler;
	const Error compile_error = compiler.compile(&parser, this, p_keep_state);
	if (compile_error != OK) {
		report_script_error(path, compiler.get_error_line(), "Compile Error: " + compiler.get_error());
		if (can_run) {
			language->debug_break_parse(_get_debug_path(), compiler.get_error_line(), "Parser Error: " + compiler.get_error());
			return ERR_COMPILATION_FAILED;
		}
		return compile_error;
	}
	if (!can_run) {
		return OK;
	}
	return _static_init();
}
