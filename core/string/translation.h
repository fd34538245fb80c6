#pragma once

// Translation: a resource that maps source messages to translated messages for one locale. This base
// class keeps a plain one-to-one map without contexts or plural forms, and warns when a caller uses
// either; TranslationPO and OptimizedTranslation derive from it. Scripts and native extensions can
// answer lookups themselves by overriding "_get_message" and "_get_plural_message".
//
// A translation never decides whether it applies: the translation domain compares its locale with
// the wanted one and asks it only then.

#include "core/io/resource.h"
#include "core/os/mutex.h"
#include "core/templates/hash_map.h"
#include "core/templates/list.h"
#include "core/variant/dictionary.h"

#include <atomic>

class Translation : public Resource {
	OVCLASS(Translation, Resource);

	String locale = "en";
	HashMap<StringName, StringName> translation_map;

	// A script-overridable lookup, asked before the built-in one: of the attached script on every call,
	// of a native extension class through what one lookup per object found (possibly nothing).
	//
	// Lookups come from every thread that translates, and the first one of an object fills the record:
	// it is filled under lookup_override_mutex and published through looked_up, after which it is only
	// read.
	struct LookupOverride {
		StringName name;
		std::atomic<bool> looked_up = false;
		void *call_data = nullptr;
		OVExtensionClassCallVirtual function = nullptr;
	};
	mutable LookupOverride get_message_override { "_get_message" };
	mutable LookupOverride get_plural_message_override { "_get_plural_message" };
	// Shared by every translation: it is taken once per object and method at most. Recursive, since
	// the extension's lookup may itself translate.
	static inline Mutex lookup_override_mutex;

	// The descriptions of the two overridable methods; their compatibility hashes name them to extensions.
	static MethodInfo _get_message_override_info();
	static MethodInfo _get_plural_message_override_info();

	// Runs on the main thread once the locale changed.
	void _notify_translation_changed_if_applies();

	// Asks the attached script for p_method; true with its answer in r_message when it gave one.
	bool _call_script_override(const StringName &p_method, const Variant **p_args, int p_arg_count, StringName &r_message) const;
	// Fills p_override from the extension class's lookups, once; the caller holds lookup_override_mutex.
	void _look_up_extension_override(const ObjectOVExtension *p_extension, LookupOverride &p_override, MethodInfo (*p_describe)()) const;
	// Asks the object's native extension class, looking the override up on first use; true with its
	// answer in r_message when the class overrides the method.
	bool _call_extension_override(LookupOverride &p_override, MethodInfo (*p_describe)(), const OVExtensionConstTypePtr *p_args, StringName &r_message) const;

protected:
	static void _bind_methods();

public:
	// Translation files are their own kind of resource file; the optimized form shares the extension.
	static void register_res_base_extension();

	virtual String get_save_class() const override { return "Translation"; }
	virtual String get_base_extension() const override { return "translation"; }

	// The virtual operations, in the order of the class's virtual table. The first three serve the
	// script-visible message list and the stored "messages" property.
	virtual Vector<String> _get_message_list() const;
	virtual Dictionary _get_messages() const;
	virtual void _set_messages(const Dictionary &p_messages);
	virtual void add_message(const StringName &p_src_text, const StringName &p_xlated_text, const StringName &p_context = StringName());
	virtual void add_plural_message(const StringName &p_src_text, const Vector<String> &p_plural_xlated_texts, const StringName &p_context = StringName());
	virtual StringName get_message(const StringName &p_src_text, const StringName &p_context = StringName()) const;
	virtual StringName get_plural_message(const StringName &p_src_text, const StringName &p_plural_text, int p_n, const StringName &p_context = StringName()) const;
	virtual void erase_message(const StringName &p_src_text, const StringName &p_context = StringName());
	virtual void get_message_list(List<StringName> *r_messages) const;
	virtual int get_message_count() const;
	virtual Vector<String> get_translated_message_list() const;

	// The locale is kept in its standard form (without added defaults).
	void set_locale(const String &p_locale);
	String get_locale() const { return locale; }

	Translation() {}
};
