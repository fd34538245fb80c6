#include "core/string/translation.h"

#include "core/object/message_queue.h"
#include "core/object/script_instance.h"
#include "core/object/script_language.h"
#include "core/os/thread.h"
#include "tests/core/string/translation_test_support.h"
#include "tests/report_capture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace test_translation {

using translation_test_support::MainLoopOS;
using translation_test_support::make_translation;
using translation_test_support::RecordingMainLoop;
using translation_test_support::utf8_of;

const char *const PLURAL_ADD_WARNING = "Translation class doesn't handle plural messages. Calling add_plural_message() on a Translation instance is probably a mistake. \nUse a derived Translation class that handles plurals, such as TranslationPO class";
const char *const PLURAL_GET_WARNING = "Translation class doesn't handle plural messages. Calling get_plural_message() on a Translation instance is probably a mistake. \nUse a derived Translation class that handles plurals, such as TranslationPO class";
const char *const CONTEXT_GET_WARNING = "Translation class doesn't handle context. Using context in get_message() on a Translation instance is probably a mistake. \nUse a derived Translation class that handles context, such as TranslationPO class";
const char *const CONTEXT_ERASE_WARNING = "Translation class doesn't handle context. Using context in erase_message() on a Translation instance is probably a mistake. \nUse a derived Translation class that handles context, such as TranslationPO class";

// A subclass that answers every lookup itself, as TranslationPO and scripts may.
class AnsweringTranslation : public Translation {
	OVCLASS(AnsweringTranslation, Translation);

public:
	StringName get_message(const StringName &p_src_text, const StringName &p_context) const override {
		return StringName(String("answer to ") + String(p_src_text));
	}
};

// A script instance that may define the two lookup overrides and records what they were asked.
class OverridingScriptInstance : public ScriptInstance {
public:
	bool defines_overrides = true;
	std::vector<std::string> calls;

	bool set(const StringName &p_name, const Variant &p_value) override { return false; }
	bool get(const StringName &p_name, Variant &r_ret) const override { return false; }
	void get_property_list(List<PropertyInfo> *p_properties) const override {}
	Variant::Type get_property_type(const StringName &p_name, bool *r_is_valid) const override { return Variant::NIL; }
	Object *get_owner() override { return nullptr; }
	ScriptLanguage *get_language() override { return nullptr; }
	void validate_property(PropertyInfo &p_property) const override {}
	bool property_can_revert(const StringName &p_name) const override { return false; }
	bool property_get_revert(const StringName &p_name, Variant &r_ret) const override { return false; }
	void get_method_list(List<MethodInfo> *p_list) const override {}
	bool has_method(const StringName &p_method) const override { return defines_overrides; }
	int get_method_argument_count(const StringName &p_method, bool *r_is_valid) const override { return 0; }

	Variant callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) override {
		if (!defines_overrides) {
			r_error.error = Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND;
			return Variant();
		}
		std::string call = utf8_of(p_method);
		for (int i = 0; i < p_argcount; i++) {
			if (p_args[i]->get_type() == Variant::STRING_NAME) {
				call += " " + utf8_of(StringName(*p_args[i])) + "(name)";
			} else {
				call += " " + std::to_string(int64_t(*p_args[i]));
			}
		}
		calls.push_back(call);
		r_error.error = Callable::CallError::CALL_OK;
		return StringName(String("scripted ") + String(StringName(*p_args[0])));
	}
	Variant call_const(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) override {
		return callp(p_method, p_args, p_argcount, r_error);
	}
	void notification(int p_notification, bool p_reversed) override {}
	String to_string(bool *r_valid) override { return String(); }
	Ref<Script> get_script() const override { return Ref<Script>(); }
};

std::vector<std::string> names(const List<StringName> &p_list) {
	std::vector<std::string> out;
	for (const StringName &name : p_list) {
		out.push_back(utf8_of(name));
	}
	return out;
}

std::vector<std::string> texts(const Vector<String> &p_list) {
	std::vector<std::string> out;
	for (const String &text : p_list) {
		out.push_back(ustring_test_support::utf8_of(text));
	}
	return out;
}

class TranslationTest : public translation_test_support::TranslationServerFixture {};

