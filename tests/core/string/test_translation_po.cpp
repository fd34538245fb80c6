#include "core/string/translation_po.h"

#include "tests/core/string/translation_test_support.h"
#include "tests/report_capture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace test_translation_po {

using translation_test_support::utf8_of;

// Forms named by their index, so that a lookup shows which form the rule chose.
Vector<String> numbered_forms(int p_count) {
	Vector<String> forms;
	for (int i = 0; i < p_count; i++) {
		forms.push_back("form " + itos(i));
	}
	return forms;
}

int form_index(const StringName &p_form) {
	const String text = p_form;
	return text.begins_with("form ") ? (int)text.substr(5).to_int() : -1;
}

class TranslationPOTest : public translation_test_support::TranslationServerFixture {
protected:
	Ref<TranslationPO> po;

	void SetUp() override {
		TranslationServerFixture::SetUp();
		po.instantiate();
		po->set_locale("pl");
	}
	void TearDown() override {
		po.unref();
		TranslationServerFixture::TearDown();
	}
};

struct CatalogueCase {
	const char *language;
	const char *header;
	int forms;
	const char *rule;
	std::vector<std::pair<int, int>> count_to_form;
};

// Headers as real catalogues write them.
TEST_F(TranslationPOTest, PluralFormsOfRealCatalogues) {
	const CatalogueCase cases[] = {
		{ "English", "Plural-Forms: nplurals=2; plural=(n != 1);", 2, "(n != 1)", { { 1, 0 }, { 5, 1 }, { 0, 1 } } },
		{ "French", "Plural-Forms: nplurals=2; plural=(n > 1);", 2, "(n > 1)", { { 0, 0 }, { 1, 0 }, { 2, 1 }, { 100, 1 } } },
		{ "Japanese", "Plural-Forms: nplurals=1; plural=0;", 1, "0", { { 0, 0 }, { 1, 0 }, { 7, 0 }, { 1000000, 0 } } },
		{ "Polish", "Plural-Forms: nplurals=3; plural=(n==1 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);", 3,
		        "(n==1 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2)",
		        { { 0, 2 }, { 1, 0 }, { 2, 1 }, { 4, 1 }, { 5, 2 }, { 12, 2 }, { 14, 2 }, { 21, 2 }, { 22, 1 }, { 25, 2 }, { 112, 2 }, { 122, 1 } } },
		{ "Arabic", "Plural-Forms: nplurals=6; plural=(n==0 ? 0 : n==1 ? 1 : n==2 ? 2 : n%100>=3 && n%100<=10 ? 3 : n%100>=11 ? 4 : 5);", 6,
		        "(n==0 ? 0 : n==1 ? 1 : n==2 ? 2 : n%100>=3 && n%100<=10 ? 3 : n%100>=11 ? 4 : 5)",
		        { { 0, 0 }, { 1, 1 }, { 2, 2 }, { 3, 3 }, { 10, 3 }, { 11, 4 }, { 99, 4 }, { 100, 5 }, { 102, 5 }, { 103, 3 }, { 111, 4 } } },
		{ "Russian", "Plural-Forms: nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);", 3,
		        "(n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2)",
		        { { 1, 0 }, { 11, 2 }, { 21, 0 }, { 3, 1 }, { 13, 2 }, { 5, 2 } } },
		{ "a chain to the right", "Plural-Forms: nplurals=3; plural=n==1 ? 0 : n==2 ? 1 : 2;", 3, "n==1 ? 0 : n==2 ? 1 : 2", { { 1, 0 }, { 2, 1 }, { 7, 2 } } },
		{ "parentheses that do not enclose the rule", "Plural-Forms: nplurals=2; plural=(n==1) ? (0) : (1);", 2, "(n==1) ? (0) : (1)", { { 1, 0 }, { 2, 1 } } },
		{ "a parenthesised conditional in the true branch", "Plural-Forms: nplurals=3; plural=n>1 ? (n>5 ? 2 : 1) : 0;", 3, "n>1 ? (n>5 ? 2 : 1) : 0", { { 0, 0 }, { 1, 0 }, { 2, 1 }, { 6, 2 } } },
	};

	for (const CatalogueCase &c : cases) {
		Ref<TranslationPO> catalogue;
		catalogue.instantiate();
		catalogue->set_plural_rule(c.header);
		EXPECT_EQ(catalogue->get_plural_forms(), c.forms) << c.language;
		EXPECT_EQ(ustring_test_support::utf8_of(catalogue->get_plural_rule()), c.rule) << c.language;

		catalogue->add_plural_message("file", numbered_forms(c.forms));
		for (const std::pair<int, int> &count : c.count_to_form) {
			EXPECT_EQ(form_index(catalogue->get_plural_message("file", "files", count.first)), count.second) << c.language << ", n = " << count.first;
		}
	}
}

