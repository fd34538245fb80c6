#include "core/string/translation_domain.h"

#include "tests/core/string/translation_test_support.h"
#include "tests/report_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace test_translation_domain {

using translation_test_support::make_translation;
using translation_test_support::utf8_of;

class TranslationDomainTest : public translation_test_support::TranslationServerFixture {
protected:
	Ref<TranslationDomain> domain;

	void SetUp() override {
		TranslationServerFixture::SetUp();
		domain.instantiate();
	}
	void TearDown() override {
		domain.unref();
		TranslationServerFixture::TearDown();
	}
};

// The exact locale ends the walk and a lower score never replaces a higher one, so the order in
// which the translations were added does not matter.
TEST_F(TranslationDomainTest, TheBestMatchingLocaleAnswersInEitherOrder) {
	server->set_locale("de_DE");
	ASSERT_GT(server->compare_locales("de_DE", "de_DE"), server->compare_locales("de_DE", "de"));
	for (bool exact_first : { true, false }) {
		domain->clear();
		Ref<Translation> exact = make_translation("de_DE", { { "Color", "Farbe (DE)" } });
		Ref<Translation> language = make_translation("de", { { "Color", "Farbe" } });
		domain->add_translation(exact_first ? exact : language);
		domain->add_translation(exact_first ? language : exact);
		EXPECT_EQ(utf8_of(domain->translate("Color", StringName())), "Farbe (DE)") << "exact first: " << exact_first;
		EXPECT_EQ(domain->get_translation_object("de_DE"), exact) << "exact first: " << exact_first;
	}
}

TEST_F(TranslationDomainTest, AmongEqualScoresTheLaterTranslationWins) {
	server->set_locale("de_DE");
	const int score = server->compare_locales("de_DE", "de_AT");
	ASSERT_GT(score, 0);
	ASSERT_LT(score, 10);
	ASSERT_EQ(score, server->compare_locales("de_DE", "de_CH"));

	domain->add_translation(make_translation("de_AT", { { "Jan", "Jänner" } }));
	domain->add_translation(make_translation("de_CH", { { "Jan", "Januar (CH)" } }));
	EXPECT_EQ(utf8_of(domain->translate("Jan", StringName())), "Januar (CH)");
}

TEST_F(TranslationDomainTest, AnExactLocaleWithoutTheMessageDoesNotEndTheWalk) {
	server->set_locale("pt_BR");
	domain->add_translation(make_translation("pt", { { "Save", "Salvar" } }));
	domain->add_translation(make_translation("pt_BR", { { "Open", "Abrir" } }));
	EXPECT_EQ(utf8_of(domain->translate("Save", StringName())), "Salvar");
	EXPECT_EQ(utf8_of(domain->translate("Open", StringName())), "Abrir");
}

TEST_F(TranslationDomainTest, FallbackLocaleThenSourceText) {
	server->set_locale("fr");
	domain->add_translation(make_translation("en", { { "msg_hello", "Hello" } }));
	domain->add_translation(make_translation("e", { { "msg_hello", "one-letter locale" } }));

	EXPECT_EQ(utf8_of(domain->translate("msg_hello", StringName())), "msg_hello") << "no fallback locale yet";
	server->set_fallback_locale("en");
	EXPECT_EQ(utf8_of(domain->translate("msg_hello", StringName())), "Hello");
	server->set_fallback_locale("e");
	EXPECT_EQ(utf8_of(domain->translate("msg_hello", StringName())), "msg_hello") << "a one-character fallback is never tried";
}

TEST_F(TranslationDomainTest, PluralLookupWithoutTranslationPicksTheSourceByCount) {
	const struct {
		int n;
		const char *expected;
	} cases[] = { { 1, "apple" }, { 0, "apples" }, { 2, "apples" }, { -1, "apples" } };
	domain->set_pseudolocalization_enabled(true); // Plural lookups are never pseudolocalized.
	for (const auto &c : cases) {
		EXPECT_EQ(utf8_of(domain->translate_plural("apple", "apples", c.n, StringName())), c.expected) << c.n;
	}
}

TEST_F(TranslationDomainTest, NullTranslationIsReportedAndSkippedByEveryWalk) {
	server->set_locale("en");
	domain->add_translation(Ref<Translation>());
	domain->add_translation(make_translation("en", { { "a", "A" } }));

	ReportCapture capture;
	EXPECT_EQ(domain->translate("a", StringName()), StringName("A"));
	EXPECT_EQ(domain->translate_plural("a", "as", 2, StringName()), StringName("A"));
	EXPECT_EQ(domain->get_loaded_locales().size(), 1);
	EXPECT_TRUE(domain->get_translation_object("en").is_valid());

	// The plain translation also warns that it has no plural forms; only the walks' reports count here.
	std::vector<std::string> functions;
	for (const ReportCapture::Report &report : capture.reports) {
		if (report.error == "Condition \"E.is_null()\" is true. Continuing.") {
			EXPECT_EQ(report.file, "core/string/translation_domain.cpp");
			functions.push_back(report.function);
		}
	}
	EXPECT_EQ(functions, (std::vector<std::string> { "get_message_from_translations", "get_message_from_translations", "get_loaded_locales", "get_translation_object" }));
}

