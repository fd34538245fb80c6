#include "core/io/translation_loader_po.h"

#include "core/string/translation_po.h"
#include "core/string/translation_server.h"

#include "tests/core/io/io_test_support.h"
#include "tests/report_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace test_translation_loader_po {

const char *const PO_HEADER = "msgid \"\"\nmsgstr \"\"\n\"Language: de\\n\"\n\"Plural-Forms: nplurals=2; plural=(n != 1);\\n\"\n\n";

std::string s(const String &p_text) {
	return p_text.utf8().get_data();
}

// An MO file built byte by byte: the header, the two descriptor tables, then the strings.
std::vector<uint8_t> make_mo(const std::vector<std::pair<std::string, std::string>> &p_entries, uint16_t p_major = 0, uint32_t p_magic = 0x950412de) {
	std::vector<uint8_t> out;
	const auto put32 = [&out](uint32_t v) {
		for (int i = 0; i < 4; i++) {
			out.push_back(uint8_t(v >> (8 * i)));
		}
	};
	const uint32_t n = uint32_t(p_entries.size());
	put32(p_magic);
	out.push_back(uint8_t(p_major));
	out.push_back(uint8_t(p_major >> 8));
	out.push_back(0);
	out.push_back(0);
	put32(n);
	put32(28);
	put32(28 + n * 8);
	put32(0);
	put32(0);
	uint32_t offset = 28 + n * 16;
	for (int table = 0; table < 2; table++) {
		for (const auto &entry : p_entries) {
			const std::string &text = table == 0 ? entry.first : entry.second;
			put32(uint32_t(text.size()));
			put32(offset);
			offset += uint32_t(text.size()) + 1;
		}
	}
	for (int table = 0; table < 2; table++) {
		for (const auto &entry : p_entries) {
			const std::string &text = table == 0 ? entry.first : entry.second;
			out.insert(out.end(), text.begin(), text.end());
			out.push_back(0);
		}
	}
	return out;
}

class TranslationLoaderPOTest : public io_test::FileTest {
protected:
	// Locales are standardised by the server.
	TranslationServer *server = nullptr;
	void SetUp() override {
		io_test::FileTest::SetUp();
		server = memnew(TranslationServer);
	}
	void TearDown() override {
		memdelete(server);
		io_test::FileTest::TearDown();
	}

	Ref<TranslationPO> load_text(const std::string &p_text, Error *r_error = nullptr) {
		io_test::write_bytes(native("t.po"), io_test::bytes_of(p_text));
		return load_file("t.po", r_error);
	}
	Ref<TranslationPO> load_file(const char *p_name, Error *r_error = nullptr) {
		Ref<TranslationLoaderPO> loader;
		loader.instantiate();
		return loader->load(path(p_name), "", r_error);
	}
};

TEST_F(TranslationLoaderPOTest, POEntriesContextsPluralsAndFuzzy) {
	const std::string text = std::string(PO_HEADER) +
	                         "# a comment\n"
	                         "msgid \"Hello\"\n"
	                         "msgstr \"Hal\"\n"
	                         "\"lo \\\"du\\\"\\n\" trailing text is ignored\n"
	                         "\n"
	                         "msgctxt \"menu\"\n"
	                         "msgid \"Hello\"\n"
	                         "msgstr \"Servus\"\n"
	                         "\n"
	                         "#, fuzzy\n"
	                         "msgid \"Draft\"\n"
	                         "msgstr \"Entwurf\"\n"
	                         "\n"
	                         "msgid \"Apple\"\n"
	                         "msgid_plural \"Apples\"\n"
	                         "msgstr[0] \"Apfel\"\n"
	                         "msgstr[7] \"\\\\\"\n"
	                         "\n"
	                         "msgid \"Last\"\n"
	                         "msgstr \"Zuletzt\""; // No newline at the end.
	Error err = ERR_BUG;
	const Ref<TranslationPO> po = load_text(text, &err);
	ASSERT_TRUE(po.is_valid());
	EXPECT_EQ(err, OK);
	EXPECT_EQ(s(po->get_locale()), "de");
	EXPECT_EQ(po->get_plural_forms(), 2);
	EXPECT_EQ(s(po->get_message("Hello")), "Hallo \"du\"\n");
	EXPECT_EQ(s(po->get_message("Hello", "menu")), "Servus");
	EXPECT_TRUE(po->get_message("Draft").operator String().is_empty()) << "fuzzy entries are dropped";
	EXPECT_EQ(s(po->get_plural_message("Apple", "Apples", 1)), "Apfel");
	EXPECT_EQ(s(po->get_plural_message("Apple", "Apples", 5)), "\\") << "slots fill in line order; a backslash before the quote is escaped";
	EXPECT_EQ(s(po->get_message("Last")), "Zuletzt");
	EXPECT_EQ(po->get_message_count(), 4);
}

