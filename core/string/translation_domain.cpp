#include "core/string/translation_domain.h"

#include "core/math/math_funcs.h"
#include "core/object/class_db.h"
#include "core/string/translation_server.h"

// Lookups walk every translation of the domain; pseudolocalization rewrites the result of singular
// lookups step by step, each step building a new text.

Vector<Ref<Translation>> TranslationDomain::_get_translations() const {
	MutexLock lock(mutex);
	return translations;
}

TranslationDomain::PseudolocalizationSettings TranslationDomain::_get_pseudolocalization_settings() const {
	MutexLock lock(mutex);
	return pseudolocalization;
}

// The walk shared by the singular and the plural lookup; p_ask puts one translation's question.
template <typename Ask>
StringName TranslationDomain::get_message_from_translations(const Vector<Ref<Translation>> &p_translations, const String &p_locale, Ask p_ask) {
	const TranslationServer *server = TranslationServer::get_singleton();
	ERR_FAIL_NULL_V(server, StringName());

	StringName res;
	int best_score = 0;
	for (const Ref<Translation> &E : p_translations) {
		ERR_CONTINUE(E.is_null());
		const int score = server->compare_locales(p_locale, E->get_locale());
		// Among equal scores the later translation wins; a lower score never replaces a higher one.
		if (score > 0 && score >= best_score) {
			const StringName r = p_ask(E);
			if (r.is_empty()) {
				continue;
			}
			res = r;
			best_score = score;
			if (score == 10) {
				break; // The same locale: nothing can match better.
			}
		}
	}
	return res;
}

template <typename Ask>
StringName TranslationDomain::_translate_in_locales(const TranslationServer &p_server, const Vector<Ref<Translation>> &p_translations, Ask p_ask) {
	StringName res = get_message_from_translations(p_translations, p_server.get_locale(), p_ask);
	if (res.is_empty()) {
		const String fallback = p_server.get_fallback_locale();
		if (fallback.length() >= 2) {
			res = get_message_from_translations(p_translations, fallback, p_ask);
		}
	}
	return res;
}

StringName TranslationDomain::get_message_from_translations(const String &p_locale, const StringName &p_message, const StringName &p_context) const {
	return get_message_from_translations(_get_translations(), p_locale, [&](const Ref<Translation> &p_translation) {
		return p_translation->get_message(p_message, p_context);
	});
}

StringName TranslationDomain::get_message_from_translations(const String &p_locale, const StringName &p_message, const StringName &p_message_plural, int p_n, const StringName &p_context) const {
	return get_message_from_translations(_get_translations(), p_locale, [&](const Ref<Translation> &p_translation) {
		return p_translation->get_plural_message(p_message, p_message_plural, p_n, p_context);
	});
}

Vector<String> TranslationDomain::get_loaded_locales() const {
	Vector<String> locales;
	for (const Ref<Translation> &E : _get_translations()) {
		ERR_CONTINUE(E.is_null());
		const String locale = E->get_locale();
		if (!locales.has(locale)) {
			locales.push_back(locale);
		}
	}
	return locales;
}

Ref<Translation> TranslationDomain::get_translation_object(const String &p_locale) const {
	const TranslationServer *server = TranslationServer::get_singleton();
	ERR_FAIL_NULL_V(server, Ref<Translation>());

	Ref<Translation> res;
	int best_score = 0;
	for (const Ref<Translation> &E : _get_translations()) {
		ERR_CONTINUE(E.is_null());
		const int score = server->compare_locales(p_locale, E->get_locale());
		if (score > 0 && score >= best_score) {
			res = E;
			best_score = score;
			if (score == 10) {
				break;
			}
		}
	}
	return res;
}

void TranslationDomain::add_translation(const Ref<Translation> &p_translation) {
	MutexLock lock(mutex);
	if (!translations.has(p_translation)) {
		translations.push_back(p_translation);
	}
}

void TranslationDomain::remove_translation(const Ref<Translation> &p_translation) {
	// The domain's reference may be the last; it is let go after the lock, when `released` is.
	Ref<Translation> released;
	MutexLock lock(mutex);
	const int64_t index = translations.find(p_translation);
	if (index == -1) {
		return;
	}
	released = translations[index];
	const int64_t last = translations.size() - 1;
	if (index != last) {
		// Copied out first: the write may move the vector off a buffer that a walk still shares.
		const Ref<Translation> moved = translations[last];
		translations.set(index, moved);
	}
	translations.resize(last);
}

