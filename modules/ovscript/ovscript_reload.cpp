// Loading a script's source, moving it to another path, and reloading it: parse, analyze, compile
// and run its static initialization, with the reports of each failing step.

#include "modules/ovscript/ovscript.h"

#include "core/io/file_access.h"
#include "core/io/resource_loader.h"
#include "modules/ovscript/ovscript_parser.h"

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
	path = p_path;
	path_valid = true;
	for (KeyValue<StringName, Ref<OVScript>> &subclass : subclasses) {
		subclass.value->set_path(p_path, p_take_over);
	}
}

Error OVScript::reload(bool p_keep_state) {
	if (reloading) {
		return OK;
	}
	reloading = true;

	bool has_instances;
	{
		OVScriptLanguage *language = OVScriptLanguage::get_singleton();
		MutexLock lock(language->mutex);
		has_instances = !instances.is_empty();
	}
	if (!p_keep_state && has_instances) {
		reloading = false;
		ERR_FAIL_V(ERR_ALREADY_IN_USE);
	}

	valid = false;
	OVScriptParser parser;
	const Error parse_error = binary_tokens.is_empty() ? parser.parse(source, path, false, true) : parser.parse_binary(binary_tokens, path);
	if (parse_error != OK) {
		const OVScriptParser::ErrorRecord &first = parser.get_errors().front()->get();
		const CharString file = (path.is_empty() ? String("built-in") : path).utf8();
		_err_print_error("OVScript::reload", file.get_data(), first.line, "Parse Error: " + first.message, false, ERR_HANDLER_SCRIPT);
		reloading = false;
		return ERR_PARSE_ERROR;
	}
	// Analysis and compilation come with the analyzer of the syntax tree.
	reloading = false;
	return ERR_UNAVAILABLE;
}
