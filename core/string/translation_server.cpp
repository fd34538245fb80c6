#include "core/string/translation_server.h"

#include "core/config/project_settings.h"
#include "core/io/resource_loader.h"
#include "core/object/class_db.h"
#include "core/os/main_loop.h"
#include "core/os/os.h"

// The server's locale, its domains and the change notice to the main loop. Lookups go to the domains,
// which call back into the server for the locales and their comparison.

void TranslationServer::_notify_translation_changed() {
	// Resources read through a translation remap are read again for the new locale first.
	ResourceLoader::reload_translation_remaps();
	const OS *os = OS::get_singleton();
	MainLoop *main_loop = os ? os->get_main_loop() : nullptr;
	if (main_loop) {
		main_loop->notification(MainLoop::NOTIFICATION_TRANSLATION_CHANGED);
	}
}

void TranslationServer::set_locale(const String &p_locale) {
	const String new_locale = standardize_locale(p_locale);
	{
		MutexLock lock(state_mutex);
		if (new_locale == locale) {
			return;
		}
		locale = new_locale;
	}
	_notify_translation_changed();
}

String TranslationServer::get_locale() const {
	MutexLock lock(state_mutex);
	return locale;
}

void TranslationServer::set_fallback_locale(const String &p_locale) {
	MutexLock lock(state_mutex);
	fallback = p_locale;
}

String TranslationServer::get_fallback_locale() const {
	MutexLock lock(state_mutex);
	return fallback;
}

String TranslationServer::get_tool_locale() {
	const Ref<Translation> best = main_domain->get_translation_object(get_locale());
	return best.is_valid() ? best->get_locale() : get_fallback_locale();
}

StringName TranslationServer::translate(const StringName &p_message, const StringName &p_context) const {
	return main_domain->translate(p_message, p_context);
}

StringName TranslationServer::translate_plural(const StringName &p_message, const StringName &p_message_plural, int p_n, const StringName &p_context) const {
	return main_domain->translate_plural(p_message, p_message_plural, p_n, p_context);
}

StringName TranslationServer::pseudolocalize(const StringName &p_message) const {
	return main_domain->pseudolocalize(p_message);
}

StringName TranslationServer::tool_translate(const StringName &p_message, const StringName &p_context) const {
	return editor_domain->translate(p_message, p_context);
}

void TranslationServer::add_translation(const Ref<Translation> &p_translation) {
	main_domain->add_translation(p_translation);
}

void TranslationServer::remove_translation(const Ref<Translation> &p_translation) {
	main_domain->remove_translation(p_translation);
}

Ref<Translation> TranslationServer::get_translation_object(const String &p_locale) {
	return main_domain->get_translation_object(p_locale);
}

Vector<String> TranslationServer::get_loaded_locales() const {
	return main_domain->get_loaded_locales();
}

void TranslationServer::clear() {
	main_domain->clear();
}

bool TranslationServer::has_domain(const StringName &p_domain) const {
	if (p_domain == StringName()) {
		return true;
	}
	MutexLock lock(state_mutex);
	return custom_domains.has(p_domain);
}

Ref<TranslationDomain> TranslationServer::get_or_add_domain(const StringName &p_domain) {
	if (p_domain == StringName()) {
		return main_domain;
	}
	bool found_invalid = false;
	{
		MutexLock lock(state_mutex);
		const Ref<TranslationDomain> *domain = custom_domains.getptr(p_domain);
		if (domain) {
			if (domain->is_valid()) {
				return *domain;
			}
			found_invalid = true;
		}
	}
	// Reported and created without the lock: an error handler may translate, and creating an object
	// takes the registry's locks.
	if (found_invalid) {
		ERR_PRINT("Bug (please report): Found invalid translation domain.");
	}
	Ref<TranslationDomain> new_domain;
	new_domain.instantiate();

	MutexLock lock(state_mutex);
	// Another thread may have made the domain meanwhile; all callers must get the same one.
	const Ref<TranslationDomain> *domain = custom_domains.getptr(p_domain);
	if (domain && domain->is_valid()) {
		return *domain;
	}
	custom_domains[p_domain] = new_domain;
	return new_domain;
}