void TranslationDomain::clear() {
	Vector<Ref<Translation>> released;
	MutexLock lock(mutex);
	released = translations;
	translations.clear();
}

StringName TranslationDomain::translate(const StringName &p_message, const StringName &p_context) const {
	const TranslationServer *server = TranslationServer::get_singleton();
	ERR_FAIL_NULL_V(server, p_message);

	// One view of the translations and settings serves the whole lookup.
	Vector<Ref<Translation>> list;
	PseudolocalizationSettings settings;
	{
		MutexLock lock(mutex);
		list = translations;
		// The texts of the settings are copied only when they will be used.
		if (pseudolocalization.enabled) {
			settings = pseudolocalization;
		}
	}
	auto ask = [&](const Ref<Translation> &p_translation) {
		return p_translation->get_message(p_message, p_context);
	};

	StringName res = _translate_in_locales(*server, list, ask);
	if (res.is_empty()) {
		res = p_message;
	}
	// Untranslated messages are pseudolocalized too, so that they stand out as well.
	return settings.enabled ? _pseudolocalize(settings, res) : res;
}

StringName TranslationDomain::translate_plural(const StringName &p_message, const StringName &p_message_plural, int p_n, const StringName &p_context) const {
	const TranslationServer *server = TranslationServer::get_singleton();
	ERR_FAIL_NULL_V(server, p_n == 1 ? p_message : p_message_plural);

	const Vector<Ref<Translation>> list = _get_translations();
	auto ask = [&](const Ref<Translation> &p_translation) {
		return p_translation->get_plural_message(p_message, p_message_plural, p_n, p_context);
	};

	StringName res = _translate_in_locales(*server, list, ask);
	if (res.is_empty()) {
		return p_n == 1 ? p_message : p_message_plural;
	}
	return res;
}

// Pseudolocalization.

const char32_t *TranslationDomain::_get_accented_version(char32_t p_character) {
	// Each replacement is one code point, or a letter and a combining accent where no precomposed form
	// is used; the odd ones out (kra, short i, eta with oxia) are deliberate look-alikes.
	static const char32_t upper[26][3] = {
		{ 0x00C5 }, { 0x00DF }, { 0x00C7 }, { 0x00D0 }, { 0x00C9 }, { 0x0046, 0x0301 }, { 0x011C },
		{ 0x0124 }, { 0x0128 }, { 0x0134 }, { 0x0138 }, { 0x0141 }, { 0x1E3E }, { 0x0439 },
		{ 0x00D6 }, { 0x1E54 }, { 0x0051, 0x0301 }, { 0x0158 }, { 0x015C }, { 0x0166 }, { 0x0168 },
		{ 0x1E7C }, { 0x0174 }, { 0x0058, 0x0301 }, { 0x0178 }, { 0x017D }
	};
	static const char32_t lower[26][3] = {
		{ 0x00E1 }, { 0x1E05 }, { 0x0107 }, { 0x0064, 0x0301 }, { 0x00E9 }, { 0x0066, 0x0301 }, { 0x01F5 },
		{ 0x0068, 0x0300 }, { 0x00ED }, { 0x01F0 }, { 0x1E31 }, { 0x0142 }, { 0x006D, 0x0300 }, { 0x1F75 },
		{ 0x00F4 }, { 0x1E55 }, { 0x0071, 0x0301 }, { 0x0155 }, { 0x0161 }, { 0x0167 }, { 0x00FC },
		{ 0x1E7D }, { 0x0175 }, { 0x0078, 0x0301 }, { 0x00FD }, { 0x017A }
	};
	if (p_character >= 'A' && p_character <= 'Z') {
		return upper[p_character - 'A'];
	}
	if (p_character >= 'a' && p_character <= 'z') {
		return lower[p_character - 'a'];
	}
	return nullptr;
}

bool TranslationDomain::_is_placeholder(const String &p_message, int64_t p_index) {
	if (p_index >= p_message.length() - 1 || p_message[p_index] != '%') {
		return false;
	}
	switch (p_message[p_index + 1]) {
		case 's':
		case 'c':
		case 'd':
		case 'o':
		case 'x':
		case 'X':
		case 'f':
			return true;
		default:
			return false;
	}
}