TEST_F(TranslationTest, LocaleIsKeptInStandardFormWithoutDefaults) {
	const struct {
		const char *given;
		const char *stored;
	} cases[] = {
		{ "en-US", "en_US" },
		{ "zh_TW", "zh_TW" }, // No script is added.
		{ "fr", "fr" },
		{ "sr-Latn-RS", "sr_Latn_RS" },
	};
	Ref<Translation> translation;
	translation.instantiate();
	EXPECT_EQ(translation->get_locale(), "en");
	for (const auto &c : cases) {
		translation->set_locale(c.given);
		EXPECT_EQ(ustring_test_support::utf8_of(translation->get_locale()), c.stored) << c.given;
	}
}

TEST_F(TranslationTest, LookupReturnsTheStoredMessageOrTheEmptyName) {
	Ref<Translation> translation = make_translation("de", { { "Hello", "Hallo" }, { "Bye", "Tschüss" } });
	EXPECT_EQ(utf8_of(translation->get_message("Hello")), "Hallo");
	EXPECT_EQ(utf8_of(translation->get_message(StringName(String::utf8("Bye")))), "Tschüss");
	// A missing source gives the empty name, not the source text: the domain decides what to fall back to.
	EXPECT_EQ(translation->get_message("Missing"), StringName());

	translation->add_message("Hello", "Guten Tag");
	EXPECT_EQ(utf8_of(translation->get_message("Hello")), "Guten Tag");
	EXPECT_EQ(translation->get_message_count(), 2);
}

TEST_F(TranslationTest, ContextIsIgnoredAndWarnedAboutOnlyWhereItIsRead) {
	Ref<Translation> translation;
	translation.instantiate();
	ReportCapture capture;
	translation->add_message("Open", "Ouvrir", "menu");
	EXPECT_EQ(capture.count(), 0u);

	EXPECT_EQ(translation->get_message("Open", "menu"), StringName("Ouvrir"));
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, CONTEXT_GET_WARNING);
	EXPECT_EQ(capture.reports[0].function, "get_message");
	EXPECT_EQ(capture.reports[0].file, "core/string/translation.cpp");

	capture.clear();
	EXPECT_EQ(translation->get_message("Open"), StringName("Ouvrir"));
	EXPECT_EQ(capture.count(), 0u);
}

TEST_F(TranslationTest, PluralMessagesKeepOnlyTheFirstForm) {
	Ref<Translation> translation;
	translation.instantiate();
	ReportCapture capture;

	Vector<String> forms;
	forms.push_back("Datei");
	forms.push_back("Dateien");
	translation->add_plural_message("file", forms, "ignored");
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, PLURAL_ADD_WARNING);
	EXPECT_EQ(translation->get_message("file"), StringName("Datei"));

	capture.clear();
	translation->add_plural_message("folder", Vector<String>());
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.reports[0].error, PLURAL_ADD_WARNING);
	EXPECT_EQ(capture.reports[1].error, "Condition \"p_plural_xlated_texts.is_empty()\" is true.");
	EXPECT_EQ(capture.reports[1].message, "Parameter vector p_plural_xlated_texts passed in is empty.");
	EXPECT_EQ(translation->get_message_count(), 1);
	EXPECT_EQ(translation->get_message("folder"), StringName());
}

TEST_F(TranslationTest, PluralLookupWarnsAndAsksTheSingularLookupOfTheSubclass) {
	Ref<Translation> plain = make_translation("fr", { { "file", "fichier" } });
	Ref<AnsweringTranslation> answering;
	answering.instantiate();

	ReportCapture capture;
	for (int n : { 0, 1, 5 }) {
		EXPECT_EQ(plain->get_plural_message("file", "files", n), StringName("fichier")) << n;
		EXPECT_EQ(answering->get_plural_message("file", "files", n), StringName("answer to file")) << n;
	}
	ASSERT_EQ(capture.count(), 6u);
	for (const ReportCapture::Report &report : capture.reports) {
		EXPECT_EQ(report.error, PLURAL_GET_WARNING);
		EXPECT_EQ(report.function, "get_plural_message");
	}
}

TEST_F(TranslationTest, EraseRemovesTheSourceAndWarnsOnlyAboutContexts) {
	Ref<Translation> translation = make_translation("it", { { "a", "A" }, { "b", "B" } });
	ReportCapture capture;
	translation->erase_message("a");
	translation->erase_message("absent");
	EXPECT_EQ(capture.count(), 0u);
	EXPECT_EQ(translation->get_message("a"), StringName());

	translation->erase_message("b", "context");
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, CONTEXT_ERASE_WARNING);
	EXPECT_EQ(translation->get_message_count(), 0);
}