void TranslationServer::remove_domain(const StringName &p_domain) {
	ERR_FAIL_COND_MSG(p_domain == StringName(), "Cannot remove main translation domain.");
	Ref<TranslationDomain> removed;
	{
		MutexLock lock(state_mutex);
		Ref<TranslationDomain> *domain = custom_domains.getptr(p_domain);
		if (!domain) {
			return;
		}
		// The last reference may go here; the domain is freed after the lock is released.
		removed = *domain;
		custom_domains.erase(p_domain);
	}
}

bool TranslationServer::is_pseudolocalization_enabled() const {
	return main_domain->is_pseudolocalization_enabled();
}

void TranslationServer::set_pseudolocalization_enabled(bool p_enabled) {
	main_domain->set_pseudolocalization_enabled(p_enabled);
	// Sent even when the switch did not change.
	_notify_translation_changed();
}

void TranslationServer::setup() {
	const String test_locale = String(_GLOBAL_DEF("internationalization/locale/test", String())).strip_edges();
	if (!test_locale.is_empty()) {
		set_locale(test_locale);
	} else if (OS::get_singleton()) {
		set_locale(OS::get_singleton()->get_locale());
	}
	fallback = _GLOBAL_DEF("internationalization/locale/fallback", String("en"));

	main_domain->set_pseudolocalization_enabled(_GLOBAL_DEF("internationalization/pseudolocalization/use_pseudolocalization", false));
	main_domain->set_pseudolocalization_accents_enabled(_GLOBAL_DEF("internationalization/pseudolocalization/replace_with_accents", true));
	main_domain->set_pseudolocalization_double_vowels_enabled(_GLOBAL_DEF("internationalization/pseudolocalization/double_vowels", false));
	main_domain->set_pseudolocalization_fake_bidi_enabled(_GLOBAL_DEF("internationalization/pseudolocalization/fake_bidi", false));
	main_domain->set_pseudolocalization_override_enabled(_GLOBAL_DEF("internationalization/pseudolocalization/override", false));
	main_domain->set_pseudolocalization_expansion_ratio(float(double(_GLOBAL_DEF("internationalization/pseudolocalization/expansion_ratio", 0.0))));
	main_domain->set_pseudolocalization_prefix(_GLOBAL_DEF("internationalization/pseudolocalization/prefix", String("[")));
	main_domain->set_pseudolocalization_suffix(_GLOBAL_DEF("internationalization/pseudolocalization/suffix", String("]")));
	main_domain->set_pseudolocalization_skip_placeholders_enabled(_GLOBAL_DEF("internationalization/pseudolocalization/skip_placeholders", true));
}

bool TranslationServer::_load_translations(const String &p_setting) {
	const ProjectSettings *settings = ProjectSettings::get_singleton();
	if (settings == nullptr || !settings->has_setting(p_setting)) {
		return false;
	}
	const Vector<String> paths = settings->get_setting_with_override(p_setting);
	for (const String &path : paths) {
		// A path that does not load is reported by the loader.
		const Ref<Translation> translation = ResourceLoader::load(path, "", ResourceFormatLoader::CACHE_MODE_REUSE);
		if (translation.is_valid()) {
			add_translation(translation);
		}
	}
	return true;
}

void TranslationServer::load_translations() {
	const String locale = get_locale();
	_load_translations("internationalization/locale/translations");
	const String language = locale.substr(0, 2);
	_load_translations("internationalization/locale/translations_" + language);
	if (language != locale) {
		_load_translations("internationalization/locale/translations_" + locale);
	}
}

void TranslationServer::reload_pseudolocalization() {
	const ProjectSettings *settings = ProjectSettings::get_singleton();
	ERR_FAIL_NULL(settings);
	main_domain->set_pseudolocalization_accents_enabled(settings->get_setting_with_override("internationalization/pseudolocalization/replace_with_accents"));
	main_domain->set_pseudolocalization_double_vowels_enabled(settings->get_setting_with_override("internationalization/pseudolocalization/double_vowels"));
	main_domain->set_pseudolocalization_fake_bidi_enabled(settings->get_setting_with_override("internationalization/pseudolocalization/fake_bidi"));
	main_domain->set_pseudolocalization_override_enabled(settings->get_setting_with_override("internationalization/pseudolocalization/override"));
	main_domain->set_pseudolocalization_expansion_ratio(float(double(settings->get_setting_with_override("internationalization/pseudolocalization/expansion_ratio"))));
	main_domain->set_pseudolocalization_prefix(settings->get_setting_with_override("internationalization/pseudolocalization/prefix"));
	main_domain->set_pseudolocalization_suffix(settings->get_setting_with_override("internationalization/pseudolocalization/suffix"));
	main_domain->set_pseudolocalization_skip_placeholders_enabled(settings->get_setting_with_override("internationalization/pseudolocalization/skip_placeholders"));
	_notify_translation_changed();
}