bool TranslationDomain::_copy_placeholder(const PseudolocalizationSettings &p_settings, const String &p_message, int64_t &r_index, String &r_result) {
	if (!p_settings.skip_placeholders_enabled || !_is_placeholder(p_message, r_index)) {
		return false;
	}
	r_result += p_message[r_index];
	r_result += p_message[r_index + 1];
	r_index++;
	return true;
}

String TranslationDomain::_get_override_string(const PseudolocalizationSettings &p_settings, const String &p_message) {
	String res;
	const int64_t length = p_message.length();
	for (int64_t i = 0; i < length; i++) {
		if (!_copy_placeholder(p_settings, p_message, i, res)) {
			res += '*';
		}
	}
	return res;
}

String TranslationDomain::_double_vowels(const PseudolocalizationSettings &p_settings, const String &p_message) {
	String res;
	const int64_t length = p_message.length();
	for (int64_t i = 0; i < length; i++) {
		if (_copy_placeholder(p_settings, p_message, i, res)) {
			continue;
		}
		const char32_t c = p_message[i];
		res += c;
		switch (c) {
			case 'a':
			case 'e':
			case 'i':
			case 'o':
			case 'u':
			case 'A':
			case 'E':
			case 'I':
			case 'O':
			case 'U':
				res += c;
				break;
			default:
				break;
		}
	}
	return res;
}

String TranslationDomain::_replace_with_accented_string(const PseudolocalizationSettings &p_settings, const String &p_message) {
	String res;
	const int64_t length = p_message.length();
	for (int64_t i = 0; i < length; i++) {
		if (_copy_placeholder(p_settings, p_message, i, res)) {
			continue;
		}
		const char32_t *accented = _get_accented_version(p_message[i]);
		if (accented) {
			res += accented;
		} else {
			res += p_message[i];
		}
	}
	return res;
}

String TranslationDomain::_wrap_with_fakebidi_characters(const PseudolocalizationSettings &p_settings, const String &p_message) {
	constexpr char32_t right_to_left_override = 0x202E;
	constexpr char32_t pop_directional_formatting = 0x202C;

	// The override is closed around every line break and placeholder, so that they keep their place.
	String res;
	res += right_to_left_override;
	const int64_t length = p_message.length();
	for (int64_t i = 0; i < length; i++) {
		if (p_message[i] == '\n') {
			res += pop_directional_formatting;
			res += '\n';
			res += right_to_left_override;
		} else if (p_settings.skip_placeholders_enabled && _is_placeholder(p_message, i)) {
			res += pop_directional_formatting;
			_copy_placeholder(p_settings, p_message, i, res);
			res += right_to_left_override;
		} else {
			res += p_message[i];
		}
	}
	res += pop_directional_formatting;
	return res;
}

String TranslationDomain::_add_padding(const PseudolocalizationSettings &p_settings, const String &p_message, int64_t p_length) {
	// A negative or non-finite ratio makes a negative count, which repeat refuses: no padding then.
	const int32_t count = Math::float_to_int32(float(p_length) * p_settings.expansion_ratio * 0.5f);
	const String padding = String("_").repeat(count);
	return p_settings.prefix + padding + p_message + padding + p_settings.suffix;
}

StringName TranslationDomain::_pseudolocalize(const PseudolocalizationSettings &p_settings, const StringName &p_message) {
	if (p_message.is_empty()) {
		return p_message;
	}

	String message = p_message;
	// The padding follows the length of the message as it came, before any step lengthened it.
	const int64_t length = message.length();
	if (p_settings.override_enabled) {
		message = _get_override_string(p_settings, message);
	}
	if (p_settings.double_vowels_enabled) {
		message = _double_vowels(p_settings, message);
	}
	if (p_settings.accents_enabled) {
		message = _replace_with_accented_string(p_settings, message);
	}
	if (p_settings.fake_bidi_enabled) {
		message = _wrap_with_fakebidi_characters(p_settings, message);
	}
	return StringName(_add_padding(p_settings, message, length));
}

StringName TranslationDomain::pseudolocalize(const StringName &p_message) const {
	return _pseudolocalize(_get_pseudolocalization_settings(), p_message);
}