TEST_F(TranslationLoaderPOTest, HeaderOnlyAndLocaleLines) {
	const Ref<TranslationPO> po = load_text("msgid \"\"\nmsgstr \"\"\n\"Language: fr\\n\"\n\"X-Language: it\\n\"\n");
	ASSERT_TRUE(po.is_valid());
	EXPECT_EQ(s(po->get_locale()), "it") << "the later line wins";
	EXPECT_EQ(po->get_message_count(), 0);
	// A rule on the last header line, without a newline after it, still counts.
	const Ref<TranslationPO> last = load_text("msgid \"\"\nmsgstr \"Plural-Forms: nplurals=3; plural=n%3;\"\n\nmsgid \"a\"\nmsgstr \"b\"\n");
	ASSERT_TRUE(last.is_valid());
	EXPECT_EQ(last->get_plural_forms(), 3);
}

TEST_F(TranslationLoaderPOTest, MalformedPOFilesFailWithTheirLine) {
	const struct {
		std::string text;
		std::string message;
	} cases[] = {
		{ "msgctxt \"x\"\nmsgid \"\"\nmsgstr \"Language: de\"\n", "Unexpected 'msgctxt', was expecting 'msgid_plural' or 'msgstr' before 'msgctxt' while parsing: %s:1." },
		{ "msgid \"a\"\nmsgstr \"b\"\n", "No config found in file: '%s'." },
		{ std::string(PO_HEADER) + "msgid \"a\"\nmsgid_plural \"b\"\nmsgstr[0] \"x\"\nmsgstr[1] \"y\"\nmsgstr[2] \"z\"\n", "Unexpected plural form while parsing: %s:10." },
		{ std::string(PO_HEADER) + "msgid \"a\"\nmsgid_plural \"b\"\nmsgstr[0] \"x\"\n\nmsgid \"c\"\nmsgstr \"d\"\n", "Number of 'msgstr[]' doesn't match with number of plural forms: %s:10." },
		{ "msgid \"\"\nmsgstr \"Language: de\"\n\nmsgid \"a\"\nmsgid_plural \"b\"\n", "PO file uses 'msgid_plural' but 'Plural-Forms' is invalid or missing in header: %s:5." },
		{ std::string(PO_HEADER) + "msgid \"a\"\nmsgid \"b\"\n", "Unexpected 'msgid', was expecting 'msgstr' while parsing: %s:7." },
		{ std::string(PO_HEADER) + "msgstr \"a\"\n", "Unexpected 'msgstr', was expecting 'msgid' before 'msgstr' while parsing: %s:6." },
		{ std::string(PO_HEADER) + "msgid \"a\"\nmsgstr[0] \"a\"\n", "Unexpected 'msgstr[]', was expecting 'msgid_plural' before 'msgstr[]' while parsing: %s:7." },
		{ std::string(PO_HEADER) + "msgid \"a\"\nmsgstr \"b\"\nnonsense\n", "Invalid line 'nonsense' while parsing: %s:8." },
		{ std::string(PO_HEADER) + "msgid \"a\nmsgstr \"b\"\n", "Expected '\"' at end of message while parsing: %s:6." },
		{ std::string(PO_HEADER) + "msgid \"a\"\n", "Unexpected EOF while reading PO file at: %s:7." },
	};
	for (const auto &c : cases) {
		ReportCapture capture;
		Error err = OK;
		EXPECT_TRUE(load_text(c.text, &err).is_null()) << c.text;
		EXPECT_EQ(err, ERR_FILE_CORRUPT);
		ASSERT_GE(capture.count(), 1u) << c.text;
		std::string expected = c.message;
		expected.replace(expected.find("%s"), 2, native("t.po"));
		EXPECT_EQ(capture.reports.back().message, expected) << c.text;
	}
}

