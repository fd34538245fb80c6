// Path remaps: before a load reads a file, the local path that was asked for is redirected by the
// translation remaps of the current locale, else by the project's path-remap table, else by a
// ".remap" side file beside the path. The resource keeps the path that was asked for; resources read
// through a translation remap are listed so that they reload when the locale changes.

#include "core/io/resource_loader.h"

#include "core/config/project_settings.h"
#include "core/io/file_access.h"
#include "core/io/resource_importer.h"
#include "core/io/resource_uid.h"
#include "core/string/translation_server.h"
#include "core/variant/variant_parser.h"

namespace {

// The best entry of a translation remap list for p_locale: "path:locale" entries, the higher score
// wins and of equal scores the later entry; an exact match ends the search.
String best_translation_remap(const Vector<String> &p_entries, const String &p_locale, const String &p_path) {
	const TranslationServer *server = TranslationServer::get_singleton();
	String result = p_path;
	int best_score = 0;
	for (const String &entry : p_entries) {
		const int split = entry.rfind_char(':');
		if (split == -1) {
			continue;
		}
		const String locale = entry.substr(split + 1).strip_edges();
		const int score = server ? server->compare_locales(p_locale, locale) : 0;
		if (score > 0 && score >= best_score) {
			result = entry.left(split);
			best_score = score;
			if (score == 10) {
				break;
			}
		}
	}
	return result;
}

} // namespace

Error ResourceLoader::_parse_remap_file(VariantParser::Stream *p_stream, const String &p_requested_path, String &r_path) {
	VariantParser::Tag next_tag;
	String assign;
	Variant value;
	int lines = 0;
	String error_text;
	while (true) {
		assign = String();
		next_tag.fields.clear();
		next_tag.name = String();

		const Error err = VariantParser::parse_tag_assign_eof(p_stream, lines, error_text, next_tag, assign, value, nullptr, true);
		if (err == ERR_FILE_EOF) {
			return OK;
		}
		if (err != OK) {
			ERR_PRINT(vformat("Parse error: %s.remap:%d error: %s.", p_requested_path, lines, error_text));
			return err;
		}
		if (assign == "path") {
			r_path = value;
			return OK;
		}
		if (next_tag.name != "remap") {
			return OK;
		}
	}
}

String ResourceLoader::_path_remap(const String &p_path, bool *r_translation_remapped) {
	String new_path = p_path;

	if (const Vector<String> *entries = translation_remaps.getptr(p_path)) {
		const TranslationServer *server = TranslationServer::get_singleton();
		const String locale = server ? server->get_locale() : String();
		ERR_FAIL_COND_V_MSG(locale.length() < 2, p_path, vformat("Could not remap path '%s' for translation as configured locale '%s' is invalid.", p_path, locale));

		new_path = best_translation_remap(*entries, locale, p_path);
		if (r_translation_remapped) {
			*r_translation_remapped = true;
		}
		if (!FileAccess::exists(new_path + ".import") && !FileAccess::exists(new_path)) {
			WARN_PRINT(vformat("Translation remap '%s' does not exist. Falling back to '%s'.", new_path, p_path));
			new_path = p_path;
		}
	}

	if (const String *remapped = path_remaps.getptr(new_path)) {
		return *remapped;
	}

	new_path = ResourceUID::ensure_path(new_path);
	const String remap_file = new_path + ".remap";
	if (FileAccess::exists(remap_file)) {
		Ref<FileAccess> f = FileAccess::open(remap_file, FileAccess::READ);
		if (f.is_valid()) {
			VariantParser::StreamFile stream;
			stream.file = f;
			String redirected;
			// A malformed file leaves the path as it was before the file was read.
			if (_parse_remap_file(&stream, p_path, redirected) == OK && !redirected.is_empty()) {
				new_path = redirected;
			}
		}
	}
	return new_path;
}

String ResourceLoader::import_remap(const String &p_path) {
	ResourceFormatImporter *importer = ResourceFormatImporter::get_singleton();
	if (importer && importer->recognize_path(p_path)) {
		return importer->get_internal_resource_path(p_path);
	}
	return p_path;
}

void ResourceLoader::load_translation_remaps() {
	ProjectSettings *settings = ProjectSettings::get_singleton();
	if (settings == nullptr || !settings->has_setting("internationalization/locale/translation_remaps")) {
		return;
	}
	const Dictionary remaps = settings->get_setting("internationalization/locale/translation_remaps");
	const Array keys = remaps.keys();
	for (int i = 0; i < keys.size(); i++) {
		const Array entries = remaps[keys[i]];
		Vector<String> list;
		list.resize(entries.size());
		for (int j = 0; j < entries.size(); j++) {
			list.set(j, entries[j]);
		}
		translation_remaps[String(keys[i])] = list;
	}
}

void ResourceLoader::clear_translation_remaps() {
	translation_remaps.clear();
	MutexLock lock(ResourceCache::lock);
	while (remapped_list.first()) {
		remapped_list.remove(remapped_list.first());
	}
}

void ResourceLoader::reload_translation_remaps() {
	// The reloads run without the lock, as each one loads. Each listed resource is held meanwhile,
	// so that another thread letting go of it can't free it under the reload; one already dying is
	// skipped.
	Vector<Ref<Resource>> to_reload;
	{
		MutexLock lock(ResourceCache::lock);
		for (SelfList<Resource> *E = remapped_list.first(); E; E = E->next()) {
			Ref<Resource> held(E->self());
			if (held.is_valid()) {
				to_reload.push_back(held);
			}
		}
	}
	for (const Ref<Resource> &res : to_reload) {
		res->reload_from_file();
	}
}

void ResourceLoader::load_path_remaps() {
	ProjectSettings *settings = ProjectSettings::get_singleton();
	if (settings == nullptr || !settings->has_setting("path_remap/remapped_paths")) {
		return;
	}
	const PackedStringArray remaps = settings->get_setting("path_remap/remapped_paths");
	const int rc = remaps.size();
	ERR_FAIL_COND(rc & 1);
	for (int i = 0; i < rc; i += 2) {
		path_remaps[remaps[i]] = remaps[i + 1];
	}
}

void ResourceLoader::clear_path_remaps() {
	path_remaps.clear();
}
