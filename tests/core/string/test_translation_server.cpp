#include "core/string/translation_server.h"

#include "core/config/project_settings.h"
#include "core/object/class_db.h"
#include "tests/core/string/translation_test_support.h"
#include "tests/report_capture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace test_translation_server {

using translation_test_support::MainLoopOS;
using translation_test_support::make_translation;
using translation_test_support::RecordingMainLoop;
using translation_test_support::utf8_of;

class TranslationServerTest : public translation_test_support::TranslationServerFixture {};

TEST_F(TranslationServerTest, IsAnObjectAndTheFirstServerStaysTheSingleton) {
	EXPECT_EQ(TranslationServer::get_singleton(), server);
	EXPECT_EQ(server->get_class(), "TranslationServer");
	EXPECT_TRUE(server->is_class("Object"));
	EXPECT_EQ(server->get_locale(), "en");
	EXPECT_EQ(server->get_fallback_locale(), "");

	// A second server, as one made by class name, neither takes the singleton nor clears it.
	ClassDB::register_class<TranslationServer>();
	Object *second = ClassDB::instantiate("TranslationServer");
	ASSERT_NE(second, nullptr);
	EXPECT_EQ(TranslationServer::get_singleton(), server);
	memdelete(second);
	EXPECT_EQ(TranslationServer::get_singleton(), server);

	// The singleton never names a destroyed server.
	memdelete(server);
	EXPECT_EQ(TranslationServer::get_singleton(), nullptr);
	server = memnew(TranslationServer);
	EXPECT_EQ(TranslationServer::get_singleton(), server);
}

TEST_F(TranslationServerTest, LocaleChangesNotifyTheMainLoopOncePerRealChange) {
	server->set_locale("de"); // No OS and no main loop: the locale is still stored.
	EXPECT_EQ(server->get_locale(), "de");

	RecordingMainLoop *main_loop = memnew(RecordingMainLoop);
	MainLoopOS os;
	os.main_loop = main_loop;

	server->set_locale("en-US");
	EXPECT_EQ(utf8_of(StringName(server->get_locale())), "en_US");
	EXPECT_EQ(main_loop->translation_changes, 1);
	server->set_locale("en_US");
	server->set_locale("en-US");
	EXPECT_EQ(main_loop->translation_changes, 1) << "the same locale in another spelling changes nothing";

	// The pseudolocalization switch notifies whether or not it changed.
	server->set_pseudolocalization_enabled(true);
	server->set_pseudolocalization_enabled(true);
	EXPECT_TRUE(server->is_pseudolocalization_enabled());
	EXPECT_TRUE(server->get_or_add_domain(StringName())->is_pseudolocalization_enabled());
	EXPECT_EQ(main_loop->translation_changes, 3);

	os.main_loop = nullptr;
	memdelete(main_loop);
}

TEST_F(TranslationServerTest, DomainsAreMadeOnDemandAndTheMainDomainStays) {
	EXPECT_TRUE(server->has_domain(StringName()));
	for (const char *name : { "orvid.editor", "orvid.properties", "orvid.documentation" }) {
		EXPECT_TRUE(server->has_domain(name)) << name;
	}
	EXPECT_FALSE(server->has_domain("game.ui"));

	const Ref<TranslationDomain> ui = server->get_or_add_domain("game.ui");
	EXPECT_TRUE(ui.is_valid());
	EXPECT_TRUE(server->has_domain("game.ui"));
	EXPECT_EQ(server->get_or_add_domain("game.ui"), ui);
	EXPECT_NE(server->get_or_add_domain(StringName()), ui);
	EXPECT_EQ(server->get_or_add_domain(StringName()), server->get_or_add_domain(StringName()));

	ReportCapture capture;
	server->remove_domain(StringName());
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"p_domain == StringName()\" is true.");
	EXPECT_EQ(capture.reports[0].message, "Cannot remove main translation domain.");
	EXPECT_TRUE(server->has_domain(StringName()));

	server->remove_domain("game.ui");
	server->remove_domain("never.added");
	EXPECT_FALSE(server->has_domain("game.ui"));
	EXPECT_NE(server->get_or_add_domain("game.ui"), ui);
}