TEST_F(TranslationDomainTest, TranslationsAreKeptOnceByIdentity) {
	Ref<Translation> en = make_translation("en", {});
	Ref<Translation> fr = make_translation("fr", {});
	domain->add_translation(en);
	domain->add_translation(fr);
	domain->add_translation(make_translation("en", {}));
	domain->add_translation(en);

	const Vector<String> locales = domain->get_loaded_locales();
	ASSERT_EQ(locales.size(), 2);
	EXPECT_EQ(locales[0], "en");
	EXPECT_EQ(locales[1], "fr");

	// The domain holds its translations: the object lives on with the domain's reference only.
	EXPECT_EQ(fr->get_reference_count(), 2);
	domain->remove_translation(fr);
	EXPECT_EQ(fr->get_reference_count(), 1);
	domain->remove_translation(fr);
	EXPECT_EQ(domain->get_loaded_locales().size(), 1);

	domain->clear();
	EXPECT_TRUE(domain->get_loaded_locales().is_empty());
	EXPECT_TRUE(domain->get_translation_object("en").is_null());
}

// Pseudolocalization.

struct PseudoSettings {
	bool accents = true;
	bool double_vowels = false;
	bool fake_bidi = false;
	bool override = false;
	bool skip_placeholders = true;
	float ratio = 0.0;
	const char *prefix = "[";
	const char *suffix = "]";
};

struct PseudoCase {
	const char *name;
	PseudoSettings settings;
	const char *message;
	const char *expected;
};

TEST_F(TranslationDomainTest, PseudolocalizationSteps) {
	PseudoSettings defaults;
	PseudoSettings override_only;
	override_only.accents = false;
	override_only.override = true;
	PseudoSettings override_with_placeholders = override_only;
	override_with_placeholders.skip_placeholders = false;
	PseudoSettings vowels_and_accents;
	vowels_and_accents.double_vowels = true;
	PseudoSettings bidi;
	bidi.accents = false;
	bidi.fake_bidi = true;
	PseudoSettings padded;
	padded.accents = false;
	padded.ratio = 0.5;
	PseudoSettings padded_vowels = padded;
	padded_vowels.double_vowels = true;
	PseudoSettings custom_brackets;
	custom_brackets.accents = false;
	custom_brackets.prefix = "<<";
	custom_brackets.suffix = "";
	PseudoSettings nothing_but_brackets;
	nothing_but_brackets.accents = false;

	const PseudoCase cases[] = {
		{ "defaults accent letters and keep placeholders", defaults, "Hello %s", "[Ĥéłłô %s]" },
		{ "override keeps placeholders", override_only, "a%sb", "[*%s*]" },
		{ "override without placeholder skipping", override_with_placeholders, "a%sb", "[****]" },
		{ "override replaces spaces and line breaks", override_only, "a b\nc", "[*****]" },
		{ "only seven letters make placeholders", override_only, "%%%i%d%X%q", "[****%d%X**]" },
		{ "a trailing percent is no placeholder", override_only, "a%", "[**]" },
		{ "vowels are doubled before accents", vowels_and_accents, "bee", "[ḅéééé]" },
		{ "vowels of both cases are doubled", vowels_and_accents, "AbU", "[ÅÅḅŨŨ]" },
		{ "accents leave other characters", defaults, "1-2 ü!", "[1-2 ü!]" },
		{ "fake bidi reopens after a line break", bidi, "ab\ncd", "[\u202Eab\u202C\n\u202Ecd\u202C]" },
		{ "fake bidi leaves placeholders outside", bidi, "a%sb", "[\u202Ea\u202C%s\u202Eb\u202C]" },
		{ "padding is truncated", padded, "abcdefghij", "[__abcdefghij__]" },
		{ "padding follows the length before the steps", padded_vowels, "abcdefghij", "[__aabcdeefghiij__]" },
		{ "prefix and suffix are free texts", custom_brackets, "x", "<<x" },
		{ "brackets alone", nothing_but_brackets, "Text", "[Text]" },
	};

	for (const PseudoCase &c : cases) {
		domain->set_pseudolocalization_accents_enabled(c.settings.accents);
		domain->set_pseudolocalization_double_vowels_enabled(c.settings.double_vowels);
		domain->set_pseudolocalization_fake_bidi_enabled(c.settings.fake_bidi);
		domain->set_pseudolocalization_override_enabled(c.settings.override);
		domain->set_pseudolocalization_skip_placeholders_enabled(c.settings.skip_placeholders);
		domain->set_pseudolocalization_expansion_ratio(c.settings.ratio);
		domain->set_pseudolocalization_prefix(String::utf8(c.settings.prefix));
		domain->set_pseudolocalization_suffix(String::utf8(c.settings.suffix));
		EXPECT_EQ(utf8_of(domain->pseudolocalize(StringName(String::utf8(c.message)))), c.expected) << c.name;
	}
}