TEST_F(TranslationPOTest, WithoutARuleEveryCountTakesTheFirstForm) {
	po->add_message("cat", "kot");
	EXPECT_EQ(utf8_of(po->get_plural_message("cat", "cats", 5)), "kot");

	ReportCapture capture;
	po->add_plural_message("dog", numbered_forms(2));
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"p_plural_xlated_texts.size() != plural_forms\" is true.");
	EXPECT_EQ(capture.reports[0].message, "Trying to add plural texts that don't match the required number of plural forms for locale \"pl\".");
	EXPECT_EQ(capture.reports[0].file, "core/string/translation_po.cpp");
	EXPECT_EQ(po->get_message_count(), 1);
}

// A rule whose "?" has no ":" at its level has no tree: splitting it would repeat the same text for
// the false branch without end. The rule is refused once and every count takes the first form.
TEST_F(TranslationPOTest, ConditionalWithoutColonIsRefusedNotRecursedInto) {
	const char *const headers[] = {
		"Plural-Forms: nplurals=2; plural=n==1 ? 0;",
		"Plural-Forms: nplurals=2; plural=(n==1 ? 1);",
		// Unparenthesised in the true branch: the first ":" belongs to the inner conditional.
		"Plural-Forms: nplurals=2; plural=n>1 ? n>5 ? 1 : 0 : 0;",
		"Plural-Forms: nplurals=2; plural=?;",
	};
	for (const char *header : headers) {
		Ref<TranslationPO> catalogue;
		catalogue.instantiate();
		ReportCapture capture;
		catalogue->set_plural_rule(header);
		ASSERT_EQ(capture.count(), 1u) << header;
		EXPECT_EQ(capture.reports[0].function, "set_plural_rule");
		EXPECT_EQ(catalogue->get_plural_forms(), 2) << header;
		EXPECT_EQ(catalogue->get_plural_rule(), "") << header;

		catalogue->add_plural_message("file", numbered_forms(2));
		capture.clear();
		for (int n : { 0, 1, 2, 9 }) {
			EXPECT_EQ(form_index(catalogue->get_plural_message("file", "files", n)), 0) << header << ", n = " << n;
		}
		EXPECT_EQ(capture.count(), 0u) << header;
	}
}

// The rule is outside data, so its nesting is bounded; a chain as deep as the bound still works.
TEST_F(TranslationPOTest, ConditionalNestingIsBounded) {
	const auto chain = [](int p_depth) {
		String rule;
		for (int i = 0; i < p_depth; i++) {
			rule += "n==" + itos(i) + " ? " + itos(i % 3) + " : ";
		}
		return "Plural-Forms: nplurals=3; plural=" + rule + "2;";
	};

	Ref<TranslationPO> deep;
	deep.instantiate();
	deep->set_plural_rule(chain(TranslationPO::MAX_PLURAL_RULE_DEPTH));
	EXPECT_FALSE(deep->get_plural_rule().is_empty());
	deep->add_plural_message("file", numbered_forms(3));
	for (int n : { 0, 1, 2, 3, 40, 63 }) {
		EXPECT_EQ(form_index(deep->get_plural_message("file", "files", n)), n % 3) << n;
	}
	EXPECT_EQ(form_index(deep->get_plural_message("file", "files", 64)), 2);

	for (int depth : { TranslationPO::MAX_PLURAL_RULE_DEPTH + 1, 10000 }) {
		Ref<TranslationPO> too_deep;
		too_deep.instantiate();
		ReportCapture capture;
		too_deep->set_plural_rule(chain(depth));
		EXPECT_EQ(capture.count(), 1u) << depth;
		EXPECT_TRUE(too_deep->get_plural_rule().is_empty()) << depth;
	}
}

