// Object's message translation: each object translates through the translation domain it names
// (the main domain by default), unless message translation is switched off for it.

#include "core/object/object.h"

#include "core/string/translation_server.h"

String Object::tr(const StringName &p_message, const StringName &p_context) const {
	TranslationServer *server = TranslationServer::get_singleton();
	if (!message_translation || !server) {
		return p_message;
	}
	const Ref<TranslationDomain> domain = server->get_or_add_domain(get_translation_domain());
	return domain->translate(p_message, p_context);
}

String Object::tr_n(const StringName &p_message, const StringName &p_message_plural, int p_n, const StringName &p_context) const {
	TranslationServer *server = TranslationServer::get_singleton();
	if (!message_translation || !server) {
		// Untranslated, the plural form is the one for every count but one.
		if (p_n == 1) {
			return p_message;
		}
		return p_message_plural;
	}
	const Ref<TranslationDomain> domain = server->get_or_add_domain(get_translation_domain());
	return domain->translate_plural(p_message, p_message_plural, p_n, p_context);
}
