#include "core/string/translation_server.h"

#include "core/string/locales.h"

// The locale services of the translation server: the code tables and their name queries, the standard
// form of a locale (language, script, country, variant) and the score of how well two locales match.
// All character tests are on ASCII ranges only, whatever the text holds.

static bool _locale_is_ascii_upper(char32_t p_char) {
	return p_char >= 'A' && p_char <= 'Z';
}

static bool _locale_is_ascii_lower(char32_t p_char) {
	return p_char >= 'a' && p_char <= 'z';
}

// Four letters, the first upper case and the rest lower case, as script codes are written.
static bool _locale_is_script_form(const String &p_text) {
	return p_text.length() == 4 && _locale_is_ascii_upper(p_text[0]) && _locale_is_ascii_lower(p_text[1]) && _locale_is_ascii_lower(p_text[2]) && _locale_is_ascii_lower(p_text[3]);
}

// Two upper-case letters, as country codes are written.
static bool _locale_is_country_form(const String &p_text) {
	return p_text.length() == 2 && _locale_is_ascii_upper(p_text[0]) && _locale_is_ascii_upper(p_text[1]);
}

// The script and country among the pieces of a locale split on "_": the second piece may be either, the
// third only a country (which then wins).
static void _locale_read_script_and_country(const Vector<String> &p_elements, String &r_script, String &r_country) {
	if (p_elements.size() >= 2) {
		if (_locale_is_script_form(p_elements[1])) {
			r_script = p_elements[1];
		}
		if (_locale_is_country_form(p_elements[1])) {
			r_country = p_elements[1];
		}
	}
	if (p_elements.size() >= 3 && _locale_is_country_form(p_elements[2])) {
		r_country = p_elements[2];
	}
}

// Whether p_variant (already in lower case) is a known variant of p_language.
static bool _locale_is_variant_of(const String &p_variant, const String &p_language) {
	const String *language = TranslationServer::variant_map.getptr(p_variant);
	return language != nullptr && *language == p_language;
}

static Vector<String> _locale_map_keys(const HashMap<String, String> &p_map) {
	Vector<String> keys;
	if (keys.resize(p_map.size()) != OK) {
		return Vector<String>();
	}
	String *w = keys.ptrw();
	int64_t i = 0;
	for (const KeyValue<String, String> &E : p_map) {
		w[i++] = E.key;
	}
	return keys;
}

static String _locale_name_or_code(const HashMap<String, String> &p_map, const String &p_code) {
	const String *name = p_map.getptr(p_code);
	return name ? *name : p_code;
}

void TranslationServer::init_locale_info() {
	// A repeated language row overwrites its value in place, so the code keeps its first position.
	language_map.clear();
	for (const LocaleTables::CodeName &row : LocaleTables::languages) {
		language_map[row.code] = String::utf8(row.name);
	}

	locale_script_info.clear();
	for (const LocaleTables::ScriptRow &row : LocaleTables::locale_scripts) {
		LocaleScriptRecord record;
		record.language = row.language;
		record.script = row.script;
		record.default_country = row.default_country;
		for (const String &country : String(row.supported_countries).split(",", false)) {
			record.supported_countries.insert(country);
		}
		locale_script_info.push_back(record);
	}

	script_map.clear();
	for (const LocaleTables::CodeName &row : LocaleTables::scripts) {
		script_map[row.code] = String::utf8(row.name);
	}

	variant_map.clear();
	for (const LocaleTables::CodePair &row : LocaleTables::variants) {
		variant_map[row.from] = row.to;
	}

	locale_rename_map.clear();
	for (const LocaleTables::CodePair &row : LocaleTables::language_renames) {
		if (row.to[0] != '\0') {
			locale_rename_map[row.from] = row.to;
		}
	}

	country_name_map.clear();
	for (const LocaleTables::CodeName &row : LocaleTables::countries) {
		country_name_map[row.code] = String::utf8(row.name);
	}

	country_rename_map.clear();
	for (const LocaleTables::CodePair &row : LocaleTables::country_renames) {
		if (row.to[0] != '\0') {
			country_rename_map[row.from] = row.to;
		}
	}
}