TEST_F(TranslationPOTest, TestsThatDoNotParseOrEvaluateGiveTheFirstForm) {
	po->set_plural_rule("Plural-Forms: nplurals=2; plural=n +;");
	po->add_plural_message("file", numbered_forms(2));
	ReportCapture capture;
	EXPECT_EQ(form_index(po->get_plural_message("file", "files", 3)), 0);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].function, "_eq_test");
	EXPECT_EQ(capture.reports[0].error, "Condition \"err != OK\" is true. Returning: 0");
	EXPECT_EQ(capture.reports[0].message.rfind("Cannot parse expression \"n +\". Error: ", 0), 0u) << capture.reports[0].message;

	// A division by zero fails the evaluation: the evaluator reports it, then the rule does.
	po->set_plural_rule("Plural-Forms: nplurals=2; plural=n / (n - n) ? 1 : 0;");
	capture.clear();
	EXPECT_EQ(form_index(po->get_plural_message("file", "files", 4)), 0);
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.reports[1].error, "Condition \"expr->has_execute_failed()\" is true. Returning: 0");
	EXPECT_EQ(capture.reports[1].message, "Cannot evaluate expression \"n / (n - n)\".");
}

TEST_F(TranslationPOTest, RepeatedLookupIsServedByTheCache) {
	// Every evaluation of this rule fails with reports, which shows when it is evaluated.
	po->set_plural_rule("Plural-Forms: nplurals=2; plural=n / 0;");
	po->add_plural_message("file", numbered_forms(2));
	po->add_plural_message("dir", numbered_forms(2));

	ReportCapture capture;
	po->get_plural_message("file", "files", 3);
	const size_t per_evaluation = capture.count();
	ASSERT_GT(per_evaluation, 0u);
	EXPECT_EQ(form_index(po->get_plural_message("file", "files", 3)), 0);
	EXPECT_EQ(capture.count(), per_evaluation) << "same message, context and count";

	po->get_plural_message("file", "files", 4);
	po->get_plural_message("dir", "dirs", 4);
	po->get_plural_message("file", "files", 4, "ctx");
	EXPECT_EQ(capture.count(), 3 * per_evaluation) << "another count or message evaluates again; a missing context is not evaluated";

	// The cache is not trusted once its entry is gone.
	po->erase_message("dir");
	EXPECT_EQ(po->get_plural_message("dir", "dirs", 4), StringName());
}

// Objects translate from any thread; one catalogue answers plural lookups from several at once,
// each getting the form of its own count although they share the one-entry cache.
TEST_F(TranslationPOTest, PluralLookupsFromManyThreadsGetTheirOwnForms) {
	po->set_plural_rule("Plural-Forms: nplurals=3; plural=(n==1 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);");
	po->add_plural_message("file", numbered_forms(3));
	po->add_plural_message("dir", numbered_forms(3));
	const std::pair<int, int> count_to_form[] = { { 1, 0 }, { 2, 1 }, { 5, 2 }, { 22, 1 }, { 12, 2 } };

	constexpr int thread_count = 8;
	std::atomic<int> wrong = 0;
	std::vector<std::thread> threads;
	for (int t = 0; t < thread_count; t++) {
		threads.emplace_back([&, t] {
			for (int i = 0; i < 2000; i++) {
				const std::pair<int, int> &c = count_to_form[(t + i) % std::size(count_to_form)];
				const StringName message = (i % 2) ? "file" : "dir";
				if (form_index(po->get_plural_message(message, "many", c.first)) != c.second) {
					wrong++;
				}
			}
		});
	}
	for (std::thread &thread : threads) {
		thread.join();
	}
	EXPECT_EQ(wrong.load(), 0);
}

TEST_F(TranslationPOTest, NegativeCountIsRefused) {
	po->add_message("file", "plik");
	ReportCapture capture;
	EXPECT_EQ(po->get_plural_message("file", "files", -1), StringName());
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"p_n < 0\" is true. Returning: StringName()");
	EXPECT_EQ(capture.reports[0].message, "N passed into translation to get a plural message should not be negative. For negative numbers, use singular translation please. Search \"gettext PO Plural Forms\" online for the documentation on translating negative numbers.");
}

