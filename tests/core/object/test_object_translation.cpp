#include "core/object/object.h"

#include "core/string/translation.h"
#include "core/string/translation_server.h"

#include <gtest/gtest.h>

namespace {

String object_translation_test_text(const char *p_text) {
	return String::utf8(p_text);
}

} // namespace

TEST(ObjectTranslation, WithoutAServerMessagesStayAsTheyAre) {
	ASSERT_EQ(TranslationServer::get_singleton(), nullptr);
	Object *obj = memnew(Object);

	EXPECT_EQ(obj->tr("Hello"), "Hello");
	struct Case {
		int count;
		const char *expected;
	};
	const Case cases[] = { { 0, "apples" }, { 1, "apple" }, { 2, "apples" }, { -1, "apples" } };
	for (const Case &c : cases) {
		EXPECT_EQ(obj->tr_n("apple", "apples", c.count), c.expected) << c.count;
	}

	memdelete(obj);
}

TEST(ObjectTranslation, EachObjectTranslatesThroughItsDomain) {
	TranslationServer *server = memnew(TranslationServer);
	server->set_locale("fr");
	Ref<Translation> french;
	french.instantiate();
	french->set_locale("fr");
	french->add_message("Hello", StringName(object_translation_test_text("Bonjour")));
	server->add_translation(french);

	Object *obj = memnew(Object);
	EXPECT_EQ(obj->tr("Hello"), "Bonjour");
	EXPECT_EQ(obj->tr("Unknown"), "Unknown");

	// Switched off, the message is given back untranslated, plural forms chosen by count.
	obj->set_message_translation(false);
	EXPECT_FALSE(obj->can_translate_messages());
	EXPECT_EQ(obj->tr("Hello"), "Hello");
	EXPECT_EQ(obj->tr_n("apple", "apples", 1), "apple");
	EXPECT_EQ(obj->tr_n("apple", "apples", 2), "apples");

	// Another domain holds none of the main domain's translations; asking for it creates it.
	obj->set_message_translation(true);
	obj->set_translation_domain("menus");
	EXPECT_EQ(obj->get_translation_domain(), StringName("menus"));
	EXPECT_FALSE(server->has_domain("menus"));
	EXPECT_EQ(obj->tr("Hello"), "Hello");
	EXPECT_TRUE(server->has_domain("menus"));

	memdelete(obj);
	memdelete(server);
}
