#include "core/string/translation.h"

#include "core/object/callable_method_pointer.h"
#include "core/object/class_db.h"
#include "core/object/message_queue.h"
#include "core/object/script_instance.h"
#include "core/os/main_loop.h"
#include "core/os/os.h"
#include "core/os/thread.h"
#include "core/string/translation_server.h"

// The plain translation: lookups in one map from source to translated message, with the overrides of
// an attached script asked first.

bool Translation::_call_script_override(const StringName &p_method, const Variant **p_args, int p_arg_count, StringName &r_message) const {
	ScriptInstance *instance = get_script_instance();
	if (!instance) {
		return false;
	}
	// The script is asked on every call: it may gain or lose the method while it lives.
	Callable::CallError call_error;
	const Variant ret = instance->callp(p_method, p_args, p_arg_count, call_error);
	if (call_error.error != Callable::CallError::CALL_OK) {
		return false;
	}
	r_message = ret;
	return true;
}

void Translation::_look_up_extension_override(const ObjectOVExtension *p_extension, LookupOverride &p_override, MethodInfo (*p_describe)()) const {
	// Another thread may have filled the record while this one waited for the lock.
	if (p_override.looked_up.load(std::memory_order_relaxed)) {
		return;
	}
	const uint32_t hash = p_describe().get_compatibility_hash();
	const OVExtensionConstStringNamePtr name = &p_override.name;
	if (p_extension->get_virtual_call_data2 && p_extension->call_virtual_with_data) {
		p_override.call_data = p_extension->get_virtual_call_data2(p_extension->class_userdata, name, hash);
	} else if (p_extension->get_virtual2) {
		p_override.function = p_extension->get_virtual2(p_extension->class_userdata, name, hash);
	} else if (ClassDB::get_virtual_method_compatibility_hashes(get_class_static(), p_override.name).is_empty()) {
		// A library that knows methods by name alone may answer only while no older signature of
		// the method exists that it could mean instead.
		if (p_extension->get_virtual_call_data && p_extension->call_virtual_with_data) {
			p_override.call_data = p_extension->get_virtual_call_data(p_extension->class_userdata, name);
		} else if (p_extension->get_virtual) {
			p_override.function = p_extension->get_virtual(p_extension->class_userdata, name);
		}
	}
	p_override.looked_up.store(true, std::memory_order_release);
}

bool Translation::_call_extension_override(LookupOverride &p_override, MethodInfo (*p_describe)(), const OVExtensionConstTypePtr *p_args, StringName &r_message) const {
	const ObjectOVExtension *extension = _get_extension();
	if (!extension) {
		return false;
	}
	if (!p_override.looked_up.load(std::memory_order_acquire)) {
		MutexLock lock(lookup_override_mutex);
		_look_up_extension_override(extension, p_override, p_describe);
	}

	if (p_override.call_data) {
		extension->call_virtual_with_data(_get_extension_instance(), &p_override.name, p_override.call_data, p_args, &r_message);
		return true;
	}
	if (p_override.function) {
		p_override.function(_get_extension_instance(), p_args, &r_message);
		return true;
	}
	return false;
}

MethodInfo Translation::_get_message_override_info() {
	MethodInfo info(PropertyInfo(Variant::STRING_NAME, ""), "_get_message", PropertyInfo(Variant::STRING_NAME, "src_message"), PropertyInfo(Variant::STRING_NAME, "context"));
	info.flags = METHOD_FLAG_VIRTUAL | METHOD_FLAG_CONST;
	return info;
}

MethodInfo Translation::_get_plural_message_override_info() {
	MethodInfo info(PropertyInfo(Variant::STRING_NAME, ""), "_get_plural_message", PropertyInfo(Variant::STRING_NAME, "src_message"), PropertyInfo(Variant::STRING_NAME, "src_plural_message"), PropertyInfo(Variant::INT, "n"), PropertyInfo(Variant::STRING_NAME, "context"));
	info.flags = METHOD_FLAG_VIRTUAL | METHOD_FLAG_CONST;
	return info;
}