// The server keeps its own hold on the editor domain, so tool translation survives the domain's removal.
TEST_F(TranslationServerTest, ToolTranslationOutlivesTheRemovalOfTheEditorDomain) {
	const Ref<TranslationDomain> editor = server->get_or_add_domain("orvid.editor");
	editor->add_translation(make_translation("en", { { "Scene", "Szene (tool)" } }));
	EXPECT_EQ(utf8_of(server->tool_translate("Scene")), "Szene (tool)");
	EXPECT_EQ(utf8_of(server->translate("Scene")), "Scene") << "the main domain is another one";

	server->remove_domain("orvid.editor");
	EXPECT_FALSE(server->has_domain("orvid.editor"));
	EXPECT_EQ(utf8_of(server->tool_translate("Scene")), "Szene (tool)");
	EXPECT_NE(server->get_or_add_domain("orvid.editor"), editor);
}

TEST_F(TranslationServerTest, LookupsGoToTheMainDomain) {
	server->set_locale("fr_FR");
	Ref<Translation> french = make_translation("fr", { { "Yes", "Oui" } });
	server->add_translation(french);
	server->add_translation(make_translation("de", { { "Yes", "Ja" } }));
	server->get_or_add_domain("other")->add_translation(make_translation("fr", { { "No", "Non" } }));

	EXPECT_EQ(utf8_of(server->translate("Yes")), "Oui");
	EXPECT_EQ(utf8_of(server->translate("No")), "No") << "named domains are not asked";
	EXPECT_EQ(utf8_of(server->translate_plural("Yes", "Yeses", 3)), "Oui") << "a plain translation answers plurals with its singular";
	EXPECT_EQ(server->get_translation_object("fr_CA"), french);
	const Vector<String> locales = server->get_loaded_locales();
	ASSERT_EQ(locales.size(), 2);
	EXPECT_EQ(locales[0], "fr");
	EXPECT_EQ(locales[1], "de");

	server->remove_translation(french);
	EXPECT_EQ(utf8_of(server->translate("Yes")), "Yes");

	server->clear();
	EXPECT_TRUE(server->get_loaded_locales().is_empty());
	EXPECT_EQ(server->get_or_add_domain("other")->get_loaded_locales().size(), 1) << "clear empties the main domain only";
}

TEST_F(TranslationServerTest, ToolLocaleIsTheBestTranslationOrTheFallback) {
	EXPECT_EQ(server->get_tool_locale(), "");
	server->set_fallback_locale("en");
	EXPECT_EQ(server->get_tool_locale(), "en");

	server->set_locale("pt_BR");
	server->add_translation(make_translation("pt", {}));
	EXPECT_EQ(server->get_tool_locale(), "pt");
}

TEST_F(TranslationServerTest, PseudolocalizeUsesTheMainDomainSettings) {
	const Ref<TranslationDomain> main_domain = server->get_or_add_domain(StringName());
	main_domain->set_pseudolocalization_prefix("{");
	main_domain->set_pseudolocalization_suffix("}");
	EXPECT_EQ(utf8_of(server->pseudolocalize("Hi")), "{Ĥí}");
	EXPECT_EQ(utf8_of(server->translate("Hi")), "Hi");
	server->set_pseudolocalization_enabled(true);
	EXPECT_EQ(utf8_of(server->translate("Hi")), "{Ĥí}");
}

TEST_F(TranslationServerTest, ScriptVisibleMethodsAndProperties) {
	translation_test_support::expect_bound_methods("TranslationServer", {
	                                                                            { "set_locale", 1, 0, false, Variant::NIL },
	                                                                            { "get_locale", 0, 0, true, Variant::STRING },
	                                                                            { "get_tool_locale", 0, 0, false, Variant::STRING },
	                                                                            { "compare_locales", 2, 0, true, Variant::INT },
	                                                                            { "standardize_locale", 2, 1, true, Variant::STRING },
	                                                                            { "get_all_languages", 0, 0, true, Variant::PACKED_STRING_ARRAY },
	                                                                            { "get_language_name", 1, 0, true, Variant::STRING },
	                                                                            { "get_all_scripts", 0, 0, true, Variant::PACKED_STRING_ARRAY },
	                                                                            { "get_script_name", 1, 0, true, Variant::STRING },
	                                                                            { "get_all_countries", 0, 0, true, Variant::PACKED_STRING_ARRAY },
	                                                                            { "get_country_name", 1, 0, true, Variant::STRING },
	                                                                            { "get_locale_name", 1, 0, true, Variant::STRING },
	                                                                            { "translate", 2, 1, true, Variant::STRING_NAME },
	                                                                            { "translate_plural", 4, 1, true, Variant::STRING_NAME },
	                                                                            { "add_translation", 1, 0, false, Variant::NIL },
	                                                                            { "remove_translation", 1, 0, false, Variant::NIL },
	                                                                            { "get_translation_object", 1, 0, false, Variant::OBJECT },
	                                                                            { "has_domain", 1, 0, true, Variant::BOOL },
	                                                                            { "get_or_add_domain", 1, 0, false, Variant::OBJECT },
	                                                                            { "remove_domain", 1, 0, false, Variant::NIL },
	                                                                            { "clear", 0, 0, false, Variant::NIL },
	                                                                            { "get_loaded_locales", 0, 0, true, Variant::PACKED_STRING_ARRAY },
	                                                                            { "is_pseudolocalization_enabled", 0, 0, true, Variant::BOOL },
	                                                                            { "set_pseudolocalization_enabled", 1, 0, false, Variant::NIL },
	                                                                            { "reload_pseudolocalization", 0, 0, false, Variant::NIL },
	                                                                            { "pseudolocalize", 1, 0, true, Variant::STRING_NAME },
	                                                                    });
	translation_test_support::expect_registered_properties("TranslationServer", {
	                                                                                    { "pseudolocalization_enabled", Variant::BOOL, PROPERTY_USAGE_DEFAULT },
	                                                                            });

	// The one-argument form of standardize_locale stays reachable for callers built against it.
	const LocalVector<MethodBind *> *retired = ClassDB::classes["TranslationServer"].compatibility_method_map.getptr("standardize_locale");
	ASSERT_NE(retired, nullptr);
	ASSERT_EQ(retired->size(), 1u);
	EXPECT_EQ((*retired)[0]->get_argument_count(), 1);
	EXPECT_TRUE((*retired)[0]->is_const());
}