TEST_F(TranslationTest, ListsFollowInsertionOrder) {
	Ref<Translation> translation = make_translation("es", { { "zeta", "Z" }, { "alpha", "A" }, { "mu", "M" } });
	translation->erase_message("alpha");
	translation->add_message("beta", "B");

	List<StringName> sources;
	translation->get_message_list(&sources);
	EXPECT_EQ(names(sources), (std::vector<std::string> { "zeta", "mu", "beta" }));
	EXPECT_EQ(texts(translation->_get_message_list()), (std::vector<std::string> { "zeta", "mu", "beta" }));
	EXPECT_EQ(texts(translation->get_translated_message_list()), (std::vector<std::string> { "Z", "M", "B" }));
	EXPECT_EQ(translation->get_message_count(), 3);
}

// The stored form: a dictionary of names in map order, merged (not replacing) when set.
TEST_F(TranslationTest, StoredMessagesRoundTripAndMerge) {
	Ref<Translation> translation = make_translation("fr", { { "zeta", "Z" }, { "alpha", "A" } });
	const Dictionary stored = translation->get("messages");
	ASSERT_EQ(stored.size(), 2);
	EXPECT_EQ(stored.get_key_at_index(0).get_type(), Variant::STRING_NAME);
	EXPECT_EQ(stored.get_value_at_index(0).get_type(), Variant::STRING_NAME);
	EXPECT_EQ(StringName(stored.get_key_at_index(0)), StringName("zeta"));
	EXPECT_EQ(StringName(stored.get_value_at_index(1)), StringName("A"));

	Ref<Translation> copy;
	copy.instantiate();
	copy->set("messages", stored);
	EXPECT_EQ(texts(copy->_get_message_list()), (std::vector<std::string> { "zeta", "alpha" }));
	EXPECT_EQ(texts(copy->get_translated_message_list()), (std::vector<std::string> { "Z", "A" }));

	Dictionary other;
	other[StringName("mu")] = StringName("M");
	other[StringName("zeta")] = StringName("Z2");
	translation->set("messages", other);
	EXPECT_EQ(texts(translation->_get_message_list()), (std::vector<std::string> { "zeta", "alpha", "mu" }));
	EXPECT_EQ(translation->get_message("zeta"), StringName("Z2"));

	translation->set("locale", "pt-BR");
	EXPECT_EQ(ustring_test_support::utf8_of(translation->get("locale")), "pt_BR");
}

TEST_F(TranslationTest, IsSavedAsATranslationResource) {
	Ref<Translation> translation;
	translation.instantiate();
	EXPECT_EQ(translation->get_save_class(), "Translation");
	EXPECT_EQ(translation->get_base_extension(), "translation");
	EXPECT_TRUE(translation->is_class("Resource"));
	EXPECT_TRUE(translation->is_class("RefCounted"));

	Ref<AnsweringTranslation> derived;
	derived.instantiate();
	EXPECT_EQ(derived->get_save_class(), "Translation");
	EXPECT_EQ(derived->get_class(), "AnsweringTranslation");

	Ref<Resource> resource;
	resource.instantiate();
	EXPECT_EQ(resource->get_base_extension(), "res");
	resource->set_path("res://a.res");
	EXPECT_EQ(resource->get_path(), "res://a.res");
}

// The script is asked first, on every call, even for sources the map holds.
TEST_F(TranslationTest, ScriptOverridesAnswerFirst) {
	Ref<Translation> translation = make_translation("de", { { "Hello", "Hallo" } });
	OverridingScriptInstance *script = memnew(OverridingScriptInstance);
	translation->set_script_instance(script);

	ReportCapture capture;
	EXPECT_EQ(utf8_of(translation->get_message("Hello")), "scripted Hello");
	EXPECT_EQ(utf8_of(translation->get_message("Other", "ctx")), "scripted Other");
	EXPECT_EQ(utf8_of(translation->get_plural_message("Apple", "Apples", 3, "fruit")), "scripted Apple");
	EXPECT_EQ(capture.count(), 0u) << "an answered lookup makes no warning";
	EXPECT_EQ(script->calls, (std::vector<std::string> {
	                                 "_get_message Hello(name) (name)",
	                                 "_get_message Other(name) ctx(name)",
	                                 "_get_plural_message Apple(name) Apples(name) 3 fruit(name)",
	                         }));

	// A script without the methods leaves the lookups to the map.
	script->defines_overrides = false;
	EXPECT_EQ(utf8_of(translation->get_message("Hello")), "Hallo");
	EXPECT_EQ(utf8_of(translation->get_plural_message("Hello", "Hellos", 2)), "Hallo");
	EXPECT_EQ(capture.count(), 1u) << "the plural warning of the built-in lookup";
}