// The settings are read and written whole under the lock; nothing else happens when one changes.

bool TranslationDomain::is_pseudolocalization_enabled() const {
	MutexLock lock(mutex);
	return pseudolocalization.enabled;
}

void TranslationDomain::set_pseudolocalization_enabled(bool p_enabled) {
	MutexLock lock(mutex);
	pseudolocalization.enabled = p_enabled;
}

bool TranslationDomain::is_pseudolocalization_accents_enabled() const {
	MutexLock lock(mutex);
	return pseudolocalization.accents_enabled;
}

void TranslationDomain::set_pseudolocalization_accents_enabled(bool p_enabled) {
	MutexLock lock(mutex);
	pseudolocalization.accents_enabled = p_enabled;
}

bool TranslationDomain::is_pseudolocalization_double_vowels_enabled() const {
	MutexLock lock(mutex);
	return pseudolocalization.double_vowels_enabled;
}

void TranslationDomain::set_pseudolocalization_double_vowels_enabled(bool p_enabled) {
	MutexLock lock(mutex);
	pseudolocalization.double_vowels_enabled = p_enabled;
}

bool TranslationDomain::is_pseudolocalization_fake_bidi_enabled() const {
	MutexLock lock(mutex);
	return pseudolocalization.fake_bidi_enabled;
}

void TranslationDomain::set_pseudolocalization_fake_bidi_enabled(bool p_enabled) {
	MutexLock lock(mutex);
	pseudolocalization.fake_bidi_enabled = p_enabled;
}

bool TranslationDomain::is_pseudolocalization_override_enabled() const {
	MutexLock lock(mutex);
	return pseudolocalization.override_enabled;
}

void TranslationDomain::set_pseudolocalization_override_enabled(bool p_enabled) {
	MutexLock lock(mutex);
	pseudolocalization.override_enabled = p_enabled;
}

bool TranslationDomain::is_pseudolocalization_skip_placeholders_enabled() const {
	MutexLock lock(mutex);
	return pseudolocalization.skip_placeholders_enabled;
}

void TranslationDomain::set_pseudolocalization_skip_placeholders_enabled(bool p_enabled) {
	MutexLock lock(mutex);
	pseudolocalization.skip_placeholders_enabled = p_enabled;
}

float TranslationDomain::get_pseudolocalization_expansion_ratio() const {
	MutexLock lock(mutex);
	return pseudolocalization.expansion_ratio;
}

void TranslationDomain::set_pseudolocalization_expansion_ratio(float p_ratio) {
	MutexLock lock(mutex);
	pseudolocalization.expansion_ratio = p_ratio;
}

String TranslationDomain::get_pseudolocalization_prefix() const {
	MutexLock lock(mutex);
	return pseudolocalization.prefix;
}

void TranslationDomain::set_pseudolocalization_prefix(const String &p_prefix) {
	MutexLock lock(mutex);
	pseudolocalization.prefix = p_prefix;
}

String TranslationDomain::get_pseudolocalization_suffix() const {
	MutexLock lock(mutex);
	return pseudolocalization.suffix;
}

void TranslationDomain::set_pseudolocalization_suffix(const String &p_suffix) {
	MutexLock lock(mutex);
	pseudolocalization.suffix = p_suffix;
}