TEST_F(TranslationPOTest, IndexOutsideTheFormsIsRefused) {
	for (const char *header : { "Plural-Forms: nplurals=2; plural=n;", "Plural-Forms: nplurals=2; plural=0 - n;", "Plural-Forms: nplurals=2; plural=2147483647;" }) {
		Ref<TranslationPO> catalogue;
		catalogue.instantiate();
		catalogue->set_plural_rule(header);
		catalogue->add_plural_message("file", numbered_forms(2));
		ReportCapture capture;
		EXPECT_EQ(catalogue->get_plural_message("file", "files", 5), StringName()) << header;
		ASSERT_EQ(capture.count(), 1u) << header;
		EXPECT_EQ(capture.reports[0].error, "Condition \"plural_index < 0 || translation_map[p_context][p_src_text].size() < plural_index + 1\" is true. Returning: StringName()");
		EXPECT_EQ(capture.reports[0].message, "Plural index returned or number of plural translations is not valid. Please report this bug.");
	}
}

TEST_F(TranslationPOTest, DuplicatesReplaceWithAWarning) {
	ReportCapture capture;
	po->add_message("open", "otworz");
	po->add_message("open", "otwieraj");
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Double translations for \"open\" under the same context \"\" for locale \"pl\".\nThere should only be one unique translation for a given string under the same context.");
	EXPECT_EQ(utf8_of(po->get_message("open")), "otwieraj");
	EXPECT_EQ(po->get_message_count(), 1);

	po->set_plural_rule("Plural-Forms: nplurals=2; plural=(n != 1);");
	capture.clear();
	po->add_plural_message("open", numbered_forms(2), "menu");
	po->add_plural_message("open", numbered_forms(2), "menu");
	ASSERT_EQ(capture.count(), 1u);
	// This warning names the locale without quotation marks.
	EXPECT_EQ(capture.reports[0].error, "Double translations for \"open\" under the same context \"menu\" for locale pl.\nThere should only be one unique translation for a given string under the same context.");
	EXPECT_EQ(form_index(po->get_plural_message("open", "opens", 2, "menu")), 1);
	EXPECT_EQ(po->get_message_count(), 2);
}

TEST_F(TranslationPOTest, ContextsSeparateMessages) {
	po->add_message("Open", "Otworz");
	po->add_message("Open", "Otwarte", "state");
	po->add_message("Close", "Zamknij", "menu");

	EXPECT_EQ(utf8_of(po->get_message("Open")), "Otworz");
	EXPECT_EQ(utf8_of(po->get_message("Open", "state")), "Otwarte");
	EXPECT_EQ(po->get_message("Close"), StringName());
	EXPECT_EQ(po->get_message("Close", "other"), StringName());
	EXPECT_EQ(po->get_message_count(), 3);

	// Lists hold the messages without a context only.
	List<StringName> sources;
	po->get_message_list(&sources);
	ASSERT_EQ(sources.size(), 1);
	EXPECT_EQ(sources.front()->get(), StringName("Open"));
	const Vector<String> translated = po->get_translated_message_list();
	ASSERT_EQ(translated.size(), 1);
	EXPECT_EQ(ustring_test_support::utf8_of(translated[0]), "Otworz");
	EXPECT_EQ(po->_get_message_list().size(), 1);
}

TEST_F(TranslationPOTest, ListsHoldEveryFormInOrder) {
	po->set_plural_rule("Plural-Forms: nplurals=2; plural=(n != 1);");
	po->add_plural_message("file", numbered_forms(2));
	po->add_message("dir", "katalog");
	const Vector<String> translated = po->get_translated_message_list();
	ASSERT_EQ(translated.size(), 3);
	EXPECT_EQ(translated[0], "form 0");
	EXPECT_EQ(translated[1], "form 1");
	EXPECT_EQ(ustring_test_support::utf8_of(translated[2]), "katalog");
	EXPECT_EQ(utf8_of(po->get_message("file")), "form 0") << "a plural message answers singular lookups with its first form";
}

TEST_F(TranslationPOTest, MessageWithoutFormsIsReported) {
	// With no rule, zero forms match the form count.
	po->add_plural_message("empty", Vector<String>());
	ReportCapture capture;
	EXPECT_EQ(po->get_message("empty"), StringName());
	EXPECT_EQ(po->get_plural_message("empty", "empties", 2), StringName());
	ASSERT_EQ(capture.count(), 2u);
	for (const ReportCapture::Report &report : capture.reports) {
		EXPECT_EQ(report.error, "Condition \"translation_map[p_context][p_src_text].is_empty()\" is true. Returning: StringName()");
		EXPECT_EQ(report.message, "Source text \"empty\" is registered but doesn't have a translation. Please report this bug.");
	}
	EXPECT_EQ(capture.reports[0].function, "get_message");
	EXPECT_EQ(capture.reports[1].function, "get_plural_message");
}