// Objects translate from any thread while the locale changes and new domains are made on demand:
// every thread that asks for one domain name gets the same domain, and every lookup answers in one
// of the locales that were current.
TEST_F(TranslationServerTest, LookupsAndDomainsFromManyThreadsWhileTheLocaleChanges) {
	server->add_translation(make_translation("de", { { "Hello", "Hallo" } }));
	server->add_translation(make_translation("fr", { { "Hello", "Bonjour" } }));
	server->set_locale("de");

	constexpr int thread_count = 6;
	constexpr int domain_count = 200;
	std::atomic<bool> stop = false;
	std::atomic<int> wrong_answers = 0;
	std::vector<std::vector<TranslationDomain *>> seen(thread_count, std::vector<TranslationDomain *>(domain_count));
	std::vector<std::thread> threads;
	for (int t = 0; t < thread_count; t++) {
		threads.emplace_back([&, t] {
			for (int d = 0; d < domain_count; d++) {
				seen[t][d] = server->get_or_add_domain(StringName("threads." + itos(d))).ptr();
				const std::string answer = utf8_of(server->translate("Hello"));
				if (answer != "Hallo" && answer != "Bonjour") {
					wrong_answers++;
				}
			}
		});
	}
	std::thread switcher([&] {
		for (int i = 0; !stop.load(); i++) {
			server->set_locale(i % 2 ? "de" : "fr");
			server->set_fallback_locale(i % 2 ? "fr" : "de");
		}
	});
	for (std::thread &thread : threads) {
		thread.join();
	}
	stop = true;
	switcher.join();

	EXPECT_EQ(wrong_answers.load(), 0);
	for (int d = 0; d < domain_count; d++) {
		for (int t = 1; t < thread_count; t++) {
			ASSERT_EQ(seen[t][d], seen[0][d]) << "domain " << d;
		}
	}
}

// An OS that reports a locale of its own and hands out a main loop.
class LocaleOS : public MainLoopOS {
public:
	String get_locale() const override { return "de_DE"; }
};

class TranslationServerSetupTest : public TranslationServerTest {
protected:
	LocaleOS os;
	ProjectSettings *settings = nullptr;

	void SetUp() override {
		TranslationServerTest::SetUp();
		settings = memnew(ProjectSettings);
	}
	void TearDown() override {
		memdelete(settings);
		TranslationServerTest::TearDown();
	}
};