TranslationServer::Locale::Locale(const TranslationServer &p_server, const String &p_locale, bool p_add_defaults) {
	const String univ_locale = p_locale.replace("-", "_");

	// The part before the first "@" holds the language and the optional script, country and variant.
	const int at = univ_locale.find_char('@');
	const Vector<String> locale_elements = (at == -1 ? univ_locale : univ_locale.left(at)).split("_");
	if (locale_elements.is_empty()) {
		return;
	}
	// The language keeps the case it was written in; the tests below compare against it as written.
	language = locale_elements[0];
	_locale_read_script_and_country(locale_elements, script, country);
	if (locale_elements.size() >= 3 && !_locale_is_country_form(locale_elements[2])) {
		const String candidate = locale_elements[2].to_lower();
		if (_locale_is_variant_of(candidate, language)) {
			variant = candidate;
		}
	}
	if (locale_elements.size() >= 4) {
		const String candidate = locale_elements[3].to_lower();
		if (_locale_is_variant_of(candidate, language)) {
			variant = candidate;
		}
	}

	// The modifiers after the first "@" (up to a second one) may name the script or the variant.
	if (at != -1) {
		const int next_at = univ_locale.find_char('@', at + 1);
		const String modifiers = next_at == -1 ? univ_locale.substr(at + 1) : univ_locale.substr(at + 1, next_at - at - 1);
		for (const String &modifier : modifiers.split(";")) {
			const String lower = modifier.to_lower();
			if (lower == "cyrillic") {
				script = "Cyrl";
				break;
			} else if (lower == "latin") {
				script = "Latn";
				break;
			} else if (lower == "devanagari") {
				script = "Deva";
				break;
			} else if (_locale_is_variant_of(lower, language)) {
				variant = lower;
			}
		}
	}

	const String *renamed_language = locale_rename_map.getptr(language);
	if (renamed_language) {
		language = *renamed_language;
	}
	const String *renamed_country = country_rename_map.getptr(country);
	if (renamed_country) {
		country = *renamed_country;
	}
	if (!script_map.has(script)) {
		script = String();
	}

	if (!p_add_defaults) {
		return;
	}
	if (script.is_empty()) {
		for (const LocaleScriptRecord &record : locale_script_info) {
			if (record.language == language && (country.is_empty() || record.supported_countries.has(country))) {
				script = record.script;
				break;
			}
		}
	}
	if (!script.is_empty() && country.is_empty()) {
		for (const LocaleScriptRecord &record : locale_script_info) {
			if (record.language == language && record.script == script) {
				country = record.default_country;
				break;
			}
		}
	}
}

TranslationServer::Locale::operator String() const {
	String out = language;
	if (!script.is_empty()) {
		out += "_";
		out += script;
	}
	if (!country.is_empty()) {
		out += "_";
		out += country;
	}
	if (!variant.is_empty()) {
		out += "_";
		out += variant;
	}
	return out;
}

String TranslationServer::standardize_locale(const String &p_locale, bool p_add_defaults) const {
	return Locale(*this, p_locale, p_add_defaults);
}

int TranslationServer::compare_locales(const String &p_locale_a, const String &p_locale_b) const {
	// Equal texts are the common case of every lookup; they need neither the cache key nor the lock.
	if (p_locale_a == p_locale_b) {
		return 10;
	}

	const String cache_key = p_locale_a + "|" + p_locale_b;
	{
		MutexLock lock(locale_compare_mutex);
		const int *cached = locale_compare_cache.getptr(cache_key);
		if (cached) {
			return *cached;
		}
	}

	// Parsing only reads the class-wide tables, so it runs outside the lock.
	const Locale locale_a(*this, p_locale_a, true);
	const Locale locale_b(*this, p_locale_b, true);
	int score;
	if (locale_a == locale_b) {
		score = 10;
	} else if (locale_a.language != locale_b.language) {
		score = 0;
	} else {
		// Each part that both locales have moves the score by one, up when it matches and down when not.
		score = 5;
		const String Locale::*parts[] = { &Locale::script, &Locale::country, &Locale::variant };
		for (const String Locale::*part : parts) {
			const String &a = locale_a.*part;
			const String &b = locale_b.*part;
			if (!a.is_empty() && !b.is_empty()) {
				score += a == b ? 1 : -1;
			}
		}
	}

	MutexLock lock(locale_compare_mutex);
	locale_compare_cache.insert(cache_key, score);
	return score;
}

String TranslationServer::get_locale_name(const String &p_locale) const {
	const Vector<String> locale_elements = standardize_locale(p_locale).split("_");
	if (locale_elements.is_empty()) {
		return String();
	}
	const String &language = locale_elements[0];
	String script;
	String country;
	_locale_read_script_and_country(locale_elements, script, country);

	String name = get_language_name(language);
	if (!script.is_empty()) {
		name += " (";
		name += get_script_name(script);
		name += ")";
	}
	if (!country.is_empty()) {
		name += ", ";
		name += get_country_name(country);
	}
	return name;
}

Vector<String> TranslationServer::get_all_languages() const {
	return _locale_map_keys(language_map);
}

String TranslationServer::get_language_name(const String &p_language) const {
	return _locale_name_or_code(language_map, p_language);
}

Vector<String> TranslationServer::get_all_scripts() const {
	return _locale_map_keys(script_map);
}

String TranslationServer::get_script_name(const String &p_script) const {
	return _locale_name_or_code(script_map, p_script);
}

Vector<String> TranslationServer::get_all_countries() const {
	return _locale_map_keys(country_name_map);
}

String TranslationServer::get_country_name(const String &p_country) const {
	return _locale_name_or_code(country_name_map, p_country);
}