// The stored form: contexts, then sources, each mapped to the list of forms.
TEST_F(TranslationPOTest, StoredMessagesByContext) {
	po->set_plural_rule("Plural-Forms: nplurals=2; plural=(n != 1);");
	po->add_message("Open", "Otworz");
	po->add_plural_message("file", numbered_forms(2), "disk");
	po->add_message("Eject", "Wysun", "disk");

	ReportCapture capture;
	po->add_plural_message("dir", numbered_forms(3), "wrong");
	EXPECT_EQ(capture.count(), 1u);

	po->erase_message("Open");
	const Dictionary stored = po->get("messages");
	ASSERT_EQ(stored.size(), 2) << "the refused plural message made no context";
	EXPECT_EQ(StringName(stored.get_key_at_index(0)), StringName());
	EXPECT_EQ(stored.get_key_at_index(0).get_type(), Variant::STRING_NAME);
	EXPECT_TRUE(Dictionary(stored.get_value_at_index(0)).is_empty()) << "erasing the last message keeps its context";
	const Dictionary disk = stored[StringName("disk")];
	ASSERT_EQ(disk.size(), 2);
	EXPECT_EQ(StringName(disk.get_key_at_index(0)), StringName("file"));
	const Variant forms = disk.get_value_at_index(0);
	EXPECT_EQ(forms.get_type(), Variant::PACKED_STRING_ARRAY);
	EXPECT_EQ(PackedStringArray(forms), numbered_forms(2));

	// Setting a context replaces its messages as a whole and leaves the other contexts.
	Ref<TranslationPO> copy;
	copy.instantiate();
	copy->set("messages", stored);
	copy->add_message("Keep", "Zostaw", "other");
	Dictionary replacement;
	Dictionary disk_messages;
	PackedStringArray format_forms;
	format_forms.push_back("Formatuj");
	disk_messages[StringName("Format")] = format_forms;
	replacement[StringName("disk")] = disk_messages;
	copy->set("messages", replacement);
	EXPECT_EQ(copy->get_message("file", "disk"), StringName());
	EXPECT_EQ(copy->get_message("Format", "disk"), StringName("Formatuj"));
	EXPECT_EQ(copy->get_message("Keep", "other"), StringName("Zostaw"));
	EXPECT_EQ(copy->get_message_count(), 2);
}

TEST_F(TranslationPOTest, IsSavedAsATranslation) {
	EXPECT_EQ(po->get_save_class(), "Translation");
	EXPECT_EQ(po->get_base_extension(), "translation");
	EXPECT_EQ(po->get_class(), "TranslationPO");
	EXPECT_TRUE(po->is_class("Translation"));
}

TEST_F(TranslationPOTest, ScriptVisibleMethods) {
	translation_test_support::expect_bound_methods("TranslationPO", {
	                                                                        { "get_plural_forms", 0, 0, true, Variant::INT },
	                                                                        { "get_plural_rule", 0, 0, true, Variant::STRING },
	                                                                });
	// Registered by its first object, with no creation function: the loaders make these objects.
	EXPECT_TRUE(ClassDB::class_exists("TranslationPO"));
	EXPECT_EQ(ClassDB::get_parent_class("TranslationPO"), StringName("Translation"));

	// The base class's registered lookup reaches this class's override.
	po->set_plural_rule("Plural-Forms: nplurals=2; plural=(n != 1);");
	po->add_plural_message("file", numbered_forms(2), "ctx");
	MethodBind *get_plural_message = ClassDB::get_method("TranslationPO", "get_plural_message");
	ASSERT_NE(get_plural_message, nullptr);
	const Variant source = StringName("file");
	const Variant plural = StringName("files");
	const Variant count = 4;
	const Variant context = StringName("ctx");
	const Variant *args[4] = { &source, &plural, &count, &context };
	Callable::CallError error;
	EXPECT_EQ(StringName(get_plural_message->call(po.ptr(), args, 4, error)), StringName("form 1"));
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
}

} // namespace test_translation_po