void TranslationServer::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_locale", "locale"), &TranslationServer::set_locale);
	ClassDB::bind_method(D_METHOD("get_locale"), &TranslationServer::get_locale);
	ClassDB::bind_method(D_METHOD("get_tool_locale"), &TranslationServer::get_tool_locale);

	ClassDB::bind_method(D_METHOD("compare_locales", "locale_a", "locale_b"), &TranslationServer::compare_locales);
	ClassDB::bind_method(D_METHOD("standardize_locale", "locale", "add_defaults"), &TranslationServer::standardize_locale, DEFVAL(false));
	ClassDB::bind_method(D_METHOD("get_all_languages"), &TranslationServer::get_all_languages);
	ClassDB::bind_method(D_METHOD("get_language_name", "language"), &TranslationServer::get_language_name);
	ClassDB::bind_method(D_METHOD("get_all_scripts"), &TranslationServer::get_all_scripts);
	ClassDB::bind_method(D_METHOD("get_script_name", "script"), &TranslationServer::get_script_name);
	ClassDB::bind_method(D_METHOD("get_all_countries"), &TranslationServer::get_all_countries);
	ClassDB::bind_method(D_METHOD("get_country_name", "country"), &TranslationServer::get_country_name);
	ClassDB::bind_method(D_METHOD("get_locale_name", "locale"), &TranslationServer::get_locale_name);

	ClassDB::bind_method(D_METHOD("translate", "message", "context"), &TranslationServer::translate, DEFVAL(StringName()));
	ClassDB::bind_method(D_METHOD("translate_plural", "message", "plural_message", "n", "context"), &TranslationServer::translate_plural, DEFVAL(StringName()));

	ClassDB::bind_method(D_METHOD("add_translation", "translation"), &TranslationServer::add_translation);
	ClassDB::bind_method(D_METHOD("remove_translation", "translation"), &TranslationServer::remove_translation);
	ClassDB::bind_method(D_METHOD("get_translation_object", "locale"), &TranslationServer::get_translation_object);

	ClassDB::bind_method(D_METHOD("has_domain", "domain"), &TranslationServer::has_domain);
	ClassDB::bind_method(D_METHOD("get_or_add_domain", "domain"), &TranslationServer::get_or_add_domain);
	ClassDB::bind_method(D_METHOD("remove_domain", "domain"), &TranslationServer::remove_domain);

	ClassDB::bind_method(D_METHOD("clear"), &TranslationServer::clear);
	ClassDB::bind_method(D_METHOD("get_loaded_locales"), &TranslationServer::get_loaded_locales);

	ClassDB::bind_method(D_METHOD("is_pseudolocalization_enabled"), &TranslationServer::is_pseudolocalization_enabled);
	ClassDB::bind_method(D_METHOD("set_pseudolocalization_enabled", "enabled"), &TranslationServer::set_pseudolocalization_enabled);
	ClassDB::bind_method(D_METHOD("reload_pseudolocalization"), &TranslationServer::reload_pseudolocalization);
	ClassDB::bind_method(D_METHOD("pseudolocalize", "message"), &TranslationServer::pseudolocalize);

	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "pseudolocalization_enabled"), "set_pseudolocalization_enabled", "is_pseudolocalization_enabled");
}

void TranslationServer::_bind_compatibility_methods() {
	ClassDB::bind_compatibility_method(D_METHOD("standardize_locale", "locale"), &TranslationServer::_standardize_locale_without_defaults);
}

TranslationServer::TranslationServer() {
	main_domain.instantiate();
	editor_domain = get_or_add_domain("orvid.editor");
	property_domain = get_or_add_domain("orvid.properties");
	doc_domain = get_or_add_domain("orvid.documentation");
	// A second server (one made by class name, say) neither replaces the published one nor rebuilds
	// the class-wide locale tables under the readers of the first.
	if (!singleton) {
		singleton = this;
		init_locale_info();
	}
}

TranslationServer::~TranslationServer() {
	// Only the published server clears the singleton; another one going away must not.
	if (singleton == this) {
		singleton = nullptr;
	}
}
