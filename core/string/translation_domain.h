#pragma once

// TranslationDomain: one set of translations that answers lookups together. For a message it asks
// each translation whose locale matches the server's current locale, prefers the best match, then
// tries the server's fallback locale, and gives the source text back when nothing translates it.
// It also owns the pseudolocalization settings and applies them to singular lookups: a distortion of
// texts (accents, doubled vowels, right-to-left wrapping, replacement, padding and brackets) that
// shows untranslated or truncated texts during testing.

#include "core/object/ref_counted.h"
#include "core/string/translation.h"
#include "core/templates/hash_set.h"

class TranslationDomain : public RefCounted {
	OVCLASS(TranslationDomain, RefCounted);

	// Translations are kept by identity; a null reference may be added and then stays.
	struct TranslationHasher {
		static _FORCE_INLINE_ uint32_t hash(const Ref<Translation> &p_translation) {
			return HashMapHasherDefault::hash(p_translation.ptr());
		}
	};

	HashSet<Ref<Translation>, TranslationHasher> translations;

	bool pseudolocalization_enabled = false;
	bool pseudolocalization_accents_enabled = true;
	bool pseudolocalization_double_vowels_enabled = false;
	bool pseudolocalization_fake_bidi_enabled = false;
	bool pseudolocalization_override_enabled = false;
	bool pseudolocalization_skip_placeholders_enabled = true;
	float pseudolocalization_expansion_ratio = 0.0;
	String pseudolocalization_prefix = "[";
	String pseudolocalization_suffix = "]";

	// Named like the lookups it serves, so that its reports name them.
	template <typename Ask>
	StringName get_message_from_translations(const String &p_locale, Ask p_ask) const;

	// The replacement of an ASCII letter in accent pseudolocalization; null for any other character.
	static const char32_t *_get_accented_version(char32_t p_character);

	// The steps of pseudolocalize, each applied to the whole text.
	bool _is_placeholder(const String &p_message, int64_t p_index) const;
	// With placeholder skipping on, copies the placeholder at r_index unchanged to r_result, moves
	// r_index onto its second character and answers true; otherwise does nothing and answers false.
	bool _copy_placeholder(const String &p_message, int64_t &r_index, String &r_result) const;
	String _get_override_string(const String &p_message) const;
	String _double_vowels(const String &p_message) const;
	String _replace_with_accented_string(const String &p_message) const;
	String _wrap_with_fakebidi_characters(const String &p_message) const;
	String _add_padding(const String &p_message, int64_t p_length) const;

protected:
	static void _bind_methods();

public:
	// The best answer of the translations for p_locale, or the empty name.
	StringName get_message_from_translations(const String &p_locale, const StringName &p_message, const StringName &p_context) const;
	StringName get_message_from_translations(const String &p_locale, const StringName &p_message, const StringName &p_message_plural, int p_n, const StringName &p_context) const;
	// The locales of the translations, each once, in the order of the set.
	Vector<String> get_loaded_locales() const;

	Ref<Translation> get_translation_object(const String &p_locale) const;

	void add_translation(const Ref<Translation> &p_translation);
	void remove_translation(const Ref<Translation> &p_translation);
	void clear();

	StringName translate(const StringName &p_message, const StringName &p_context) const;
	StringName translate_plural(const StringName &p_message, const StringName &p_message_plural, int p_n, const StringName &p_context) const;

	bool is_pseudolocalization_enabled() const { return pseudolocalization_enabled; }
	void set_pseudolocalization_enabled(bool p_enabled) { pseudolocalization_enabled = p_enabled; }
	bool is_pseudolocalization_accents_enabled() const { return pseudolocalization_accents_enabled; }
	void set_pseudolocalization_accents_enabled(bool p_enabled) { pseudolocalization_accents_enabled = p_enabled; }
	bool is_pseudolocalization_double_vowels_enabled() const { return pseudolocalization_double_vowels_enabled; }
	void set_pseudolocalization_double_vowels_enabled(bool p_enabled) { pseudolocalization_double_vowels_enabled = p_enabled; }
	bool is_pseudolocalization_fake_bidi_enabled() const { return pseudolocalization_fake_bidi_enabled; }
	void set_pseudolocalization_fake_bidi_enabled(bool p_enabled) { pseudolocalization_fake_bidi_enabled = p_enabled; }
	bool is_pseudolocalization_override_enabled() const { return pseudolocalization_override_enabled; }
	void set_pseudolocalization_override_enabled(bool p_enabled) { pseudolocalization_override_enabled = p_enabled; }
	bool is_pseudolocalization_skip_placeholders_enabled() const { return pseudolocalization_skip_placeholders_enabled; }
	void set_pseudolocalization_skip_placeholders_enabled(bool p_enabled) { pseudolocalization_skip_placeholders_enabled = p_enabled; }
	float get_pseudolocalization_expansion_ratio() const { return pseudolocalization_expansion_ratio; }
	void set_pseudolocalization_expansion_ratio(float p_ratio) { pseudolocalization_expansion_ratio = p_ratio; }
	String get_pseudolocalization_prefix() const { return pseudolocalization_prefix; }
	void set_pseudolocalization_prefix(const String &p_prefix) { pseudolocalization_prefix = p_prefix; }
	String get_pseudolocalization_suffix() const { return pseudolocalization_suffix; }
	void set_pseudolocalization_suffix(const String &p_suffix) { pseudolocalization_suffix = p_suffix; }

	StringName pseudolocalize(const StringName &p_message) const;

	TranslationDomain() {}
};