TEST_F(TranslationLoaderPOTest, MOFilesBuiltByHand) {
	const std::string header = "Language: pt_BR\nPlural-Forms: nplurals=2; plural=(n > 1);\n";
	io_test::write_bytes(native("t.mo"), make_mo({
	                                                     { "", header },
	                                                     { "Hello", "Ol\xc3\xa1" },
	                                                     { std::string("menu\x04Open"), "Abrir" },
	                                                     { std::string("Cat\0Cats", 8), std::string("Gato\0Gatos", 10) },
	                                             },
	                                             1));
	Error err = ERR_BUG;
	const Ref<TranslationPO> mo = load_file("t.mo", &err);
	ASSERT_TRUE(mo.is_valid());
	EXPECT_EQ(err, OK);
	EXPECT_EQ(s(mo->get_locale()), "pt_BR");
	EXPECT_EQ(s(mo->get_message("Hello")), "Ol\xc3\xa1");
	EXPECT_EQ(s(mo->get_message("Open", "menu")), "Abrir");
	EXPECT_EQ(s(mo->get_plural_message("Cat", "Cats", 1)), "Gato");
	EXPECT_EQ(s(mo->get_plural_message("Cat", "Cats", 2)), "Gatos");

	ReportCapture capture;
	io_test::write_bytes(native("v2.mo"), make_mo({ { "", header } }, 2));
	EXPECT_TRUE(load_file("v2.mo").is_null());
	EXPECT_EQ(capture.reports.back().message, "Unsupported MO file " + native("v2.mo") + ", version 2.0.");

	// The big-endian magic is not MO: the bytes are read as PO text and fail.
	io_test::write_bytes(native("be.mo"), make_mo({ { "", header } }, 0, 0xde120495));
	EXPECT_TRUE(load_file("be.mo").is_null());

	// Counts, descriptors and strings that reach past the end fail without reading or allocating there.
	std::vector<uint8_t> huge_count = make_mo({ { "", header } });
	huge_count[8] = huge_count[9] = huge_count[10] = huge_count[11] = 0xFF;
	std::vector<uint8_t> far_table = make_mo({ { "", header } });
	far_table[15] = 0x7F;
	std::vector<uint8_t> long_string = make_mo({ { "", header } });
	long_string[28 + 8 + 3] = 0xFF; // Length of the first translated string.
	for (const auto &bytes : { huge_count, far_table, long_string }) {
		io_test::write_bytes(native("bad.mo"), bytes);
		Error bad = OK;
		EXPECT_TRUE(load_file("bad.mo", &bad).is_null());
		EXPECT_EQ(bad, ERR_FILE_CORRUPT);
	}
}

TEST_F(TranslationLoaderPOTest, LoaderInterface) {
	Ref<TranslationLoaderPO> loader;
	loader.instantiate();
	List<String> extensions;
	loader->get_recognized_extensions(&extensions);
	ASSERT_EQ(extensions.size(), 2);
	EXPECT_EQ(s(extensions.front()->get()), "po");
	EXPECT_EQ(s(loader->get_resource_type("a/b.MO")), "Translation");
	EXPECT_EQ(s(loader->get_resource_type("a/b.pot")), "");
	EXPECT_TRUE(loader->handles_type("TranslationPO"));
	EXPECT_FALSE(loader->handles_type("Resource"));
	ReportCapture capture;
	Error err = OK;
	EXPECT_TRUE(loader->load(path("none.po"), "", &err).is_null());
	EXPECT_EQ(err, ERR_CANT_OPEN);
}

} // namespace test_translation_loader_po