// A native extension class's overrides: each record form the lookup may find, asked once per object.
struct TranslationTestExtension {
	static inline std::vector<std::string> log;
	static inline uint32_t hashes[2] = { 0, 0 };

	static std::string name_of(OVExtensionConstStringNamePtr p_name) { return utf8_of(*(const StringName *)p_name); }
	static void note_hash(OVExtensionConstStringNamePtr p_name, uint32_t p_hash) {
		hashes[name_of(p_name) == "_get_message" ? 0 : 1] = p_hash;
	}

	static StringName answer(const char *p_how, OVExtensionConstStringNamePtr p_name, const OVExtensionConstTypePtr *p_args) {
		String text = String(p_how) + " " + String(*(const StringName *)p_args[0]);
		if (name_of(p_name) == "_get_plural_message") {
			text += " " + itos(*(const int64_t *)p_args[2]) + " " + String(*(const StringName *)p_args[3]);
		} else {
			text += " " + String(*(const StringName *)p_args[1]);
		}
		return StringName(text);
	}

	static void *call_data_by_hash(void *p_userdata, OVExtensionConstStringNamePtr p_name, uint32_t p_hash) {
		log.push_back("data by hash " + name_of(p_name));
		note_hash(p_name, p_hash);
		return (void *)p_name; // Any non-null data; the call below receives it back.
	}
	static void call_with_data(OVExtensionClassInstancePtr p_instance, OVExtensionConstStringNamePtr p_name, void *p_data, const OVExtensionConstTypePtr *p_args, OVExtensionTypePtr r_ret) {
		EXPECT_EQ(p_instance, (void *)&log);
		EXPECT_NE(p_data, nullptr);
		*(StringName *)r_ret = answer("with data", p_name, p_args);
	}

	static void call_function(OVExtensionClassInstancePtr p_instance, const OVExtensionConstTypePtr *p_args, OVExtensionTypePtr r_ret) {
		EXPECT_EQ(p_instance, (void *)&log);
		static const StringName message_name = "_get_message";
		// The function alone cannot tell the methods apart; this one answers singular lookups only.
		*(StringName *)r_ret = answer("function", (OVExtensionConstStringNamePtr)&message_name, p_args);
	}
	static OVExtensionClassCallVirtual function_by_hash(void *p_userdata, OVExtensionConstStringNamePtr p_name, uint32_t p_hash) {
		log.push_back("function by hash " + name_of(p_name));
		note_hash(p_name, p_hash);
		return name_of(p_name) == "_get_message" ? &call_function : nullptr;
	}
	static OVExtensionClassCallVirtual function_by_name(void *p_userdata, OVExtensionConstStringNamePtr p_name) {
		log.push_back("function by name " + name_of(p_name));
		return name_of(p_name) == "_get_message" ? &call_function : nullptr;
	}
	// Slow enough that threads arriving together would all ask if the first lookup were not shared.
	static void *slow_call_data_by_hash(void *p_userdata, OVExtensionConstStringNamePtr p_name, uint32_t p_hash) {
		std::this_thread::sleep_for(std::chrono::milliseconds(20));
		return call_data_by_hash(p_userdata, p_name, p_hash);
	}
	static OVExtensionClassCallVirtual no_function(void *p_userdata, OVExtensionConstStringNamePtr p_name, uint32_t p_hash) {
		log.push_back("nothing for " + name_of(p_name));
		return nullptr;
	}
};