TEST_F(TranslationServerSetupTest, SetupDeclaresTheSettingsInOrderAndAppliesTheDefaults) {
	server->setup();
	EXPECT_EQ(utf8_of(StringName(server->get_locale())), "de_DE");
	EXPECT_EQ(utf8_of(StringName(server->get_fallback_locale())), "en");

	struct Declared {
		const char *name;
		Variant value;
	};
	const Declared declared[] = {
		{ "internationalization/locale/test", String() },
		{ "internationalization/locale/fallback", String("en") },
		{ "internationalization/pseudolocalization/use_pseudolocalization", false },
		{ "internationalization/pseudolocalization/replace_with_accents", true },
		{ "internationalization/pseudolocalization/double_vowels", false },
		{ "internationalization/pseudolocalization/fake_bidi", false },
		{ "internationalization/pseudolocalization/override", false },
		{ "internationalization/pseudolocalization/expansion_ratio", 0.0 },
		{ "internationalization/pseudolocalization/prefix", String("[") },
		{ "internationalization/pseudolocalization/suffix", String("]") },
		{ "internationalization/pseudolocalization/skip_placeholders", true },
	};
	// Declared one after another, after the store's own settings.
	const int first = settings->get_order(declared[0].name);
	for (int i = 0; i < int(std::size(declared)); i++) {
		const Declared &d = declared[i];
		EXPECT_EQ(settings->get_order(d.name), first + i) << d.name;
		EXPECT_EQ(settings->get_setting(d.name), d.value) << d.name;
		EXPECT_EQ(settings->get_setting(d.name).get_type(), d.value.get_type()) << d.name;
		EXPECT_EQ(settings->property_get_revert(d.name), d.value) << d.name;
	}
	const Ref<TranslationDomain> domain = server->get_or_add_domain(StringName());
	EXPECT_FALSE(domain->is_pseudolocalization_enabled());
	EXPECT_TRUE(domain->is_pseudolocalization_accents_enabled());
	EXPECT_TRUE(domain->is_pseudolocalization_skip_placeholders_enabled());
	EXPECT_EQ(domain->get_pseudolocalization_prefix(), "[");
}

TEST_F(TranslationServerSetupTest, StoredValuesAndOverridesWinOverTheDefaults) {
	settings->set_setting("internationalization/locale/test", "  fr_FR  ");
	settings->set_setting("internationalization/locale/fallback", "pt");
	settings->set_setting("internationalization/locale/fallback.macos", "es");
	settings->set_setting("internationalization/pseudolocalization/use_pseudolocalization", true);
	settings->set_setting("internationalization/pseudolocalization/replace_with_accents", false);
	settings->set_setting("internationalization/pseudolocalization/double_vowels", true);
	settings->set_setting("internationalization/pseudolocalization/fake_bidi", true);
	settings->set_setting("internationalization/pseudolocalization/override", true);
	settings->set_setting("internationalization/pseudolocalization/expansion_ratio", 0.25);
	settings->set_setting("internationalization/pseudolocalization/prefix", "<");
	settings->set_setting("internationalization/pseudolocalization/suffix", ">");
	settings->set_setting("internationalization/pseudolocalization/skip_placeholders", false);
	server->setup();

	EXPECT_EQ(utf8_of(StringName(server->get_locale())), "fr_FR") << "the test locale, stripped, wins over the system's";
	EXPECT_EQ(utf8_of(StringName(server->get_fallback_locale())), "es");
	const Ref<TranslationDomain> domain = server->get_or_add_domain(StringName());
	EXPECT_TRUE(domain->is_pseudolocalization_enabled());
	EXPECT_FALSE(domain->is_pseudolocalization_accents_enabled());
	EXPECT_TRUE(domain->is_pseudolocalization_double_vowels_enabled());
	EXPECT_TRUE(domain->is_pseudolocalization_fake_bidi_enabled());
	EXPECT_TRUE(domain->is_pseudolocalization_override_enabled());
	EXPECT_EQ(domain->get_pseudolocalization_expansion_ratio(), 0.25f);
	EXPECT_EQ(domain->get_pseudolocalization_prefix(), "<");
	EXPECT_EQ(domain->get_pseudolocalization_suffix(), ">");
	EXPECT_FALSE(domain->is_pseudolocalization_skip_placeholders_enabled());
}

TEST_F(TranslationServerSetupTest, ReloadReadsTheOptionsButNotTheSwitch) {
	server->setup();
	RecordingMainLoop *main_loop = memnew(RecordingMainLoop);
	os.main_loop = main_loop;

	settings->set_setting("internationalization/pseudolocalization/use_pseudolocalization", true);
	settings->set_setting("internationalization/pseudolocalization/prefix", "<<");
	settings->set_setting("internationalization/pseudolocalization/double_vowels", true);
	server->reload_pseudolocalization();

	const Ref<TranslationDomain> domain = server->get_or_add_domain(StringName());
	EXPECT_FALSE(domain->is_pseudolocalization_enabled());
	EXPECT_EQ(domain->get_pseudolocalization_prefix(), "<<");
	EXPECT_TRUE(domain->is_pseudolocalization_double_vowels_enabled());
	EXPECT_EQ(main_loop->translation_changes, 1);

	os.main_loop = nullptr;
	memdelete(main_loop);
}

} // namespace test_translation_server