void TranslationDomain::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_translation_object", "locale"), &TranslationDomain::get_translation_object);
	ClassDB::bind_method(D_METHOD("add_translation", "translation"), &TranslationDomain::add_translation);
	ClassDB::bind_method(D_METHOD("remove_translation", "translation"), &TranslationDomain::remove_translation);
	ClassDB::bind_method(D_METHOD("clear"), &TranslationDomain::clear);
	ClassDB::bind_method(D_METHOD("translate", "message", "context"), &TranslationDomain::translate, DEFVAL(StringName()));
	ClassDB::bind_method(D_METHOD("translate_plural", "message", "message_plural", "n", "context"), &TranslationDomain::translate_plural, DEFVAL(StringName()));

	ClassDB::bind_method(D_METHOD("is_pseudolocalization_enabled"), &TranslationDomain::is_pseudolocalization_enabled);
	ClassDB::bind_method(D_METHOD("set_pseudolocalization_enabled", "enabled"), &TranslationDomain::set_pseudolocalization_enabled);
	ClassDB::bind_method(D_METHOD("is_pseudolocalization_accents_enabled"), &TranslationDomain::is_pseudolocalization_accents_enabled);
	ClassDB::bind_method(D_METHOD("set_pseudolocalization_accents_enabled", "enabled"), &TranslationDomain::set_pseudolocalization_accents_enabled);
	ClassDB::bind_method(D_METHOD("is_pseudolocalization_double_vowels_enabled"), &TranslationDomain::is_pseudolocalization_double_vowels_enabled);
	ClassDB::bind_method(D_METHOD("set_pseudolocalization_double_vowels_enabled", "enabled"), &TranslationDomain::set_pseudolocalization_double_vowels_enabled);
	ClassDB::bind_method(D_METHOD("is_pseudolocalization_fake_bidi_enabled"), &TranslationDomain::is_pseudolocalization_fake_bidi_enabled);
	ClassDB::bind_method(D_METHOD("set_pseudolocalization_fake_bidi_enabled", "enabled"), &TranslationDomain::set_pseudolocalization_fake_bidi_enabled);
	ClassDB::bind_method(D_METHOD("is_pseudolocalization_override_enabled"), &TranslationDomain::is_pseudolocalization_override_enabled);
	ClassDB::bind_method(D_METHOD("set_pseudolocalization_override_enabled", "enabled"), &TranslationDomain::set_pseudolocalization_override_enabled);
	ClassDB::bind_method(D_METHOD("is_pseudolocalization_skip_placeholders_enabled"), &TranslationDomain::is_pseudolocalization_skip_placeholders_enabled);
	ClassDB::bind_method(D_METHOD("set_pseudolocalization_skip_placeholders_enabled", "enabled"), &TranslationDomain::set_pseudolocalization_skip_placeholders_enabled);
	ClassDB::bind_method(D_METHOD("get_pseudolocalization_expansion_ratio"), &TranslationDomain::get_pseudolocalization_expansion_ratio);
	ClassDB::bind_method(D_METHOD("set_pseudolocalization_expansion_ratio", "ratio"), &TranslationDomain::set_pseudolocalization_expansion_ratio);
	ClassDB::bind_method(D_METHOD("get_pseudolocalization_prefix"), &TranslationDomain::get_pseudolocalization_prefix);
	ClassDB::bind_method(D_METHOD("set_pseudolocalization_prefix", "prefix"), &TranslationDomain::set_pseudolocalization_prefix);
	ClassDB::bind_method(D_METHOD("get_pseudolocalization_suffix"), &TranslationDomain::get_pseudolocalization_suffix);
	ClassDB::bind_method(D_METHOD("set_pseudolocalization_suffix", "suffix"), &TranslationDomain::set_pseudolocalization_suffix);
	ClassDB::bind_method(D_METHOD("pseudolocalize", "message"), &TranslationDomain::pseudolocalize);

	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "pseudolocalization_enabled"), "set_pseudolocalization_enabled", "is_pseudolocalization_enabled");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "pseudolocalization_accents_enabled"), "set_pseudolocalization_accents_enabled", "is_pseudolocalization_accents_enabled");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "pseudolocalization_double_vowels_enabled"), "set_pseudolocalization_double_vowels_enabled", "is_pseudolocalization_double_vowels_enabled");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "pseudolocalization_fake_bidi_enabled"), "set_pseudolocalization_fake_bidi_enabled", "is_pseudolocalization_fake_bidi_enabled");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "pseudolocalization_override_enabled"), "set_pseudolocalization_override_enabled", "is_pseudolocalization_override_enabled");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "pseudolocalization_skip_placeholders_enabled"), "set_pseudolocalization_skip_placeholders_enabled", "is_pseudolocalization_skip_placeholders_enabled");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "pseudolocalization_expansion_ratio"), "set_pseudolocalization_expansion_ratio", "get_pseudolocalization_expansion_ratio");
	ADD_PROPERTY(PropertyInfo(Variant::STRING, "pseudolocalization_prefix"), "set_pseudolocalization_prefix", "get_pseudolocalization_prefix");
	ADD_PROPERTY(PropertyInfo(Variant::STRING, "pseudolocalization_suffix"), "set_pseudolocalization_suffix", "get_pseudolocalization_suffix");
}
