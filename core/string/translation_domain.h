#pragma once

// TranslationDomain: one set of translations that answers lookups together. For a message it asks
// each translation whose locale matches the server's current locale, prefers the best match, then
// tries the server's fallback locale, and gives the source text back when nothing translates it.
// It also owns the pseudolocalization settings and applies them to singular lookups: a distortion of
// texts (accents, doubled vowels, right-to-left wrapping, replacement, padding and brackets) that
// shows untranslated or truncated texts during testing.

#include "core/object/ref_counted.h"
#include "core/os/mutex.h"
#include "core/string/translation.h"

class TranslationServer;

class TranslationDomain : public RefCounted {
	OVCLASS(TranslationDomain, RefCounted);

	struct PseudolocalizationSettings {
		bool enabled = false;
		bool accents_enabled = true;
		bool double_vowels_enabled = false;
		bool fake_bidi_enabled = false;
		bool override_enabled = false;
		bool skip_placeholders_enabled = true;
		float expansion_ratio = 0.0;
		String prefix = "[";
		String suffix = "]";
	};

	// The translations, each object once (a null reference may be added and then stays), in the order
	// they were added, except that removing one moves the last into its place.
	//
	// Lookups come from every thread that translates while a script or the start-up adds translations
	// and changes settings, so both fields are only touched under `mutex`. A lookup holds it just long
	// enough to copy `translations`, which shares the buffer: a change made meanwhile copies it first,
	// so a translation's own lookup (a script, say) may change this domain without disturbing the walk,
	// and every translation walked stays alive until the walk ends.
	mutable BinaryMutex mutex;
	Vector<Ref<Translation>> translations;
	PseudolocalizationSettings pseudolocalization;

	Vector<Ref<Translation>> _get_translations() const;
	PseudolocalizationSettings _get_pseudolocalization_settings() const;

	// Named like the lookups it serves, so that its reports name them.
	template <typename Ask>
	static StringName get_message_from_translations(const Vector<Ref<Translation>> &p_translations, const String &p_locale, Ask p_ask);
	// The lookup in the current locale, then in the fallback locale; empty when neither has the message.
	template <typename Ask>
	static StringName _translate_in_locales(const TranslationServer &p_server, const Vector<Ref<Translation>> &p_translations, Ask p_ask);

	// The replacement of an ASCII letter in accent pseudolocalization; null for any other character.
	static const char32_t *_get_accented_version(char32_t p_character);

	// The steps of pseudolocalize, each applied to the whole text.
	static bool _is_placeholder(const String &p_message, int64_t p_index);
	// With placeholder skipping on, copies the placeholder at r_index unchanged to r_result, moves
	// r_index onto its second character and answers true; otherwise does nothing and answers false.
	static bool _copy_placeholder(const PseudolocalizationSettings &p_settings, const String &p_message, int64_t &r_index, String &r_result);
	static String _get_override_string(const PseudolocalizationSettings &p_settings, const String &p_message);
	static String _double_vowels(const PseudolocalizationSettings &p_settings, const String &p_message);
	static String _replace_with_accented_string(const PseudolocalizationSettings &p_settings, const String &p_message);
	static String _wrap_with_fakebidi_characters(const PseudolocalizationSettings &p_settings, const String &p_message);
	static String _add_padding(const PseudolocalizationSettings &p_settings, const String &p_message, int64_t p_length);
	static StringName _pseudolocalize(const PseudolocalizationSettings &p_settings, const StringName &p_message);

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

	bool is_pseudolocalization_enabled() const;
	void set_pseudolocalization_enabled(bool p_enabled);
	bool is_pseudolocalization_accents_enabled() const;
	void set_pseudolocalization_accents_enabled(bool p_enabled);
	bool is_pseudolocalization_double_vowels_enabled() const;
	void set_pseudolocalization_double_vowels_enabled(bool p_enabled);
	bool is_pseudolocalization_fake_bidi_enabled() const;
	void set_pseudolocalization_fake_bidi_enabled(bool p_enabled);
	bool is_pseudolocalization_override_enabled() const;
	void set_pseudolocalization_override_enabled(bool p_enabled);
	bool is_pseudolocalization_skip_placeholders_enabled() const;
	void set_pseudolocalization_skip_placeholders_enabled(bool p_enabled);
	float get_pseudolocalization_expansion_ratio() const;
	void set_pseudolocalization_expansion_ratio(float p_ratio);
	String get_pseudolocalization_prefix() const;
	void set_pseudolocalization_prefix(const String &p_prefix);
	String get_pseudolocalization_suffix() const;
	void set_pseudolocalization_suffix(const String &p_suffix);

	StringName pseudolocalize(const StringName &p_message) const;

	TranslationDomain() {}
};