TEST_F(TranslationTest, ExtensionOverridesAreLookedUpOncePerObject) {
	static ObjectOVExtension record;
	record.class_name = "TranslationTestExtension";
	record.parent_class_name = "Translation";
	record.is_abstract = true; // Objects are attached by hand below; the class needs no factory.
	Ref<Translation> registration;
	registration.instantiate();
	ClassDB::register_extension_class(&record);

	struct Case {
		const char *name;
		void (*configure)(ObjectOVExtension &);
		const char *singular;
		const char *plural;
		std::vector<std::string> lookups;
	};
	const Case cases[] = {
		// Where only the singular lookup is overridden, the built-in plural lookup asks it with no context.
		{ "call data by name and hash", [](ObjectOVExtension &r) { r.get_virtual_call_data2 = &TranslationTestExtension::call_data_by_hash; r.call_virtual_with_data = &TranslationTestExtension::call_with_data; r.get_virtual2 = &TranslationTestExtension::function_by_hash; },
		        "with data Hello ctx", "with data Apple 3 fruit", { "data by hash _get_message", "data by hash _get_plural_message" } },
		{ "call data needs the call entry", [](ObjectOVExtension &r) { r.get_virtual_call_data2 = &TranslationTestExtension::call_data_by_hash; r.get_virtual2 = &TranslationTestExtension::function_by_hash; },
		        "function Hello ctx", "function Apple ", { "function by hash _get_message", "function by hash _get_plural_message" } },
		{ "function by name alone", [](ObjectOVExtension &r) { r.get_virtual = &TranslationTestExtension::function_by_name; },
		        "function Hello ctx", "function Apple ", { "function by name _get_message", "function by name _get_plural_message" } },
		{ "no override", [](ObjectOVExtension &r) { r.get_virtual2 = &TranslationTestExtension::no_function; },
		        "Hallo", "Apfel", { "nothing for _get_message", "nothing for _get_plural_message" } },
	};

	for (const Case &c : cases) {
		record.get_virtual = nullptr;
		record.get_virtual2 = nullptr;
		record.get_virtual_call_data = nullptr;
		record.get_virtual_call_data2 = nullptr;
		record.call_virtual_with_data = nullptr;
		c.configure(record);
		TranslationTestExtension::log.clear();

		Ref<Translation> translation = make_translation("de", { { "Hello", "Hallo" }, { "Apple", "Apfel" } });
		ClassDB::set_object_extension_instance(translation.ptr(), "TranslationTestExtension", &TranslationTestExtension::log);
		for (int repeat = 0; repeat < 3; repeat++) {
			EXPECT_EQ(utf8_of(translation->get_message("Hello", "ctx")), c.singular) << c.name;
			EXPECT_EQ(utf8_of(translation->get_plural_message("Apple", "Apples", 3, "fruit")), c.plural) << c.name;
		}
		EXPECT_EQ(TranslationTestExtension::log, c.lookups) << c.name;
	}
	EXPECT_NE(TranslationTestExtension::hashes[0], 0u);
	EXPECT_NE(TranslationTestExtension::hashes[0], TranslationTestExtension::hashes[1]) << "each method is named by its own hash";

	ClassDB::unregister_extension_class("TranslationTestExtension");
}

// Translations are asked from every thread that translates: threads that arrive together at an
// object's first lookup share one lookup and all get the override's answer.
TEST_F(TranslationTest, FirstExtensionLookupIsSharedByConcurrentThreads) {
	static ObjectOVExtension record;
	record.class_name = "TranslationTestConcurrentExtension";
	record.parent_class_name = "Translation";
	record.is_abstract = true;
	record.get_virtual_call_data2 = &TranslationTestExtension::slow_call_data_by_hash;
	record.call_virtual_with_data = &TranslationTestExtension::call_with_data;
	Ref<Translation> registration;
	registration.instantiate();
	ClassDB::register_extension_class(&record);
	TranslationTestExtension::log.clear();

	Ref<Translation> translation = make_translation("de", { { "Hello", "Hallo" } });
	ClassDB::set_object_extension_instance(translation.ptr(), "TranslationTestConcurrentExtension", &TranslationTestExtension::log);

	constexpr int thread_count = 8;
	std::atomic<bool> go = false;
	std::vector<std::string> answers(thread_count);
	std::vector<std::thread> threads;
	for (int i = 0; i < thread_count; i++) {
		threads.emplace_back([&, i] {
			while (!go.load()) {
				std::this_thread::yield();
			}
			answers[i] = utf8_of(translation->get_message("Hello", "ctx"));
		});
	}
	go = true;
	for (std::thread &thread : threads) {
		thread.join();
	}

	EXPECT_EQ(TranslationTestExtension::log, std::vector<std::string> { "data by hash _get_message" });
	for (const std::string &answer : answers) {
		EXPECT_EQ(answer, "with data Hello ctx");
	}
	ClassDB::unregister_extension_class("TranslationTestConcurrentExtension");
}