// The sources or the translated messages of p_map, in map order.
static Vector<String> _translation_map_texts(const HashMap<StringName, StringName> &p_map, bool p_translated) {
	Vector<String> texts;
	if (texts.resize(p_map.size()) != OK) {
		return Vector<String>();
	}
	String *w = texts.ptrw();
	int64_t i = 0;
	for (const KeyValue<StringName, StringName> &E : p_map) {
		w[i++] = p_translated ? E.value : E.key;
	}
	return texts;
}

Vector<String> Translation::_get_message_list() const {
	return _translation_map_texts(translation_map, false);
}

Dictionary Translation::_get_messages() const {
	Dictionary messages;
	for (const KeyValue<StringName, StringName> &E : translation_map) {
		messages[E.key] = E.value;
	}
	return messages;
}

// Merges: entries whose sources are not in p_messages stay.
void Translation::_set_messages(const Dictionary &p_messages) {
	for (const Variant *key = p_messages.next(); key; key = p_messages.next(key)) {
		translation_map[StringName(*key)] = StringName(p_messages[*key]);
	}
}

void Translation::add_message(const StringName &p_src_text, const StringName &p_xlated_text, const StringName &p_context) {
	translation_map[p_src_text] = p_xlated_text;
}

void Translation::add_plural_message(const StringName &p_src_text, const Vector<String> &p_plural_xlated_texts, const StringName &p_context) {
	WARN_PRINT("Translation class doesn't handle plural messages. Calling add_plural_message() on a Translation instance is probably a mistake. \nUse a derived Translation class that handles plurals, such as TranslationPO class");
	ERR_FAIL_COND_MSG(p_plural_xlated_texts.is_empty(), "Parameter vector p_plural_xlated_texts passed in is empty.");
	translation_map[p_src_text] = StringName(p_plural_xlated_texts[0]);
}

StringName Translation::get_message(const StringName &p_src_text, const StringName &p_context) const {
	StringName message;
	{
		const Variant src = p_src_text;
		const Variant context = p_context;
		const Variant *args[2] = { &src, &context };
		if (_call_script_override(get_message_override.name, args, 2, message)) {
			return message;
		}
	}
	{
		const OVExtensionConstTypePtr args[2] = { &p_src_text, &p_context };
		if (_call_extension_override(get_message_override, &_get_message_override_info, args, message)) {
			return message;
		}
	}

	if (!p_context.is_empty()) {
		WARN_PRINT("Translation class doesn't handle context. Using context in get_message() on a Translation instance is probably a mistake. \nUse a derived Translation class that handles context, such as TranslationPO class");
	}

	const StringName *found = translation_map.getptr(p_src_text);
	return found ? *found : StringName();
}

StringName Translation::get_plural_message(const StringName &p_src_text, const StringName &p_plural_text, int p_n, const StringName &p_context) const {
	StringName message;
	{
		const Variant src = p_src_text;
		const Variant plural = p_plural_text;
		const Variant n = p_n;
		const Variant context = p_context;
		const Variant *args[4] = { &src, &plural, &n, &context };
		if (_call_script_override(get_plural_message_override.name, args, 4, message)) {
			return message;
		}
	}
	{
		// Integers travel to extensions as 64-bit values.
		const int64_t n = p_n;
		const OVExtensionConstTypePtr args[4] = { &p_src_text, &p_plural_text, &n, &p_context };
		if (_call_extension_override(get_plural_message_override, &_get_plural_message_override_info, args, message)) {
			return message;
		}
	}

	WARN_PRINT("Translation class doesn't handle plural messages. Calling get_plural_message() on a Translation instance is probably a mistake. \nUse a derived Translation class that handles plurals, such as TranslationPO class");
	return get_message(p_src_text);
}

