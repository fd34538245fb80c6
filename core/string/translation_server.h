#pragma once

// The process-wide translation service. It holds the current and the fallback locale, owns the main
// translation domain and any number of named domains, and tells the main loop when the effective
// translations change (translation_server.cpp). It also offers the locale services: the built-in tables
// of language, script and country codes with their English names (class-wide, rebuilt by the
// construction of the server that becomes the singleton), the standard form of locales and the match score between two locales. Their code is
// in translation_server_locale.cpp; the rows of the tables are generated into locales.h.

#include "core/object/object.h"
#include "core/object/ref_counted.h"
#include "core/os/mutex.h"
#include "core/string/translation_domain.h"
#include "core/string/ustring.h"
#include "core/templates/hash_map.h"
#include "core/templates/hash_set.h"
#include "core/templates/vector.h"

class TranslationServer : public Object {
	OVCLASS(TranslationServer, Object);

public:
	// For a language written in several scripts: the script it uses in the listed countries, and the country
	// assumed when only the script is known.
	struct LocaleScriptRecord {
		String language;
		String script;
		String default_country;
		HashSet<String> supported_countries;
	};

	// A locale split into its parts; any part may be empty. Its text form joins the parts that are present
	// with "_", in the order language, script, country, variant: that text is the locale's standard form.
	struct Locale {
		String language;
		String script;
		String country;
		String variant;

		bool operator==(const Locale &p_locale) const {
			return language == p_locale.language && script == p_locale.script && country == p_locale.country && variant == p_locale.variant;
		}
		operator String() const;

		Locale(const TranslationServer &p_server, const String &p_locale, bool p_add_defaults);
	};

	static inline HashMap<String, String> language_map;
	static inline HashMap<String, String> script_map;
	static inline HashMap<String, String> locale_rename_map;
	static inline HashMap<String, String> country_name_map;
	static inline HashMap<String, String> country_rename_map;
	static inline HashMap<String, String> variant_map;
	static inline Vector<LocaleScriptRecord> locale_script_info;

private:
	static inline TranslationServer *singleton = nullptr;

	// Lookups read the locales and find domains from every thread that translates, while a script or
	// the start-up changes them: the two locales and the named-domain map are only touched under
	// state_mutex, which is never held while anything else is called.
	mutable BinaryMutex state_mutex;
	String locale = "en";
	String fallback;

	Ref<TranslationDomain> main_domain;
	HashMap<StringName, Ref<TranslationDomain>> custom_domains;
	// The server's own holds on the domains it makes at construction: they outlive their removal from
	// custom_domains. The editor domain serves tool_translate.
	Ref<TranslationDomain> editor_domain;
	Ref<TranslationDomain> property_domain;
	Ref<TranslationDomain> doc_domain;

	// Scores of compare_locales by "first|second" text. Translation lookups fill it from whichever thread
	// translates, so every read and write of it holds the lock.
	mutable HashMap<String, int> locale_compare_cache;
	mutable BinaryMutex locale_compare_mutex;

	// Tells the main loop, when there is one, that the effective translations changed.
	static void _notify_translation_changed();

	// The one-argument form of standardize_locale that callers built against it still reach.
	String _standardize_locale_without_defaults(const String &p_locale) const { return standardize_locale(p_locale); }

protected:
	static void _bind_methods();
	static void _bind_compatibility_methods();

public:
	static TranslationServer *get_singleton() { return singleton; }

	// Locale and lookups.
	void set_locale(const String &p_locale);
	String get_locale() const;
	// The locale tried when the current one gives nothing, used as written; two characters at least
	// for it to be tried.
	void set_fallback_locale(const String &p_locale);
	String get_fallback_locale() const;
	String get_tool_locale();

	StringName translate(const StringName &p_message, const StringName &p_context = StringName()) const;
	StringName translate_plural(const StringName &p_message, const StringName &p_message_plural, int p_n, const StringName &p_context = StringName()) const;
	StringName pseudolocalize(const StringName &p_message) const;
	StringName tool_translate(const StringName &p_message, const StringName &p_context = StringName()) const;

	// The translations of the main domain.
	void add_translation(const Ref<Translation> &p_translation);
	void remove_translation(const Ref<Translation> &p_translation);
	Ref<Translation> get_translation_object(const String &p_locale);
	Vector<String> get_loaded_locales() const;
	void clear();

	// Domains; the empty name stands for the main domain.
	bool has_domain(const StringName &p_domain) const;
	Ref<TranslationDomain> get_or_add_domain(const StringName &p_domain);
	void remove_domain(const StringName &p_domain);

	bool is_pseudolocalization_enabled() const;
	void set_pseudolocalization_enabled(bool p_enabled);
	// Reads the pseudolocalization options (all but the switch) again from the project settings.
	void reload_pseudolocalization();

	// Loads the translation lists of the project: the common list, then those of the current language
	// and of the full locale. Answers whether the setting exists.
	bool _load_translations(const String &p_setting);
	void load_translations();

	// Declares the internationalization settings and applies them: the locale (the test locale when one
	// is set, else the system's), the fallback locale and the pseudolocalization options.
	void setup();

	static void init_locale_info();

	String standardize_locale(const String &p_locale, bool p_add_defaults = false) const;
	int compare_locales(const String &p_locale_a, const String &p_locale_b) const;
	String get_locale_name(const String &p_locale) const;

	Vector<String> get_all_languages() const;
	String get_language_name(const String &p_language) const;
	Vector<String> get_all_scripts() const;
	String get_script_name(const String &p_script) const;
	Vector<String> get_all_countries() const;
	String get_country_name(const String &p_country) const;

	TranslationServer();
	~TranslationServer();
};