// The notice goes to the main loop only when translations of the new locale are loaded in the
// server's main domain; whether this very translation is loaded does not matter.
TEST_F(TranslationTest, LocaleChangeNotifiesTheMainLoopWhenThatLocaleIsLoaded) {
	Thread::make_main_thread();
	RecordingMainLoop *main_loop = memnew(RecordingMainLoop);
	MainLoopOS os;

	Ref<Translation> translation;
	translation.instantiate();
	translation->set_locale("fr"); // No main loop yet: nothing to tell, nothing fails.

	os.main_loop = main_loop;
	server->add_translation(make_translation("fr", {}));
	translation->set_locale("fr_FR");
	EXPECT_EQ(main_loop->translation_changes, 0) << "fr_FR is not loaded";
	translation->set_locale("fr");
	EXPECT_EQ(main_loop->translation_changes, 1);

	os.main_loop = nullptr;
	memdelete(main_loop);
	Thread::release_main_thread();
}

TEST_F(TranslationTest, ScriptVisibleMethodsAndProperties) {
	Ref<Translation> translation;
	translation.instantiate(); // Registers the class.
	translation_test_support::expect_bound_methods("Translation", {
	                                                                      { "set_locale", 1, 0, false, Variant::NIL },
	                                                                      { "get_locale", 0, 0, true, Variant::STRING },
	                                                                      { "add_message", 3, 1, false, Variant::NIL },
	                                                                      { "add_plural_message", 3, 1, false, Variant::NIL },
	                                                                      { "get_message", 2, 1, true, Variant::STRING_NAME },
	                                                                      { "get_plural_message", 4, 1, true, Variant::STRING_NAME },
	                                                                      { "erase_message", 2, 1, false, Variant::NIL },
	                                                                      { "get_message_list", 0, 0, true, Variant::PACKED_STRING_ARRAY },
	                                                                      { "get_translated_message_list", 0, 0, true, Variant::PACKED_STRING_ARRAY },
	                                                                      { "get_message_count", 0, 0, true, Variant::INT },
	                                                                      { "_set_messages", 1, 0, false, Variant::NIL },
	                                                                      { "_get_messages", 0, 0, true, Variant::DICTIONARY },
	                                                              });
	translation_test_support::expect_registered_properties("Translation", {
	                                                                              { "messages", Variant::DICTIONARY, PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_INTERNAL },
	                                                                              { "locale", Variant::STRING, PROPERTY_USAGE_DEFAULT },
	                                                                      });
}

// A script reaches the virtual operations of the object's own class, with the default context.
TEST_F(TranslationTest, RegisteredMethodsCallTheOverride) {
	Ref<AnsweringTranslation> answering;
	answering.instantiate();
	MethodBind *get_message = ClassDB::get_method("AnsweringTranslation", "get_message");
	ASSERT_NE(get_message, nullptr);
	const Variant source = StringName("door");
	const Variant *args[1] = { &source };
	Callable::CallError error;
	const Variant result = get_message->call(answering.ptr(), args, 1, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(StringName(result), StringName("answer to door"));
}

// A locale set on another thread is told to the main loop only when the main thread flushes its queue,
// and the notice of a translation freed before then is dropped.
TEST_F(TranslationTest, LocaleChangeOnAnotherThreadWaitsForTheMainQueue) {
	Thread::make_main_thread();
	MessageQueue queue;
	RecordingMainLoop *main_loop = memnew(RecordingMainLoop);
	MainLoopOS os;
	os.main_loop = main_loop;
	server->add_translation(make_translation("ja", {}));

	Ref<Translation> kept;
	kept.instantiate();
	Ref<Translation> freed;
	freed.instantiate();
	std::thread worker([&]() {
		kept->set_locale("ja");
		freed->set_locale("ja");
	});
	worker.join();
	EXPECT_EQ(main_loop->translation_changes, 0);

	freed.unref();
	queue.flush();
	EXPECT_EQ(main_loop->translation_changes, 1);

	os.main_loop = nullptr;
	memdelete(main_loop);
	Thread::release_main_thread();
}

} // namespace test_translation
