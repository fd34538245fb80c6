#include "modules/ovscript/ovscript_cache.h"

#include "core/io/file_access.h"
#include "core/io/resource_loader.h"
#include "modules/ovscript/ovscript_analyzer.h"
#include "modules/ovscript/ovscript_parser.h"

// Raising a parse state runs its analyzer, which raises the states of the scripts it depends on:
// a chain of scripts each extending the next nests one analysis per script. Deeper chains are
// refused rather than allowed to exhaust the stack.
static constexpr int MAX_NESTED_ANALYSES = 64;
static thread_local int nested_analyses = 0;

OVScriptParser *OVScriptParserRef::get_parser() {
	if (parser == nullptr) {
		parser = memnew(OVScriptParser);
	}
	return parser;
}

OVScriptAnalyzer *OVScriptParserRef::get_analyzer() {
	if (analyzer == nullptr) {
		analyzer = memnew(OVScriptAnalyzer(get_parser()));
	}
	return analyzer;
}

// The djb2 hash of the token bytes, in 32 bits.
static uint32_t ovscript_token_hash(const Vector<uint8_t> &p_tokens) {
	uint32_t hash = 5381;
	for (int64_t i = 0; i < p_tokens.size(); i++) {
		hash = (hash * 33) ^ p_tokens[i];
	}
	return hash;
}

Error OVScriptParserRef::raise_status(Status p_status) {
	ERR_FAIL_COND_V(clearing, ERR_BUG);
	ERR_FAIL_COND_V(parser == nullptr && status != EMPTY, ERR_BUG);

	while (result == OK && p_status > status) {
		if (status > EMPTY && nested_analyses >= MAX_NESTED_ANALYSES) {
			// Not recorded: the same state raised from a shallower request may still succeed.
			return ERR_LINK_FAILED;
		}
		nested_analyses++;
		// The status moves before the step runs, so that a script reached again from its own
		// step (two scripts naming each other) is not raised twice.
		switch (status) {
			case EMPTY: {
				status = PARSED;
				get_parser()->clear();
				const String remapped = ResourceLoader::path_remap(path);
				if (remapped.get_extension().to_lower() == "ovc") {
					const Vector<uint8_t> tokens = OVScriptCache::get_binary_tokens(remapped);
					source_hash = ovscript_token_hash(tokens);
					result = parser->parse_binary(tokens, path);
				} else {
					const String source = OVScriptCache::get_source_code(remapped);
					source_hash = source.hash();
					result = parser->parse(source, path, false);
				}
			} break;
			case PARSED:
				status = INHERITANCE_RESOLVED;
				result = get_analyzer()->resolve_inheritance();
				break;
			case INHERITANCE_RESOLVED:
				status = INTERFACE_RESOLVED;
				result = get_analyzer()->resolve_interface();
				break;
			case INTERFACE_RESOLVED:
				status = BODY_RESOLVED;
				result = get_analyzer()->resolve_body();
				break;
			case BODY_RESOLVED:
				break;
		}
		nested_analyses--;
	}
	return result;
}

void OVScriptParserRef::clear() {
	if (clearing) {
		return;
	}
	clearing = true;
	// Detached first: deleting them releases other parse states, which may lead back here.
	OVScriptAnalyzer *old_analyzer = analyzer;
	OVScriptParser *old_parser = parser;
	analyzer = nullptr;
	parser = nullptr;
	status = EMPTY;
	result = OK;
	source_hash = 0;
	if (old_analyzer != nullptr) {
		memdelete(old_analyzer);
	}
	if (old_parser != nullptr) {
		memdelete(old_parser);
	}
	clearing = false;
}

OVScriptParserRef::~OVScriptParserRef() {
	clear();
}

String OVScriptCache::Backend::get_source_code(const String &p_path) {
	return OVScriptCache::read_source_code(p_path);
}

Vector<uint8_t> OVScriptCache::Backend::get_binary_tokens(const String &p_path) {
	return OVScriptCache::read_binary_tokens(p_path);
}

OVScriptCache::Backend *OVScriptCache::backend = nullptr;
Mutex OVScriptCache::backend_mutex;

OVScriptCache::Backend *OVScriptCache::get_backend() {
	MutexLock lock(backend_mutex);
	return backend;
}

void OVScriptCache::set_backend(Backend *p_backend) {
	MutexLock lock(backend_mutex);
	backend = p_backend;
}

Ref<OVScriptParserRef> OVScriptCache::get_parser(const String &p_path, OVScriptParserRef::Status p_status, Error &r_error, const String &p_owner) {
	Backend *current = get_backend();
	if (current == nullptr) {
		r_error = ERR_UNAVAILABLE;
		return Ref<OVScriptParserRef>();
	}
	return current->get_parser(p_path, p_status, r_error, p_owner);
}

Ref<Script> OVScriptCache::get_shallow_script(const String &p_path, Error &r_error, const String &p_owner) {
	Backend *current = get_backend();
	if (current == nullptr) {
		r_error = ERR_UNAVAILABLE;
		return Ref<Script>();
	}
	return current->get_shallow_script(p_path, r_error, p_owner);
}

Ref<Script> OVScriptCache::find_class(const Ref<Script> &p_script, const String &p_qualified_name) {
	Backend *current = get_backend();
	if (current == nullptr) {
		return Ref<Script>();
	}
	return current->find_class(p_script, p_qualified_name);
}

String OVScriptCache::get_source_code(const String &p_path) {
	Backend *current = get_backend();
	return current != nullptr ? current->get_source_code(p_path) : read_source_code(p_path);
}

Vector<uint8_t> OVScriptCache::get_binary_tokens(const String &p_path) {
	Backend *current = get_backend();
	return current != nullptr ? current->get_binary_tokens(p_path) : read_binary_tokens(p_path);
}

String OVScriptCache::read_source_code(const String &p_path) {
	Error err = OK;
	const Ref<FileAccess> file = FileAccess::open(p_path, FileAccess::READ, &err);
	ERR_FAIL_COND_V(err, String());

	const uint64_t len = file->get_length();
	Vector<uint8_t> buffer;
	ERR_FAIL_COND_V(buffer.resize(len + 1) != OK, String());
	uint8_t *bytes = buffer.ptrw();
	const uint64_t r = file->get_buffer(bytes, len);
	ERR_FAIL_COND_V(r != len, String());
	bytes[len] = 0;

	String source;
	if (source.parse_utf8((const char *)bytes, len) != OK) {
		ERR_FAIL_V_MSG(String(), "Script '" + p_path + "' contains invalid unicode (UTF-8), so it was not loaded. Please ensure that scripts are saved in valid UTF-8 unicode.");
	}
	return source;
}

Vector<uint8_t> OVScriptCache::read_binary_tokens(const String &p_path) {
	Vector<uint8_t> buffer;
	Error err = OK;
	const Ref<FileAccess> file = FileAccess::open(p_path, FileAccess::READ, &err);
	ERR_FAIL_COND_V_MSG(err != OK, buffer, "Failed to open binary OVScript file '" + p_path + "'.");
	const uint64_t len = file->get_length();
	ERR_FAIL_COND_V(buffer.resize(len) != OK, Vector<uint8_t>());
	const uint64_t read = file->get_buffer(buffer.ptrw(), buffer.size());
	ERR_FAIL_COND_V_MSG(read != len, Vector<uint8_t>(), "Failed to read binary OVScript file '" + p_path + "'.");
	return buffer;
}