TEST_F(TranslationDomainTest, AccentTableCoversEveryAsciiLetter) {
	EXPECT_EQ(utf8_of(domain->pseudolocalize("ABCDEFGHIJKLMNOPQRSTUVWXYZ")),
	        "[ÅßÇÐÉF\u0301ĜĤĨĴĸŁḾйÖṔQ\u0301ŘŜŦŨṼŴX\u0301ŸŽ]");
	EXPECT_EQ(utf8_of(domain->pseudolocalize("abcdefghijklmnopqrstuvwxyz")),
	        "[áḅćd\u0301éf\u0301ǵh\u0300íǰḱłm\u0300\u1F75ôṕq\u0301ŕšŧüṽŵx\u0301ýź]");
}

TEST_F(TranslationDomainTest, DefaultSettings) {
	EXPECT_FALSE(domain->is_pseudolocalization_enabled());
	EXPECT_TRUE(domain->is_pseudolocalization_accents_enabled());
	EXPECT_FALSE(domain->is_pseudolocalization_double_vowels_enabled());
	EXPECT_FALSE(domain->is_pseudolocalization_fake_bidi_enabled());
	EXPECT_FALSE(domain->is_pseudolocalization_override_enabled());
	EXPECT_TRUE(domain->is_pseudolocalization_skip_placeholders_enabled());
	EXPECT_EQ(domain->get_pseudolocalization_expansion_ratio(), 0.0f);
	EXPECT_EQ(domain->get_pseudolocalization_prefix(), "[");
	EXPECT_EQ(domain->get_pseudolocalization_suffix(), "]");
}

TEST_F(TranslationDomainTest, EmptyMessageStaysEmpty) {
	domain->set_pseudolocalization_enabled(true);
	EXPECT_EQ(domain->pseudolocalize(StringName()), StringName());
	EXPECT_EQ(domain->translate(StringName(), StringName()), StringName());
}

TEST_F(TranslationDomainTest, NegativeOrNonFiniteRatioGivesNoPadding) {
	domain->set_pseudolocalization_accents_enabled(false);
	for (float ratio : { -1.0f, std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::infinity() }) {
		domain->set_pseudolocalization_expansion_ratio(ratio);
		ReportCapture capture;
		EXPECT_EQ(utf8_of(domain->pseudolocalize("abcd")), "[abcd]") << ratio;
		EXPECT_EQ(capture.count(), 1u) << "the repeat refuses the negative count: " << ratio;
	}
}

TEST_F(TranslationDomainTest, SingularLookupsArePseudolocalizedTranslatedOrNot) {
	server->set_locale("fr");
	domain->add_translation(make_translation("fr", { { "Yes", "Oui" } }));
	domain->add_translation(make_translation("fr", { { "one", "un" } }));
	domain->set_pseudolocalization_enabled(true);
	EXPECT_EQ(utf8_of(domain->translate("Yes", StringName())), "[Öüí]");
	EXPECT_EQ(utf8_of(domain->translate("No", StringName())), "[йô]");
	EXPECT_EQ(utf8_of(domain->translate_plural("one", "many", 1, StringName())), "un") << "through the plural lookup of Translation";
}

