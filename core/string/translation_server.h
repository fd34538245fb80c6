#pragma once

// The process-wide translation service. This header holds its locale services: the built-in tables of
// language, script and country codes with their English names (class-wide, rebuilt by every construction),
// the standard form of locales and the match score between two locales. Their code is in
// translation_server_locale.cpp; the rows of the tables are generated into locales.h.

#include "core/os/mutex.h"
#include "core/string/ustring.h"
#include "core/templates/hash_map.h"
#include "core/templates/hash_set.h"
#include "core/templates/vector.h"

class TranslationServer {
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

	String locale = "en";

	// Scores of compare_locales by "first|second" text. Translation lookups fill it from whichever thread
	// translates, so every read and write of it holds the lock.
	mutable HashMap<String, int> locale_compare_cache;
	mutable BinaryMutex locale_compare_mutex;

public:
	static TranslationServer *get_singleton() { return singleton; }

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