void Translation::erase_message(const StringName &p_src_text, const StringName &p_context) {
	if (!p_context.is_empty()) {
		WARN_PRINT("Translation class doesn't handle context. Using context in erase_message() on a Translation instance is probably a mistake. \nUse a derived Translation class that handles context, such as TranslationPO class");
	}
	translation_map.erase(p_src_text);
}

void Translation::get_message_list(List<StringName> *r_messages) const {
	for (const KeyValue<StringName, StringName> &E : translation_map) {
		r_messages->push_back(E.key);
	}
}

int Translation::get_message_count() const {
	return translation_map.size();
}

Vector<String> Translation::get_translated_message_list() const {
	return _translation_map_texts(translation_map, true);
}

void Translation::set_locale(const String &p_locale) {
	const TranslationServer *server = TranslationServer::get_singleton();
	// Without the server's tables the locale could not be brought into its standard form.
	ERR_FAIL_NULL(server);
	locale = server->standardize_locale(p_locale);

	if (Thread::is_main_thread()) {
		_notify_translation_changed_if_applies();
		return;
	}
	// Other threads leave the notice to the main thread's next flush. The callable names this object
	// by id, so a translation freed before then is not touched. Without a main queue there is no main
	// loop either, and nothing to tell.
	CallQueue *queue = MessageQueue::get_main_singleton();
	if (queue) {
		queue->push_callablep(callable_mp(this, &Translation::_notify_translation_changed_if_applies), nullptr, 0, false);
	}
}

void Translation::_notify_translation_changed_if_applies() {
	const OS *os = OS::get_singleton();
	MainLoop *main_loop = os ? os->get_main_loop() : nullptr;
	if (!main_loop) {
		return;
	}
	const TranslationServer *server = TranslationServer::get_singleton();
	// Only the locale is compared: a translation of a loaded locale changes what lookups may find,
	// whether or not this very object is loaded.
	if (server && server->get_loaded_locales().has(locale)) {
		main_loop->notification(MainLoop::NOTIFICATION_TRANSLATION_CHANGED);
	}
}

void Translation::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_locale", "locale"), &Translation::set_locale);
	ClassDB::bind_method(D_METHOD("get_locale"), &Translation::get_locale);
	// The virtual operations are bound as they are, so a script reaches the subclass's override.
	ClassDB::bind_method(D_METHOD("add_message", "src_message", "xlated_message", "context"), &Translation::add_message, DEFVAL(StringName()));
	ClassDB::bind_method(D_METHOD("add_plural_message", "src_message", "xlated_messages", "context"), &Translation::add_plural_message, DEFVAL(StringName()));
	ClassDB::bind_method(D_METHOD("get_message", "src_message", "context"), &Translation::get_message, DEFVAL(StringName()));
	ClassDB::bind_method(D_METHOD("get_plural_message", "src_message", "src_plural_message", "n", "context"), &Translation::get_plural_message, DEFVAL(StringName()));
	ClassDB::bind_method(D_METHOD("erase_message", "src_message", "context"), &Translation::erase_message, DEFVAL(StringName()));
	ClassDB::bind_method(D_METHOD("get_message_list"), &Translation::_get_message_list);
	ClassDB::bind_method(D_METHOD("get_translated_message_list"), &Translation::get_translated_message_list);
	ClassDB::bind_method(D_METHOD("get_message_count"), &Translation::get_message_count);
	ClassDB::bind_method(D_METHOD("_set_messages", "messages"), &Translation::_set_messages);
	ClassDB::bind_method(D_METHOD("_get_messages"), &Translation::_get_messages);

	ADD_PROPERTY(PropertyInfo(Variant::DICTIONARY, "messages", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_INTERNAL), "_set_messages", "_get_messages");
	ADD_PROPERTY(PropertyInfo(Variant::STRING, "locale"), "set_locale", "get_locale");

	ClassDB::add_virtual_method(get_class_static(), _get_message_override_info());
	ClassDB::add_virtual_method(get_class_static(), _get_plural_message_override_info());
}

void Translation::register_res_base_extension() {
	ClassDB::add_resource_base_extension("translation", get_class_static());
}