TEST_F(TranslationDomainTest, ScriptVisibleMethodsAndProperties) {
	std::vector<translation_test_support::BoundMethod> methods = {
		{ "get_translation_object", 1, 0, true, Variant::OBJECT },
		{ "add_translation", 1, 0, false, Variant::NIL },
		{ "remove_translation", 1, 0, false, Variant::NIL },
		{ "clear", 0, 0, false, Variant::NIL },
		{ "translate", 2, 1, true, Variant::STRING_NAME },
		{ "translate_plural", 4, 1, true, Variant::STRING_NAME },
	};
	const struct {
		const char *getter;
		const char *setter;
		Variant::Type type;
	} settings[] = {
		{ "is_pseudolocalization_enabled", "set_pseudolocalization_enabled", Variant::BOOL },
		{ "is_pseudolocalization_accents_enabled", "set_pseudolocalization_accents_enabled", Variant::BOOL },
		{ "is_pseudolocalization_double_vowels_enabled", "set_pseudolocalization_double_vowels_enabled", Variant::BOOL },
		{ "is_pseudolocalization_fake_bidi_enabled", "set_pseudolocalization_fake_bidi_enabled", Variant::BOOL },
		{ "is_pseudolocalization_override_enabled", "set_pseudolocalization_override_enabled", Variant::BOOL },
		{ "is_pseudolocalization_skip_placeholders_enabled", "set_pseudolocalization_skip_placeholders_enabled", Variant::BOOL },
		{ "get_pseudolocalization_expansion_ratio", "set_pseudolocalization_expansion_ratio", Variant::FLOAT },
		{ "get_pseudolocalization_prefix", "set_pseudolocalization_prefix", Variant::STRING },
		{ "get_pseudolocalization_suffix", "set_pseudolocalization_suffix", Variant::STRING },
	};
	std::vector<translation_test_support::RegisteredProperty> properties;
	for (const auto &setting : settings) {
		methods.push_back({ setting.getter, 0, 0, true, setting.type });
		methods.push_back({ setting.setter, 1, 0, false, Variant::NIL });
		// Each property is named after its setter.
		properties.push_back({ setting.setter + 4, setting.type, PROPERTY_USAGE_DEFAULT });
	}
	methods.push_back({ "pseudolocalize", 1, 0, true, Variant::STRING_NAME });
	translation_test_support::expect_bound_methods("TranslationDomain", methods);
	translation_test_support::expect_registered_properties("TranslationDomain", properties);
}

// A translation whose own lookup changes the domain that asks it, as a script override may.
class DomainClearingTranslation : public Translation {
	OVCLASS(DomainClearingTranslation, Translation);

public:
	TranslationDomain *domain = nullptr;

	StringName get_message(const StringName &p_src_text, const StringName &p_context) const override {
		domain->clear();
		return StringName(String("cleared at ") + String(p_src_text));
	}
};

TEST_F(TranslationDomainTest, ALookupThatChangesTheDomainFinishesItsWalk) {
	server->set_locale("en");
	Ref<DomainClearingTranslation> clearing;
	clearing.instantiate();
	clearing->set_locale("en_GB");
	clearing->domain = domain.ptr();
	domain->add_translation(clearing);
	domain->add_translation(make_translation("en_AU", {}));
	domain->add_translation(make_translation("en_NZ", {}));

	ReportCapture capture;
	EXPECT_EQ(utf8_of(domain->translate("Hi", StringName())), "cleared at Hi");
	EXPECT_EQ(capture.count(), 0u) << "the walk goes on over the translations it started with";
	EXPECT_TRUE(domain->get_loaded_locales().is_empty());
}

// Objects translate from any thread while the main thread adds and removes translations and changes
// the settings: each lookup sees the domain as it was at some moment.
TEST_F(TranslationDomainTest, LookupsFromManyThreadsWhileTheDomainChanges) {
	server->set_locale("de");
	Ref<Translation> first = make_translation("de", { { "Hello", "Hallo" } });
	Ref<Translation> second = make_translation("de", { { "Hello", "Servus" } });
	domain->add_translation(first);

	constexpr int thread_count = 6;
	std::atomic<bool> stop = false;
	std::atomic<int> wrong = 0;
	std::vector<std::thread> threads;
	for (int t = 0; t < thread_count; t++) {
		threads.emplace_back([&] {
			const std::vector<std::string> allowed = { "Hallo", "Servus", "Hello", "<Hallo>", "<Servus>", "<Hello>" };
			for (int i = 0; i < 3000; i++) {
				const std::string answer = utf8_of(domain->translate("Hello", StringName()));
				if (std::find(allowed.begin(), allowed.end(), answer) == allowed.end()) {
					wrong++;
				}
				domain->get_loaded_locales();
			}
		});
	}
	std::thread changer([&] {
		domain->set_pseudolocalization_accents_enabled(false);
		for (int i = 0; !stop.load(); i++) {
			domain->add_translation(second);
			domain->set_pseudolocalization_prefix("<");
			domain->set_pseudolocalization_suffix(">");
			domain->set_pseudolocalization_enabled(i % 2);
			domain->remove_translation(i % 3 ? second : first);
			if (i % 5 == 0) {
				domain->clear();
				domain->add_translation(first);
			}
		}
	});
	for (std::thread &thread : threads) {
		thread.join();
	}
	stop = true;
	changer.join();
	EXPECT_EQ(wrong.load(), 0);
}

} // namespace test_translation_domain
